#pragma once
// SocialShare: the social-network client, kept on this machine. A post is
// a record: its parameters are appended as one JSON line
//   {"dialog":"web","name":"...","caption":"...","description":"...",
//    "picture":"...","link":"..."}
// to social.log in the player's data folder, and the answer is "posted".
// Nothing leaves the machine.
//
//   Rv::Platform::SocialShare& social = Rv::Platform::SocialShare::instance();
//   SocialShare::Outcome outcome = social.post({{"name", "Pinball"}, ...});
//
// The client offers two dialogs: a native share dialog (when the switch
// says it is available) and the web feed dialog; the record names the one
// used. The parameters are texts (UTF-8), in the order given. A log that
// cannot be opened or written makes the post fail. Tests script the
// player's answer in the dialog (posted, cancelled, failed); a dialog that
// is cancelled or fails writes nothing. Main thread only.
#include <string>
#include <utility>
#include <vector>

namespace Rv::Platform {

class SocialShare {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;
  enum class Outcome { Posted, Cancelled, Failed };
  enum class Dialog { None, Native, Web };

  static SocialShare& instance();

  // Presents a dialog with the parameters (the native one when available)
  // and returns the player's answer: Posted only once the record is
  // written.
  Outcome post(const Params& params);
  // The answer's text: "posted", "cancelled", "failed".
  static const char* answerText(Outcome outcome);

  void setNativeDialogAvailable(bool available) { m_native = available; }
  bool nativeDialogAvailable() const { return m_native; }
  // The log's folder (empty: the player's data folder, made when missing).
  void setFolder(const std::string& folder) { m_folder = folder; }
  std::string logPath() const;

  // What the player answers in the next dialogs (Posted: as a real post).
  void scriptAnswer(Outcome answer) { m_script = answer; }

  // The last dialog presented and its parameters.
  Dialog lastDialog() const { return m_lastDialog; }
  const Params& lastParams() const { return m_lastParams; }
  int postCount() const { return m_posts; }
  // Back to the state at start-up (tests).
  void reset();

  // The record of a post (without the line feed).
  static std::string jsonLine(Dialog dialog, const Params& params);

 private:
  bool write(const std::string& line) const;

  bool m_native = false;
  std::string m_folder;
  Outcome m_script = Outcome::Posted;
  Dialog m_lastDialog = Dialog::None;
  Params m_lastParams;
  int m_posts = 0;
};

}  // namespace Rv::Platform
