/*
 * Builds the parameters of a social post from the result text, the game's title and the data
 * package's addresses, hands them to the share client and turns its answer into the process's
 * error.
 */
#include "Process/PinballFBPublishProcess.h"

#include "Game/GameConfig.h"
#include "Process/PTSHandler.h"

#include "rv/Utf8Util.h"

#include "platform/SocialShare.h"

cPinballFBPublishProcess* cPinballFBPublishProcess::Create(const Rv::PureUcs2&, const Rv::PureUcs2& text, int,
                                                           long long) {
  return new cAppleFBPostMessageProcess(text);
}

std::string cPinballFBPublishProcess::ShareText(const Rv::PureUcs2& text) {
  char buffer[kTextBytes];
  const s32 bytes = Rv::Utf8Util::encodeWhole(text.data(), text.length(), buffer, kTextBytes);
  // An encoded count of zero or less gives an empty string.
  return std::string(buffer, std::size_t(bytes > 0 ? bytes : 0));
}

namespace {

std::string Address(const Rv::String& text) {
  // This cuts by bytes, without looking for a character boundary: an address of 1,030 bytes keeps
  // its first 1,024.
  const s32 n = text.length() < cPinballFBPublishProcess::kTextBytes ? text.length()
                                                                     : cPinballFBPublishProcess::kTextBytes;
  return std::string(text.data(), std::size_t(n > 0 ? n : 0));
}

}  // namespace

bool cAppleFBPostMessageProcess::OnWork(double) {
  using Rv::Platform::SocialShare;
  const std::string title = ShareText(gGameConfig.m_TitleName);
  SocialShare::Params params{{"name", title}, {"caption", title}, {"description", ShareText(m_Text)}};
  const std::string picture = Address(gPTSHandler.GetGameHTTPIcon());
  const std::string link = Address(gPTSHandler.GetGameHTTPLink());
  if (!picture.empty()) params.emplace_back("picture", picture);
  if (!link.empty()) params.emplace_back("link", link);
  switch (SocialShare::instance().post(params)) {
    case SocialShare::Outcome::Posted: break;
    case SocialShare::Outcome::Cancelled: SetError(kErrorCancelled); break;
    case SocialShare::Outcome::Failed: SetError(kErrorFailed); break;
  }
  // Cancelled and failed posts return true as well: the process is finished either way, and its
  // holder tells them apart by the error.
  return true;
}
