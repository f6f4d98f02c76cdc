// The local game service: what its files give, what a bad line gets, the
// queue of answers (latency, errors, never answering, cancelling), the
// scripted sign-in changes, and reports that reach the files at once.
#include "platform/LocalGameService.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Rv::Platform::GameServiceCall;
using Rv::Platform::GameServiceError;
using Rv::Platform::GameServicePlayer;
using Rv::Platform::GameServiceScore;
using Rv::Platform::LocalGameService;

// Each test gets its own service and folder. SetUp installs the log sink before any test opens the
// folder, so lines the service rejects while it reads service.cfg are collected in logs as well.
class LocalGameServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = rvtest::testTempDir();
    service.setLogSink([this](const std::string& line) { logs.push_back(line); });
  }
  // Names are relative to the test's folder, so boards/QB_LB_3.txt needs the boards folder to be
  // there first.
  void write(const std::string& name, const std::string& text) { rvtest::writeFile(folder + "/" + name, text); }
  // Opens the folder and answers the first sign-in.
  void openSignedIn() {
    // One deliver is enough only at latency 0. A test whose service.cfg sets a latency has to open
    // the folder and count its frames itself. The tests write player.cfg before they call this.
    service.open(folder);
    service.setAuthenticateHandler([this](const GameServiceError& e) { notices.push_back(e.code); });
    service.deliver();
  }

  std::string folder;
  LocalGameService service;
  std::vector<std::string> logs;
  std::vector<int> notices;
};

// All cases run on the same service, so they also check that opening a folder drops the player of
// the case before.
TEST_F(LocalGameServiceTest, PlayerFileGivesThePlayerAfterTheFirstSignInAnswer) {
  struct Case {
    const char* name;
    const char* playerCfg;  // null: no file
    bool authenticated;
    const char* identifier;
    const char* alias;
    size_t friends;
    // The number of messages expected in the log, not the number of lines in the file.
    size_t logLines;
  };
  // In "bad lines skipped" the three messages are for "authenticated yes", "colour blue" and the
  // friends line with a control character; the empty line gives none. That friends line is dropped
  // whole, so even its good 3 is not counted. "no id" has no malformed line, yet gives one message
  // and nobody is signed in. The id is kept as text: 0x1F becomes G:0x1F and is not turned into
  // 31.
  const Case cases[] = {
      {"signed in", "authenticated 1\nid 4321\nalias Ann Lee\nfriends 7 8\n", true, "G:4321", "Ann Lee", 2, 0},
      {"authenticated 0", "authenticated 0\nid 4321\n", false, "", "", 0, 0},
      {"no file", nullptr, false, "", "", 0, 0},
      {"no id", "authenticated 1\nalias X\n", false, "", "", 0, 1},
      {"bad lines skipped", "authenticated yes\nauthenticated 1\ncolour blue\nid 12\n\nfriends 3 \x01\n", true,
       "G:12", "", 0, 3},
      {"id text as it stands", "authenticated 1\nid 0x1F\n", true, "G:0x1F", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "no file" case needs a folder without the player.cfg of the earlier cases.
    folder = rvtest::testTempDir();
    if (c.playerCfg) write("player.cfg", c.playerCfg);
    // Cleared before open, because the count below covers messages from open as well as from the
    // sign-in.
    logs.clear();
    service.open(folder);
    EXPECT_FALSE(service.localPlayer().authenticated) << "nobody before the first answer";
    service.setAuthenticateHandler([](const GameServiceError&) {});
    service.deliver();
    EXPECT_EQ(service.localPlayer().authenticated, c.authenticated);
    EXPECT_EQ(service.localPlayer().identifier, c.identifier);
    EXPECT_EQ(service.localPlayer().alias, c.alias);
    EXPECT_EQ(service.friendIdentifiers().size(), c.friends);
    EXPECT_EQ(logs.size(), c.logLines);
  }
  // No folder at all.
  service.open(folder + "/missing");
  // The last case above left a player signed in, so this also shows that a missing folder does not
  // keep the old one.
  service.setAuthenticateHandler([](const GameServiceError&) {});
  service.deliver();
  EXPECT_FALSE(service.localPlayer().authenticated);
}

// Latency 0 means the next deliver, and latency n means n frames after that.
TEST_F(LocalGameServiceTest, AnswersComeFromDeliverAfterTheirLatencyInOrder) {
  write("player.cfg", "authenticated 1\nid 5\nfriends 6 7\n");
  openSignedIn();
  std::vector<std::string> order;
  // The latency is fixed when a call is made: friends asked for at 2 arrive in the third deliver,
  // although the latency is set back to 0 before any deliver.
  service.setLatency(2);
  service.loadFriends([&](const GameServiceError& e, const std::vector<std::string>& ids) {
    EXPECT_FALSE(e.failed());
    EXPECT_EQ(ids, (std::vector<std::string>{"G:6", "G:7"}));
    order.push_back("friends");
  });
  service.setLatency(0);
  service.loadAchievements([&](const GameServiceError&, const std::vector<std::string>&) {
    order.push_back("achievements");
    // An answer asked for inside an answer waits for a later frame.
    service.loadFriends([&](const GameServiceError&, const std::vector<std::string>&) { order.push_back("inner"); });
  });
  // Without the cancel this would be answered in the first deliver, together with the
  // achievements.
  const LocalGameService::Ticket dropped =
      service.loadFriends([&](const GameServiceError&, const std::vector<std::string>&) { order.push_back("x"); });
  service.cancel(dropped);
  EXPECT_TRUE(order.empty()) << "nothing inside the call";
  service.deliver();
  EXPECT_EQ(order, (std::vector<std::string>{"achievements"}));
  service.deliver();
  EXPECT_EQ(order, (std::vector<std::string>{"achievements", "inner"}));
  service.deliver();
  EXPECT_EQ(order, (std::vector<std::string>{"achievements", "inner", "friends"}));
  // Zero here shows that the cancelled call does not stay counted either.
  EXPECT_EQ(service.pendingAnswers(), 0u);
}

// The frame numbers in service.cfg count deliver calls after open, so adding or removing one
// deliver here shifts each scripted change that follows.
TEST_F(LocalGameServiceTest, ServiceFileSwitchesErrorsSilenceAndScriptedPlayers) {
  write("player.cfg", "authenticated 1\nid 5\nalias Five\n");
  write("service.cfg",
        "version 5.1\nlatency 1\nerror friends -1009\nnever_answer scores\nerror players\n"
        "sign_out_at 4\nsign_in_at 6\nswitch_player_at 8 77 Seven Seas\nbogus 1\n");
  service.open(folder);
  EXPECT_EQ(service.systemVersion(), "5.1");
  // "error players" lacks its code and "bogus" is no known key.
  EXPECT_EQ(logs.size(), 2u) << "the two bad lines";
  std::vector<int> codes;
  // With latency 1 this takes two delivers, so the player is signed in at frame 2.
  service.authenticate([&](const GameServiceError& e) { codes.push_back(e.code); });
  service.deliver();
  service.deliver();
  ASSERT_EQ(codes, (std::vector<int>{0}));
  EXPECT_TRUE(service.localPlayer().authenticated);
  // Asked after frame 2, so due at frame 4, the same frame as the scripted sign-out. The answer is
  // still the configured -1009 and not the error for a missing player.
  service.loadFriends([&](const GameServiceError& e, const std::vector<std::string>& ids) {
    codes.push_back(e.code);
    EXPECT_TRUE(ids.empty());
  });
  // The handler stays a trap for the rest of the test: an answer in any later deliver fails it.
  service.loadScores("QB_LB_1", false, 1, 10, [&](const GameServiceError&, const std::vector<GameServiceScore>&) {
    ADD_FAILURE() << "never answered";
  });
  // Only the friends call counts; a call that is never answered is not pending.
  EXPECT_EQ(service.pendingAnswers(), 1u);
  service.deliver();  // frame 3: latency 1 is one frame more than the next
  EXPECT_EQ(codes, (std::vector<int>{0}));
  service.deliver();  // frame 4: signed out, then the answer
  EXPECT_EQ(codes, (std::vector<int>{0, Rv::Platform::kGameServiceNoNetwork}));
  EXPECT_FALSE(service.localPlayer().authenticated);
  service.deliver();
  service.deliver();  // frame 6: the player of player.cfg again
  EXPECT_EQ(service.localPlayer().identifier, "G:5");
  service.deliver();
  service.deliver();  // frame 8
  EXPECT_EQ(service.localPlayer().identifier, "G:77");
  // The alias is the rest of the line after the id, spaces included.
  EXPECT_EQ(service.localPlayer().alias, "Seven Seas");
  // Nobody signed in: calls that need a player fail.
  service.signOut();
  // Code 0 takes the configured error away. Otherwise -1009 could hide the error this part is
  // about.
  service.setError(GameServiceCall::Friends, 0);
  service.loadFriends([&](const GameServiceError& e, const std::vector<std::string>&) { codes.push_back(e.code); });
  // The latency of 1 from service.cfg still holds, hence two delivers.
  service.deliver();
  service.deliver();
  EXPECT_EQ(codes.back(), Rv::Platform::kGameServiceNotAuthenticated);
}

TEST_F(LocalGameServiceTest, AnErrorFromAFrameOnAnswersEveryLaterCallWithIt) {
  write("player.cfg", "authenticated 1\nid 5\nalias Five\n");
  // In the bad lines, x is no frame number and nosuch is no call.
  write("service.cfg", "error_from 4 scores -1009\nerror_from x scores 1\nerror_from 2 nosuch 1\n");
  service.open(folder);
  EXPECT_EQ(logs.size(), 2u) << "the two bad lines";
  std::vector<int> codes;
  // Each call of ask adds one code, so codes lists the answers in the order they came.
  auto ask = [&] {
    service.loadScores("QB_LB_1", false, 1, 10, [&](const GameServiceError& e, const std::vector<GameServiceScore>&) {
      codes.push_back(e.code);
    });
  };
  // A null handler is allowed; the sign-in takes place all the same.
  service.authenticate(nullptr);
  service.deliver();
  service.deliver();  // frame 2: signed in
  ASSERT_TRUE(service.localPlayer().authenticated);
  ask();
  service.deliver();  // frame 3
  ASSERT_EQ(codes, (std::vector<int>{0}));
  // No answer is due here. This deliver only brings the frame count to 4, from where the error
  // applies.
  service.deliver();  // frame 4: the network is gone
  ask();
  service.deliver();
  ask();
  service.deliver();
  // The first call was made and answered before frame 4, the other two were made and answered from
  // it on. The test therefore does not settle whether the frame of the call or of the answer
  // decides.
  EXPECT_EQ(codes, (std::vector<int>{0, Rv::Platform::kGameServiceNoNetwork, Rv::Platform::kGameServiceNoNetwork}));
  EXPECT_TRUE(service.localPlayer().authenticated) << "the player stays signed in to the service";
}

TEST_F(LocalGameServiceTest, BoardsRankBestFirstAndReportsReachTheFilesAtOnce) {
  write("player.cfg", "authenticated 1\nid 5\nalias Five\nfriends 9\n");
  ::mkdir((folder + "/boards").c_str(), 0700);
  // The three good lines rank as 8 (900), 9 (300), 5 (100). "bad line here" and "7 x" are logged
  // and left out.
  write("boards/QB_LB_3.txt", "9 300\n8 900\nbad line here\n5 100\n7 x\n");
  openSignedIn();
  std::vector<GameServiceScore> rows;
  auto keep = [&](const GameServiceError& e, const std::vector<GameServiceScore>& r) {
    EXPECT_FALSE(e.failed()) << e.message;
    rows = r;
  };
  service.loadScores("QB_LB_3", false, 1, 10, keep);
  service.deliver();
  EXPECT_EQ(logs.size(), 2u) << "two bad board lines";
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].player, "G:8");
  EXPECT_EQ(rows[0].value, 900);
  EXPECT_EQ(rows[2].rank, 3);
  // The arguments are the first rank and the number of rows. Player 8 is no friend and drops out
  // before ranking, so 5 moves from rank 3 to rank 2.
  service.loadScores("QB_LB_3", true, 2, 1, keep);  // friends' view: 9 (300), then 5 (100)
  service.deliver();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].player, "G:5");
  EXPECT_EQ(rows[0].rank, 2);

  // A better score replaces the player's line, a worse one is kept out;
  // the file changes inside the call.
  service.reportScore("QB_LB_3", 1000, nullptr);
  // Read with no deliver in between: the file must not wait for the answer.
  EXPECT_NE(rvtest::readFile(folder + "/boards/QB_LB_3.txt").find("5 1000\n"), std::string::npos);
  service.reportScore("QB_LB_3", 50, nullptr);
  EXPECT_NE(rvtest::readFile(folder + "/boards/QB_LB_3.txt").find("5 1000\n"), std::string::npos);
  // The first report to an unknown board creates its file.
  service.reportScore("QB_LB_new", 7, nullptr);
  EXPECT_EQ(rvtest::readFile(folder + "/boards/QB_LB_new.txt"), "5 7\n");
  service.reportAchievement("QB_ACH_7", 100.0, nullptr);
  service.reportAchievement("QB_ACH_7", 100.0, nullptr);
  service.reportAchievement("QB_ACH_8", 50.0, nullptr);
  // An achievement reported twice is listed once, and one at 50 percent is not listed.
  EXPECT_EQ(rvtest::readFile(folder + "/achievements.txt"), "QB_ACH_7\n");

  // A board name that is not a plain file name is refused.
  std::vector<int> codes;
  // As a path, "../player" would lead out of the boards folder.
  for (const char* board : {"../player", "a/b", ".hidden", ""}) {
    // The refusal comes as an answer through the handler, like other errors, so the codes are
    // there only after deliver.
    service.reportScore(board, 1, [&](const GameServiceError& e) { codes.push_back(e.code); });
  }
  service.deliver();
  EXPECT_EQ(codes, std::vector<int>(4, Rv::Platform::kGameServiceBadBoard));

  std::vector<GameServicePlayer> players;
  service.loadPlayers({"G:5", "G:9"}, [&](const GameServiceError&, const std::vector<GameServicePlayer>& p) {
    players = p;
  });
  service.deliver();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].alias, "Five");
  // No alias is known for the friend, so the identifier takes its place.
  EXPECT_EQ(players[1].alias, "G:9");
}

// A report rewrites a board from what was read, so a board that cannot be read whole must fail the
// report instead of losing rows.
TEST_F(LocalGameServiceTest, ABoardFileTooLongToReadIsLeftAsItIsByAReport) {
  write("player.cfg", "authenticated 1\nid 5\n");
  ::mkdir((folder + "/boards").c_str(), 0700);
  // Lines of 6 bytes are added until the text is past 1 MiB: 174763 lines make 1048578 bytes, two
  // more than 1048576.
  std::string big;
  while (big.size() <= (std::size_t(1) << 20)) big += "9 300\n";
  write("boards/QB_LB_3.txt", big);
  openSignedIn();
  std::vector<int> codes;
  service.reportScore("QB_LB_3", 1000, [&](const GameServiceError& e) { codes.push_back(e.code); });
  service.deliver();
  ASSERT_EQ(codes.size(), 1u);
  // Any error will do; the test does not fix which one.
  EXPECT_NE(codes[0], 0);
  EXPECT_EQ(rvtest::readFile(folder + "/boards/QB_LB_3.txt"), big);
}

}  // namespace
