#pragma once
// The social post of a result, as the share screen ("PublishToFBScreen")
// drives it.
//
// cPinballPrepareFBPublishProcess would fetch the player's name from the
// social network before a first post; this platform has none to fetch:
// Create returns null and the share screen takes the online name.
//
// cPinballFBPublishProcess::Create(title, text, table, score) makes the
// post process (cAppleFBPostMessageProcess, holding the text; the title,
// table and score are not used here). In its first work step it hands the
// local social client (Rv::Platform::SocialShare) the share parameters,
// in this order:
//   name, caption  the game's title (gGameConfig's "TitleName"), UTF-8
//   description    the text, UTF-8
//   picture, link  the data package's "GameHTTPIcon" and "GameHTTPLink"
// each text cut to 1,024 bytes of UTF-8 at a character boundary; an
// address the data package left empty (none, or not http(s)) is left out.
// The client's native dialog serves when it is available, else its web
// dialog. The process finishes in that step with the client's answer:
// no error when the story was posted, kErrorCancelled or kErrorFailed
// otherwise (nothing was posted then). Main thread only.
#include "Process/PlatformLib/Process.h"

#include "rv/PureUcs2.h"
#include "rv/Ucs2.h"

#include <string>

class cPinballPrepareFBPublishProcess : public PlatformLib::Process {
 public:
  // None on this platform: null.
  static cPinballPrepareFBPublishProcess* Create() { return nullptr; }

 protected:
  cPinballPrepareFBPublishProcess() : Process(Rv::String("cPinballPrepareFBPublishProcess"), true) {}
};

class cPinballFBPublishProcess : public PlatformLib::Process {
 public:
  static constexpr int kErrorCancelled = 1;
  static constexpr int kErrorFailed = 2;
  // The most bytes of UTF-8 a text of the post holds.
  static constexpr int kTextBytes = 1024;

  // A new process (count 0: the caller's reference owns it).
  static cPinballFBPublishProcess* Create(const Rv::PureUcs2& title, const Rv::PureUcs2& text, int table,
                                          long long score);

  // The UTF-8 of a text, cut to kTextBytes at a character boundary.
  static std::string ShareText(const Rv::PureUcs2& text);

 protected:
  cPinballFBPublishProcess() : Process(Rv::String("cPinballFBPublishProcess"), true) {}
};

class cAppleFBPostMessageProcess : public cPinballFBPublishProcess {
 public:
  explicit cAppleFBPostMessageProcess(const Rv::PureUcs2& text) : m_Text(text) {}

  bool OnWork(double dt) override;
  const Rv::Ucs2& GetText() const { return m_Text; }

 private:
  Rv::Ucs2 m_Text;
};
