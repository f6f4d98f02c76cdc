// The demo table's friend competitions in the scripted game: a signed-in
// player with a friend on the table's board and a total-score value whose
// next step is a few thousand points away on this table. As the score
// passes them, the host's notices name the friend first, then the player's
// own total score; the in-game counter shows the friend while it is the
// target. A stored game keeps the best beaten target; a stored state
// written before the competitions went into the table's stream still
// loads, with nothing beaten.
#include "DemoFixture.h"
#include "DemoPlayer.h"

#include "Game/StringTable.h"
#include "Process/CompetitionHandler.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"
#include "Table/PlayTable.h"
#include "Table/TableEnvironment.h"

#include "rv/StdString.h"
#include "rv/Utf8Util.h"

#include <string>
#include <vector>

namespace flowtest {
namespace {

// Any context id but the demo's: the player's best on another table.
constexpr int kOtherTable = 1;
constexpr s64 kOtherBest = 997000;  // (0 + 1) x 10^6 - 997,000 = 3,000 to go here

// The table's stored game state, with its schema digest.
std::vector<u8> stored(VTTable& table) {
  std::vector<u8> bytes(VTTable::kSuspendCapacity);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  EXPECT_TRUE(table.GetStoredState(out, true));
  bytes.resize(size_t(out.GetPosition()));
  return bytes;
}

std::string utf8(const Rv::PureUcs2& text) {
  std::string out(size_t(3 * text.length() + 1), '\0');
  const s32 n = Rv::Utf8Util::encode(text.data(), text.length(), out.data(), s32(out.size()));
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

class DemoCompetitions : public DemoGame {
 protected:
  void SetUp() override {
    DemoGame::SetUp();
    info.leaderboardAllTime = demoDescription().leaderboardAllTime;
    const std::string folder = rvtest::testTempDir();
    rvtest::writeFile(folder + "/player.cfg", "authenticated 1\nid 77\nalias Demo\nfriends 8\n");
    std::filesystem::create_directories(folder + "/boards");
    rvtest::writeFile(folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(info.leaderboardAllTime)) + ".txt",
                      "8 2000\n");
    rvtest::writeFile(folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(CompetitionHandler::kTotalScoreBoard)) +
                          ".txt",
                      "77 0\n");
    GameCenter::reset();
    net.Reset();
    GameCenter::service().open(folder);
    // The game's texts (the build's txt.rvp, in the folder the test runs in).
    ASSERT_EQ(StringTable::sInstance, nullptr);
    StringTable::createInstance();
    savedIgc = userProfile.m_ArcadeFXSection.m_Data.m_IGC;
    userProfile.m_ArcadeFXSection.m_Data.m_IGC = true;
    holder = FriendsLBInfoHolder::Get();
    cAppleRankingSystemHandler::Init();
    for (int i = 0; i < 40 && !(net.IsUserOnline() && holder->m_ActiveState == FriendsLBInfoHolder::AS_Working); ++i) {
      online();
    }
    for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) userProfile.m_TablesSection.GetNode(i)->m_BestScore = 0;
    userProfile.m_TablesSection.GetNode(kOtherTable)->m_BestScore = kOtherBest;
    // Both boards' rows in the cache before the table starts.
    tableRows = holder->GetLBData(info.leaderboardAllTime, FriendsLBInfoHolder::kRefreshAge);
    totalRows = holder->GetLBData(CompetitionHandler::kTotalScoreBoard, FriendsLBInfoHolder::kRefreshAge);
    for (int i = 0; i < 600 && !(tableRows->m_Data && totalRows->m_Data); ++i) online();
  }
  void TearDown() override {
    tableRows = {};
    totalRows = {};
    for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) userProfile.m_TablesSection.GetNode(i)->m_BestScore = 0;
    userProfile.m_ArcadeFXSection.m_Data.m_IGC = savedIgc;
    StringTable::destroyInstance();
    FriendsLBInfoHolder::Destroy();
    FriendsLBInfoHolder::m_ProfileUpdated = false;
    for (int i = 0; i < 4; ++i) online();
    closeDemoPlayer();
    DemoGame::TearDown();
  }
  static void online() {
    PlatformLib::gProcessManager.Update();
    GameCenter::service().deliver();
    net.Update();
  }

  FriendsLBInfoHolder* holder = nullptr;
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> tableRows;
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> totalRows;
  bool savedIgc = false;
};

// The notice texts in the string table's language.
std::string text(const char* key) { return utf8(StringTable::sInstance->getData(Rv::PureString(key))); }

TEST_F(DemoCompetitions, TheNoticesNameTheFriendThenTheOwnTotalAsTheScorePassesThem) {
  ASSERT_EQ(text("CH_ATTEMPT_OPPONENT_ALLTIME_0"), "Next: %n (#%n), %n") << "the game's texts";
  ASSERT_TRUE(net.IsUserOnline());
  ASSERT_TRUE(tableRows->m_Data && totalRows->m_Data) << "the boards' rows did not come";
  Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
  ASSERT_NE(g.flow, nullptr);
  TableFlow::GameTableEnvironment& env = g.flow->environment(0);
  // The counter as the in-game layer reads it: through the playing
  // table's environment, over the environment's own counter.
  Table::ScoreCounterView* view = g.flow->table(0)->GetHost()->environment().scoreCounterView();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> notices;
  std::vector<std::string> counters;
  std::vector<std::string> viewed;
  s64 beatenBeforeTheEnd = -1;
  const bool ended = g.until(3000, [&] {
    const std::string notice = Rv::toStdString(env.notice());
    if (!notice.empty() && (notices.empty() || notices.back() != notice)) notices.push_back(notice);
    if (env.scoreCounter().IsValid()) {
      const std::string counter = utf8(env.scoreCounter().GetText());
      if (counters.empty() || counters.back() != counter) counters.push_back(counter);
    }
    if (view->counterActive()) {
      const std::string counter = utf8(view->counterText());
      if (viewed.empty() || viewed.back() != counter) viewed.push_back(counter);
      EXPECT_EQ(view->counterUpdate(), env.scoreCounter().GetUpdateCount());
    }
    if (host.ends.empty()) beatenBeforeTheEnd = env.competitions().m_BeatenScore;
    return !host.ends.empty();
  });
  ASSERT_TRUE(ended) << "the scripted game did not end";
  ASSERT_GT(host.ends[0], 3000) << "the scripted game no longer passes both targets";

  std::string all;
  for (const std::string& n : notices) all += "[" + n + "] ";
  const auto find = [&](const std::string& line) {
    for (size_t i = 0; i < notices.size(); ++i) {
      if (notices[i].find(line) != std::string::npos) return int(i);
    }
    return -1;
  };
  // The friend's alias on the local service is its identifier.
  const int next = find("Next: G:8 (#1), 2,000\n");
  const int friendBeaten = find("You beat G:8!\n");
  const int ownBeaten = find(text("CH_CONG_OWN_SUPERSCORE_0") + "\n");
  EXPECT_GE(next, 0) << all;
  EXPECT_GT(friendBeaten, next) << all;
  EXPECT_GT(ownBeaten, friendBeaten) << all;
  EXPECT_EQ(beatenBeforeTheEnd, 3000);
  ASSERT_FALSE(counters.empty());
  EXPECT_EQ(counters.front().substr(0, 14), "Beat G:8 (#1)\n") << counters.front();
  EXPECT_EQ(viewed, counters);
}

TEST_F(DemoCompetitions, AStoredGameKeepsTheBeatenTargetAnOlderStreamLoadsWithNothingBeaten) {
  const ScriptedInput script = gameScript();
  Run whole = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(whole.flow, nullptr);
  whole.frames(script.firstPress(Game::Control::Launch) + 8);
  whole.flow->environment(0).competitions().m_BeatenScore = 2000;
  const std::vector<u8> now = stored(*whole.table);
  // The same moment as the stream of the layout before: no competition
  // record.
  whole.flow->stateParts(0).setCompetitions(nullptr);
  const std::vector<u8> before = stored(*whole.table);
  EXPECT_EQ(now.size(), before.size() + 8);
  manager.removeCurrent();

  const auto load = [&](const std::vector<u8>& bytes, bool stored) {
    Run g = play(Rv::PureString("./demo.rvp|"), script);
    EXPECT_NE(g.flow, nullptr);
    if (!g.flow) return s64(-1);
    g.frames(30);
    g.flow->environment(0).competitions().m_BeatenScore = 777;
    g.flow->setCompetitionStateStored(stored);
    DataBufferIOHandler in(const_cast<u8*>(bytes.data()), s32(bytes.size()));
    const bool loaded = g.table->SetStoredState(in, true);
    g.flow->setCompetitionStateStored(true);
    const s64 beaten = loaded ? g.flow->environment(0).competitions().m_BeatenScore : -1;
    manager.removeCurrent();
    return beaten;
  };
  EXPECT_EQ(load(now, true), 2000);
  EXPECT_EQ(load(before, false), 0);
  // Read as the newer layout it does not fit: refused, nothing half-read.
  EXPECT_EQ(load(before, true), -1);
}

}  // namespace
}  // namespace flowtest
