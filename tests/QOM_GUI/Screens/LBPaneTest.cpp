// The leaderboard pane in the info-pane layer, with the online layer on
// the local game service of the test's own folder (player 77 signed in,
// boards as files) and the friends cache's rows put in by the test: the
// friends rows, the top ten in their place, the offline texts, the focus
// refresh, fixed boards, the local scores and their refresh after a game,
// the loading rows and the refused configurations; the frames of the
// friends, the local and the offline pane (headless and on a window).
#include "QOM_GUI/Screens/LBPane.h"

#include "GUI/GUIInputEvents.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"
#include "TableFlow/GameTableEnvironment.h"

#include "InfoPaneFixture.h"
#include "Process/ProcessTestSupport.h"
#include "rv/StdString.h"
#include "support/Command.h"
#include "support/GoldenImage.h"
#include "support/TableMenuFixture.h"
#include "support/TextMaterialDesc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lbtest {

// An online row that notes how it was last drawn.
class RecordingRow : public cPSLBPaneOnlineRow {
  GUI_CLASS(RecordingRow, cPSLBPaneOnlineRow)

 public:
  // A null entry marks a row with nothing to show. The values are noted and then passed on
  // unchanged, so the row still draws as the real one, which the golden frames depend on.
  void SetData(LBPaneData::sEntry* entry, int index, bool superscore, bool focused, bool isLoading) override {
    loading = isLoading;
    filled = entry != nullptr;
    cPSLBPaneOnlineRow::SetData(entry, index, superscore, focused, isLoading);
  }
  void SetFocused(bool on) override {
    highlighted = on;
    cPSLBPaneOnlineRow::SetFocused(on);
  }

  bool loading = false;
  bool filled = false;
  bool highlighted = false;
};

}  // namespace lbtest

// The name under which kFriendsPane asks for this row in its DataRow key. Through it the pane
// itself creates the recording rows.
GUI_REGISTER(lbtest::RecordingRow, "cTestLBPaneRow") {}

namespace {

using Layer = cInfoPaneLayer;
using PlatformLib::RCOReference;
using Node = FriendsLBInfoHolder::FriendLBNode;

// Must stay the same as the id in the player file that signIn() writes; friends rows with this id
// stand for the signed-in player.
constexpr s32 kPlayer = 77;

// Copies the text's 16-bit units into a standard string, so that it can be compared with u""
// literals.
std::u16string shown(const Rv::PureUcs2& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), size_t(text.length()));
}

std::string key(const cLBPane* pane) { return Rv::toStdString(pane->GetLabelKey()); }

// A local high score of the profile's table node.
void addScore(s32 table, const char16_t (&name)[4], s64 score) {
  // The array type admits three letters and the closing zero, nothing longer or shorter. The count
  // 3 leaves the zero out of the stored name.
  userProfile.m_TablesSection.GetNode(table)->AddLocalHighScore(Rv::PureUcs2(reinterpret_cast<const u16*>(name), 3), score);
}

// The pane's movie: seven rows of 0.7 (Row01 at the top), each a grey bar
// ("BackgroundOff"), an orange one ("BackgroundOn") and three white texts
// (black when selected), over a dark blue quad of the pane's 6 x 4; the
// status text across the middle.
std::string paneModel() {
  // A material of one plain colour without fading, for the pane's quad and its bars.
  const auto flat = [](const std::string& name, const std::string& color, int priority) {
    return "material " + name + " effect gui_text.fx priority " + std::to_string(priority) +
           "\nparam alpha float 1\nparam color float4 " + color +
           " 1\nparam fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
           "param textureSampler texture white.rvt\n";
  };
  // Sorted by name: models find their materials by a binary search.
  // Above the layer's frame (3): the pane, its bars, the texts.
  std::string textMaterial = rvtest::textMaterialLines();
  // Replaces the ten characters of "priority 5". The shared text material must contain them: if
  // they were not found, replace() would throw.
  textMaterial.replace(textMaterial.find("priority 5"), 10, "priority 7");
  // The order of the materials matters here: bgoff, bgon and lbp are already in the order of their
  // names.
  std::string text = flat("bgoff", "0.35 0.35 0.35", 5) + flat("bgon", "1 0.55 0", 5) + flat("lbp", "0.1 0.1 0.4", 4) +
                     textMaterial + "node lb {\n  node lbquad {\n    mesh quad.obj material lbp\n"
                     "    scale 3 2 1\n  }\n  node offtext {\n    rectangle 5 1\n    translate 0 0 0.3\n  }\n";
  for (int i = 1; i <= 7; ++i) {
    const std::string n = std::to_string(i);
    // The rows are 0.7 apart around the middle: row 1 at 2.1, row 4 at 0, row 7 at -2.1. Bars lie
    // at depth 0.1 and the row texts at 0.2, in front of them.
    const std::string y = std::to_string(2.1 - 0.7 * (i - 1));
    text += "  node r" + n + "off {\n    mesh quad.obj material bgoff\n    scale 2.8 0.3 1\n    translate 0 " + y +
            " 0.1\n  }\n  node r" + n + "on {\n    mesh quad.obj material bgon\n    scale 2.8 0.3 1\n    translate 0 " +
            y + " 0.1\n  }\n  node r" + n + "rank {\n    rectangle 0.8 0.6\n    translate -2.3 " + y +
            " 0.2\n  }\n  node r" + n + "name {\n    rectangle 2.6 0.6\n    translate -0.5 " + y + " 0.2\n  }\n  node r" +
            n + "score {\n    rectangle 1.8 0.6\n    translate 1.9 " + y + " 0.2\n  }\n";
  }
  return text + "}\n";
}

// A text node of the movie. The rectangle is the name of a node in the model that gives the text
// its place and size.
std::string textNode(const std::string& name, const std::string& rectangle) {
  return name + " = { Class = cGUIRVDynamicTextNode Rectangle = " + rectangle +
         " Alpha = 1 SelectionAlpha = 1 FontSize = 12 VAlign = 2 HAlign = 4 Color = 0xFFFFFF SelectionColor = 0x000000 }\n";
}

std::string paneMovie() {
  std::string text = "Root = { Class = cGUIRVModelNode File = lbpane.rvm\n";
  for (int i = 1; i <= 7; ++i) {
    // The number ties the movie to the model: Row03 uses r3rank, r3name, r3score, r3on and r3off.
    // The names here and in paneModel() have to change together, and the fixed zero in "Row0"
    // allows for nine rows at most.
    const std::string n = std::to_string(i);
    text += "  Row0" + n + " = { Class = cGUIRVGroupNode\n    " + textNode("Rank", "r" + n + "rank") +
            "    NameScore = { Class = cGUIRVGroupNode " + textNode("Name", "r" + n + "name") +
            textNode("Score", "r" + n + "score") + " }\n    BackgroundOn = { Class = cGUIRVPlaneNode Plane = r" + n +
            "on }\n    BackgroundOff = { Class = cGUIRVPlaneNode Plane = r" + n + "off } }\n";
  }
  return text + "  " + textNode("OfflineText", "offtext") + "}\n";
}

// A layer of leaderboard panes (name and handler keys), with the test
// pane "PaneB" after them when asked.
std::string layerOf(const std::vector<std::pair<std::string, std::string>>& panes, bool withTestPane = false) {
  std::string text = "InfoPane = { Class = cInfoPaneLayer Movie = ipl.cfg DialSwitch = cInfoPaneDefaultDialSwitch\n";
  for (const auto& [name, keys] : panes) {
    text += "  " + name + " = { Handler = { Class = cLBPane " + keys + " } Movie = lbpane.cfg }\n";
  }
  // The test pane comes last, so the leaderboard panes keep the indices from 0 that lbPane() is
  // called with.
  if (withTestPane) text += "  PaneB = { Handler = cTestInfoPane Movie = pane_b.cfg }\n";
  return text + "}\n";
}

// Without a Type key the pane shows an online board; the local tests set Type = 1 instead. LBHEAD
// is one of the texts put in by AddFiles.
const char* const kFriendsPane = "Header = LBHEAD DataRow = cTestLBPaneRow";

// The base of the pane's tests. On top of the layer's fixture it sets up the global parts the pane
// reads: the clock, the table catalogue, the game service, Net, the friends cache and the
// profile's scores. TearDown puts them back, since they outlive a test.
class LBPaneSuite : public iptest::InfoPaneSuite {
 public:
  // Handed to OpenSuite, which runs it for the suite's rig; the tests then share these files and
  // texts.
  static void AddFiles() {
    addTextFiles("lbpane.rvm");
    s_rig->addFile("gui/gfx/lbpane.rvm", rvtest::writeGuiModel(paneModel()));
    s_rig->addFile("gui/lbpane.cfg", paneMovie());
    s_rig->holder().texts["LBHEAD"] = u"Scores";
    s_rig->holder().texts["LBFRIENDS"] = u"Friends";
  }

  void SetUp() override {
    InfoPaneSuite::SetUp();
    // The friends cache's ages on the test's clock, a frame a step of the
    // online layer.
    PlatformLib::gProcessManager.SetUptimeSource(&processtest::fakeUptime);
    // The test's clock goes on from the time the process manager last saw, so the first online()
    // is a step of 1/60 s and not a jump.
    processtest::fakeNow() = PlatformLib::gProcessManager.GetLastUptime();
    // Tables 1 and 2 on the boards 101 and 102, table 3 without a board.
    m_catalogue.set({{1}, {2}, {3}}, {});
    // Index 2 is the third table of the catalogue, table 3. The entry is changed before the holder
    // is filled again from the table infos.
    tableInfo[2].leaderboardAllTime = -1;
    gTableInfoHolder.Clear();
    gTableInfoHolder.Init();
    m_folder = rvtest::testTempDir();
    GameCenter::reset();
    net.Reset();
  }
  void TearDown() override {
    // The layer and its panes go first, while the cache and the service they use still exist.
    InfoPaneSuite::TearDown();
    // The test's references to cache nodes are dropped before the cache itself is destroyed.
    m_nodes.clear();
    FriendsLBInfoHolder::Destroy();
    FriendsLBInfoHolder::m_ProfileUpdated = false;
    for (int i = 0; i < 4; ++i) online();
    GameCenter::service().close();
    GameCenter::reset();
    net.Reset();
    // These are the two tables the tests add local scores to. The profile is global, so scores
    // left here would turn up in the next test's lists.
    for (int t : {1, 2}) userProfile.m_TablesSection.GetNode(t)->Reset();
    // Comes last, because online() above still steps the test's clock.
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
  }

  // One frame of the online layer: the processes, the service's answers,
  // Net.
  static void online() {
    // The order within a step matters: time moves first, the processes run on the new time, the
    // service then delivers its answers, and Net comes last and sees the result of the same step.
    processtest::fakeNow() += 1.0 / 60.0;
    PlatformLib::gProcessManager.Update();
    GameCenter::service().deliver();
    net.Update();
  }
  // The service opened with that player file and sign-in asked for.
  void openService(const std::string& player) {
    // The player file has to be in the folder before the service is opened on it, and the service
    // has to be open before Init() asks for the sign-in.
    rvtest::writeFile(m_folder + "/player.cfg", player);
    GameCenter::service().open(m_folder);
    cAppleRankingSystemHandler::Init();
  }
  // Player 77 signed in, the friends cache working.
  bool signIn() {
    openService("authenticated 1\nid 77\nalias Demo\n");
    FriendsLBInfoHolder* holder = FriendsLBInfoHolder::Get();
    // The sign-in is answered over several steps. The loop ends as soon as Net is online and the
    // cache works, or after 40 steps; the return value tells which it was.
    for (int i = 0; i < 40 && !(net.IsUserOnline() && holder->m_ActiveState == FriendsLBInfoHolder::AS_Working); ++i) {
      online();
    }
    return net.IsUserOnline() && holder->m_ActiveState == FriendsLBInfoHolder::AS_Working;
  }
  // Players 1..n on the board, player p with 1000 - p.
  void boardFile(int board, int n) {
    std::string text;
    // The scores fall with the player's number: player 1 has 999, player 12 has 988, so the order
    // in the file is also the ranking.
    for (int p = 1; p <= n; ++p) text += std::to_string(p) + " " + std::to_string(1000 - p) + "\n";
    std::filesystem::create_directories(m_folder + "/boards");
    // The file is named after the service's own name for the board, which convertLB makes from the
    // game's number.
    rvtest::writeFile(m_folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(board)) + ".txt", text);
  }
  // The friends cache's rows of a board (ids and scores in this order; the
  // player's row user), age seconds old.
  Node* friends(int board, const std::vector<std::pair<long long, long long>>& rows, int user, float age = 0) {
    RCOReference<Node> node = FriendsLBInfoHolder::Get()->GetLBData(board, -1.0f);
    auto* data = new FriendsLBInfoHolder::FriendLBData(board);
    // At most kMaxRows rows may be given, as nothing here checks the size against the fixed row
    // array.
    for (size_t i = 0; i < rows.size(); ++i) {
      FriendsLBInfoHolder::sFriendLBEntry& row = data->m_Rows[i];
      row.m_ID = rows[i].first;
      row.m_Score = rows[i].second;
      // Ranks count all the rows given, those with score 0 included. That is how a test can see
      // which rows the pane skipped.
      row.m_Rank = s32(i) + 1;
      row.m_Name.set(Rv::PureString(("P" + std::to_string(rows[i].first)).c_str()));
    }
    data->m_Count = s32(rows.size());
    data->m_UserIndex = user;
    node->m_Data = RCOReference<FriendsLBInfoHolder::FriendLBData>(data);
    // The age is set by moving the fetch time back from the current uptime, so no frames have to
    // be run to make data old.
    node->m_Time = float(PlatformLib::gProcessManager.Uptime()) - age;
    // The raw pointer returned below stays valid because this reference keeps the node alive until
    // TearDown.
    m_nodes.push_back(node);
    return node.Get();
  }
  cLBPane* lbPane(s32 i = 0) const { return dynamic_cast<cLBPane*>(m_layer->GetPaneHandler(i)); }
  // Frames (with the online layer's unless the friends rows are the
  // test's) until the pane is in the step.
  bool stepUntil(cLBPane* pane, s32 state, int limit = 400, bool withOnline = true) {
    for (int i = 0; i < limit && pane->GetState() != state; ++i) {
      // Steps of the online layer could let a real fetch replace the rows a test has put into the
      // cache, so such tests pass withOnline as false.
      if (withOnline) online();
      frame();
    }
    return pane->GetState() == state;
  }
  bool turn() {
    GUI::sButtonEventData next;
    next.m_Button = Layer::kButtonNextPane;
    // Waiting for kTurning before kShown matters: the layer is at kShown when the key is pressed,
    // and a single wait could be over before the turn began.
    return m_layer->OnButtonEvent(next) && frameUntil(Layer::kTurning, 20) && frameUntil(Layer::kShown);
  }
  static std::vector<s32> ranks(const cLBPane* pane) {
    std::vector<s32> out;
    for (const LBPaneData::sEntry& e : pane->GetData()->m_Entries) out.push_back(e.m_Rank);
    return out;
  }
  static lbtest::RecordingRow* row(const cLBPane* pane, s32 i) {
    // Null when the pane was configured with another row class, such as the local row.
    return dynamic_cast<lbtest::RecordingRow*>(pane->GetData()->m_Rows[i]);
  }

  rvtest::FixtureCatalogue m_catalogue;
  std::string m_folder;
  std::vector<RCOReference<Node>> m_nodes;
};

class LBPaneTest : public LBPaneSuite {
 protected:
  static void SetUpTestSuite() { OpenSuite("lb_pane", false, AddFiles); }
};

TEST_F(LBPaneTest, FriendsRowsSkipScoreZeroAndHighlightThePlayer) {
  ASSERT_TRUE(signIn());
  friends(101, {{kPlayer, 900}, {8, 0}, {9, 500}}, 0);
  gActiveTableID = 1;
  make(layerOf({{"Friends", kFriendsPane}}));
  ASSERT_NE(m_layer, nullptr);
  ASSERT_TRUE(open());
  cLBPane* pane = lbPane();
  // The rows are already in the cache, so ten frames without the online layer are enough to show
  // them.
  ASSERT_TRUE(stepUntil(pane, cLBPane::kDone, 10, false));
  EXPECT_EQ(pane->GetBoardID(), 101);
  EXPECT_TRUE(pane->ShowsFriends());
  // The three rows were ranked 1, 2 and 3. The one with score 0 is left out and the others keep
  // their ranks, so the last shows 3 and not 2.
  EXPECT_EQ(ranks(pane), (std::vector<s32>{1, 3}));
  EXPECT_EQ(pane->GetData()->m_UserIndex, 0);
  EXPECT_EQ(shown(pane->GetHeaderText()), u"Scores (Friends)");
  EXPECT_EQ(pane->GetProcess().Get(), nullptr) << "no top ten read";
  // The row showing entry 0 (the list's row 1) is the player's.
  frame(2);
  ASSERT_EQ(pane->GetData()->m_Rows.count(), 7);
  EXPECT_TRUE(row(pane, 1)->filled);
  EXPECT_TRUE(row(pane, 1)->highlighted);
  EXPECT_TRUE(row(pane, 1)->GetBackgroundOn().IsVisible());
  EXPECT_FALSE(row(pane, 2)->highlighted);
  // Entry 0 is in row 1 and entry 1 in row 2. Row 3 would need a third entry, and there is none.
  EXPECT_FALSE(row(pane, 3)->filled);
}

TEST_F(LBPaneTest, OnlyThePlayerShowsTheTopTenOfTheBoard) {
  ASSERT_TRUE(signIn());
  boardFile(101, 12);
  // The friends list holds the player alone, which gives nothing to compare with, so the pane
  // reads the board's top ten instead.
  friends(101, {{kPlayer, 300}}, 0);
  gActiveTableID = 1;
  make(layerOf({{"Friends", kFriendsPane}}));
  ASSERT_TRUE(open());
  cLBPane* pane = lbPane();
  ASSERT_TRUE(stepUntil(pane, cLBPane::kDone));
  EXPECT_FALSE(pane->ShowsFriends());
  // The board has twelve players, and the pane keeps the first ten.
  ASSERT_EQ(ranks(pane), (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(pane->GetData()->m_Entries[0].m_Score, 999);
  EXPECT_EQ(shown(pane->GetHeaderText()), u"Scores");
  EXPECT_EQ(key(pane), "");
}

TEST_F(LBPaneTest, ATableWithoutABoardAsksForNothing) {
  ASSERT_TRUE(signIn());
  gActiveTableID = 3;
  make(layerOf({{"Friends", kFriendsPane}}));
  ASSERT_TRUE(open());
  cLBPane* pane = lbPane();
  frame(3);
  EXPECT_EQ(pane->GetState(), cLBPane::kNoBoard);
  EXPECT_EQ(key(pane), "LBNOTRANKEDYET");
  EXPECT_EQ(pane->GetProcess().Get(), nullptr);
  // The missing board is numbered -1. No cache node under that number means the pane did not ask
  // the friends cache for it.
  EXPECT_EQ(FriendsLBInfoHolder::Get()->FindNode(-1), nullptr);
  EXPECT_EQ(pane->GetData()->GetDataSize(), 0);
}

TEST_F(LBPaneTest, OfflineShowsTheSignInOrTheOfflineText) {
  struct Case {
    const char* name;
    const char* player;  // null: no player file
    const char* expected;
  };
  const Case cases[] = {
      {"authenticated without an id", "authenticated 1\nid abc\nalias X\n", "SR_SIGN_IN_SCOREBOARD"},
      {"not authenticated", nullptr, "SR_OFFLINE_SCOREBOARD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.player) openService(c.player);
    // Gives the sign-in time to be answered, so that being offline below is the outcome and not
    // just the state before the answer.
    for (int i = 0; i < 20; ++i) online();
    ASSERT_FALSE(net.IsUserOnline());
    gActiveTableID = 1;
    make(layerOf({{"Friends", kFriendsPane}}));
    ASSERT_TRUE(open());
    frame(2);
    cLBPane* pane = lbPane();
    EXPECT_EQ(pane->GetState(), cLBPane::kOffline);
    EXPECT_EQ(key(pane), c.expected);
    EXPECT_EQ(pane->GetData()->GetDataSize(), 0);
    // Calls the base class's TearDown and not this suite's own: that one would also give up the
    // test's clock, which the next case needs for online().
    InfoPaneSuite::TearDown();
    GameCenter::service().close();
    GameCenter::reset();
    net.Reset();
  }
}

TEST_F(LBPaneTest, GoingOfflineDuringTheTopTenDropsTheAnswer) {
  ASSERT_TRUE(signIn());
  boardFile(101, 12);
  friends(101, {{kPlayer, 300}}, 0);
  gActiveTableID = 1;
  make(layerOf({{"Friends", kFriendsPane}}));
  ASSERT_TRUE(open());
  cLBPane* pane = lbPane();
  // Runs without online(), so the request is started but cannot be answered, and the pane stays in
  // the waiting step for the lines below.
  for (int i = 0; i < 10 && pane->GetState() != cLBPane::kWaitingTopTen; ++i) frame();
  ASSERT_EQ(pane->GetState(), cLBPane::kWaitingTopTen);
  // A reference of the test's own. The pane drops its reference when it goes offline, and the
  // process has to live on to be finished below.
  RCOReference<cGetHighScoresProcess> read = pane->GetProcess();
  ASSERT_TRUE(read);
  net.SetOnline(false);
  frame();
  EXPECT_EQ(pane->GetState(), cLBPane::kOffline);
  EXPECT_EQ(pane->GetProcess().Get(), nullptr);
  // Now the online layer runs and the read comes to its end, after the pane has let go of it.
  for (int i = 0; i < 200 && !read->IsFinished(); ++i) online();
  frame(2);
  EXPECT_EQ(pane->GetState(), cLBPane::kOffline);
  EXPECT_EQ(pane->GetData()->GetDataSize(), 0) << "the late answer is not shown";
}

TEST_F(LBPaneTest, TurningOntoFriendsRefreshesOldDataAndSelectsThePlayer) {
  struct Case {
    const char* name;
    int user;
    int selected;
  };
  // The second number is the player's index among the cached rows, -1 for none; the third is the
  // entry to be focused after turning back. Without the player the first entry is taken.
  const Case cases[] = {{"the player's entry", 1, 1}, {"no entry of the player", -1, 0}};
  ASSERT_TRUE(signIn());
  FriendsLBInfoHolder* holder = FriendsLBInfoHolder::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = friends(101, {{5, 900}, {kPlayer, 700}, {9, 500}}, c.user);
    gActiveTableID = 1;
    // The second pane gives the layer somewhere to turn to: the first turn() brings the
    // leaderboard out of view, the second brings it back.
    make(layerOf({{"Friends", kFriendsPane}}, true));
    ASSERT_TRUE(open());
    cLBPane* pane = lbPane();
    ASSERT_TRUE(stepUntil(pane, cLBPane::kDone, 10, false));
    ASSERT_TRUE(turn());
    ASSERT_FALSE(pane->IsPaneActive());
    // Opening the pane may have queued boards for an update. Emptied here, the list shows just
    // what the steps below ask for.
    holder->m_UpdateList.removeAll();
    // Makes the cached rows 31 s old. The two frames out of view must not ask for new ones;
    // turning back onto the pane must.
    node->m_Time = float(PlatformLib::gProcessManager.Uptime()) - 31.0f;
    frame(2);
    EXPECT_EQ(holder->m_UpdateList.count(), 0) << "out of view nothing is asked";
    ASSERT_TRUE(turn());
    ASSERT_TRUE(pane->IsPaneActive());
    EXPECT_EQ(holder->m_UpdateList.count(), 1);
    // The count is tested again because the check before it does not stop the test, and an empty
    // list must not be indexed.
    EXPECT_EQ(holder->m_UpdateList.count() > 0 ? holder->m_UpdateList[0] : -1, 101);
    EXPECT_EQ(pane->GetListBox()->GetFocusedIndex(), c.selected);
    InfoPaneSuite::TearDown();
  }
}

TEST_F(LBPaneTest, AFixedBoardStaysAcrossTablesAndWithoutOne) {
  ASSERT_TRUE(signIn());
  // The rows are put on the superscore board itself, not on the board of a table: Superscore = 1
  // binds the pane to it.
  friends(cLBPane::kSuperscoreBoard, {{5, 900}, {kPlayer, 700}, {9, 500}}, 1);
  gActiveTableID = 1;
  make(layerOf({{"Total", std::string(kFriendsPane) + " Superscore = 1"}}));
  ASSERT_TRUE(open());
  cLBPane* pane = lbPane();
  EXPECT_TRUE(pane->HasFixedBoard());
  EXPECT_TRUE(pane->GetData()->m_Superscore);
  // Two tables and -1 for none. Neither the board nor the rows may change with them.
  for (s32 table : {1, 2, -1}) {
    SCOPED_TRACE(table);
    gActiveTableID = table;
    frame(3);
    EXPECT_EQ(pane->GetBoardID(), cLBPane::kSuperscoreBoard);
    EXPECT_EQ(pane->GetState(), cLBPane::kDone);
    EXPECT_EQ(pane->GetData()->m_Entries.count(), 3);
    EXPECT_EQ(shown(pane->GetHeaderText()), u"Scores (Friends)");
  }
}

TEST_F(LBPaneTest, LocalScoresAndTheirRefreshAfterAGame) {
  addScore(1, u"AAA", 500);
  addScore(1, u"BBB", 900);
  addScore(1, u"CCC", 100);
  gActiveTableID = 1;
  // The test pane is needed further down, where the local pane leaves the rotation and another one
  // has to remain.
  make(layerOf({{"LocalLBPane", "Type = 1 Header = LBHEAD DataRow = cPSLBPaneLocalRow"}}, true));
  ASSERT_TRUE(open());
  frame(2);
  cLBPane* pane = dynamic_cast<cLBPane*>(m_layer->GetPaneHandler(0));
  ASSERT_NE(pane, nullptr);
  const auto names = [&] {
    std::vector<std::u16string> out;
    for (const LBPaneData::sEntry& e : pane->GetData()->m_Entries) out.push_back(shown(e.m_Name));
    return out;
  };
  // Added as 500, 900 and 100, listed from the highest score down and ranked in that order.
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"BBB", u"AAA", u"CCC"}));
  EXPECT_EQ(ranks(pane), (std::vector<s32>{1, 2, 3}));
  EXPECT_EQ(pane->GetData()->m_Entries[0].m_Score, 900);
  EXPECT_EQ(shown(pane->GetHeaderText()), u"Scores");

  // Another table's refresh leaves the list; the host's call after a game
  // on the pane's table shows the new score.
  addScore(1, u"DDD", 700);
  pane->Refresh(2);
  EXPECT_EQ(pane->GetData()->m_Entries.count(), 3);
  // From a deferred host frame the call waits for the main thread.
  TableFlow::GameTableEnvironment env;
  env.setDeferring(true);
  // While deferring, the call is kept and the pane is not touched. The list changes only once
  // applyDeferred() has run it.
  env.refreshLocalLeaderboard(1);
  EXPECT_EQ(pane->GetData()->m_Entries.count(), 3);
  env.setDeferring(false);
  env.applyDeferred();
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"BBB", u"DDD", u"AAA", u"CCC"}));

  // A table without scores leaves the rotation until a refresh finds some.
  gActiveTableID = 2;
  frame(2);
  pane->Refresh(2);
  EXPECT_FALSE(pane->IsDataValid());
  // The layer takes up a pane's changed validity in its own update, so frames are needed before
  // its available panes are looked at.
  frame(2);
  for (GUI::cGUIScreen* screen : m_layer->GetAvailablePanes()) EXPECT_NE(screen, m_layer->GetPane(0));
  // A second refresh that finds nothing must leave the pane out; it is the score added below that
  // brings it back.
  pane->Refresh(2);
  EXPECT_FALSE(pane->IsDataValid());
  addScore(2, u"EEE", 50);
  pane->Refresh(2);
  EXPECT_TRUE(pane->IsDataValid());
  frame();
  EXPECT_EQ(m_layer->GetAvailablePanes().count(), 2);
}

TEST_F(LBPaneTest, SevenRowNodesShowFiveLoadingRows) {
  ASSERT_TRUE(signIn());
  gActiveTableID = 1;
  // A board that nobody answers while the test runs.
  make(layerOf({{"Friends", std::string(kFriendsPane) + " Leaderboard = 555"}}));
  ASSERT_TRUE(open());
  frame(2);
  cLBPane* pane = lbPane();
  // Nobody put rows for board 555 into the cache, and online() is not called after the pane is
  // made, so it stays at waiting for the friends rows.
  EXPECT_EQ(pane->GetState(), cLBPane::kFriendsFetched);
  EXPECT_TRUE(pane->IsLoading());
  ASSERT_EQ(pane->GetData()->m_Rows.count(), 7);
  EXPECT_TRUE(pane->GetData()->m_ShowLoading);
  // The loading list has five entries, fewer than the movie's seven rows, yet all seven row
  // components are drawn in their loading state.
  EXPECT_EQ(pane->GetData()->GetDataSize(), 5);
  for (s32 i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(row(pane, i)->loading);
  }
}

TEST_F(LBPaneTest, BadAnswersShowWhatTheyCan) {
  ASSERT_TRUE(signIn());
  {
    SCOPED_TRACE("the top ten answered with an error");
    boardFile(101, 12);
    friends(101, {{kPlayer, 300}}, 0);
    GameCenter::service().setError(Rv::Platform::GameServiceCall::Scores, 5);
    gActiveTableID = 1;
    make(layerOf({{"Friends", kFriendsPane}}));
    ASSERT_TRUE(open());
    cLBPane* pane = lbPane();
    // The failed read still takes the pane to kDone, with no entries and the text for an empty
    // board, instead of leaving it loading.
    ASSERT_TRUE(stepUntil(pane, cLBPane::kDone));
    EXPECT_EQ(pane->GetData()->GetDataSize(), 0);
    EXPECT_EQ(key(pane), "LBNOTRANKEDYET");
    // The service goes on to the blocks below, so the error is taken back here.
    GameCenter::service().setError(Rv::Platform::GameServiceCall::Scores, 0);
    InfoPaneSuite::TearDown();
  }
  {
    SCOPED_TRACE("friends rows without names, more of them claimed than held");
    Node* node = friends(102, {{5, 900}, {kPlayer, 700}, {9, 500}}, 1);
    // The rows past the third are copies of it and so have a score other than 0. Left empty, they
    // would be skipped, and the entry count below would not reach the maximum.
    for (int i = 3; i < FriendsLBInfoHolder::kMaxRows; ++i) node->m_Data->m_Rows[i] = node->m_Data->m_Rows[2];
    for (int i = 0; i < FriendsLBInfoHolder::kMaxRows; ++i) node->m_Data->m_Rows[i].m_Name.setCount(0);
    node->m_Data->m_Count = 5000;
    gActiveTableID = 2;
    make(layerOf({{"Friends", kFriendsPane}}));
    ASSERT_TRUE(open());
    cLBPane* pane = lbPane();
    ASSERT_TRUE(stepUntil(pane, cLBPane::kDone, 10, false));
    // The claimed 5000 is cut to kMaxRows, the number of rows the data can hold, so the pane does
    // not read past the array.
    EXPECT_EQ(pane->GetData()->m_Entries.count(), FriendsLBInfoHolder::kMaxRows);
    EXPECT_EQ(pane->GetData()->m_UserIndex, 1);
    frame(2);
    ASSERT_EQ(pane->GetData()->m_Rows.count(), 7) << "no row past the movie's";
    EXPECT_TRUE(row(pane, 1)->filled);
    // The player is entry 1, shown in row 2. An empty name does not keep a row from being filled
    // or highlighted.
    EXPECT_TRUE(row(pane, 2)->highlighted);
    InfoPaneSuite::TearDown();
  }
  {
    SCOPED_TRACE("a table without a profile node");
    // Table 99 is in the catalogue but not in the profile. The holder is cleared and filled again
    // so that it knows the new catalogue.
    m_catalogue.set({{1}, {99}}, {});
    gTableInfoHolder.Clear();
    gTableInfoHolder.Init();
    gActiveTableID = 99;
    make(layerOf({{"LocalLBPane", "Type = 1 Header = LBHEAD DataRow = cPSLBPaneLocalRow"}}));
    ASSERT_TRUE(open());
    frame(2);
    cLBPane* pane = lbPane();
    EXPECT_EQ(pane->GetTableID(), 99);
    EXPECT_EQ(pane->GetData()->m_Entries.count(), 0);
    EXPECT_EQ(key(pane), "LBNOTRANKEDYET");
    pane->Refresh(99);
    EXPECT_FALSE(pane->IsDataValid());
  }
}

TEST_F(LBPaneTest, RefusedConfigurationsAreLeftOut) {
  // Each of the first four panes has one unusable key. They stand before the good one, so it must
  // come out as pane 0 of a layer with a single pane.
  make(layerOf({{"BadType", "Type = 2 DataRow = cPSLBPaneOnlineRow"},
                {"Weekly", "SubType = 1 DataRow = cPSLBPaneOnlineRow"},
                {"NoData", "DataRow = cLBPaneDefaultRow"},
                {"NoRow", "DataRow = cNoSuchRow"},
                {"Good", kFriendsPane}}));
  ASSERT_NE(m_layer, nullptr);
  ASSERT_EQ(m_layer->GetPaneCount(), 1);
  EXPECT_EQ(Rv::toStdString(m_layer->GetPane(0)->GetName()), "Good");
  for (const char* name : {"\"BadType\"", "\"Weekly\"", "\"NoData\"", "\"NoRow\""}) {
    SCOPED_TRACE(name);
    // The name is searched with its quotes, and one message for each refused pane is expected.
    EXPECT_EQ(logged(name), 1u);
  }
  gActiveTableID = 1;
  EXPECT_TRUE(open());
}

// The frames of the friends, the local and the offline pane.
template <class Suite>
void CheckFrames(Suite& suite, const std::string& prefix) {
  ASSERT_TRUE(suite.signIn());
  suite.friends(101, {{5, 98000}, {kPlayer, 72500}, {9, 41000}}, 1);
  gActiveTableID = 1;
  suite.Make(layerOf({{"Friends", kFriendsPane}}));
  ASSERT_TRUE(suite.Open());
  // Frames of the layer alone, without online(), so the rows put into the cache are the ones
  // drawn.
  suite.Frames(12);
  EXPECT_TRUE(rvtest::matchesGolden(prefix + "_friends", suite.Draw(), 64, 64, 8));
  // Takes down just the layer. The sign-in and the cached rows stay for the parts that follow.
  suite.Reopen();

  addScore(1, u"AAA", 500);
  addScore(1, u"BBB", 900);
  suite.Make(layerOf({{"LocalLBPane", "Type = 1 Header = LBHEAD DataRow = cPSLBPaneLocalRow"}}));
  ASSERT_TRUE(suite.Open());
  suite.Frames(12);
  EXPECT_TRUE(rvtest::matchesGolden(prefix + "_local", suite.Draw(), 64, 64, 8));
  suite.Reopen();

  // The sign-in from the start is still there, so the last frame shows a signed-in game that has
  // lost its connection, with the same pane configuration as the first.
  net.SetOnline(false);
  suite.Make(layerOf({{"Friends", kFriendsPane}}));
  ASSERT_TRUE(suite.Open());
  suite.Frames(12);
  EXPECT_TRUE(rvtest::matchesGolden(prefix + "_offline", suite.Draw(), 64, 64, 8));
}

// CheckFrames is a free template and cannot reach the fixture's protected helpers, so they are
// passed on here as public methods.
class LBPaneFramesTest : public LBPaneSuite {
 public:
  void Make(const std::string& config) { make(config); }
  bool Open() { return open(); }
  void Frames(s32 n) { frame(n); }
  std::vector<u8> Draw() { return draw(); }
  void Reopen() { InfoPaneSuite::TearDown(); }

 protected:
  static void SetUpTestSuite() { OpenSuite("lb_pane_frames", false, AddFiles); }
};

// Differs just in the rig, opened on a window of the offscreen driver; the methods are inherited.
class LBPaneWindowFramesTest : public LBPaneFramesTest {
 protected:
  static void SetUpTestSuite() { OpenSuite("lb_pane_window", true, AddFiles); }
};

// Both tests pass the same prefix, so the headless and the window frames are held against the same
// goldens.
TEST_F(LBPaneFramesTest, Headless) { CheckFrames(*this, "lbpane"); }
TEST_F(LBPaneWindowFramesTest, Window) { CheckFrames(*this, "lbpane"); }

}  // namespace
