/*
 * Answers share requests locally: post() remembers the request, then returns a scripted outcome or
 * appends the request to a log as one line of JSON. instance() hands out one shared object, and
 * reset() puts an object back to its initial state.
 */
#include "platform/SocialShare.h"

#include "platform/JsonText.h"
#include "platform/UserFolders.h"

#include "rv/StdString.h"

#include <cstdio>

namespace Rv::Platform {

SocialShare& SocialShare::instance() {
  static SocialShare s_instance;
  return s_instance;
}

const char* SocialShare::answerText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Posted: return "posted";
    case Outcome::Cancelled: return "cancelled";
    // Shares the return below with any value outside the enum.
    case Outcome::Failed: break;
  }
  return "failed";
}

std::string SocialShare::logPath() const {
  const std::string base = m_folder.empty() ? Rv::toStdString(userDataFolder()) : m_folder;
  return base + "/social.log";
}

std::string SocialShare::jsonLine(Dialog dialog, const Params& params) {
  std::string line = "{\"dialog\":";
  appendJsonString(line, dialog == Dialog::Native ? "native" : "web");
  for (const auto& [key, value] : params) {
    // The comma can always come first because "dialog" is already in the object.
    line += ',';
    appendJsonString(line, key);
    line += ':';
    appendJsonString(line, value);
  }
  line += '}';
  return line;
}

bool SocialShare::write(const std::string& line) const {
  // Only the default folder is made on demand; one set in m_folder must exist, or the open below
  // fails.
  if (m_folder.empty() && !makeUserFolder(userDataFolder())) return false;
  const std::string path = logPath();
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return false;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  // fclose() comes first so that the file is closed even after a short write. It also flushes the
  // buffer, so a full disk may show only here.
  return std::fclose(file) == 0 && written;
}

SocialShare::Outcome SocialShare::post(const Params& params) {
  ++m_posts;
  m_lastDialog = m_native ? Dialog::Native : Dialog::Web;
  m_lastParams = params;
  // A scripted Cancelled or Failed is still counted and remembered above, but nothing is logged.
  if (m_script != Outcome::Posted) return m_script;
  return write(jsonLine(m_lastDialog, params) + "\n") ? Outcome::Posted : Outcome::Failed;
}

void SocialShare::reset() { *this = SocialShare(); }

}  // namespace Rv::Platform
