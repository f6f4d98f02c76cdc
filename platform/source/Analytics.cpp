/*
 * Counts analytics events, keeps the most recent ones in memory and, while a session has a log
 * path, appends each as one JSON line to a local file. startSession sets m_path and endSession
 * clears it; logEvent counts and remembers an event either way, and an empty path only skips the
 * writing. Failures go through report, which speaks once until startSession or reset rearms it.
 */
#include "platform/Analytics.h"

#include "platform/JsonText.h"
#include "platform/UserFolders.h"

#include "rv/StdString.h"

#include <cstdio>

namespace Rv::Platform {

Analytics& Analytics::instance() {
  static Analytics s_instance;
  return s_instance;
}

void Analytics::startSession(const std::string& key, const std::string& folder) {
  m_path.clear();
  m_reported = false;
  // Without a key the path stays empty, so events are counted and remembered but not written.
  if (key.empty()) return;
  std::string base = folder;
  if (base.empty()) {
    const Rv::String data = userDataFolder();
    base = Rv::toStdString(data);
    if (!makeUserFolder(Rv::toPureString(base))) {
      report("analytics: the data folder " + base + " cannot be made; events are not written");
      return;
    }
  }
  m_path = base + "/analytics.log";
}

void Analytics::endSession() { m_path.clear(); }

std::string Analytics::jsonLine(const std::string& name, const Params& params) {
  std::string line = "{\"event\":";
  appendJsonString(line, name);
  line += ",\"params\":{";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) line += ',';
    appendJsonString(line, params[i].first);
    line += ':';
    appendJsonString(line, params[i].second);
  }
  line += "}}";
  return line;
}

void Analytics::logEvent(const std::string& name, const Params& params) {
  ++m_count;
  m_recent.push_back(Event{name, params});
  while (m_recent.size() > kRecentCapacity) m_recent.pop_front();
  if (m_path.empty()) return;
  const std::string line = jsonLine(name, params) + "\n";
  std::FILE* file = std::fopen(m_path.c_str(), "ab");
  bool written = false;
  if (file) {
    written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // fclose flushes the buffered line, so a write error may show only here. It stands first in
    // the expression so that the file is closed even after a short write.
    written = std::fclose(file) == 0 && written;
  }
  if (!written) report("analytics: cannot write " + m_path + "; events are counted only");
}

void Analytics::reset() {
  m_path.clear();
  m_reported = false;
  m_count = 0;
  m_recent.clear();
}

void Analytics::report(const std::string& line) {
  if (m_reported) return;
  m_reported = true;
  if (m_log) {
    m_log(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace Rv::Platform
