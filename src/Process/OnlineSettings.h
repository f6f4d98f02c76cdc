#pragma once
// OnlineSettings: what the online layer takes from the environment, read
// once at start-up (the shell reads its own settings the same way). With
// nothing set the online layer makes no network calls.
//
//   PINBALL_GAME_SERVER  "a.b.c.d:port" (IPv4, port 1-65535): the game
//                        server the data package starts from, in place of
//                        the game configuration's address and port. Empty
//                        or invalid: none (an invalid value is logged).
//   PINBALL_DATA_PACKAGE_URL  the package server the hourly check posts to:
//                        https://..., or http:// to this machine only.
//                        Empty: no check is made (each ends at once as
//                        failed); an address of another kind is logged.
//   PINBALL_DATA_PACKAGE_CA   a PEM file of the certificate authorities the
//                        package server's certificate is checked against;
//                        empty: the system's store.
//   PINBALL_GAME_SERVICE the folder of the local game service (the
//                        player, boards, achievements; see
//                        platform/LocalGameService.h). Unset or empty:
//                        "gameservice" in the player's data folder.
#include "rv/String.h"
#include "rv/Types.h"

#include <string_view>

struct GameServerSetting {
  bool set = false;
  // The IPv4 address as it is stored in a sockaddr_in (network order in
  // memory) and the port.
  u32 ip = 0;
  s32 port = 0;
};

class OnlineSettings {
 public:
  // Reads every setting from the environment; an invalid value is logged
  // once here.
  void readEnvironment();

  const GameServerSetting& gameServer() const { return m_gameServer; }
  void setGameServer(const GameServerSetting& server) { m_gameServer = server; }

  const Rv::String& dataPackageUrl() const { return m_dataPackageUrl; }
  const Rv::String& dataPackageCa() const { return m_dataPackageCa; }
  void setDataPackageServer(const Rv::String& url, const Rv::String& caFile) {
    m_dataPackageUrl = url;
    m_dataPackageCa = caFile;
  }

  const Rv::String& gameServiceFolder() const { return m_gameServiceFolder; }
  void setGameServiceFolder(const Rv::String& folder) { m_gameServiceFolder = folder; }

  // "a.b.c.d:port" with four decimal parts of 0-255 and a port of 1-65535,
  // nothing around it; false (and out untouched) otherwise.
  static bool parseGameServer(std::string_view text, GameServerSetting& out);

 private:
  GameServerSetting m_gameServer;
  Rv::String m_dataPackageUrl;
  Rv::String m_dataPackageCa;
  Rv::String m_gameServiceFolder;
};

extern OnlineSettings onlineSettings;
