// The platform game service's adapter: the sign-in flows of both system
// versions, a player switch, the achievements list, the identifiers of
// boards, achievements and players, and sign-in churn with answers of
// random latency.
#include "NetTestSupport.h"

#include <random>
#include <set>

namespace nettest {
namespace {

using GameCenterTest = NetFixture;

TEST_F(GameCenterTest, ASignInAtLaunchReachesNetAndTheGameServer) {
  startServer();
  // Both files are written before open() and describe a player already signed in, with two friends
  // and one unlocked achievement.
  write("player.cfg", "authenticated 1\nid 4321\nalias Ann\nfriends 8 9\n");
  write("achievements.txt", "QB_ACH_5\n");
  service().open(folder);
  online.initRanking();
  EXPECT_EQ(service().pendingAnswers(), 1u) << "answered later, not inside the call";
  EXPECT_FALSE(net.IsUserOnline());
  ASSERT_TRUE(stepUntil([] { return net.IsUserOnline(); }));
  EXPECT_EQ(net.GetUserID(), 4321);
  EXPECT_EQ(net.GetUserOnlineName(), Rv::Ucs2("Ann"));
  EXPECT_EQ(GameCenter::oldid(), 4321);
  EXPECT_TRUE(GameCenter::authenticated());
  ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
  // The game server's login is made of the alias and the player id as text, taken from the
  // platform's sign-in.
  EXPECT_EQ(server.logins().at(0), (std::pair<std::string, std::string>{"Ann", "4321"}));
  ASSERT_TRUE(stepUntil([] { return net.GetFriends().count() == 2; }));
  EXPECT_TRUE(GameCenter::isAchievementUnlocked(5));
  // The notice signs the (absent) previous player out first.
  EXPECT_EQ(events.events.front(), "u2");
  // Exactly one sign-in is reported, even though a sign-out notice comes before it.
  EXPECT_EQ(events.count("u1"), 1);
}

TEST_F(GameCenterTest, SignInFlowsOfBothVersions) {
  rvtest::LogCapture logs(log_online);
  // Below 6.0 an error still ends in onLoggedIn, which signs nobody in.
  write("player.cfg", "authenticated 1\nid 10\n");
  write("service.cfg", "version 5.1\nerror authenticate -1009\n");
  service().open(folder);
  cAppleRankingSystemHandler::Init();
  steps(2);
  // The failed sign-in leaves just the sign-out event "u2"; no "u1" follows, as there is no player
  // to report.
  EXPECT_EQ(events.events, (std::vector<std::string>{"u2"}));
  EXPECT_FALSE(GameCenter::authenticated());
  EXPECT_FALSE(net.IsUserOnline());
  bool logged = false;
  for (const std::string& m : logs.messages) logged |= m.find("Error in authenticating local player") != std::string::npos;
  EXPECT_TRUE(logged);

  // 6.0 with the player authenticated already: nothing is asked.
  write("service.cfg", "");
  service().open(folder);
  service().signIn("10", "Ten");
  // The delivered count is compared as well as the pending one: a request answered during the two
  // steps would leave nothing pending but would raise this count.
  const long before = service().answersDelivered();
  GameCenter::authenticateLocalPlayer(nullptr);
  EXPECT_EQ(service().pendingAnswers(), 0u);
  steps(2);
  EXPECT_EQ(service().answersDelivered(), before);

  // An identifier that is not a decimal number signs nobody in.
  for (const char* id : {"0x1F", "12a", "+5"}) {
    // Each round starts with an empty event list, so the single "u2" expected below belongs to
    // this identifier alone.
    events.events.clear();
    write("player.cfg", std::string("authenticated 1\nid ") + id + "\n");
    service().open(folder);
    GameCenter::authenticateLocalPlayer(nullptr);
    steps(2);
    // The service itself accepts the player, so the refusal comes from the adapter reading the
    // identifier. "12a" shows that leading digits are not enough, and "+5" that a plus sign is
    // refused.
    EXPECT_TRUE(service().localPlayer().authenticated) << id;
    EXPECT_FALSE(GameCenter::authenticated()) << id;
    EXPECT_EQ(events.events, (std::vector<std::string>{"u2"})) << id;
  }
}

TEST_F(GameCenterTest, APlayerSwitchSignsOutThenInAndRemakesTheConnection) {
  startServer();
  write("player.cfg", "authenticated 1\nid 1\nalias One\n");
  write("achievements.txt", "QB_ACH_1\n");
  service().open(folder);
  cAppleRankingSystemHandler::Init();
  ASSERT_TRUE(stepUntil([&] { return net.IsUserOnline() && connectionState() == 4; }));
  // The achievements list arrives by its own answer, so it is awaited separately from the sign-in.
  ASSERT_TRUE(stepUntil([] { return GameCenter::achievements() != nullptr; }));
  EXPECT_TRUE(GameCenter::isAchievementUnlocked(1));
  events.events.clear();

  // The file is changed before the switch so that the new player's load finds only achievement 2.
  // Achievement 1 must then be gone, which shows that the list is replaced and not added to.
  write("achievements.txt", "QB_ACH_2\n");
  // No sign-out is asked for; the "u2" that comes before "u1" is produced by the switch itself.
  service().signIn("2", "Two");
  ASSERT_TRUE(stepUntil([] { return net.GetUserID() == 2; }));
  EXPECT_EQ(events.events, (std::vector<std::string>{"u2", "u1"}));
  ASSERT_TRUE(stepUntil([] { return GameCenter::isAchievementUnlocked(2); }));
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(1)) << "the list is the new player's";
  // The server's record of logins keeps the first player's entry, so the remade connection is the
  // second one, at index 1.
  ASSERT_TRUE(stepUntil([&] { return server.logins().size() == 2 && connectionState() == 4; }));
  EXPECT_EQ(server.logins()[1], (std::pair<std::string, std::string>{"Two", "2"}));
}

// A game server that refuses the handshake or cuts its reply, and a
// friends list that never comes: the player stays signed in, offline from
// the game server only.
TEST_F(GameCenterTest, AGameServerThatRefusesLeavesThePlayerSignedIn) {
  for (int fault = 0; fault < 2; ++fault) {
    SCOPED_TRACE(fault);
    rvtest::GameServerStandIn::Faults faults;
    // The first round answers the handshake with reply code 2, the second cuts the reply short;
    // both must end in the same state.
    if (fault == 0) faults.replyCode = 2;
    else faults.cutReply = true;
    server.stop();
    startServer(faults);
    write("player.cfg", "authenticated 1\nid 6\nalias Six\nfriends 1\n");
    // The player has a friend in player.cfg, but the list is never answered, so the friend count
    // has to stay 0.
    write("service.cfg", "never_answer friends\n");
    service().open(folder);
    // The adapter and Net are taken back to their starting state so that the second round does not
    // begin with the first round's player. The events are cleared after that, as the exact list is
    // compared below.
    GameCenter::reset();
    net.Reset();
    net.Init();
    events.events.clear();
    cAppleRankingSystemHandler::Init();
    // The handshake is awaited first because a connection state of 0 could also be seen before the
    // connection has begun.
    ASSERT_TRUE(stepUntil([&] { return server.handshakes() == 1; }));
    ASSERT_TRUE(stepUntil([&] { return connectionState() == 0; }));
    // Ten more steps give a late sign-out or a further event time to show up before the checks.
    steps(10);
    EXPECT_TRUE(net.IsUserOnline());
    EXPECT_EQ(net.GetFriends().count(), 0);
    EXPECT_EQ(events.events, (std::vector<std::string>{"u2", "u1", "n1"}));
  }
}

TEST_F(GameCenterTest, UnlockedAchievementsJoinTheListAndTheFileUnlessTheReportFails) {
  rvtest::LogCapture logs(log_online);
  // With no list loaded yet the question must simply be answered with false.
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(1352442)) << "before the first load";
  write("player.cfg", "authenticated 1\nid 3\n");
  service().open(folder);
  cAppleRankingSystemHandler::Init();
  ASSERT_TRUE(stepUntil([] { return GameCenter::achievements() != nullptr; }));
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(1352442));

  // The unlock has two effects at different times: the file is written inside the call, while the
  // list gains the entry only when the service answers, one step later.
  GameCenter::unlockAchievement(1352442);
  EXPECT_EQ(rvtest::readFile(folder + "/achievements.txt"), "QB_ACH_ROOKIE_1\n") << "written at once";
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(1352442)) << "listed once answered";
  step();
  EXPECT_TRUE(GameCenter::isAchievementUnlocked(1352442));

  // The report for 77 now fails, so the list keeps its single earlier entry and the error goes to
  // the log.
  service().setError(Rv::Platform::GameServiceCall::ReportAchievement, 3);
  GameCenter::unlockAchievement(77);
  steps(2);
  EXPECT_FALSE(GameCenter::isAchievementUnlocked(77));
  EXPECT_EQ(GameCenter::achievements()->count(), 1);
  bool logged = false;
  for (const std::string& m : logs.messages) logged |= m.find("Error in reporting achievements") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(GameCenterIdentifiers, BoardsAchievementsAndPlayers) {
  // An id without a word of its own is written as its number after the prefix, with the minus sign
  // kept.
  EXPECT_EQ(GameCenter::convertLB(5), Rv::PureString("QB_LB_5"));
  EXPECT_EQ(GameCenter::convertACH(7), Rv::PureString("QB_ACH_7"));
  EXPECT_EQ(GameCenter::convertACH(-7), Rv::PureString("QB_ACH_-7"));
  EXPECT_EQ(GameCenter::convertLB(978836), Rv::PureString("QB_LB_TOTALSCORE"));

  const long long boards[] = {978836,  978846,  978856,  978866,  978876,  1016507, 1045767, 1070887,
                              1168907, 1177877, 1177887, 1177897, 1207947, 1207957, 1207967, 1208407};
  std::set<std::string> names;
  for (long long id : boards) {
    const Rv::String name = GameCenter::convertLB(id);
    const std::string text(name.data(), size_t(name.length()));
    EXPECT_EQ(text.rfind("QB_LB_", 0), 0u);
    // The name must not fall back to the numeric form. The set below then shows that the 16 words
    // are all different, as duplicates would make it smaller.
    EXPECT_NE(text, "QB_LB_" + std::to_string(id)) << "a word of its own";
    names.insert(text);
  }
  EXPECT_EQ(names.size(), 16u);

  const long long groups[14][3] = {
      {1352442, 1352462, 1352482}, {1352502, 1352512, 1352522}, {1352552, 1352572, 1352582},
      {1417862, 1417882, 1417892}, {1465332, 1465342, 1465352}, {1504472, 1504482, 1504502},
      {1677602, 1677622, 1677632}, {1717922, 1717932, 1717942}, {1719832, 1719842, 1719852},
      {1719892, 1719902, 1719912}, {1720202, 1720212, 1720222}, {1720232, 1720242, 1720252},
      {1720262, 1720272, 1720282}, {1720622, 1720632, 1720642}};
  std::set<std::string> achievements, words;
  for (const auto& group : groups) {
    std::string word;
    for (int member = 0; member < 3; ++member) {
      const Rv::String name = GameCenter::convertACH(group[member]);
      const std::string text(name.data(), size_t(name.length()));
      const std::string suffix = "_" + std::to_string(member + 1);
      ASSERT_EQ(text.rfind("QB_ACH_", 0), 0u) << text;
      // Makes sure that at least one character lies between prefix and suffix, which also keeps
      // the unsigned length passed to substr below from wrapping.
      ASSERT_GT(text.size(), 7 + suffix.size());
      EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
      // Cuts the word out between the 7 characters of "QB_ACH_" and the suffix: "QB_ACH_ROOKIE_1"
      // has 15 characters, and 15 - 7 - 2 = 6 leaves "ROOKIE".
      const std::string w = text.substr(7, text.size() - 7 - suffix.size());
      if (member == 0) word = w;
      EXPECT_EQ(w, word) << "one word a group";
      achievements.insert(text);
    }
    words.insert(word);
  }
  // 14 groups of 3 give 42 different names, and 14 different words mean that no two groups share
  // one.
  EXPECT_EQ(achievements.size(), 42u);
  EXPECT_EQ(words.size(), 14u);

  struct Board {
    long long id;
    bool ownServer;
    int board;
  };
  for (const Board& b : {Board{-7, true, 7}, Board{0, false, 0}, Board{-978836, true, 978836}, Board{5, false, -5}}) {
    // Only negative ids belong to the game's own server, and the board number is the id without
    // its sign, so -978836 becomes 978836. Zero is not one of them.
    EXPECT_EQ(GameCenter::isThisScoreboardIDForNewServer(b.id), b.ownServer) << b.id;
    if (b.ownServer) EXPECT_EQ(GameCenter::convertLBForOwnServer(b.id), b.board) << b.id;
  }
  EXPECT_EQ(GameCenter::convertLBForOwnServer(0), 0);

  struct Player {
    const char* identifier;
    long long id;
  };
  // An identifier is "G:" and a decimal 64-bit number; anything else gives -1. "G:010" is 10, not
  // octal 8, and one above the largest signed 64-bit value is refused instead of wrapping round.
  const Player players[] = {{"G:4321", 4321},
                            {"G:010", 10},
                            {"G:-42", -42},
                            {"G:9223372036854775807", 9223372036854775807LL},
                            {"G:9223372036854775808", -1},
                            {"G:0x1F", -1},
                            {"G:", -1},
                            {"G:12a", -1},
                            {"G:+5", -1},
                            {"G:-", -1},
                            {"X:12", -1},
                            {"", -1}};
  for (const Player& p : players) {
    EXPECT_EQ(PlatformLib::OnlineIDFromIdentifier(Rv::PureString(p.identifier)), p.id) << p.identifier;
  }
  EXPECT_EQ(PlatformLib::IdentifierFromOnlineID(4321), Rv::PureString("G:4321"));
  EXPECT_EQ(PlatformLib::IdentifierFromOnlineID(-42), Rv::PureString("G:-42"));
}

// Sign-in and sign-out every 3 frames for 600 frames, every answer with a
// latency of 0-6 frames, the game server up: Net's events stay balanced
// (never two sign-ins without a sign-out between), and at the end the
// player is out and no connection is left half made.
TEST_F(GameCenterTest, ChurnKeepsTheEventsBalanced) {
  startServer();
  write("player.cfg", "authenticated 1\nid 100\nalias Churn\nfriends 1 2\n");
  service().open(folder);
  cAppleRankingSystemHandler::Init();
  // A fixed seed gives the same row of latencies on every run, so a failure can be repeated.
  std::mt19937 random(153);
  for (int frame = 0; frame < 600; ++frame) {
    // The latency is drawn anew each frame, so answers can overtake each other: one asked for at
    // frame 0 with latency 6 is due after one asked for at frame 3 with latency 0.
    service().setLatency(static_cast<int>(random() % 7));
    if (frame % 3 == 0) {
      // Each third frame turns the service's state round. The ids cycle through 100 to 103, so a
      // sign-in at frame 9 uses 100 + 3 % 4 = 103, and a late answer may belong to another player
      // than the present one.
      if (service().localPlayer().authenticated) service().signOut();
      else service().signIn(std::to_string(100 + (frame / 3) % 4), "Churn");
    }
    step();
    if (frame % 50 == 0) {
      // The scores and player lookups of a later screen in between.
      service().loadScores("QB_LB_1", false, 1, 5, nullptr);
      GameCenter::unlockAchievement(frame);
    }
  }
  // Signs out whatever state the loop ended in. All pending answers are then awaited, since a late
  // one could still change the state after the checks.
  service().signOut();
  service().setLatency(0);
  ASSERT_TRUE(stepUntil([&] { return service().pendingAnswers() == 0 && !net.IsUserOnline(); }));
  ASSERT_TRUE(stepUntil([&] { return connectionState() == 0; }))
      << connectionState() << " process " << int(net.GetGameServer()->GetState()) << " channel "
      << (net.GetGameServer()->GetChannel() ? int(net.GetGameServer()->GetChannel()->GetState()) : -1);

  // Starts as signed out, so a leading "u1" is allowed. Only two "u1" in a row fail; repeated "u2"
  // are accepted, because a sign-in notice sends one even when nobody was signed in.
  std::string last = "u2";
  for (const std::string& e : events.events) {
    if (e == "n1") continue;
    EXPECT_FALSE(e == "u1" && last == "u1") << "two sign-ins without a sign-out";
    last = e;
  }
  // The loop turns the state round 200 times, so well over 20 sign-ins should get through. Without
  // this bound the balance check would also pass if hardly any sign-in ever reached Net.
  EXPECT_GT(events.count("u1"), 20);
  EXPECT_EQ(last, "u2");
  EXPECT_EQ(net.GetUserID(), -1);
}

}  // namespace
}  // namespace nettest
