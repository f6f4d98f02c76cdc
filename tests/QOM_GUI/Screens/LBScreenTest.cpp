// The leaderboard screen in a screen layer of the harness, with the local
// game service (and the stand-in game server for a negative board): its
// lists and their ids, the boards each category asks for, the filter
// button and chooser, the player's own row under the
// friends filter, the table switch settling, the automatic turns on the
// fixed frame time, list buttons during a turn, the return with 255 and
// the configurations it refuses.
#include "LeaderboardFixture.h"

#include "Game/TableInfoHolder.h"
#include "GUI/GUILog.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/TableSwitch.h"
#include "Process/Net.h"

#include "support/ScreenLayerDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

namespace lbtest {
namespace {

using Rv::PureString;

class LBScreenTest : public LeaderboardSuite {
 public:
  // Frames until the dial rests (at most n); false when it did not.
  bool rest(int n = 400) {
    return stepUntil([&] { return !m_screen->IsSwitching() && m_screen->GetActiveLBCount() == 1; }, n);
  }
  bool press(s32 code) {
    GUI::sButtonEventData e = button(code);
    return m_screen->OnButtonEvent(e);
  }
  cGUIChooser* chooser() const {
    return dynamic_cast<cGUIChooser*>(screen()->GetComponentGroup().GetComponent(cLBScreen::kChooserId));
  }
  // Three boards of 150 players, the player at that rank on each.
  void boards(int rank = 0) {
    for (long long id : {101LL, static_cast<long long>(kArcade), static_cast<long long>(kWizard)}) boardOf(id, 150, rank);
  }
  // The table switch settled on the active table 1.
  bool openOnTable(bool overall = true) {
    gActiveTableID = 1;
    if (!open()) return false;
    if (overall) press(3);
    return stepUntil([&] { return data(0).GetScoreboardID() == 101; }, 120);
  }
};

TEST_F(LBScreenTest, ListsComeFromTheNumberedNodesWithIdsAfterTheGroupsComponents) {
  for (int lists : {3, 10}) {
    ASSERT_NE(make("", lists), nullptr);
    ASSERT_EQ(m_screen->GetLBComponentCount(), lists);
    // The table switch, the dial, the filter button, the category text and
    // the chooser come first.
    for (int i = 0; i < lists; ++i) EXPECT_EQ(m_screen->GetLBComponent(i).m_ListBox->GetId(), 128 + 5 + i) << i;
    const cGUIRVMovieNode* last = m_screen->GetLBComponent(lists - 1).m_Node.GetNode();
    const cGUIRVMovieNode* byName = screen()->GetMovie()->GetNode(
        PureString(lists == 10 ? "Root.Leaderboards.Leaderboard010" : "Root.Leaderboards.Leaderboard03"));
    EXPECT_EQ(last, byName);
    EXPECT_FALSE(m_screen->m_UseAutoNav);
    unload();
  }
}

TEST_F(LBScreenTest, EachCategoryAsksForItsBoard) {
  signIn();
  boards();
  ASSERT_NE(make(), nullptr);
  ASSERT_TRUE(openOnTable());
  ASSERT_TRUE(loaded(0));
  const s32 expected[] = {101, kArcade, kWizard, 101};
  for (int turn = 0; turn < 4; ++turn) {
    const int category = turn % 3;
    EXPECT_EQ(m_screen->GetActiveCategory(), category);
    ASSERT_NE(m_screen->GetListOf(category), nullptr);
    EXPECT_EQ(data(category).GetViewer()->GetScoreboardID(), expected[turn]) << turn;
    EXPECT_TRUE(data(category).IsEnabled());
    ASSERT_TRUE(loaded(category));
    EXPECT_EQ(data(category).GetDataSize(), 100) << "one page of the 150";
    EXPECT_TRUE(press(29));
    ASSERT_TRUE(rest());
  }
  // Only the centred category's source stays enabled.
  EXPECT_TRUE(data(1).IsEnabled());
  EXPECT_FALSE(data(0).IsEnabled());
  EXPECT_FALSE(data(2).IsEnabled());
}

TEST_F(LBScreenTest, ANegativeBoardIsTheGameServersAndTheOtherCategoriesStayOnTheService) {
  startServer();
  signIn();
  ASSERT_TRUE(stepUntil([] { return connectionState() == 4; }, 3000)) << "no game server connection";
  const unsigned int me = net.GetGameServer()->GetServerUserId();
  // Server board 7: twelve players from 90,000 down by 1,000 (the friend
  // "1001" third), the player sixth with 85,500.
  for (std::uint32_t u = 0; u < 12; ++u) {
    server.addScore(7, 2000 + u, u == 2 ? "1001" : "p" + std::to_string(u), 90000 - 1000 * u);
  }
  server.addScore(7, me, "Ann", 85500);
  Rv::DynamicArray<Rv::String> friendIds;
  friendIds.add(Rv::String("G:1001"));
  net.OnUpdateUserFriendList(friendIds);
  ASSERT_TRUE(stepUntil([&] { return server.friendsOf(me).size() == 1; }, 3000));
  boards();
  gTableInfoHolder.GetTableInfo(gTableInfoHolder.FindTableInfoByContextID(1))->m_AllTimeLBID = -7;
  ASSERT_NE(make(), nullptr);
  gActiveTableID = 1;
  ASSERT_TRUE(open());

  // Friends first: the friend and the player, the player's row selected.
  ASSERT_TRUE(stepUntil([&] { return data(0).GetScoreboardID() == -7; }, 120));
  ASSERT_TRUE(loaded(0, 3000));
  steps(2);
  EXPECT_EQ(data(0).GetDataSize(), 2);
  EXPECT_EQ(data(0).GetViewer()->GetUserRank(), 2);
  ASSERT_NE(m_screen->GetListOf(0), nullptr);
  EXPECT_EQ(m_screen->GetListOf(0)->GetFocusedIndex(), 1);
  EXPECT_EQ(rows(0, 5), (std::vector<std::string>{"1|1001|88000", "2|Ann|85500"}));

  // Overall: the whole board from its top.
  press(3);
  ASSERT_EQ(m_screen->GetFilter(), 0);
  ASSERT_TRUE(loaded(0, 3000));
  steps(2);
  EXPECT_EQ(data(0).GetDataSize(), 13);
  EXPECT_EQ(rows(0, 3), (std::vector<std::string>{"1|p0|90000", "2|p1|89000", "3|1001|88000"}));

  // The arcade category reads its board from the game service.
  press(29);
  ASSERT_TRUE(rest());
  ASSERT_TRUE(loaded(1));
  EXPECT_EQ(data(1).GetViewer()->GetScoreboardID(), kArcade);
  EXPECT_EQ(data(1).GetDataSize(), 100);
}

TEST_F(LBScreenTest, TheFilterButtonTogglesWithASoundAndTheChooserFollows) {
  rvtest::GuiSoundTable sounds(*s_rig);
  ASSERT_NE(make(), nullptr);
  ASSERT_TRUE(open());
  ASSERT_NE(chooser(), nullptr);
  EXPECT_EQ(m_screen->GetFilter(), 2) << "friends first";
  EXPECT_EQ(chooser()->GetSelectedData(), 2);
  const s32 after[] = {0, 2, 0};
  for (s32 filter : after) {
    s_rig->holder().sounds.clear();
    m_screen->OnComponentEvent(0, cLBScreen::kFilterButtonId);
    EXPECT_EQ(m_screen->GetFilter(), filter);
    EXPECT_EQ(chooser()->GetSelectedData(), filter);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(data(c).GetFilter(), filter);
    EXPECT_EQ(rvtest::GuiSoundTable::Names(s_rig->holder().sounds), std::vector<std::string>{"settings_onoff"});
  }
  // Button 3 steps the same way.
  EXPECT_TRUE(press(3));
  EXPECT_EQ(m_screen->GetFilter(), 2);
  // The chooser on friends: the filter follows, silently.
  press(3);
  ASSERT_EQ(m_screen->GetFilter(), 0);
  s_rig->holder().sounds.clear();
  chooser()->SetSelectedByData(2);
  m_screen->OnComponentEvent(4, cLBScreen::kChooserId);
  EXPECT_EQ(m_screen->GetFilter(), 2);
  EXPECT_EQ(data(0).GetFilter(), 2);
  EXPECT_TRUE(s_rig->holder().sounds.empty());
}

TEST_F(LBScreenTest, FriendsFilterSelectsThePlayersRowOnceLoadedOverallStaysAtTheTop) {
  std::string friends;
  for (int f = 1; f <= 20; ++f) friends += std::to_string(1000 + f) + " ";
  signIn(friends);
  boards(17);
  ASSERT_NE(make(), nullptr);
  ASSERT_TRUE(openOnTable(false));
  ASSERT_TRUE(loaded(0));
  steps(2);
  cGUIListBox* list = m_screen->GetListOf(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(data(0).GetViewer()->GetUserRank(), 17);
  EXPECT_EQ(list->GetFocusedIndex(), 16);
  EXPECT_FALSE(data(0).IsSelectingOwnRank());

  press(3);
  ASSERT_EQ(m_screen->GetFilter(), 0);
  ASSERT_TRUE(loaded(0));
  steps(2);
  EXPECT_EQ(list->GetTop(), 0);
  EXPECT_EQ(list->GetFocusedIndex(), 0);
}

TEST_F(LBScreenTest, TheBoardsFollowTheTableSwitchOnlyOnceItRests) {
  ASSERT_NE(make(), nullptr);
  ASSERT_TRUE(openOnTable());
  cTableSwitchComponent& tables = *m_screen->GetTableSwitch();
  std::set<s32> seen;
  for (s32 table : {2, 3, 4}) {
    GUI::sButtonEventData right = button(GUI::kButtonRight);
    ASSERT_TRUE(tables.OnButtonEvent(right));
    ASSERT_TRUE(stepUntil([&] {
      seen.insert(data(0).GetScoreboardID());
      return tables.GetSelectedTable() == table && tables.GetState() == 0;
    }, 44));
  }
  const s32 countdown = m_screen->GetTableChangeCountdown();
  ASSERT_GT(countdown, 0);
  steps(countdown - 1);
  seen.insert(data(0).GetScoreboardID());
  EXPECT_EQ(seen, std::set<s32>{101}) << "nothing asked while the switch moves";
  step();
  EXPECT_EQ(data(0).GetScoreboardID(), 104);
  EXPECT_EQ(data(1).GetScoreboardID(), kArcade);
  EXPECT_EQ(data(2).GetScoreboardID(), kWizard);
}

TEST_F(LBScreenTest, TheDialTurnsByItselfAfterAQuietPeriod) {
  ASSERT_NE(make(), nullptr);
  ASSERT_TRUE(open());
  ASSERT_TRUE(rest());
  EXPECT_LE(m_screen->GetAutoTurnTimer(), 20.0f);
  for (int expected : {1, 2, 0}) {
    const int frames = int(std::ceil(m_screen->GetAutoTurnTimer() / kFrame));
    steps(frames - 2);
    EXPECT_FALSE(m_screen->IsSwitching()) << "not yet";
    EXPECT_EQ(m_screen->GetActiveCategory(), (expected + 2) % 3);
    steps(3);
    EXPECT_TRUE(m_screen->IsSwitching());
    ASSERT_TRUE(rest());
    EXPECT_EQ(m_screen->GetActiveCategory(), expected);
    EXPECT_NEAR(m_screen->GetAutoTurnTimer(), 20.0f, 2 * kFrame) << "the clock stands while the dial moves";
  }
  // A filter change holds the next turn for 120 s.
  m_screen->OnComponentEvent(0, cLBScreen::kFilterButtonId);
  EXPECT_FLOAT_EQ(m_screen->GetAutoTurnTimer(), 120.0f);
  steps(1300);
  EXPECT_FALSE(m_screen->IsSwitching());
  EXPECT_EQ(m_screen->GetActiveCategory(), 0);
  EXPECT_NEAR(m_screen->GetAutoTurnTimer(), 120.0f - 1300 * kFrame, 0.05f);
}

TEST_F(LBScreenTest, ListButtonsAreNotHandledWhileTheDialMoves) {
  ASSERT_NE(make(), nullptr);
  ASSERT_TRUE(open());
  ASSERT_TRUE(rest());
  EXPECT_TRUE(press(29));
  steps(2);
  ASSERT_TRUE(m_screen->IsSwitching());
  EXPECT_EQ(m_screen->GetActiveLBCount(), 2);
  EXPECT_FALSE(press(30));
  EXPECT_FALSE(press(31));
  EXPECT_TRUE(press(28)) << "a turn is taken (and ignored while one runs)";
  ASSERT_TRUE(rest());
  EXPECT_EQ(m_screen->GetActiveCategory(), 1);
}

TEST_F(LBScreenTest, AReturnWith255KeepsTheWizardListsPlaceClampedWhenTheBoardShrank) {
  signIn();
  boards();
  ASSERT_NE(make(), nullptr);
  ASSERT_TRUE(openOnTable());
  ASSERT_TRUE(rest());
  press(28);
  ASSERT_TRUE(rest());
  ASSERT_EQ(m_screen->GetActiveCategory(), 2);
  ASSERT_TRUE(loaded(2));
  steps(2);
  cGUIListBox* list = m_screen->GetListOf(2);
  ASSERT_NE(list, nullptr);
  list->SetSelection(40, 1);
  ASSERT_EQ(list->GetTop(), 40);
  close(255);
  EXPECT_EQ(m_screen->GetSavedTop(2), 40);
  EXPECT_EQ(m_screen->GetSavedCursor(2), 1);

  ASSERT_TRUE(open(255));
  steps(60);  // the table switch settles on the table shown
  EXPECT_EQ(m_screen->GetActiveCategory(), 2);
  list = m_screen->GetListOf(2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetTop(), 40);
  EXPECT_EQ(list->GetFocusRow(), 1);

  // The board shrank to 20 while the screen was away.
  close(255);
  boardOf(kWizard, 20);
  static_cast<cPinballScoreboardViewer*>(data(2).GetViewer())->Refresh();
  ASSERT_TRUE(loaded(2));
  ASSERT_TRUE(open(255));
  steps(2);
  list = m_screen->GetListOf(2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetTop(), 20 - list->GetVisibleRows());
  EXPECT_EQ(list->GetFocusRow(), 1);

  // Any other activation starts afresh.
  close();
  ASSERT_TRUE(open(0));
  EXPECT_EQ(m_screen->GetActiveCategory(), 0);
  EXPECT_EQ(m_screen->GetSavedTop(2), 0);
}

TEST_F(LBScreenTest, ATableWithoutABoardShowsNobodyRankedAndAsksNothing) {
  signIn();
  boards();
  gTableInfoHolder.GetTableInfo(gTableInfoHolder.FindTableInfoByContextID(2))->m_AllTimeLBID = -1;
  ASSERT_NE(make(), nullptr);
  gActiveTableID = 2;
  ASSERT_TRUE(open());
  steps(60);
  EXPECT_EQ(data(0).GetViewer()->GetScoreboardID(), -1);
  EXPECT_FALSE(data(0).GetViewer()->IsLoading());
  EXPECT_EQ(data(0).GetViewer()->GetVersion(), 0) << "nothing asked";
  EXPECT_TRUE(visible(data(0).GetEmptyTextNode()));
  EXPECT_EQ(rvtest::utf8(data(0).GetEmptyText()), "Nobody yet") << "even with the friends filter";
}

TEST_F(LBScreenTest, RefusedConfigurationsLogOnceAndLeaveTheScreenOut) {
  struct Case {
    const char* keys;
    int lists;  // -1: a list without Row01
    const char* why;
  };
  const Case cases[] = {
      {"Type = 2", 3, "Type 2"},
      {"DataRow = cBasicLeaderboardDataDefaultRow", 3, "fills no leaderboard rows"},
      {"DataRow = cNoSuchRow", 3, "fills no leaderboard rows"},
      {"TableSwitch = cGUIListBox", 3, "no table switch"},
      {"", 2, "fewer than three lists"},
      {"", -1, "has no Row01"},
  };
  for (const Case& c : cases) {
    m_log.messages.clear();
    ASSERT_NE(make(c.keys, c.lists), nullptr) << c.keys;
    EXPECT_TRUE(m_screen->IsRefused()) << c.keys;
    EXPECT_FALSE(screen()->IsLoaded());
    EXPECT_EQ(logged("the screen is left out"), 1u) << c.keys;
    EXPECT_EQ(logged(c.why), 1u) << c.keys;
    EXPECT_EQ(m_screen->GetLBComponentCount(), 0);
    menu->Activate(PureString("LBScreen"), 0);
    steps(3);
    EXPECT_EQ(menu->GetCurrentScreen(), nullptr) << c.keys;
    unload();
  }
}

}  // namespace
}  // namespace lbtest

namespace lbtest {
namespace {

// Two frames from fixed board files: the arcade list of the whole board
// (150 players, the player 2nd: its row orange, the others blue) and the
// single list of the player's three friends and the player (2nd of 4);
// headless and on a window of the offscreen driver.
class LBScreenWindowTest : public LBScreenTest {
 protected:
  static void SetUpTestSuite() { OpenSuite("lb_screen_window", true); }
};

void CheckFrames(LBScreenTest& t) {
  t.signIn();
  t.boards(2);
  ASSERT_NE(t.make(), nullptr);
  ASSERT_TRUE(t.openOnTable(false));
  ASSERT_TRUE(t.loaded(0));
  t.steps(4);
  EXPECT_TRUE(rvtest::matchesGolden("lb_single_friends", t.draw(), 64, 64, 8));
  t.press(3);
  t.press(29);
  ASSERT_TRUE(t.rest());
  ASSERT_TRUE(t.loaded(1));
  t.steps(4);
  EXPECT_TRUE(rvtest::matchesGolden("lb_arcade_overall", t.draw(), 64, 64, 8));
}

TEST_F(LBScreenTest, FramesOfTheArcadeListOverallAndTheSingleListOfFriends) { CheckFrames(*this); }
TEST_F(LBScreenWindowTest, FramesOfTheArcadeListOverallAndTheSingleListOfFriends) { CheckFrames(*this); }

}  // namespace
}  // namespace lbtest
