// The game screens' handler base on a screen layer "Screens" of the
// harness, with an info-pane layer beside it: the spots its activation
// waits for, the activation parameter that keeps the state, the title,
// the shortcut buttons, the automatic navigation to the page's back and
// home buttons, the default back and home, the chat display, and the
// configuration it refuses or leaves out.
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "Game/DisplayManager.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Game/PreviewTableInfo.h"
#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PinballAVCHandler.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"

#include "rv/scene/Transformable_MaxRectangle.h"

#include "support/AutoNavItems.h"
#include "support/EffectMaterialModel.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"
#include "support/ScreenLayerDoubles.h"
#include "support/TestBytes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

// An auto-navigation rectangle that, asked for its neighbour, notes the
// candidates it is given and answers its own node.
// With answerSelf false it moves as a plain rectangle does.
struct RecordingNav final : rvtest::tAutoNavRect<cQOMAutoNavInterfaceBase> {
  using tAutoNavRect::tAutoNavRect;
  using cQOMAutoNavInterfaceBase::DoNavigation;
  GUI::cGUINavigationNode* DoNavigation(const tQOMAutoNavList& list, const Rv::Vector2_float& direction) override {
    asked.assign(list.begin(), list.end());
    ++asks;
    return answerSelf ? &node : cQOMAutoNavInterfaceBase::DoNavigation(list, direction);
  }
  std::vector<cQOMAutoNavInterfaceBase*> asked;
  s32 asks = 0;
  bool answerSelf = true;
};

// A component of the screen's grid: an auto-navigation rectangle of its
// own.
class GridItem : public cBasicGUIComponent {
  GUI_CLASS(GridItem, cBasicGUIComponent)

 public:
  GridItem() = default;
  GridItem(GUI::cGUIComponentGroup* group, s32 id, f32 x, f32 y) : cBasicGUIComponent(group, id), m_Nav(x, y, 0.8f, 0.8f) {}
  void SetupNodes() override {}
  void Activate() override { SetFlag(kActive, true); }
  void Deactivate() override { SetFlag(kActive, false); }
  void Deactivated() override { SetFlag(kActive, false); }

  RecordingNav m_Nav{0, 0, 0.8f, 0.8f};
};

// The screens under test: the base with a grid of Grid items (two a row,
// from y 3 down), a component busy for BusyFrames updates after its
// deactivation, and the button codes it is given.
class TestScreen : public cDelayedActivationScreen {
  GUI_CLASS(TestScreen, cDelayedActivationScreen)

 public:
  void OnInitialize(Rv::LoadRepository&) override {
    for (s32 i = 0; i < m_Grid; ++i) items.push_back(new GridItem(m_Group, 10 + i, i % 2 == 0 ? -1.0f : 1.0f, 3.0f - f32(i / 2)));
    if (m_BusyFrames > 0) new rvtest::RecordingComponent(m_Group, 99, m_BusyFrames);
  }
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    buttons.push_back(event.m_Button);
    return m_TakeButtons;
  }
  GUI::cGUINavigationLayout* layout() const { return m_Layout; }

  GUI_MEMBER(s32, Grid, 0)
  GUI_MEMBER(s32, BusyFrames, 0)
  // False: the buttons go on to the screen's navigation.
  GUI_MEMBER(bool, TakeButtons, true)
  std::vector<GridItem*> items;
  std::vector<s32> buttons;
};

// The page's handler, noting what the screens ask of it.
class NotingTablet : public cTabletScreenLayerHandler {
  GUI_CLASS(NotingTablet, cTabletScreenLayerHandler)

 public:
  void SetTitle(const Rv::PureUcs2& text, s32 n) override {
    calls.push_back("title " + rvtest::utf8(text));
    cTabletScreenLayerHandler::SetTitle(text, n);
  }
  void ChangeBGState(s32 state) override {
    calls.push_back("bg " + std::to_string(state));
    cTabletScreenLayerHandler::ChangeBGState(state);
  }
  void ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node) override {
    calls.push_back("back");
    cTabletScreenLayerHandler::ShowBackButton(node);
  }
  void ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node) override {
    calls.push_back("home");
    cTabletScreenLayerHandler::ShowHomeButton(node);
  }

  std::vector<std::string> calls;
};

}  // namespace

GUI_REGISTER(GridItem, "cTestGridItem") { r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_Nav>(); }
GUI_REGISTER(TestScreen, "cTestDelayedScreen") {
  GUI_PROP(Grid);
  GUI_PROP(BusyFrames);
  GUI_PROP(TakeButtons);
}
GUI_REGISTER(NotingTablet, "cTestNotingTablet") {}

namespace {

// The page: the home and back buttons' nodes (no geometry: the moves the
// base hands on are what the tests look at).
const char kPageMovie[] =
    "Root = { Class = cGUIRVGroupNode\n"
    "  Home = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode } Area = { Class = cGUIRVGroupNode } }\n"
    "  Back = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode } Area = { Class = cGUIRVGroupNode } } }\n";

// The messages holding the text.
s32 logged(const rvtest::LogCapture& logs, const char* text) {
  s32 n = 0;
  for (const std::string& m : logs.messages) n += m.find(text) != std::string::npos;
  return n;
}

const char kScreenMovie[] = "Root = { Class = cGUIRVGroupNode Buttons = { Class = cGUIRVGroupNode } }";

class DelayedScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_rig = new rvtest::GuiRig();
    if (!s_rig->error().empty()) return;
    s_rig->addFile("gui/preinit.cfg", "");
    s_rig->addFile("gui/page.cfg", kPageMovie);
    s_rig->addFile("gui/a.cfg", kScreenMovie);
    s_rig->addFile("gui/ipl.cfg", rvtest::kGroupMovie);
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    delete s_rig;
    s_rig = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    m_savedTables = tableInfo;
    m_savedActive = gActiveTableID;
    m_savedStrings = StringTable::sInstance;
    StringTable::sInstance = &m_strings;
  }
  void TearDown() override {
    m_layers.reset();
    s_rig->frame();
    StringTable::sInstance = m_savedStrings;
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    gActiveTableID = m_savedActive;
  }

  // "Screens" with the screen entries (each "Name: keys" of its handler),
  // and the info pane.
  cQOMScreenLayer& load(const std::vector<std::string>& screens) {
    std::string text = "Screens = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\"\n"
                       "  Handler = { Class = cTestNotingTablet }\n";
    for (const std::string& s : screens) {
      const size_t colon = s.find(':');
      text += "  " + s.substr(0, colon) + " = { Handler = { Class = cTestDelayedScreen " + s.substr(colon + 1) +
              " } Movie = \"a.cfg\" }\n";
    }
    text += "}\nInfoPane = { Class = cInfoPaneLayer Priority = 20 Movie = \"ipl.cfg\" }\n";
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->Load(text), 2);
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    return *m_menu;
  }
  TestScreen& screen(const char* name) const {
    return *dynamic_cast<TestScreen*>(m_menu->GetScreenByName(PureString(name))->GetHandler());
  }
  s32 phase(const char* name) const { return m_menu->GetScreenByName(PureString(name))->GetPhase(); }
  NotingTablet& tablet() const { return *dynamic_cast<NotingTablet*>(m_menu->GetHandler()); }
  cInfoPaneLayer& pane() const { return *m_layers->Get<cInfoPaneLayer>("InfoPane"); }
  // The rig's frames until the screen runs (at most n); the frames taken.
  static s32 untilRunning(const cQOMScreenLayer& menu, const char* name, s32 n = 20) {
    for (s32 i = 0; i < n; ++i) {
      const GUI::cGUIScreen* s = menu.GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return i;
      s_rig->frame();
    }
    return -1;
  }
  // A catalogue of one installed table of that context id.
  void catalogue(s32 contextId) {
    TableInfo table;
    table.name = Rv::Ucs2("Demo Table");
    table.contextId = contextId;
    tableInfo.removeAll();
    tableInfo.add(table);
    gTableInfoHolder.Init();
  }

  static inline rvtest::GuiRig* s_rig = nullptr;
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
  StringTable m_strings;
  StringTable* m_savedStrings = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  s32 m_savedActive = -1;
};

TEST_F(DelayedScreens, AScreenWaitsInvisiblyForTheMenuSpotAnotherScreenHolds) {
  // A leaves slowly (a component busy for 5 frames) while B, which also
  // wants the menu spot, enters: B stays in pre-activation until A is gone.
  cQOMScreenLayer& menu = load({"A: BusyFrames = 5", "B:"});
  menu.Activate(PureString("A"), 0);
  ASSERT_GE(untilRunning(menu, "A"), 0);
  EXPECT_TRUE(screen("A").IsMenuSpotHeld());
  menu.NavForward(PureString("B"), 0, 0);
  rvtest::GuiFrameLog log(*s_rig);
  log.addProbe([&] { return std::to_string(phase("A")) + "/" + std::to_string(phase("B")); });
  log.frames(12);
  s32 firstRunning = -1, aGone = -1;
  for (const auto& record : log.records()) {
    const std::string& state = record.states.back();
    if (aGone < 0 && state[0] == '0') aGone = record.frame;
    if (firstRunning < 0 && state.substr(2) == "4") firstRunning = record.frame;
    if (aGone < 0) {
      EXPECT_EQ(state.substr(2), "1") << "B went on while A held the spot, frame " << record.frame;
    }
  }
  ASSERT_GE(aGone, 1);
  // B activates in the frame after the last one A held the spot in (the
  // collection ends the left screen before it steps the entered one, so
  // that is the frame A is first seen gone).
  EXPECT_EQ(firstRunning, aGone) << "B did not run once A let the spot go";
  EXPECT_FALSE(screen("A").IsMenuSpotHeld());
}

TEST_F(DelayedScreens, SpotsAndTheInfoPaneByTheScreensKeys) {
  struct Row {
    const char* keys;
    bool paneOpen;      // the info pane open when the screen is entered
    bool heldElsewhere; // the whole screen held by another owner
    bool paneOpenAfter; // the info pane open once the screen runs
    bool firstFrame;    // running in the first frame the spots are free
  };
  const std::vector<Row> rows = {
      {"LockMenuSpot = 0 LockInfoPaneSpot = 0", false, false, true, true},
      // The pane lets its spot go once it has closed.
      {"LockInfoPaneSpot = 1", true, false, false, false},
      {"LockScreen = 1", false, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    cQOMScreenLayer& menu = load({std::string("A: ") + row.keys});
    if (row.paneOpen) {
      pane().Activate(0);
      s_rig->frames(3);
      ASSERT_GE(pane().GetState(), cInfoPaneLayer::kOpening);
    }
    const int other = 0;
    if (row.heldElsewhere) ASSERT_TRUE(menu.LockScreen(&other));
    menu.Activate(PureString("A"), 0);
    s_rig->frames(row.heldElsewhere ? 4 : 1);
    if (row.heldElsewhere) {
      EXPECT_EQ(phase("A"), GUI::cGUIScreen::kPreActivation);
      EXPECT_TRUE(tablet().calls.empty()) << "a waiting screen set the page up";
      menu.UnlockScreen(&other);
      s_rig->frames(1);
      EXPECT_TRUE(screen("A").IsScreenHeld());
    }
    if (row.firstFrame) {
      EXPECT_EQ(phase("A"), GUI::cGUIScreen::kRunning) << "not running in its first frame with the spots free";
    } else {
      EXPECT_GE(untilRunning(menu, "A"), 0);
      EXPECT_TRUE(screen("A").IsInfoPaneSpotHeld());
    }
    s_rig->frames(10);
    EXPECT_EQ(pane().GetState() != cInfoPaneLayer::kClosed, row.paneOpenAfter) << pane().GetState();
  }
}

TEST_F(DelayedScreens, TheKeepingParameterChangesNoBackgroundAndSendsNoSecondEvent) {
  rvtest::GuiEventRecorder events;
  // The parameter 255 changes no background, either way of the change.
  for (const char* asap : {"0", "1"}) {
    cQOMScreenLayer& menu = load({std::string("A: BGState = 3 StartBGChangeASAP = ") + asap});
    menu.Activate(PureString("A"), 255);
    ASSERT_GE(untilRunning(menu, "A"), 0);
    for (const std::string& call : tablet().calls) EXPECT_NE(call, "bg 3") << "StartBGChangeASAP " << asap;
  }
  // A normal round trip announces A each time; one left with 255 does not
  // announce it again.
  struct Row {
    u32 leaveParam;
    s32 announcements;
  };
  for (const Row& row : {Row{0, 2}, Row{255, 1}}) {
    cQOMScreenLayer& menu = load({"A: BGState = 3", "B:"});
    events.lines.clear();
    menu.Activate(PureString("A"), 0);
    ASSERT_GE(untilRunning(menu, "A"), 0);
    EXPECT_EQ(tablet().calls[0], "bg 3");
    menu.NavForward(PureString("B"), 0, row.leaveParam);
    ASSERT_GE(untilRunning(menu, "B"), 0);
    menu.NavBack(1, 0, 0);
    ASSERT_GE(untilRunning(menu, "A"), 0);
    s32 count = 0;
    for (const std::string& line : events.lines) count += line == "cPinballOnEnterScreenEvent A";
    EXPECT_EQ(count, row.announcements) << "left with " << row.leaveParam;
  }
}

TEST_F(DelayedScreens, TheTitleFromItsKeyOrTheActiveTable) {
  const std::string key64(64, 'K');
  m_strings.addData(PureString(key64.c_str()), Rv::PureUcs2(Rv::Ucs2("Whole Key")));
  m_strings.addData(PureString("PKG_DEMO"), Rv::PureUcs2(Rv::Ucs2("Demo Package")));
  constexpr s32 kId = 4242;
  cPreviewTableInfo preview;
  preview.m_PackageName = Rv::String(PureString("PKG_DEMO"));
  preview.m_NameKey = Rv::String(PureString("NAME_DEMO"));
  m_strings.addData(PureString("NAME_DEMO"), Rv::PureUcs2(Rv::Ucs2("Preview Name")));
  struct Row {
    std::string keys;
    s32 active;       // gActiveTableID
    u8 state, group;  // of the catalogue entry
    const char* title;
  };
  const std::vector<Row> rows = {
      {"TitleKey = " + key64, -1, cTableInfoBase::kStateInstalled, 255, "title Whole Key"},
      {"TableNameToTitle = 1", -1, cTableInfoBase::kStateInstalled, 255, nullptr},
      {"TableNameToTitle = 1", kId, cTableInfoBase::kStateInstalled, 0, "title Demo Table"},
      {"TableNameToTitle = 1", kId, cTableInfoBase::kStatePreview, 255, "title Preview Name"},
      {"TableNameToTitle = 1", kId, cTableInfoBase::kStatePreview, 0, "title Demo Package"},
      {"TableNameToTitle = 0", kId, cTableInfoBase::kStateInstalled, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys + " active " + std::to_string(row.active));
    catalogue(kId);
    Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(kId);
    ASSERT_TRUE(entry);
    entry->m_State = row.state;
    entry->m_Group = row.group;
    entry->m_Preview = row.state == cTableInfoBase::kStatePreview ? &preview : nullptr;
    gActiveTableID = row.active;
    cQOMScreenLayer& menu = load({"A: " + row.keys});
    menu.Activate(PureString("A"), 0);
    ASSERT_GE(untilRunning(menu, "A"), 0);
    std::vector<std::string> titles;
    for (const std::string& call : tablet().calls) {
      if (call.rfind("title", 0) == 0) titles.push_back(call);
    }
    EXPECT_EQ(titles, row.title ? std::vector<std::string>{row.title} : std::vector<std::string>{});
    entry->m_Preview = nullptr;
  }
}

TEST_F(DelayedScreens, ATitleKeyOverItsCapacityIsRefusedWithALogLine) {
  const std::string key65(65, 'K');
  m_strings.addData(PureString(key65.c_str()), Rv::PureUcs2(Rv::Ucs2("Cut")));
  rvtest::LogCapture logs(GUI::log_gui);
  cQOMScreenLayer& menu = load({"A: TitleKey = " + key65});
  EXPECT_TRUE(logged(logs, "TitleKey")) << logs.text();
  EXPECT_EQ(screen("A").GetTitleKey().length(), 0);
  menu.Activate(PureString("A"), 0);
  ASSERT_GE(untilRunning(menu, "A"), 0);
  for (const std::string& call : tablet().calls) EXPECT_NE(call.rfind("title", 0), 0u) << call;
}

TEST_F(DelayedScreens, ShortcutKindsReachTheRunningScreenAsButtonCodes) {
  cQOMScreenLayer& menu = load({"A:"});
  const int other = 0;
  ASSERT_TRUE(menu.LockRightMenuSpot(&other));
  menu.Activate(PureString("A"), 0);
  s_rig->frames(2);
  TestScreen& a = screen("A");
  a.GetButtonSet().m_Delegate(0, 2);  // not running yet
  EXPECT_TRUE(a.buttons.empty());
  menu.UnlockRightMenuSpot(&other);
  ASSERT_GE(untilRunning(menu, "A"), 0);
  struct Row {
    s32 event, kind;
    std::vector<s32> codes;
  };
  const std::vector<Row> rows = {{0, 0, {0}}, {0, 1, {1}}, {0, 2, {3}}, {0, 3, {2}},
                                 {1, 2, {}},  {2, 3, {}},  {0, 4, {}},  {0, -1, {}}};
  for (const Row& row : rows) {
    a.buttons.clear();
    a.GetButtonSet().m_Delegate(row.event, row.kind);
    EXPECT_EQ(a.buttons, row.codes) << "event " << row.event << " kind " << row.kind;
  }
}

TEST_F(DelayedScreens, ShortcutEntriesPastFourAreLeftOutAndTheMissingAreaIsLogged) {
  rvtest::LogCapture logs(GUI::log_gui);
  cQOMScreenLayer& menu = load({"A: ButtonSetAreaName = \"Root.Buttons\"", "B: ButtonSetAreaName = \"Root.Nowhere\""});
  EXPECT_TRUE(screen("A").GetButtonArea().IsValid());
  EXPECT_FALSE(screen("B").GetButtonArea().IsValid());
  EXPECT_TRUE(logged(logs, "Root.Nowhere")) << logs.text();
  TestScreen& a = screen("A");
  for (s32 i = 0; i < 6; ++i) EXPECT_EQ(a.AddShortcutButton(s8(i), PureString("KEY"), true), i < 4) << i;
  EXPECT_EQ(a.GetButtonSet().m_Count, 4);
  EXPECT_EQ(logged(logs, "shortcut buttons"), 1) << logs.text();
  // No button layer: the bar's operations do nothing.
  a.ActivateButtonLayer();
  a.DeactivateButtonLayer();
  (void)menu;
}

TEST_F(DelayedScreens, NavigationAsksTheFocusedEntryWithTheActiveCandidatesThenBackAndHome) {
  cQOMScreenLayer& menu = load({"A: Grid = 4", "B: Grid = 4 UseHomeButton = 0"});
  menu.Activate(PureString("A"), 0);
  ASSERT_GE(untilRunning(menu, "A"), 0);
  s_rig->frames(10);  // the page's buttons have appeared
  TestScreen& a = screen("A");
  ASSERT_EQ(a.items.size(), 4u);
  cGUIMultiScreenButton* back = tablet().GetBackButton();
  cGUIMultiScreenButton* home = tablet().GetHomeButton();
  ASSERT_EQ(a.GetBackNode().m_Button, back);
  ASSERT_EQ(a.GetHomeNode().m_Button, home);
  ASSERT_TRUE(back->IsNavigationActive() && home->IsNavigationActive());
  const Rv::Vector2_float down{0, -1};
  RecordingNav& last = a.items[3]->m_Nav;
  // The focused entry owns the move; the others, then back, then home, are
  // its candidates; an inactive one is left out.
  a.items[1]->Deactivate();
  EXPECT_EQ(a.DoNavigation(&last.node, down), &last.node);
  const std::vector<cQOMAutoNavInterfaceBase*> expected = {&a.items[0]->m_Nav, &a.items[2]->m_Nav, &back->GetAutoNav(),
                                                           &home->GetAutoNav()};
  EXPECT_EQ(last.asked, expected);
  a.items[1]->Activate();
  // A focused home button owns the move over the entry found before.
  home->SetFlag(GUI::cGUIComponent::kFocused, true);
  last.asks = 0;
  a.DoNavigation(&last.node, down);
  EXPECT_EQ(last.asks, 0) << "the focused home button did not own the move";
  home->SetFlag(GUI::cGUIComponent::kFocused, false);
  // The back button's own node is the current one: back owns it, home is a
  // candidate.
  a.items[0]->m_Nav.asks = 0;
  a.DoNavigation(&back->GetNavigationNode(), down);
  EXPECT_EQ(last.asks + a.items[0]->m_Nav.asks, 0);
  // Without the home button, only back joins the candidates.
  menu.NavForward(PureString("B"), 0, 0);
  ASSERT_GE(untilRunning(menu, "B"), 0);
  TestScreen& b = screen("B");
  RecordingNav& bLast = b.items[3]->m_Nav;
  b.DoNavigation(&bLast.node, down);
  ASSERT_FALSE(bLast.asked.empty());
  EXPECT_EQ(bLast.asked.back(), &back->GetAutoNav());
  EXPECT_EQ(bLast.asked.size(), 4u);
}

TEST_F(DelayedScreens, DefaultBackAndHomeWithTheirSoundsAndTheChatDisplayGivenBack) {
  rvtest::GuiSoundTable sounds(*s_rig);
  const s32 chat = gAVCHandler.GetDisplayCount();
  cQOMScreenLayer& menu = load({"A:", "B:", "C:", "D: HandleAVC = 1"});
  menu.Activate(PureString("A"), 0);
  ASSERT_GE(untilRunning(menu, "A"), 0);
  EXPECT_EQ(gAVCHandler.GetDisplayCount(), chat + 1);
  rvtest::GuiFrameLog log(*s_rig);
  s_rig->holder().sounds.clear();
  // One screen on the stack: nothing, no sound.
  screen("A").OnDefaultBack();
  screen("A").OnDefaultHome();
  log.frames(3);
  EXPECT_EQ(menu.GetCurrentScreen()->GetName(), PureString("A"));
  for (const auto& record : log.records()) EXPECT_TRUE(record.sounds.empty());

  menu.NavForward(PureString("B"), 0, 0);
  ASSERT_GE(untilRunning(menu, "B"), 0);
  screen("B").OnDefaultBack();
  ASSERT_GE(untilRunning(menu, "A"), 0);
  ASSERT_FALSE(s_rig->holder().sounds.empty());
  EXPECT_EQ(rvtest::GuiSoundTable::Name(s_rig->holder().sounds.back()), "failed");

  menu.NavForward(PureString("B"), 0, 0);
  ASSERT_GE(untilRunning(menu, "B"), 0);
  menu.NavForward(PureString("C"), 0, 0);
  ASSERT_GE(untilRunning(menu, "C"), 0);
  screen("C").OnDefaultHome();
  ASSERT_GE(untilRunning(menu, "A"), 0);
  EXPECT_EQ(menu.GetHistory().count(), 1);
  EXPECT_EQ(rvtest::GuiSoundTable::Name(s_rig->holder().sounds.back()), "home");
  EXPECT_EQ(gAVCHandler.GetDisplayCount(), chat + 1);

  // A screen that handles the chat itself leaves the display as it is; the
  // count is back once the screens without it are left.
  menu.NavForward(PureString("D"), 0, 0);
  ASSERT_GE(untilRunning(menu, "D"), 0);
  EXPECT_EQ(gAVCHandler.GetDisplayCount(), chat);
}

// The page of a real window with its back and home buttons' rectangles
// below the grid's right-hand column: arrow keys move the focus through
// the screen's navigation as a player's do.
TEST(DelayedScreenKeys, DownFromTheLastEntryReachesBackThenHome) {
  rvtest::GuiRig::Options options;
  options.window = true;
  options.width = 320;
  options.height = 240;
  rvtest::GuiRig rig(options);
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.addFile("gui/preinit.cfg", "");
  Rv::Fp::Transformable_MaxRectangle::staticTypeInfo();
  rvtest::registerEffectMaterials();
  rig.addFile("gui/gfx/navpage.rvm", rvtest::writeGuiModel("node page {\n"
                                                           "  node backarea {\n    rectangle 0.8 0.4\n    translate 1 0.8 0\n  }\n"
                                                           "  node homearea {\n    rectangle 0.8 0.4\n    translate 1 -0.4 0\n  }\n"
                                                           "}\n"));
  rig.addFile("gui/page.cfg",
              "Root = { Class = cGUIRVModelNode File = navpage.rvm\n"
              "  Home = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode }\n"
              "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = homearea } }\n"
              "  Back = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVGroupNode }\n"
              "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = backarea } } }\n");
  rig.addFile("gui/a.cfg", kScreenMovie);
  rig.initialize();
  // The navigation weighs distances against hundredths of the display: a
  // phone's in portrait.
  struct Display {
    s32 width = displayManager.width(), height = displayManager.height();
    ~Display() { displayManager.onDisplayResized(width, height); }
  } saved;
  displayManager.onDisplayResized(450, 800);
  {
    rvtest::GuiLayerSet layers(rig);
    ASSERT_EQ(layers.Load("Screens = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\"\n"
                          "  Handler = { Class = cTestNotingTablet }\n"
                          "  A = { Handler = { Class = cTestDelayedScreen Grid = 4 TakeButtons = 0 } Movie = \"a.cfg\" } }\n"),
              1);
    cQOMScreenLayer& menu = *layers.Get<cQOMScreenLayer>("Screens");
    menu.Activate(PureString("A"), 0);
    rig.frames(12);
    auto& a = *dynamic_cast<TestScreen*>(menu.GetScreenByName(PureString("A"))->GetHandler());
    auto& tablet = *dynamic_cast<NotingTablet*>(menu.GetHandler());
    ASSERT_EQ(a.items.size(), 4u);
    ASSERT_NE(a.layout(), nullptr);
    for (GridItem* item : a.items) item->m_Nav.answerSelf = false;
    GUI::cGUINavigationNode* back = tablet.GetBackButton()->GetAutoNav().GetNavNode();
    GUI::cGUINavigationNode* home = tablet.GetHomeButton()->GetAutoNav().GetNavNode();
    ASSERT_TRUE(back && home);
    a.layout()->SetFocused(&a.items[3]->m_Nav.node);
    const std::vector<GUI::cGUINavigationNode*> expected = {back, home};
    for (size_t i = 0; i < expected.size(); ++i) {
      rig.pushKey(SDL_SCANCODE_DOWN, true);
      rig.frame();
      rig.pushKey(SDL_SCANCODE_DOWN, false);
      rig.frame();
      EXPECT_EQ(a.layout()->GetFocused(), expected[i]) << "press " << i + 1;
    }
  }
  rig.frame();
}

}  // namespace
