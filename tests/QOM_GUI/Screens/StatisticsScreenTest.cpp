// The statistics screen of the pause menu on the kit's movies, over the
// build's demo table (its audit of games played is its one statistic,
// counted by a scripted game the suite plays and reset through the table's
// operator menu): the rows the movie gives, the period toggled by button
// 3, the filter button and the chooser, the period kept across visits,
// empty rows, held buttons, the screen refusing to open without a running
// table, long texts cut between characters, and the list's frames for both periods, headless and on a window
// of the offscreen driver against the same goldens.
#include "QOM_GUI/Screens/StatisticsScreen.h"

#include "TableFlow/DemoFixture.h"

#include "Game/StringTable.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUIScreen.h"
#include "GUI/RenderableTextObject.h"
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "OperatorMenu/GUIMenu.h"
#include "OperatorMenu/OperatorMenu.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "support/GoldenImage.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include "KitScreenSuite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace flowtest {
namespace {

using Rv::PureString;

// The demo table, loaded once for the suite, and one scripted game played
// on it to its end (the games-played audit counts it).
class SharedDemo final : public DemoGame {
 public:
  void TestBody() override {}
  bool open() {
    SetUp();
    // The table's audits from nothing: the game's count is the only one
    // (the table's own high scores, so the game ends without an entry).
    if (sTableNodeBase* node = userProfile.m_TablesSection.GetNode(info.contextId)) node->Reset();
    giveDefaultHighScores();
    run = play(PureString("./demo.rvp|"), gameScript());
    return run.table != nullptr && run.until(3000, [&] { return !host.ends.empty(); });
  }
  void close() {
    run = Run();
    TearDown();
  }
  // The audits reset through the operator menu, as the operator does it:
  // its key opens it, Right steps the main page to its reset entry, Enter
  // takes it, Back leaves the menu (the table starts a new game).
  bool resetThroughTheMenu() {
    auto* menu = dynamic_cast<OperatorMenu*>(run.table->FindObjectByID(PureString("menu")));
    auto* page = dynamic_cast<GUIMenu*>(run.table->FindObjectByID(PureString("main page")));
    auto* reset = dynamic_cast<GUIElement*>(run.table->FindObjectByID(PureString("reset audits")));
    if (!menu || !page || !reset) return false;
    Game::ControlState keys;
    Game::setDebugKeyControls(&keys);
    keys.onKey(39, true, false);
    frames(1);
    keys.onKey(39, false, false);
    frames(1);
    Game::setDebugKeyControls(nullptr);
    if (!menu->IsOpen()) return false;
    for (s32 i = 0; i < page->ChildCount() && page->Child(page->GetAct()) != reset; ++i) press(0x10);
    if (page->Child(page->GetAct()) != reset) return false;
    press(1);
    for (int i = 0; i < 8 && menu->IsOpen(); ++i) press(2);
    frames(10);
    return !menu->IsOpen();
  }
  // The statistic's value text for the period.
  std::u16string value(bool allTime) const {
    const VTUcs2 text = run.table->GetStatValue(0, allTime);
    const Rv::PureUcs2 view = text;
    return std::u16string(reinterpret_cast<const char16_t*>(view.data()), size_t(view.length()));
  }
  Run run;

 private:
  void frames(int n) {
    for (int i = 0; i < n; ++i) run.flow->process(1.0f / 60.0f);
  }
  // One frame with the menu buttons pressed (1 Enter, 2 Back, 0x10 Right).
  void press(u32 buttons) {
    Controller::Node node;
    node.m_buttons = buttons;
    node.m_pressed = buttons;
    run.table->GetVTController().SetInputRecord(&node);
    frames(1);
    run.table->GetVTController().SetInputRecord(&idle);
    frames(1);
  }
  Controller::Node idle;
};

// The screen layer of the pause menu with a first page and the kit's
// statistics screen entry.
const char kLayers[] =
    "Screens = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1 PauseMenu = 1\n"
    "  BackgroundMovie = main_menu_bg.cfg Handler = { Class = cTabletScreenLayerHandler }\n"
    "  Start = { Handler = cGuiRigRecordingScreenHandler Movie = main_menu_collection.cfg }\n"
    "  StatisticsScreen = { Handler = { Class = cStatisticsScreen TitleKey = \"STATISTICS\" }\n"
    "    Movie = statistics.cfg MovieP = statistics_p.cfg } }\n";

// The layers' configuration, written where the kit's packages are read
// (the build folder), one file a process: the suites run side by side.
std::string layersFile() { return "statistics_seen_" + std::to_string(getpid()) + ".cfg"; }

class StatisticsScreenTest : public rvtest::KitScreenSuite {
 protected:
  static void SetUpTestSuite() { OpenSuite(false); }
  static void OpenSuite(bool window) {
    if (!OpenKit(window)) return;
    s_demo = new SharedDemo();
    s_demoOpen = s_demo->open();
  }
  static void TearDownTestSuite() {
    if (s_demo) s_demo->close();
    delete s_demo;
    s_demo = nullptr;
    KitScreenSuite::TearDownTestSuite();
  }
  void SetUp() override {
    KitScreenSuite::SetUp();
    ASSERT_TRUE(s_demoOpen) << "the demo table did not load";
    m_savedActive = gActiveTableID;
    gActiveTableID = Game::kDemoTableContextId;
    s_rig->holder().sounds.clear();
  }
  void TearDown() override {
    if (m_menu) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    s_rig->frame();
    std::filesystem::remove(layersFile());
    gActiveTableID = m_savedActive;
    KitScreenSuite::TearDown();
  }

  // The layer loaded and its first page running.
  cQOMScreenLayer& load() {
    rvtest::writeFile(layersFile(), kLayers);
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->LoadPath(layersFile()), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    m_menu->Activate(PureString("Start"), 0);
    s_rig->frames(3);
    return *m_menu;
  }
  // The statistics screen entered from the first page, running.
  cStatisticsScreen& enter(u32 param = 0) {
    m_menu->NavForward(PureString("StatisticsScreen"), param, 0);
    EXPECT_TRUE(untilRunning("StatisticsScreen"));
    return screen();
  }
  void leave(u32 param = 0) {
    m_menu->NavBack(1, 0, param);
    EXPECT_TRUE(untilRunning("Start"));
  }
  bool untilRunning(const char* name, s32 n = 60) {
    for (s32 i = 0; i < n; ++i) {
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  cStatisticsScreen& screen() const {
    return *dynamic_cast<cStatisticsScreen*>(m_menu->GetScreenByName(PureString("StatisticsScreen"))->GetHandler());
  }
  static bool press(cQOMScreenLayer& menu, s32 code, u16 kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData e;
    e.m_Button = code;
    e.m_Kind = kind;
    const bool taken = menu.OnButtonEvent(e);
    s_rig->frames(2);
    return taken;
  }
  // The laid-out width of a row's text (0 for an empty text).
  static f32 width(const cStatisticsData& data, s32 row, cStatisticsData::eHandle which) {
    cRenderableTextObject* text = data.GetHandle(row, which).AsText();
    return text && text->HasText() ? text->TextInfo().m_Width : 0.0f;
  }
  size_t sounds(s32 slot) const {
    size_t n = 0;
    for (const s32 s : s_rig->holder().sounds) n += s == gGUISFX.GetSfx(slot);
    return n;
  }
  // The period as the screen, its data, its chooser and its text show it.
  struct Shown {
    bool screen, data;
    s32 chooser;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const {
    cStatisticsScreen& s = screen();
    auto* chooser = dynamic_cast<cGUIChooser*>(s.GetComponentGroup()->GetComponent(cStatisticsScreen::kChooserId));
    return {s.IsAllTime(), s.GetData()->m_AllTime, chooser ? chooser->GetSelectedData() : -1};
  }
  // The laid-out width of the period's name ("Root.Leaderboard.FilterText").
  f32 periodTextWidth() const {
    cGUIRVMovieNodeOwner node;
    const Rv::SharedPointer<cGUIRVMovie> movie = screen().GetScreen()->GetMovie();
    node.Set(movie, PureString("Root.Leaderboard.FilterText"));
    cRenderableTextObject* text = node.IsValid() ? node.AsText() : nullptr;
    return text && text->HasText() ? text->TextInfo().m_Width : 0.0f;
  }
  // The audits reset through the operator menu after the suite's game:
  // the periods' values differ.
  static void resetAudits() {
    ASSERT_TRUE(s_demo->resetThroughTheMenu()) << "the operator menu did not reset the audits";
    ASSERT_NE(s_demo->value(true), s_demo->value(false));
  }
  // The width the row's value text takes for a text (laid out on the
  // value of a row below the statistics, which is then drawn again).
  static f32 laidOut(cStatisticsData& data, const std::u16string& text) {
    cRenderableTextObject* spare = data.GetHandle(data.GetRowCount() - 2, cStatisticsData::kValue).AsText();
    if (!spare) return -1.0f;
    spare->SetText(Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), s32(text.size())), eAlign(2), eAlign(5),
                   1.0f);
    const f32 w = spare->HasText() ? spare->TextInfo().m_Width : 0.0f;
    ++data.m_ChangeCount;
    s_rig->frames(2);
    return w;
  }
  // The list's frames for both periods after a game and a reset.
  void checkListFrames() {
    resetAudits();
    cQOMScreenLayer& menu = load();
    enter();
    s_rig->frames(30);
    EXPECT_TRUE(rvtest::matchesGolden("statistics_all_time", drawKit(m_layers->scene()), kWidth, kHeight, 8));
    ASSERT_TRUE(press(menu, cStatisticsScreen::kToggleButton));
    s_rig->frames(30);
    EXPECT_TRUE(rvtest::matchesGolden("statistics_last_reset", drawKit(m_layers->scene()), kWidth, kHeight, 8));
  }
  using eAlign = GUI::cGUITextCreator::eAlign;

  static inline SharedDemo* s_demo = nullptr;
  static inline bool s_demoOpen = false;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
  s32 m_savedActive = -1;
};

TEST_F(StatisticsScreenTest, RowsAreBoundUpToTheFirstMissingOne) {
  struct Case {
    const char* name;
    std::string rows;  // the row names below the list node
    s32 expected;
  };
  const auto row = [](const std::string& name) {
    return name + " = { Class = cGUIRVGroupNode BackgroundOn = { Class = cGUIRVGroupNode }"
                  " BackgroundOff = { Class = cGUIRVGroupNode } Name = { Class = cGUIRVGroupNode }"
                  " Value = { Class = cGUIRVGroupNode } }\n";
  };
  std::string ten, gap;
  for (s32 i = 1; i <= 10; ++i) {
    const std::string name = (i < 10 ? "Row0" : "Row") + std::to_string(i);
    ten += row(name);
    if (i != 5) gap += row(name);
  }
  const Case cases[] = {{"ten", ten, 10}, {"Row05 missing", gap, 4}, {"none", "", 0}, {"Row1 unpadded", row("Row1"), 0}};
  const std::string saved = s_rig->holder().configPath;
  s_rig->holder().configPath = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rvtest::writeFile("statistics_rows.cfg", "Root = { Class = cGUIRVGroupNode List = { Class = cGUIRVGroupNode\n" +
                                                 c.rows + "} }\n");
    Rv::SharedPointer<cGUIRVMovie> movie(new cGUIRVMovie(PureString("statistics_rows.cfg")));
    ASSERT_TRUE(movie->Initialize(s_rig->holder().GetLoadRepository(), GUI::gGUI.GetGraphicsLib(), &m_scene));
    movie->PostInitialize();
    cGUIRVMovieNodeOwner list;
    list.Set(movie, PureString("Root.List"));
    GUI::cGUIComponentGroup group;
    GUI::cGUITouchHandler touches;
    cStatisticsData data;
    EXPECT_EQ(data.Initialize(group, touches, list), c.expected);
    EXPECT_EQ(data.GetHandleCount(), 4 * c.expected);
    for (s32 r = 0; r < data.GetRowCount(); ++r) {
      for (auto h : {cStatisticsData::kBackgroundOn, cStatisticsData::kBackgroundOff, cStatisticsData::kName,
                     cStatisticsData::kValue}) {
        EXPECT_TRUE(data.GetHandle(r, h).IsValid()) << r << " " << h;
      }
    }
  }
  s_rig->holder().configPath = saved;
  std::filesystem::remove("statistics_rows.cfg");
}

// A name or value longer than a row shows is cut between characters.
TEST(StatisticsRowText, ALongTextIsCutBetweenCharacters) {
  constexpr size_t kCapacity = cStatisticsData::kTextCapacity;
  const std::u16string letters(kCapacity + 10, u'W');
  const std::u16string face = u"\U0001F600";  // two units
  struct Case {
    const char* name;
    std::u16string text;
    size_t shown;
  };
  const Case cases[] = {
      {"empty", u"", 0},
      {"short", u"Games played", 12},
      {"just fits", letters.substr(0, kCapacity), kCapacity},
      {"one over", letters.substr(0, kCapacity + 1), kCapacity},
      {"a pair across the end", letters.substr(0, kCapacity - 1) + face + u"W", kCapacity - 1},
      {"a pair ending at the end", letters.substr(0, kCapacity - 2) + face + u"W", kCapacity},
      {"a pair that fits", letters.substr(0, kCapacity - 2) + face, kCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rv::PureUcs2 shown =
        cStatisticsData::ShownPart(Rv::PureUcs2(reinterpret_cast<const u16*>(c.text.data()), s32(c.text.size())));
    ASSERT_EQ(size_t(shown.length()), c.shown);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(shown.data()), c.shown), c.text.substr(0, c.shown));
  }
}

TEST_F(StatisticsScreenTest, ButtonThreeTogglesThePeriodWithItsSoundAndTheValuesFollow) {
  resetAudits();
  cQOMScreenLayer& menu = load();
  cStatisticsScreen& s = enter();
  cStatisticsData& data = *s.GetData();
  ASSERT_EQ(data.GetRowCount(), 10);
  ASSERT_EQ(data.GetDataSize(), 1);
  EXPECT_EQ(s.GetListBox()->GetVisibleRows(), 8);
  // Row 1 shows the first statistic (row 0 is the scroll row above).
  const f32 allTime = width(data, 1, cStatisticsData::kValue);
  EXPECT_GT(width(data, 1, cStatisticsData::kName), 0.0f);
  EXPECT_EQ(shown(), (Shown{true, true, 1}));
  const f32 allTimeText = periodTextWidth();
  EXPECT_GT(allTimeText, 0.0f);
  const Shown expected[] = {{false, false, 0}, {true, true, 1}};
  f32 widths[2] = {}, texts[2] = {};
  for (s32 i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    s_rig->holder().sounds.clear();
    EXPECT_TRUE(press(menu, cStatisticsScreen::kToggleButton));
    EXPECT_EQ(shown(), expected[i]);
    EXPECT_EQ(sounds(cGUISFX::kSettingsOnOff), 1u);
    widths[i] = width(data, 1, cStatisticsData::kValue);
    texts[i] = periodTextWidth();
  }
  // "All time", "Since last reset", "All time".
  EXPECT_GT(texts[0], allTimeText);
  EXPECT_EQ(texts[1], allTimeText);
  // The game's count for all time, none since the reset.
  EXPECT_EQ(allTime, laidOut(data, s_demo->value(true)));
  EXPECT_EQ(widths[0], laidOut(data, s_demo->value(false)));
  EXPECT_EQ(widths[1], allTime);
  // A held button 3 is not taken.
  EXPECT_FALSE(press(menu, cStatisticsScreen::kToggleButton, GUI::sButtonEventData::kHeld));
  EXPECT_EQ(shown(), (Shown{true, true, 1}));
}

TEST_F(StatisticsScreenTest, TheFilterButtonTogglesSilentlyAndTheChooserIsFollowed) {
  load();
  cStatisticsScreen& s = enter();
  s_rig->holder().sounds.clear();
  s.OnComponentEvent(0, cStatisticsScreen::kFilterButtonId);
  s_rig->frames(2);
  EXPECT_EQ(shown(), (Shown{false, false, 0}));
  EXPECT_EQ(sounds(cGUISFX::kSettingsOnOff), 0u);
  s.OnComponentEvent(0, cStatisticsScreen::kFilterButtonId);
  EXPECT_EQ(shown(), (Shown{true, true, 1}));
  // The chooser moved by the player to "since the last reset".
  auto* chooser = dynamic_cast<cGUIChooser*>(s.GetComponentGroup()->GetComponent(cStatisticsScreen::kChooserId));
  ASSERT_NE(chooser, nullptr);
  GUI::sButtonEventData step;
  step.m_Button = 5;
  ASSERT_TRUE(chooser->OnButtonEvent(step));
  s_rig->frames(30);
  EXPECT_EQ(shown(), (Shown{false, false, 0}));
  EXPECT_EQ(chooser->GetSelected(), 1);
}

TEST_F(StatisticsScreenTest, ThePeriodChosenStaysForTheNextVisits) {
  cQOMScreenLayer& menu = load();
  enter();
  ASSERT_TRUE(press(menu, cStatisticsScreen::kToggleButton));
  for (u32 param : {0u, 255u}) {
    SCOPED_TRACE(param);
    leave();
    enter(param);
    EXPECT_EQ(shown(), (Shown{false, false, 0}));
  }
}

TEST_F(StatisticsScreenTest, WithoutStatisticsTheRowsAreEmptyAndTheCursorStaysHighlighted) {
  load();
  cStatisticsScreen& s = enter();
  cStatisticsData& data = *s.GetData();
  data.m_Table = nullptr;
  ++data.m_ChangeCount;
  // The list with the focus, as after the player's first press.
  s.GetListBox()->OnFocused();
  s_rig->frames(2);
  const s32 cursor = s.GetListBox()->GetFocusRow() + 1;
  for (s32 r = 0; r < data.GetRowCount(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(width(data, r, cStatisticsData::kName), 0.0f);
    EXPECT_EQ(width(data, r, cStatisticsData::kValue), 0.0f);
    EXPECT_EQ(data.GetHandle(r, cStatisticsData::kBackgroundOn).GetNode()->IsVisible(), r == cursor);
    EXPECT_EQ(data.GetHandle(r, cStatisticsData::kBackgroundOff).GetNode()->IsVisible(), r != cursor);
  }
  EXPECT_EQ(data.GetFocusedRow(), cursor);
}

TEST_F(StatisticsScreenTest, WithoutARunningTableTheScreenGoesBack) {
  cQOMScreenLayer& menu = load();
  TableFlow::GameFlowObject_Table* running = TableFlow::GameFlowObject_Table::m_Instance;
  TableFlow::GameFlowObject_Table::m_Instance = nullptr;
  rvtest::LogCapture logs(GUI::log_gui);
  menu.NavForward(PureString("StatisticsScreen"), 0, 0);
  const bool back = untilRunning("Start");
  TableFlow::GameFlowObject_Table::m_Instance = running;
  EXPECT_TRUE(back);
  EXPECT_NE(logs.text().find("no table is running"), std::string::npos) << logs.text();
  EXPECT_NE(screen().GetScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
}

class StatisticsWindowFramesTest : public StatisticsScreenTest {
 protected:
  static void SetUpTestSuite() { OpenSuite(true); }
};

TEST_F(StatisticsScreenTest, TheListForBothPeriods) { checkListFrames(); }
TEST_F(StatisticsWindowFramesTest, TheListForBothPeriods) { checkListFrames(); }

}  // namespace
}  // namespace flowtest
