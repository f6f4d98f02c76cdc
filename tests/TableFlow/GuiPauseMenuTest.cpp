// The table paused through the game's pause menu (the GUI's pause-menu
// object over the flow's test table), headless, with the player's keys as
// SDL events through the shell's controls (Escape pauses, Enter launches):
// the pause screen of each game type with recording screens, the table
// held while it shows and its countdown after, the in-game layer hidden
// while paused (its events once each); without the pause screens the
// table held until Escape again or a launch press, told once; a missing or
// broken "pause_menu.cfg" failing the table's load.
#include "FlowFixture.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "Game/Controller.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "Table/Table.h"

#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/InputDoubles.h"
#include "support/LogCapture.h"
#include "support/PauseMenuDoubles.h"

namespace flowtest {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// SDL's scancodes of the keys.
constexpr s32 kEscape = 41;
constexpr s32 kReturn = 40;

std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

// The pause menu's file: the screen layer with those pause screens, and the
// in-game layer.
std::string pauseMenu(const std::vector<const char*>& screens) {
  std::string text =
      "Screens = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1 PauseMenu = 1 BackgroundMovie = page.cfg\n"
      "  Handler = { Class = cTabletScreenLayerHandler }\n";
  for (const char* name : screens) {
    text += std::string("  ") + name + " = { Handler = cGuiRigRecordingScreenHandler Movie = page.cfg }\n";
  }
  return text + "}\nInGameGUI = { Class = cTestInGameLayer Priority = 1 }\n";
}

struct Counter {
  int count = 0;
  void On() { ++count; }
};

class GuiPause : public FlowTest {
 protected:
  void SetUp() override {
    rvtest::GuiRig::Options options;
    options.window = true;
    rig = std::make_unique<rvtest::GuiRig>(options);
    ASSERT_TRUE(rig->error().empty()) << rig->error();
    // The table's files, with the menu's beside them.
    Rv::fileSystem = &files;
    savedSource = Rv::gamepadSource;
    Rv::gamepadSource = &source;
    previousSettings = controller.settings();
    controller.setSettings(&settings);
    parts.guiMenu = true;
  }
  void TearDown() override {
    if (flow) {
      flow->destroy();
      flow.reset();
    }
    if (holder) {
      holder->m_OnInGameGUIShown.UnregisterEventHandler(&shown);
      holder->m_OnInGameGUIHidden.UnregisterEventHandler(&hidden);
    }
    holder.reset();
    Rv::gamepadSource = savedSource;
    rig.reset();
    controller.reset();
    controller.setSettings(previousSettings);
  }
  // The GUI with that pause menu.
  void startGui(const std::string& menu) {
    menuText = menu;
    files.addFile(Rv::PureString("gui/pause_menu.cfg"), menuText.data(), s32(menuText.size()));
    files.addFile(Rv::PureString("gui/page.cfg"), kPage, s32(sizeof(kPage) - 1));
    rig->initialize();
    holder = std::make_unique<cQOMGUIParamHolder>();
    holder->m_OnInGameGUIShown.RegisterEventHandler<Counter, &Counter::On>(&shown);
    holder->m_OnInGameGUIHidden.RegisterEventHandler<Counter, &Counter::On>(&hidden);
  }
  // The table of the game type loaded with the game's pause menu.
  void loadTable(s32 gameType) {
    load(gameType);
    ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
    ASSERT_NE(parts.gui, nullptr);
  }
  void start(const std::string& menu, s32 gameType) {
    startGui(menu);
    loadTable(gameType);
  }
  // A frame of the shell, as the application's: the window's events
  // through the controls into the gamepad, the pause request to the flow
  // object, the controller, the flow's frame (the GUI's with it).
  void frame() {
    rig->window().pollEvents();
    rig->controls().publish(source);
    if (rig->controls().takePauseRequest()) flow->onPauseRequest();
    controller.process(kDt);
    flow->process(kDt);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void key(s32 code) {
    rig->pushKey(code, true);
    frame();
    rig->pushKey(code, false);
    frame();
  }
  std::string current() {
    GUI::cGUIScreenCollection* screens = parts.gui->menu().GetMainScreenLayer();
    GUI::cGUIScreen* at = screens ? screens->GetCurrentScreen() : nullptr;
    return at && parts.gui->menu().IsPauseMenuActive() ? str(at->GetName()) : "";
  }
  Table::PlayTable& host() { return *flow->table(0)->GetHost(); }
  rvtest::RecordingInGameOverlay& inGame() {
    return *dynamic_cast<rvtest::RecordingInGameOverlay*>(parts.gui->menu().GetInGameLayer());
  }

  static constexpr char kPage[] = "Root = { Class = cGUIRVGroupNode }\n";
  std::unique_ptr<rvtest::GuiRig> rig;
  std::unique_ptr<cQOMGUIParamHolder> holder;
  std::string menuText;
  rvtest::RecordingControllerSettings settings;
  Game::ControllerSettings* previousSettings = nullptr;
  Rv::GamepadSource source;
  Rv::GamepadSource* savedSource = nullptr;
  Counter shown, hidden;
};

TEST_F(GuiPause, EscapeOpensThePauseScreenOfTheGameTypeAndTheTableStops) {
  struct Case {
    s32 gameType;
    const char* screen;
  };
  startGui(pauseMenu({"PauseScreen", "MultiPauseScreen", "SSPauseScreen"}));
  for (const Case& c : {Case{0, "PauseScreen"}, Case{1, "MultiPauseScreen"}, Case{-1, "SSPauseScreen"}}) {
    SCOPED_TRACE(c.gameType);
    loadTable(c.gameType);
    frames(3);
    EXPECT_EQ(current(), "");
    key(kEscape);
    frames(2);
    EXPECT_EQ(current(), c.screen);
    EXPECT_TRUE(parts.gui->holdsTable());
    EXPECT_FALSE(parts.gui->rendersTable());
    // The table stands: its countdown waits at its start.
    frames(10);
    EXPECT_EQ(host().countdown(), Table::Table::kCountdownFrames);
    flow->destroy();
    flow.reset();
  }
}

TEST_F(GuiPause, EscapeAgainResumesWithTheCountdownAndTheInGameLayerFollows) {
  start(pauseMenu({"PauseScreen"}), 0);
  frames(3);
  // The layer the table host's notices reach.
  EXPECT_EQ(parts.gui->inGameLayer(), static_cast<cInGameLayerInterface*>(&inGame()));
  EXPECT_TRUE(inGame().IsActive());
  EXPECT_EQ(shown.count, 1);
  key(kEscape);
  frames(3);
  ASSERT_EQ(current(), "PauseScreen");
  EXPECT_FALSE(inGame().IsActive());
  EXPECT_EQ(hidden.count, 1);
  frames(20);
  EXPECT_EQ(host().countdown(), Table::Table::kCountdownFrames);
  key(kEscape);
  for (int i = 0; i < 30 && parts.gui->holdsTable(); ++i) frame();
  ASSERT_FALSE(parts.gui->holdsTable());
  EXPECT_EQ(current(), "");
  // From here the countdown of today's resume runs, a frame at a time.
  const s32 at = host().countdown();
  frames(4);
  EXPECT_EQ(host().countdown(), at - 4);
  EXPECT_TRUE(inGame().IsActive());
  EXPECT_EQ(shown.count, 2);
  EXPECT_EQ(hidden.count, 1);
}

TEST_F(GuiPause, WithoutThePauseScreensEscapeHoldsTheTableUntilEscapeOrALaunch) {
  rvtest::LogCapture log(GUI::log_gui);
  start(pauseMenu({}), 0);
  log.messages.clear();
  frames(3);
  for (const s32 release : {kEscape, kReturn}) {
    SCOPED_TRACE(release);
    key(kEscape);
    frames(5);
    ASSERT_TRUE(parts.gui->holding());
    EXPECT_TRUE(parts.gui->holdsTable());
    // Nothing of the GUI hides the table.
    EXPECT_TRUE(parts.gui->rendersTable());
    EXPECT_EQ(host().countdown(), Table::Table::kCountdownFrames);
    key(release);
    EXPECT_FALSE(parts.gui->holdsTable());
    frames(3);
    EXPECT_LT(host().countdown(), Table::Table::kCountdownFrames);
    // The countdown over, for the next pause.
    for (int i = 0; i < 2 * Table::Table::kCountdownFrames && host().countdown() >= 0; ++i) frame();
  }
  ASSERT_EQ(log.messages.size(), 1u) << log.text();
  EXPECT_NE(log.messages[0].find("\"PauseScreen\""), std::string::npos) << log.messages[0];
}

TEST_F(GuiPause, AMissingOrBrokenPauseMenuFileFailsTheTablesLoadWithItsMessage) {
  rig->initialize();
  // The GUI package is there (its start-up file), without the menu's file:
  // without any package the table would play without menus.
  const std::string init(GUI::gGUI.GetParamHolder()->GetInitCfgName().data(),
                         std::size_t(GUI::gGUI.GetParamHolder()->GetInitCfgName().length()));
  files.addFile(Rv::PureString(init.data(), s32(init.size())), "", 0);
  const std::string broken = "Screens = { Class = cQOMScreenLayer\n";
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "broken" : "missing");
    if (present) files.addFile(Rv::PureString("gui/pause_menu.cfg"), broken.data(), s32(broken.size()));
    parts.failures.clear();
    make(0);
    ASSERT_EQ(flow->addTo(loads), 0);
    flow->initialize(uploads);
    flow->upload();
    flow->postInitialize();
    EXPECT_TRUE(flow->failed());
    EXPECT_FALSE(flow->loaded());
    // Told in the first frame, as any table that cannot be loaded.
    flow->process(kDt);
    ASSERT_EQ(parts.failures.size(), 1u);
    EXPECT_NE(parts.failures[0].find("pause_menu.cfg"), std::string::npos) << parts.failures[0];
    flow->destroy();
    flow.reset();
  }
}

}  // namespace
}  // namespace flowtest
