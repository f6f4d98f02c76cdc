// The online layer's settings from the environment, and the days of a
// tournament.
#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/TournamentInfo.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Feeds address strings, environment variables and dates to the online settings and the tournament
// check and looks at what they keep. The address parser is tried alone first and then through
// readEnvironment, which reads the variables afresh on each call and replaces what an earlier call
// left. The environment and the UTC clock belong to the whole process, so each test that changes
// one of them takes its value out again before it ends.
TEST(OnlineSettingsTest, TheGameServerIsAnIPv4AddressAndAPort) {
  GameServerSetting server;
  ASSERT_TRUE(OnlineSettings::parseGameServer("127.0.0.1:9000", server));
  EXPECT_TRUE(server.set);
  const unsigned char expected[4] = {127, 0, 0, 1};
  EXPECT_EQ(std::memcmp(&server.ip, expected, 4), 0);  // as a sockaddr_in holds it
  EXPECT_EQ(server.port, 9000);
  // All bits of this address are set, so its value is the same in either byte order and can be
  // compared as a plain integer.
  ASSERT_TRUE(OnlineSettings::parseGameServer("255.255.255.255:65535", server));
  EXPECT_EQ(server.ip, 0xFFFFFFFFu);
  for (const char* bad : {"host:99999", "1.2.3", "1.2.3.4", "1.2.3.4:0", "1.2.3.4:65536", "256.1.1.1:80",
                          "1.2.3.4:80x", " 1.2.3.4:80", "1..3.4:80", "1.2.3.4:-1", "1.2.3.4.5:80", "a.b.c.d:80",
                          "1.2.3.4:000080", ""}) {
    // A new setting for each string, so that set can only be true if this very parse wrote it.
    GameServerSetting untouched;
    EXPECT_FALSE(OnlineSettings::parseGameServer(bad, untouched)) << bad;
    EXPECT_FALSE(untouched.set) << bad;
  }
}

TEST(OnlineSettingsTest, AnInvalidSettingIsNoneAndLoggedOnce) {
  log_online.setLevel(Rv::logDebug);
  rvtest::LogCapture log(log_online);
  OnlineSettings settings;
  for (const char* bad : {"host:99999", "1.2.3"}) {
    log.messages.clear();
    ::setenv("PINBALL_GAME_SERVER", bad, 1);
    settings.readEnvironment();
    EXPECT_FALSE(settings.gameServer().set) << bad;
    EXPECT_EQ(log.messages.size(), 1u) << bad;
  }
  // The log is emptied once for the three readings below: a good address, an empty variable and an
  // unset one must all pass without a message.
  log.messages.clear();
  ::setenv("PINBALL_GAME_SERVER", "10.0.0.2:8123", 1);
  settings.readEnvironment();
  EXPECT_TRUE(settings.gameServer().set);
  EXPECT_EQ(settings.gameServer().port, 8123);
  ::setenv("PINBALL_GAME_SERVER", "", 1);
  settings.readEnvironment();
  EXPECT_FALSE(settings.gameServer().set);
  ::unsetenv("PINBALL_GAME_SERVER");
  settings.readEnvironment();
  EXPECT_FALSE(settings.gameServer().set);
  EXPECT_TRUE(log.messages.empty());
}

TEST(OnlineSettingsTest, TheGameServiceFolderDefaultsToThePlayersDataFolder) {
  OnlineSettings settings;
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    if (unset) ::setenv("PINBALL_GAME_SERVICE", unset, 1);
    else ::unsetenv("PINBALL_GAME_SERVICE");
    settings.readEnvironment();
    EXPECT_EQ(settings.gameServiceFolder(), Rv::PureString("/tmp/xdg-data/pinball/gameservice"));
  }
  ::setenv("PINBALL_GAME_SERVICE", "/srv/players/ann", 1);
  settings.readEnvironment();
  EXPECT_EQ(settings.gameServiceFolder(), Rv::PureString("/srv/players/ann"));
  ::unsetenv("PINBALL_GAME_SERVICE");
  ::unsetenv("XDG_DATA_HOME");
}

Rv::BigTime g_today;
Rv::BigTime today() { return g_today; }

TEST(TournamentTest, ATournamentIsOnFromItsFirstDayToItsLastIncluded) {
  cDate from;
  from.m_Year = 2013;
  from.m_Month = 4;
  from.m_Day = 1;
  cDate to;
  to.m_Year = 2013;
  to.m_Month = 4;
  to.m_Day = 7;
  cTournamentInfo tournament;
  EXPECT_FALSE(tournament.IsOn());  // no days
  tournament.m_From = &from;
  tournament.m_To = &to;
  setUtcClock(&today);
  const auto on = [&](int year, int month, int day) {
    // The time is in seconds shifted left by 24 bits, here 06:00 on the given day. On 7 April that
    // is six hours past the start of the last day, and the tournament must still be on.
    g_today = Rv::BigTime((s64(Rv::daysSinceEpoch(year, month, day)) * 86400 + 6 * 3600) << 24);
    return tournament.IsOn();
  };
  EXPECT_TRUE(on(2013, 4, 1));
  EXPECT_TRUE(on(2013, 4, 7));
  EXPECT_TRUE(on(2013, 4, 4));
  EXPECT_FALSE(on(2013, 3, 31));
  EXPECT_FALSE(on(2013, 4, 8));
  setUtcClock(nullptr);
}

}  // namespace
