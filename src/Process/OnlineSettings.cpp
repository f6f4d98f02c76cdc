/*
 * Turns four environment variables into the values the online layer starts with. readEnvironment
 * overwrites every setting, so values put in through the setters before it are lost. The server
 * address goes through parseGameServer, which accepts one exact form and leaves its output alone
 * on failure.
 */
#include "Process/OnlineSettings.h"

#include "Process/OnlineLog.h"
#include "platform/HttpRequest.h"
#include "platform/UserFolders.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

OnlineSettings onlineSettings;

namespace {

// A decimal number of 1-5 digits at the front of text, at most max; the
// text is moved past it.
bool takeNumber(std::string_view& text, u32 max, u32& out) {
  // The scan stops at six digits, enough to tell a number that is too long: "00255" gives 255,
  // "000255" is refused. Five digits reach at most 99999, so value cannot overflow.
  size_t digits = 0;
  while (digits < text.size() && digits < 6 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 5) return false;
  u32 value = 0;
  std::from_chars(text.data(), text.data() + digits, value);
  if (value > max) return false;
  text.remove_prefix(digits);
  out = value;
  return true;
}

}  // namespace

bool OnlineSettings::parseGameServer(std::string_view text, GameServerSetting& out) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) {
    u32 part = 0;
    if (!takeNumber(text, 255, part)) return false;
    bytes[i] = static_cast<unsigned char>(part);
    const char separator = i < 3 ? '.' : ':';
    if (text.empty() || text.front() != separator) return false;
    text.remove_prefix(1);
  }
  u32 port = 0;
  if (!takeNumber(text, 65535, port) || port == 0 || !text.empty()) return false;
  out.set = true;
  std::memcpy(&out.ip, bytes, sizeof bytes);
  out.port = static_cast<s32>(port);
  return true;
}

void OnlineSettings::readEnvironment() {
  m_gameServer = GameServerSetting();
  const char* server = std::getenv("PINBALL_GAME_SERVER");
  if (server && *server && !parseGameServer(server, m_gameServer)) {
    log_online.write(Rv::logWarning, "PINBALL_GAME_SERVER is not an address a.b.c.d:port; no game server is set");
  }
  const char* url = std::getenv("PINBALL_DATA_PACKAGE_URL");
  const char* ca = std::getenv("PINBALL_DATA_PACKAGE_CA");
  m_dataPackageUrl = Rv::String(url ? url : "");
  m_dataPackageCa = Rv::String(ca ? ca : "");
  const char* service = std::getenv("PINBALL_GAME_SERVICE");
  if (service && *service) {
    m_gameServiceFolder = Rv::String(service);
  } else {
    m_gameServiceFolder = Rv::Platform::userDataFolder();
    m_gameServiceFolder += Rv::PureString("/gameservice");
  }
  Rv::String why;
  // The address is only reported here and stays stored; url cannot be null, as a null one gave an
  // empty string.
  if (!m_dataPackageUrl.isEmpty() && !Rv::Platform::HttpRequest::isAllowedAddress(url, &why)) {
    log_online.write(Rv::logWarning, "PINBALL_DATA_PACKAGE_URL is not used: %n", why);
  }
}
