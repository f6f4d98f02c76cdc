// The demo table's scripted game, to its end, with player 77 on the local
// game service: the game's score reaches the service's board of the demo's
// own board id and the profile's best; signed out, the score waits in the
// profile's file. The file is read with tests/tools/profile_fixtures.py.
#include "DemoFixture.h"
#include "DemoPlayer.h"

#include "CVantor/ORV/Runtime/ProfileFolder.h"

#include "Game/TableInfo.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PinballFinishSingleGameProcess.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"
#include "Table/PlayTable.h"
#include "TableFlow/GameTableEnvironment.h"

#include "rv/StdString.h"

#include <filesystem>
#include <string>

namespace flowtest {
namespace {

// Plays the demo's scripted game to its end and checks where the final score lands: in the
// service's board file, in the profile, or in both. SetUp ties the table's catalogue entry and
// leaderboard id together, then starts from a default profile with no file on disk. A test may
// sign in first, then plays the game, pumps online() until the finish process is done, and flushes
// the profile before decoding it. The profile, the table catalogue and the network objects are
// globals, so TearDown puts the profile back to defaults for whatever runs next.
class DemoScores : public DemoGame {
 protected:
  void SetUp() override {
    DemoGame::SetUp();
    info.leaderboardAllTime = demoDescription().leaderboardAllTime;
    // The catalogue names the demo's board by its context id.
    m_catalogued = tableInfo.count();
    TableInfo& entry = tableInfo.add();
    entry.contextId = info.contextId;
    entry.leaderboardAllTime = info.leaderboardAllTime;
    folder = openDemoPlayer();
    docs = tabletest::UseProfileFolder(folder + "/data");
    userProfile.setDefaultValues();
    giveDefaultHighScores();
    // A profile.dat left in the folder would otherwise be decoded as this test's result; removing
    // a missing file is no error.
    std::filesystem::remove(docs + "/profile.dat");
  }
  void TearDown() override {
    if (manager.current()) manager.removeCurrent();
    for (int i = 0; i < 10; ++i) online();
    closeDemoPlayer();
    // Clearing drops the whole catalogue, so it is done only when SetUp found it empty.
    if (m_catalogued == 0) clearTableInfo();
    userProfile.setDefaultValues();
    DemoGame::TearDown();
  }
  // One round of the online side: processes step, the service hands over its replies, then the net
  // state updates. Callers repeat it with a bound, since a request may need several rounds.
  static void online() {
    PlatformLib::gProcessManager.Update();
    GameCenter::service().deliver();
    net.Update();
  }
  void signIn() {
    cAppleRankingSystemHandler::Init();
    for (int i = 0; i < 20 && !net.IsUserOnline(); ++i) online();
    ASSERT_TRUE(net.IsUserOnline());
  }

  // The scripted game to its end; its finish process and the final score.
  RCOReference<cPinballFinishSingleGameProcess> playTheGame(u64& score) {
    Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
    // An empty reference tells the caller that the table did not load; score then keeps the
    // caller's value.
    if (!g.flow) return {};
    // The game starts within its first frames.
    g.frames(120);
    EXPECT_TRUE(*g.manager->GetRun());
    // Stops at the frame where the run flag drops, or after 4000 frames, which the next check
    // reports.
    g.until(4000, [&] { return !*g.manager->GetRun(); });
    EXPECT_FALSE(*g.manager->GetRun()) << "the game did not end";
    score = g.score();
    auto* env = dynamic_cast<TableFlow::GameTableEnvironment*>(&g.table->GetHost()->environment());
    return env ? env->takeFinishProcess() : RCOReference<cPinballFinishSingleGameProcess>();
  }

  std::string decoded() {
    std::string output;
    EXPECT_EQ(rvtest::runCommand("python3 " + rvtest::shellQuote(std::string(RV_SOURCE_DIR) +
                                                                  "/tests/tools/profile_fixtures.py") +
                                     " decode " + rvtest::shellQuote(docs + "/profile.dat"),
                                 output),
              0);
    return output;
  }
  std::string boardFile() const {
    const std::string path =
        folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(info.leaderboardAllTime)) + ".txt";
    // A board without a file reads as empty text, which is what the signed-out test expects.
    return std::filesystem::exists(path) ? rvtest::readFile(path) : std::string();
  }
  // The closing space ends the number: without it a best of 1234 would also be found in 12345.
  static std::string bestLine(u64 score) { return "60(best " + std::to_string(score) + " "; }

  std::string folder;
  std::string docs;

 private:
  s32 m_catalogued = 0;
};

TEST_F(DemoScores, TheGamesEndSubmitsItsScoreAndRaisesTheBest) {
  ASSERT_EQ(info.contextId, 60);
  ASSERT_GT(info.leaderboardAllTime, 0) << "the demo's board is one of the platform service";
  signIn();
  u64 score = 0;
  RCOReference<cPinballFinishSingleGameProcess> finish = playTheGame(score);
  ASSERT_TRUE(finish) << "the game's end made no finish process";
  EXPECT_EQ(u64(finish->GetCounter().m_Score), score);
  EXPECT_EQ(finish->GetCounter().m_Flags, 0);
  // Waits for both the finish process and an empty queue of entries, at most 600 rounds; the
  // checks below then show which of the two failed.
  for (int i = 0; i < 600 && !(finish->IsFinished() && userProfile.GetEntryCount() == 0); ++i) online();
  EXPECT_TRUE(finish->IsFinished());
  EXPECT_EQ(userProfile.GetEntryCount(), 0);
  EXPECT_TRUE(finish->GetCounter().m_NewBest);
  // Compared whole, so a second line on the board fails too.
  EXPECT_EQ(boardFile(), "77 " + std::to_string(score) + "\n");
  manager.removeCurrent();
  tabletest::FlushProfile();
  const std::string profile = decoded();
  EXPECT_NE(profile.find(bestLine(score)), std::string::npos) << profile;
  EXPECT_NE(profile.find(" count 0"), std::string::npos) << profile;
}

TEST_F(DemoScores, SignedOutTheScoreWaitsInTheProfile) {
  u64 score = 0;
  RCOReference<cPinballFinishSingleGameProcess> finish = playTheGame(score);
  ASSERT_TRUE(finish);
  for (int i = 0; i < 20; ++i) online();
  EXPECT_TRUE(finish->IsFinished());
  EXPECT_EQ(boardFile(), "");
  manager.removeCurrent();
  tabletest::FlushProfile();
  const std::string profile = decoded();
  EXPECT_NE(profile.find(bestLine(score)), std::string::npos) << profile;
  EXPECT_NE(profile.find(" count 1 " + std::to_string(info.leaderboardAllTime) + "=" + std::to_string(score)),
            std::string::npos)
      << profile;
}

}  // namespace
}  // namespace flowtest
