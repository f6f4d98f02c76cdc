// The pause screens and the table guide of the kit's pause menu over the
// build's demo table, as the game runs them: the table flow with the kit's
// "pause_menu.cfg", the demo's scripted game, the catalogue scanned (so the
// demo's rule sheet is among the menus' texts), a message-box layer that
// the cases answer, and the GUI's keys as the keyboard gives them.
#include "QOM_GUI/Screens/PauseScreen.h"
#include "QOM_GUI/Screens/TableGuideScreen.h"

#include "Events/MetricSystem.h"
#include "Game/Controller.h"
#include "Game/DisplayManager.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIKeyboardEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIScreen.h"
#include "Process/OnlineLog.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "TableFlow/DemoFixture.h"
#include "TableFlow/GuiPauseMenu.h"

#include "platform/Analytics.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Gamepad.h"
#include "rv/graphics/MaterialRepository.h"

#include "support/Command.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/ScreenLayerDoubles.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace flowtest {
namespace {

using Rv::PureString;

constexpr s32 kWidth = 320;
constexpr s32 kHeight = 480;

class PauseScreenDemo : public DemoGame {
 protected:
  void SetUp() override {
    m_rig = rvtest::makeSizedGuiRig(kWidth, kHeight, windowed);
    ASSERT_TRUE(m_rig->error().empty()) << m_rig->error();
    DemoGame::SetUp();
    rvtest::GuiParamHolderDouble& holder = m_rig->holder();
    holder.configPath = "gui_cfg_iphone.rvp|";
    holder.fontPath = holder.gfxPath = "gui_iphone.rvp|";
    holder.initCfgName = "gui_cfg_iphone.rvp|preinit.cfg";
    holder.keyRoot = &m_keys;
    holder.orientation = orientation;
    m_rig->initialize();
    m_menus = std::make_unique<cQOMGUIParamHolder>();
    controller.reset();
    parts.guiMenu = true;
    // The menus' texts and the installed tables, the demo's rule sheet
    // merged into the texts by the scan.
    m_savedStrings = StringTable::sInstance;
    m_strings.addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false);
    StringTable::sInstance = &m_strings;
    m_savedTables = tableInfo;
    m_savedActive = gActiveTableID;
    initializeTableInfo();
    enumerateTables(false);
    gTableInfoHolder.Init();
    gActiveTableID = Game::kDemoTableContextId;
  }
  void TearDown() override {
    for (s32 i = 0; i < 4; ++i) PlatformLib::gProcessManager.Update();
    DemoGame::TearDown();
    gTableInfoHolder.Clear();
    clearTableInfo();
    tableInfo = m_savedTables;
    gActiveTableID = m_savedActive;
    StringTable::sInstance = m_savedStrings;
    if (m_menus) m_menus->GetDefaultLayers().destroy();
    m_menus.reset();
    controller.reset();
    m_rig.reset();
    Rv::materialRepository.cleanup();
    Rv::bitmapRepository.cleanup();
  }

  // The demo loaded with the kit's pause menu and the scripted game.
  bool start() {
    m_game = play(PureString("./demo.rvp|"), gameScript());
    if (!m_game.flow || !parts.gui) return false;
    frames(2);
    return true;
  }
  // A frame of the game: the flow's (the GUI's with it) and its
  // preparation for drawing (the movies' animations), then the processes
  // (the message boxes).
  void frames(s64 n) {
    for (s64 i = 0; i < n; ++i) {
      if (windowed) {
        // The window's events into the shell's controls, published to the
        // gamepad the game's frame reads.
        m_rig->window().pollEvents();
        if (Rv::gamepadSource) m_rig->controls().publish(*Rv::gamepadSource);
        Rv::Gamepad::processAll(rvtest::GuiRig::kFrameTime);
      }
      m_game.frames(1);
      m_game.flow->prerender();
      PlatformLib::gProcessManager.Update();
    }
  }
  cQOMScreenLayer* screens() const { return dynamic_cast<cQOMScreenLayer*>(parts.gui->menu().GetMainScreenLayer()); }
  template <class Handler>
  Handler* handler(const char* name) const {
    GUI::cGUIScreen* screen = screens() ? screens()->GetScreenByName(PureString(name)) : nullptr;
    return screen ? dynamic_cast<Handler*>(screen->GetHandler()) : nullptr;
  }
  // Frames until the screen runs (at most 120); whether it does.
  bool untilRunning(const char* name) {
    for (s32 i = 0; i < 120; ++i) {
      const GUI::cGUIScreen* current = screens() ? screens()->GetCurrentScreen() : nullptr;
      if (current && current->GetName() == PureString(name) && current->GetPhase() == GUI::cGUIScreen::kRunning) {
        return true;
      }
      frames(1);
    }
    return false;
  }
  // The pause key as the shell gives it; the pause screen of the game
  // type up and running.
  cPauseScreen* pause(const char* name = "PauseScreen") {
    m_game.flow->onPauseRequest();
    return untilRunning(name) ? handler<cPauseScreen>(name) : nullptr;
  }
  void choose(cPauseScreen& screen, s32 id) {
    screen.OnComponentEvent(0, id);
    PlatformLib::gProcessManager.Update();
  }
  bool paused() const { return parts.gui->menu().IsPauseMenuActive(); }
  // The scripted game played to its end and its result screen closed: no
  // game in progress.
  bool gameOver() {
    if (!m_game.until(4000, [&] { return !host.ends.empty(); })) return false;
    frames(2);
    parts.gui->menu().OnDeactivatePauseMenu();
    return untilResumed() && !m_game.table->IsGameRunning();
  }
  // Frames until the pause menu has gone (at most 60); whether it has.
  bool untilResumed() {
    for (s32 i = 0; i < 60 && paused(); ++i) frames(1);
    return !paused();
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> names;
    for (cGUIMsgBoxInstance* box : m_boxes.layer->shown) {
      names.emplace_back(box->GetLogName().data(), size_t(box->GetLogName().length()));
    }
    return names;
  }
  // Frames until the box shows, then its answer; false when it did not
  // show.
  bool answer(s8 button) {
    for (s32 i = 0; i < 10; ++i) {
      if (m_boxes.layer->Answer(button)) {
        frames(6);
        return true;
      }
      frames(1);
    }
    return false;
  }
  s32 events(const char* name) const { return s32(std::count(m_events.lines.begin(), m_events.lines.end(), name)); }
  // A key of the GUI (the keyboard's button code) pressed once, given to
  // the pause menu's screen layer as the menu object passes it on.
  bool key(s32 code) {
    GUI::sButtonEventData event;
    event.m_Button = code;
    return screens() && screens()->OnButtonEvent(event);
  }

  s32 orientation = 1;
  // A window of the offscreen driver whose SDL events reach the game's
  // controls, as the player's keys and pads do.
  bool windowed = false;
  std::unique_ptr<rvtest::GuiRig> m_rig;
  GUI::cGUIKeyboardEventDispatcher m_keys;
  std::unique_ptr<cQOMGUIParamHolder> m_menus;
  StringTable m_strings;
  StringTable* m_savedStrings = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  s32 m_savedActive = 0;
  rvtest::MsgBoxScope m_boxes;
  rvtest::GuiEventRecorder m_events;
  Run m_game;
};

struct MenuRow {
  s32 gameType;
  const char* screen;
  std::vector<std::pair<s32, f32>> buttons;  // id, appear delay, in order
};

// The menu of each game type, its order, its delays and its default focus;
// the shortcuts 7 to 10 and the layout area 6, which stays inactive in
// portrait.
TEST_F(PauseScreenDemo, EachGameTypeGetsItsMenuAndPortraitKeepsTheShortcutAreaInactive) {
  const MenuRow rows[] = {
      {0, "PauseScreen", {{2, 0.05f}, {0, 0.10f}, {1, 0.15f}, {3, 0.20f}, {4, 0.25f}}},
      {1, "MultiPauseScreen", {{0, 0.05f}, {3, 0.10f}}},
      {-1, "SSPauseScreen", {{0, 0.05f}, {1, 0.10f}, {3, 0.15f}}},
  };
  for (const MenuRow& row : rows) {
    SCOPED_TRACE(row.screen);
    gameType = row.gameType;
    ASSERT_TRUE(start());
    cPauseScreen* screen = pause(row.screen);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_GameType, row.gameType);
    GUI::cGUIComponentGroup& group = *screen->GetComponentGroup();
    std::vector<std::pair<s32, f32>> menu;
    cMenuButtonComponent* first = nullptr;
    for (s32 i = 0; i < group.GetComponentCount(); ++i) {
      if (auto* button = dynamic_cast<cMenuButtonComponent*>(group.GetComponentByIndex(i))) {
        if (!first) first = button;
        menu.emplace_back(button->GetId(), button->m_AppearDelay);
      }
    }
    EXPECT_EQ(menu, row.buttons);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(screen->GetNavigationLayout()->GetDefault(), &first->GetNavigationNode());
    for (s32 id : {7, 8, 9, 10}) EXPECT_NE(dynamic_cast<cButtonSetButton*>(group.GetComponent(id)), nullptr) << id;
    ASSERT_NE(group.GetComponent(cPauseScreen::kAreaId), nullptr);
    auto* options = dynamic_cast<cButtonSetButton*>(group.GetComponent(cPauseScreen::kOptionsId));
    EXPECT_EQ(options->GetLayoutOffset().getTranslation().x, 0.0f) << "portrait: no layout";
    // The platform's system version 6.0: the dashboard comes with the
    // screen.
    EXPECT_TRUE(group.GetComponent(cPauseScreen::kDashboardId)->IsActive());
    EXPECT_TRUE(group.GetComponent(cPauseScreen::kOptionsId)->IsActive());
    parts.gui->menu().OnDeactivatePauseMenu();
    frames(30);
    manager.removeCurrent();
  }
}

TEST(PauseScreenVersion, TheDashboardComesWithTheScreenFromSystemVersionSix) {
  for (const auto& [version, shown] : std::vector<std::pair<std::string, bool>>{
           {"6.0", true}, {"6", true}, {"12.4.1", true}, {"5.1.1", false}, {"", false}, {"x6", false}}) {
    EXPECT_EQ(cPauseScreen::DashboardAutoActivated(PureString(version.data(), s32(version.size()))), shown) << version;
  }
}

class PauseScreenLandscape : public PauseScreenDemo {
 protected:
  void SetUp() override {
    orientation = 0;
    PauseScreenDemo::SetUp();
  }
};

TEST_F(PauseScreenLandscape, TheShortcutRowIsLaidOutInLandscape) {
  ASSERT_TRUE(start());
  cPauseScreen* screen = pause();
  ASSERT_NE(screen, nullptr);
  // The row laid out: the shortcuts placed by the layout.
  auto* options = dynamic_cast<cButtonSetButton*>(screen->GetComponentGroup()->GetComponent(cPauseScreen::kOptionsId));
  ASSERT_NE(options, nullptr);
  EXPECT_NE(options->GetLayoutOffset().getTranslation().x, 0.0f);
}

// Restart: without a game at once (no box, no event, the menu closed);
// with one after "RESTARTGAME_REALLY" is answered "YES": the restart event,
// the table restarted and the menu closed.
TEST_F(PauseScreenDemo, RestartAsksOnlyWhileAGameIsInProgress) {
  ASSERT_TRUE(start());
  // The game's metric listeners: the restart event reaches the analytics
  // client as "Table Restart" (the screen's own metric call is taken and
  // not used).
  Rv::Platform::Analytics::instance().reset();
  const std::string config = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/game_cfg/metric_events.cfg");
  Rv::SimpleMemoryFileSystem files;
  files.addFile(PureString("metric_events.cfg"), config.data(), s32(config.size()));
  // Its listeners leave the event with the case (the metric system's own
  // destructor leaves them registered, as it does at the program's end
  // when the event classes may be gone: a later case's restart would call
  // a deleted listener).
  struct CaseMetrics : MetricSystem {
    ~CaseMetrics() { Clear(); }
  } metrics;
  metrics.Init(&files, PureString("metric_events.cfg"));
  ASSERT_GT(metrics.GetListenerCount(), 0);
  const auto restarts = [] {
    const auto& sent = Rv::Platform::Analytics::instance().recent();
    return std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.name == "Table Restart"; });
  };
  ASSERT_TRUE(gameOver()) << "the scripted game did not end";
  m_boxes.layer->shown.clear();
  cPauseScreen* screen = pause();
  ASSERT_NE(screen, nullptr);
  choose(*screen, cPauseScreen::kRestartId);
  frames(6);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(events("cPinballRestartTableEvent"), 0);
  EXPECT_EQ(restarts(), 0);
  EXPECT_TRUE(untilResumed());
  EXPECT_TRUE(m_game.table->IsGameRunning()) << "restarted";

  // A game in progress: asked first.
  frames(240);
  const u64 before = m_game.score();
  screen = pause();
  ASSERT_NE(screen, nullptr);
  choose(*screen, cPauseScreen::kRestartId);
  frames(3);
  EXPECT_EQ(boxes(), std::vector<std::string>{"RESTARTGAME_REALLY"});
  EXPECT_TRUE(paused()) << "nothing before the answer";
  EXPECT_EQ(events("cPinballRestartTableEvent"), 0);
  EXPECT_EQ(restarts(), 0);
  ASSERT_TRUE(answer(0));
  EXPECT_EQ(events("cPinballRestartTableEvent"), 1);
  EXPECT_EQ(restarts(), 1);
  EXPECT_TRUE(untilResumed());
  frames(2);
  EXPECT_TRUE(m_game.table->IsGameRunning());
  EXPECT_LE(m_game.score(), before);
  Rv::Platform::Analytics::instance().reset();
}

TEST_F(PauseScreenDemo, TheServiceMenuAsksWhileAGameIsInProgressAndTheDashboardOfflineSaysGoOnline) {
  ASSERT_TRUE(start());
  cPauseScreen* screen = pause();
  ASSERT_NE(screen, nullptr);
  choose(*screen, cPauseScreen::kOpMenuId);
  frames(3);
  EXPECT_EQ(boxes(), std::vector<std::string>{"OP_MENU_WARNING"});
  ASSERT_TRUE(answer(1));
  EXPECT_TRUE(paused()) << "cancelled";
  m_boxes.layer->shown.clear();
  // The dashboard's line goes to the online layer's own channel, not to
  // the GUI's.
  const Rv::LogLevel level = log_online.level();
  log_online.setLevel(Rv::logInfo);
  rvtest::LogCapture online(log_online);
  rvtest::LogCapture gui(GUI::log_gui);
  choose(*screen, cPauseScreen::kDashboardId);
  log_online.setLevel(level);
  frames(3);
  EXPECT_EQ(boxes(), std::vector<std::string>{"GO_ONLINE"});
  EXPECT_EQ(online.messages.size(), 1u) << online.text();
  EXPECT_NE(online.text().find("no dashboard window"), std::string::npos) << online.text();
  EXPECT_EQ(gui.text().find("dashboard"), std::string::npos) << gui.text();
  EXPECT_EQ(events("cOpenDashboardMenuEvent"), 1);
}

// Back in the frame of a home request is taken and does nothing; a held
// button (flag bit 1) is not handled; the next update lifts the block and
// back resumes.
TEST_F(PauseScreenDemo, AHomeRequestBlocksTheButtonsOfItsFrame) {
  ASSERT_TRUE(start());
  cPauseScreen* screen = pause();
  ASSERT_NE(screen, nullptr);
  GUI::sButtonEventData held;
  held.m_Button = 1;
  held.m_Kind = GUI::sButtonEventData::kHeld;
  EXPECT_FALSE(screen->OnButtonEvent(held));
  EXPECT_TRUE(paused());
  screen->OnDefaultHome();
  EXPECT_TRUE(screen->IsInputBlocked());
  GUI::sButtonEventData back;
  back.m_Button = 1;
  EXPECT_TRUE(screen->OnButtonEvent(back));
  frames(1);
  EXPECT_TRUE(paused());
  EXPECT_EQ(boxes(), std::vector<std::string>{"EXITGAME_PROGRESSLOST"});
  ASSERT_TRUE(answer(1));
  EXPECT_FALSE(screen->IsInputBlocked());
  EXPECT_TRUE(screen->OnButtonEvent(back));
  EXPECT_TRUE(untilResumed()) << "back resumes";
}

// --- The table guide.

class TableGuideDemo : public PauseScreenDemo {
 protected:
  cTableGuideScreen* guide() const { return handler<cTableGuideScreen>("TableGuide"); }
  // The rule sheet from the pause menu, the guide running.
  cTableGuideScreen* openGuide() {
    cPauseScreen* screen = pause();
    if (!screen) return nullptr;
    choose(*screen, cPauseScreen::kRuleSheetId);
    return untilRunning("TableGuide") ? guide() : nullptr;
  }
  // Back from the guide to the pause screen (the table held again).
  void closeGuide() {
    ASSERT_TRUE(key(1));
    ASSERT_TRUE(untilRunning("PauseScreen"));
  }
  // Back to the pause screen, then resumed.
  void closeGuideAndResume() {
    closeGuide();
    ASSERT_TRUE(key(1));
    ASSERT_TRUE(untilResumed());
  }
  bool customViewport() const {
    bool custom = false;
    f32 aspect = 0;
    parts.gui->menu().GetViewportInfo(aspect, custom);
    return custom;
  }
};

// Opened from the pause menu during the scripted game, pages turned with
// the keys, closed: the game as it was when the pause menu held it (the
// engine's whole save: score, balls, timers), the input and the full view
// back, and the game runs on from there.
TEST_F(TableGuideDemo, TheGuideHoldsTheGameAndGivesItBackAsItWas) {
  ASSERT_TRUE(start());
  frames(300);
  ASSERT_TRUE(m_game.table->IsGameRunning());
  ASSERT_NE(pause(), nullptr);
  const std::vector<u8> held = save(*m_game.table);
  const u64 score = m_game.score();
  cPauseScreen* screen = handler<cPauseScreen>("PauseScreen");
  rvtest::LogCapture log(GUI::log_gui);
  choose(*screen, cPauseScreen::kRuleSheetId);
  ASSERT_TRUE(untilRunning("TableGuide")) << log.text();
  cTableGuideScreen* book = guide();
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->IsGuideRunning());
  EXPECT_TRUE(book->IsStateSaved());
  EXPECT_EQ(controller.inputSuppression(), 1);
  EXPECT_EQ(book->GetPageCount(), 3) << "the demo's rule sheet";
  EXPECT_TRUE(m_game.flow->hasSavedState());
  EXPECT_TRUE(customViewport()) << "the table in the window";
  // The window's square on the display, inside it.
  const cTableGuideScreen::sViewport& window = book->GetLastViewport();
  EXPECT_GT(window.width, 10) << window.x << " " << window.y << " " << window.width << " " << window.height;
  EXPECT_NEAR(window.width, window.height, 4);
  EXPECT_GE(window.x, 0);
  EXPECT_LE(window.x + window.width, kWidth);
  EXPECT_LE(window.y + window.height, kHeight);
  EXPECT_EQ(book->GetSentPage(), 0);
  // The table runs its guide meanwhile.
  frames(30);
  for (s32 i = 0; i < 2; ++i) {
    key(29);
    frames(40);
  }
  EXPECT_EQ(book->GetCurrentPage(), 2);
  EXPECT_EQ(book->GetSentPage(), 2);
  closeGuide();
  EXPECT_TRUE(paused());
  EXPECT_EQ(save(*m_game.table), held) << "the game as the pause menu held it";
  EXPECT_EQ(m_game.score(), score);
  EXPECT_FALSE(controller.inputBlocked());
  EXPECT_FALSE(m_game.flow->hasSavedState());
  EXPECT_FALSE(customViewport()) << "the full view back";
  ASSERT_TRUE(key(1));
  EXPECT_TRUE(untilResumed());
  frames(60);
  EXPECT_TRUE(m_game.table->IsGameRunning()) << "the game goes on";
}

// The same path with the player's own input as SDL events of a window:
// Enter confirms the focused button (the rule sheet first on the pause
// screen, the back button first in the guide), the pad's right stick
// turns the pages, Down moves the focus to resume.
class TableGuideKeys : public TableGuideDemo {
 protected:
  TableGuideKeys() { windowed = true; }
  void press(s32 scancode) {
    m_rig->pushKey(scancode, true);
    frames(2);
    m_rig->pushKey(scancode, false);
    frames(2);
  }
};

TEST_F(TableGuideKeys, EnterOpensAndClosesTheGuideTheStickTurnsItsPages) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(m_rig->attachVirtualPad());
  frames(300);
  ASSERT_TRUE(m_game.table->IsGameRunning());
  ASSERT_NE(pause(), nullptr);
  frames(60);
  const std::vector<u8> held = save(*m_game.table);
  press(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(untilRunning("TableGuide"));
  cTableGuideScreen* book = guide();
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->IsGuideRunning());
  EXPECT_EQ(controller.inputSuppression(), 1);
  frames(30);
  for (s32 i = 0; i < 2; ++i) {
    m_rig->padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    frames(2);
    m_rig->padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    frames(40);
  }
  EXPECT_EQ(book->GetCurrentPage(), 2);
  EXPECT_EQ(book->GetSentPage(), 2);
  press(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(untilRunning("PauseScreen"));
  EXPECT_EQ(save(*m_game.table), held) << "the game as the pause menu held it";
  EXPECT_FALSE(controller.inputBlocked());
  EXPECT_FALSE(customViewport()) << "the full view back";
  // The menu's buttons come in again; the focus down to resume.
  frames(60);
  press(SDL_SCANCODE_DOWN);
  frames(10);
  press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(untilResumed());
}

TEST_F(TableGuideDemo, WithoutAGameClosingTheGuideRestartsTheTable) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(gameOver()) << "the scripted game did not end";
  cTableGuideScreen* screen = openGuide();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetSaveJob()->GetBuffer()->GetLength(), 0);
  closeGuideAndResume();
  frames(2);
  EXPECT_TRUE(m_game.table->IsGameRunning()) << "restarted";
  EXPECT_FALSE(controller.inputBlocked());
}

TEST_F(TableGuideDemo, AFailedRestoreRestartsTheTable) {
  ASSERT_TRUE(start());
  frames(300);
  const u64 before = m_game.score();
  ASSERT_GT(before, 0u);
  cTableGuideScreen* screen = openGuide();
  ASSERT_NE(screen, nullptr);
  // The saved state damaged while the guide runs.
  PlatformLib::DataBuffer& saved = *m_game.flow->savedState();
  ASSERT_GT(saved.GetLength(), 16);
  for (s32 i = 0; i < saved.GetLength(); i += 7) saved.GetData()[i] ^= 0x5A;
  closeGuideAndResume();
  frames(2);
  EXPECT_TRUE(m_game.table->IsGameRunning());
  EXPECT_LT(m_game.score(), before) << "a new game, not the damaged one";
  EXPECT_FALSE(controller.inputBlocked());
}

// Leaving the guide with 255 for another screen and coming back: no second
// save, no second hold, no second guide start.
TEST_F(TableGuideDemo, ARoundTripWithTheKeepStateParameterSavesAndHoldsOnce) {
  ASSERT_TRUE(start());
  cTableGuideScreen* screen = openGuide();
  ASSERT_NE(screen, nullptr);
  const PlatformLib::DataBuffer* saved = m_game.flow->savedState().Get();
  const SaveTableJob* job = screen->GetSaveJob().Get();
  screens()->NavForward(PureString("StatisticsScreen"), 0, cDelayedActivationScreen::kKeepState);
  ASSERT_TRUE(untilRunning("StatisticsScreen"));
  EXPECT_TRUE(screen->IsStateSaved());
  EXPECT_TRUE(screen->IsGuideRunning());
  EXPECT_EQ(controller.inputSuppression(), 1);
  screens()->NavBack(1, cDelayedActivationScreen::kKeepState, 0);
  ASSERT_TRUE(untilRunning("TableGuide"));
  EXPECT_EQ(controller.inputSuppression(), 1);
  EXPECT_EQ(m_game.flow->savedState().Get(), saved) << "no second save";
  EXPECT_EQ(screen->GetSaveJob().Get(), job) << "the first opening's save";
  closeGuideAndResume();
  EXPECT_EQ(controller.inputSuppression(), 0);
}

// Pages chosen before the window is in: the last one is the guide's first.
TEST_F(TableGuideDemo, APageChosenBeforeTheGuideStartsIsSentWhenItStarts) {
  ASSERT_TRUE(start());
  cPauseScreen* pauseScreen = pause();
  ASSERT_NE(pauseScreen, nullptr);
  choose(*pauseScreen, cPauseScreen::kRuleSheetId);
  cTableGuideScreen* screen = nullptr;
  for (s32 i = 0; i < 60 && !(screen = guide(), screen && screen->GetScreen()->IsActive()); ++i) frames(1);
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->IsGuideRunning());
  // Pages turned in every frame until the guide starts: the last one is
  // what the guide starts on.
  s32 page = 0;
  for (s32 i = 0; i < 120 && !screen->IsGuideRunning(); ++i) {
    page = 1 + i % 2;
    screen->SetActivePage(page);
    EXPECT_EQ(screen->GetPendingPage(), page);
    EXPECT_EQ(screen->GetSentPage(), -1) << "nothing sent before the guide runs";
    frames(1);
  }
  ASSERT_TRUE(screen->IsGuideRunning());
  EXPECT_EQ(screen->GetSentPage(), page);
}

// The window's pixels are the drawable's: on a drawable twice the size of
// the GUI's display (a high-density screen behind a window of the GUI's
// size) the table's viewport is twice as large, not the window's.
TEST_F(TableGuideDemo, TheWindowsViewportIsInTheDrawablesPixels) {
  ASSERT_TRUE(start());
  cTableGuideScreen* book = openGuide();
  ASSERT_NE(book, nullptr);
  frames(30);
  const s32 savedWidth = displayManager.width(), savedHeight = displayManager.height();
  displayManager.onDisplayResized(kWidth, kHeight);
  book->UpdateTableViewport();
  const cTableGuideScreen::sViewport window = book->GetLastViewport();
  displayManager.onDisplayResized(2 * kWidth, 2 * kHeight);
  book->UpdateTableViewport();
  const cTableGuideScreen::sViewport dense = book->GetLastViewport();
  displayManager.onDisplayResized(savedWidth, savedHeight);
  ASSERT_GT(window.width, 10);
  // Twice the rectangle, give or take the one-pixel margin.
  EXPECT_NEAR(dense.x, 2 * window.x, 2);
  EXPECT_NEAR(dense.y, 2 * window.y, 2);
  EXPECT_NEAR(dense.width, 2 * window.width, 3);
  EXPECT_NEAR(dense.height, 2 * window.height, 3);
  closeGuideAndResume();
}

// --- The viewport.

struct ViewportRow {
  const char* what;
  Rv::Point3_float a, b;
  s32 width, height;
  cTableGuideScreen::sViewport expected;
};

TEST(TableGuideViewport, TheWindowsPixelsWithAMarginNeverNegativeElseOffScreen) {
  const ViewportRow rows[] = {
      {"centred, half the screen, 1280 x 720", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 1280, 720, {319, 179, 642, 362}},
      {"the same on a 2560 x 1440 drawable", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 2560, 1440, {639, 359, 1282, 722}},
      {"corners swapped", {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, 1280, 720, {319, 179, 642, 362}},
      {"on the top-left edge", {-1.0f, 1.0f, 0}, {0.0f, 0.0f, 0}, 1280, 720, {0, 0, 641, 361}},
      {"entirely off to the left", {-3.0f, -0.5f, 0}, {-2.0f, 0.5f, 0}, 1280, 720, {-2, -2, 1, 1}},
      {"entirely above", {-0.5f, 2.0f, 0}, {0.5f, 3.0f, 0}, 1280, 720, {-2, -2, 1, 1}},
  };
  for (const ViewportRow& row : rows) {
    const cTableGuideScreen::sViewport v = cTableGuideScreen::ViewportOf(row.a, row.b, row.width, row.height);
    EXPECT_EQ(v, row.expected) << row.what << ": " << v.x << " " << v.y << " " << v.width << " " << v.height;
  }
}

}  // namespace
}  // namespace flowtest
