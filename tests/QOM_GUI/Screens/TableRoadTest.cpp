// The way into a table and out of it through the real game flow, on the
// screen harness headless and on a window of the offscreen driver alike,
// with one context for the table and the GUI (the display's, as in the
// game): the build's demo table started as the program's direct start
// (--table) starts it, its pause screen (a plain screen of this test's
// pause menu), home and "CONTINUE", the pause menu's loading screen
// (tests/golden/road_leaving_loading.png: its first running frame with the
// demo's picture and a tip) and the main-menu flow object; then this
// test's collection choosing the demo table, the main menu's loading
// screen and the table again, its first frame (pixels and engine state)
// the same as the direct start's. Leaving a loaded table of the online (1)
// and split-screen (-1) game types asks the other question, and a second
// confirmation while the flow changes does nothing. Two players (as
// "--players 2" starts them) get the hot-seat game, which is not
// multiplay-like: no meta-game information layer, both scores through the
// meta game.
//
// The menus are this test's own (written to table_road_gui/ in the build
// folder, over the kit's graphics and texts); the table is read where the
// game reads it.
#include "QOM_GUI/Screens/LoadingScreen.h"

#include "Game/GameFlow.h"
#include "Game/InitAppObject.h"
#include "Game/InputScript.h"
#include "Game/Options.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Engine/DataBufferIOHandler.h"
#include "Game/DisplayManager.h"
#include "Process/HotSeatMetaGame.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/MetaGameInfoLayer.h"
#include "QOM_GUI/Components/QOMPlayedMetaGame.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "Runtime/ORVInterface.h"
#include "Runtime/VTTable.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/GuiPauseMenu.h"
#include "TableFlow/DemoFixture.h"
#include "TableFlow/TableFlowServices.h"

#include "platform/HeadlessGlContext.h"
#include "rv/FileSystem_General.h"
#include "rv/UploadRepository.h"
#include "rv/Random.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/GraphicsServices_Rendering.h"

#include "support/GameDoubles.h"
#include "support/GoldenImage.h"
#include "support/GuiKitFrame.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/ScreenLayerDoubles.h"
#include "support/TestPaths.h"

#include "RoadDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rv::PureString;

constexpr s32 kWidth = 180;
constexpr s32 kHeight = 320;
constexpr f32 kFrame = 1.0f / 60.0f;
// The seed a headless run of the program plays its tables with.
constexpr u32 kHeadlessSeed = 0x5EED1234u;
// SDL's scan code of Escape, the pause key.
constexpr s32 kEscape = 41;
constexpr const char* kFolder = "table_road_gui/";

// The test's collection: choosing a table makes it the active one and
// starts it for one player.
class RoadCollectionScreen : public cDelayedActivationScreen {
  GUI_CLASS(RoadCollectionScreen, cDelayedActivationScreen)

 public:
  void Choose(s32 contextId) {
    gActiveTableID = contextId;
    ChangeToGame(findTableInfoByContextId(contextId), 1, false);
  }
};

}  // namespace

GUI_REGISTER(RoadCollectionScreen, "cTestRoadCollectionScreen") {}

namespace {

// The screen layer text of a menu: its pages and the loading screen as the
// kit has it.
std::string screenLayer(const char* name, const std::string& screens, bool pause) {
  return std::string(name) + " = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1" +
         (pause ? " PauseMenu = 1" : "") +
         "\n  BackgroundMovie = main_menu_bg.cfg\n  Handler = { Class = cTabletScreenLayerHandler }\n" + screens +
         "  LoadingScreen = { Handler = { Class = cLoadingScreen UseBackButton = 0 UseHomeButton = 0\n"
         "    Tips = [ TIP_FLIPPERS TIP_NUDGE TIP_LAUNCH TIP_HOTSEAT TIP_PAUSE ] }\n"
         "    Movie = loading_screen.cfg MovieP = loading_screen_p.cfg }\n}\n";
}

class TableRoad : public rvtest::GuiMovieSuite {
 protected:
  static void OpenRoad(bool window) {
    if (!OpenRig(nullptr, window, kWidth, kHeight)) return;
    Rv::TypeInfo::update();
    // One context for the table and the GUI, the display's, as in the
    // game: the GUI draws and uploads on it.
    if (!rvtest::RoadDisplay::open(*s_rig, kWidth, kHeight)) return;
    rvtest::KitPackages::open(s_rig->holder());
    // The menus of this test beside the kit's graphics.
    namespace fs = std::filesystem;
    fs::create_directories(kFolder);
    const auto write = [](const std::string& name, const std::string& text) {
      rvtest::writeFile(std::string(kFolder) + name, text);
    };
    for (const char* kit : {"loading_screen.cfg", "loading_screen_p.cfg", "main_menu_bg.cfg"}) {
      write(kit, rvtest::GuiLayerSet::KitSource(kit));
    }
    write("page.cfg", rvtest::kGroupMovie);
    write("layers.cfg", "# no default layers\n");
    const std::string page = " = { Handler = cDelayedActivationScreen Movie = page.cfg }\n";
    write("pause_menu.cfg", screenLayer("Screens",
                                        "  PauseScreen" + page + "  MultiPauseScreen" + page + "  SSPauseScreen" + page,
                                        true));
    write("main_menu.cfg",
          screenLayer("MainMenu", "  CollectionScreen = { Handler = cTestRoadCollectionScreen Movie = page.cfg }\n",
                      false));
    s_rig->holder().configPath = std::string("./") + kFolder;
    s_strings = new StringTable();
    s_strings->addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false);
    const Rv::PureUcs2 label = s_strings->getData(PureString("LOADING"));
    s_rig->holder().texts["LOADING"] =
        std::u16string(reinterpret_cast<const char16_t*>(label.data()), std::size_t(label.length()));
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    delete s_strings;
    s_strings = nullptr;
    GuiMovieSuite::TearDownTestSuite();
    rvtest::KitPackages::close();
    rvtest::RoadDisplay::close();
  }

  void SetUp() override {
    GuiMovieSuite::SetUp();
    ASSERT_NE(s_rig, nullptr);
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    m_savedStrings = StringTable::sInstance;
    StringTable::sInstance = s_strings;
    m_road = std::make_unique<rvtest::RoadFlowState>(kHeadlessSeed);
    // The installed tables as the game finds them (the demo's package in
    // the build folder).
    initializeTableInfo();
    enumerateTables(false);
    gTableInfoHolder.Init();
    m_demo = findTableInfoByContextId(Game::kDemoTableContextId);
    ASSERT_GE(m_demo, 0) << "the demo table is not installed in the build folder";
    m_services.gui.skinPrepared = true;
  }
  void TearDown() override {
    if (m_road) m_road->restore(kFrame);
    m_road.reset();
    InitAppObject::resetDirectStart();
    StringTable::sInstance = m_savedStrings;
    GuiMovieSuite::TearDown();
  }

  // A frame of the program: the window's events (the pause key to the
  // flow, as the application does), the message boxes' processes, the
  // game flow's frame (the current object drives the GUI).
  void frame() {
    if (s_rig->window().isOpen()) {
      s_rig->window().pollEvents();
      if (s_rig->controls().takePauseRequest()) gameFlow.onPauseRequest();
    }
    PlatformLib::gProcessManager.Update();
    gameFlow.process(kFrame);
    gameFlow.prerender();
  }
  void frames(s32 n) {
    for (s32 i = 0; i < n; ++i) frame();
  }
  // Frames until the flow's change has ended (at most 30 s); whether it
  // did. The frame that ends it runs the new object's first frame.
  bool settle() { return rvtest::settleFlow([this] { frame(); }); }
  // Frames until the current menu's screen of that name runs (at most n).
  bool untilRunning(const char* name, s32 n = 120) {
    for (s32 i = 0; i < n; ++i) {
      if (GUI::cGUIScreen* s = current(); s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) {
        return true;
      }
      frame();
    }
    return false;
  }
  // The screen layer of the current flow object's menu.
  static cQOMScreenLayer* screens() {
    if (auto* menu = dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current())) {
      return menu->GetMenu() ? dynamic_cast<cQOMScreenLayer*>(menu->GetMenu()->GetMainScreenLayer()) : nullptr;
    }
    if (auto* table = dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current())) {
      auto* pause = dynamic_cast<TableFlow::GuiPauseMenu*>(table->pauseMenu());
      return pause ? dynamic_cast<cQOMScreenLayer*>(pause->menu().GetMainScreenLayer()) : nullptr;
    }
    return nullptr;
  }
  static GUI::cGUIScreen* current() {
    cQOMScreenLayer* layer = screens();
    return layer ? layer->GetCurrentScreen() : nullptr;
  }
  template <class Handler>
  static Handler* handler(const char* name) {
    cQOMScreenLayer* layer = screens();
    GUI::cGUIScreen* screen = layer ? layer->GetScreenByName(PureString(name)) : nullptr;
    return screen ? dynamic_cast<Handler*>(screen->GetHandler()) : nullptr;
  }
  static TableFlow::GameFlowObject_Table* table() {
    return dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current());
  }
  // The table started as the program's direct start (--table) starts it,
  // loaded; false when it did not load.
  bool startDirectly() {
    GameFlowObject* flow = TableFlow::TableShellServices().createTableFlow(Game::kDemoTableContextId);
    if (!flow) return false;
    gameFlow.changeTo(flow);
    return settle() && table() && table()->loaded();
  }
  // The first table's engine state as its save writes it.
  static std::vector<u8> state() {
    VTTable* engine = table() ? table()->table(0) : nullptr;
    if (!engine) return {};
    std::vector<u8> bytes(1 << 22);
    DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
    EXPECT_TRUE(engine->Save(out, true));
    bytes.resize(size_t(out.GetPosition()));
    return bytes;
  }
  // The table paused: the pause key (the window's Escape, or the shell's
  // request headless); false when the pause screen did not come.
  bool pause(const char* screen) {
    if (s_rig->window().isOpen()) {
      s_rig->pushKey(kEscape, true);
      frame();
      s_rig->pushKey(kEscape, false);
    } else {
      gameFlow.onPauseRequest();
    }
    return untilRunning(screen);
  }
  // Home on the running pause screen, as the page's home button gives it.
  void home(const char* screen) {
    auto* pauseScreen = handler<cDelayedActivationScreen>(screen);
    ASSERT_NE(pauseScreen, nullptr) << screen;
    pauseScreen->OnDefaultHome();
    frames(4);
  }
  // The names of the boxes asked for.
  std::vector<std::string> boxes() const {
    std::vector<std::string> names;
    for (cGUIMsgBoxInstance* box : m_boxes.layer->shown) {
      names.emplace_back(box->GetLogName().data(), size_t(box->GetLogName().length()));
    }
    return names;
  }
  s32 exits() const {
    return s32(std::count(m_events.lines.begin(), m_events.lines.end(), "cPinballExitSessionEvent"));
  }
  static std::vector<u8> draw() {
    cQOMGUIParamHolder* menus = cQOMGUIParamHolder::Get();
    return rvtest::drawKitFrame(menus->GetMenuScene(), s_rig->holder(), kWidth, kHeight);
  }

  // Frames until an object of that class is current and the flow idle (at
  // most 30 s); null when it did not come.
  template <class Object>
  Object* untilCurrent() {
    return rvtest::untilFlowCurrent<Object>([this] { frame(); });
  }
  // The box answered "CONTINUE" with the skin held unprepared: the loading
  // screen comes up and waits; false when it did not.
  bool continueToLoadingScreen() {
    m_services.gui.skinPrepared = false;
    frames(4);
    if (!m_boxes.layer->Answer(0)) return false;
    return untilRunning("LoadingScreen");
  }

  // The whole road (see the top of the file).
  void road() {
    ASSERT_TRUE(startDirectly()) << "failed changes: " << gameFlow.failedChanges();
    const std::vector<u8> direct = state();
    ASSERT_FALSE(direct.empty());
    const std::vector<u8> directFrame = shown();
    ASSERT_EQ(directFrame.size(), size_t(kWidth * kHeight * 4));
    // The playfield shows its painted blue (a table drawn without its
    // textures is black or white).
    s32 blue = 0;
    for (size_t i = 0; i < directFrame.size(); i += 4) {
      blue += directFrame[i + 2] > directFrame[i] + 60 && directFrame[i + 2] > directFrame[i + 1] + 40 ? 1 : 0;
    }
    EXPECT_GT(blue, kWidth * kHeight / 10) << "the table is not drawn";
    frames(2);
    ASSERT_TRUE(table()->table(0)->IsGameRunning());
    // The active table, as a collection leaves it.
    gActiveTableID = Game::kDemoTableContextId;
    ASSERT_TRUE(pause("PauseScreen"));
    m_boxes.layer->shown.clear();
    home("PauseScreen");
    ASSERT_EQ(boxes(), std::vector<std::string>{"EXITGAME_PROGRESSLOST"});
    EXPECT_EQ(exits(), 0);
    Rv::fastRandom.setState(7);
    ASSERT_TRUE(continueToLoadingScreen());
    EXPECT_EQ(exits(), 1);
    auto* loading = handler<cLoadingScreen>("LoadingScreen");
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->IsChangePending());
    EXPECT_TRUE(rvtest::matchesGolden("road_leaving_loading", draw(), kWidth, kHeight, 8));
    // The skin ready: the main menu comes.
    m_services.gui.skinPrepared = true;
    ASSERT_NE(untilCurrent<cGUIMainMenuGameFlowObject>(), nullptr) << "failed changes: " << gameFlow.failedChanges();
    EXPECT_EQ(TableFlow::GameFlowObject_Table::m_Instance, nullptr);
    EXPECT_EQ(exits(), 1);
    ASSERT_TRUE(untilRunning("CollectionScreen"));

    // The collection chooses the demo table: through the main menu's
    // loading screen into the table, whose first frame is the direct
    // start's.
    m_services.gui.skinPrepared = false;
    auto* collection = handler<RoadCollectionScreen>("CollectionScreen");
    ASSERT_NE(collection, nullptr);
    collection->Choose(Game::kDemoTableContextId);
    ASSERT_TRUE(untilRunning("LoadingScreen"));
    EXPECT_FALSE(gameFlow.isChanging()) << "changed before the skin was prepared";
    m_services.gui.skinPrepared = true;
    TableFlow::GameFlowObject_Table* played = untilCurrent<TableFlow::GameFlowObject_Table>();
    ASSERT_NE(played, nullptr) << "failed changes: " << gameFlow.failedChanges();
    ASSERT_TRUE(played->loaded());
    EXPECT_EQ(played->gameType(), 0);
    EXPECT_EQ(played->metaGame(), nullptr);
    EXPECT_EQ(state(), direct) << "the table's state after its first frame is not the direct start's";
    const std::vector<u8> again = shown();
    ASSERT_EQ(again.size(), directFrame.size());
    s32 differing = 0;
    for (size_t i = 0; i < again.size(); i += 4) {
      differing += std::equal(&again[i], &again[i] + 3, &directFrame[i]) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "pixels of the first frame differ from the direct start's";
    EXPECT_EQ(exits(), 1);
    EXPECT_EQ(gameFlow.failedChanges(), 0);
  }

  // A loaded table of the online or split-screen game type left for the
  // main menu; a second confirmation while the flow changes does nothing.
  void leaveLoaded(s32 gameType, const char* pauseScreen) {
    auto* flow = new TableFlow::GameFlowObject_Table();
    ASSERT_TRUE(flow->setMetaInfo(m_demo, gameType, PureString("table.rvm"), PureString("score.rvm")));
    gameFlow.changeTo(flow);
    ASSERT_TRUE(settle() && table() && table()->loaded()) << "failed changes: " << gameFlow.failedChanges();
    gActiveTableID = Game::kDemoTableContextId;
    frames(2);
    ASSERT_TRUE(pause(pauseScreen));
    m_boxes.layer->shown.clear();
    home(pauseScreen);
    ASSERT_EQ(boxes(), std::vector<std::string>{"REALLYWANTEXITTOMAINMENU"});
    EXPECT_EQ(exits(), 0) << "left before the answer";
    ASSERT_TRUE(continueToLoadingScreen());
    EXPECT_EQ(exits(), 1);
    m_services.gui.skinPrepared = true;
    frame();
    ASSERT_TRUE(gameFlow.isChanging()) << "the loading screen did not start the change";
    handler<cDelayedActivationScreen>(pauseScreen)->OnExitToMainMenu_Yes(nullptr);
    ASSERT_NE(untilCurrent<cGUIMainMenuGameFlowObject>(), nullptr) << "failed changes: " << gameFlow.failedChanges();
    EXPECT_EQ(exits(), 1);
    EXPECT_EQ(gameFlow.failedChanges(), 0);
  }

  // The demo table started as "--players 2" starts it: a hot-seat game,
  // which is not multiplay-like, so the pause menu carries no meta-game
  // information layer; both players' scores reach the GUI through the
  // meta game as the scripted game plays them.
  void hotSeat() {
    InitAppObject::setDirectStartGameType(2);
    ASSERT_TRUE(startDirectly()) << "failed changes: " << gameFlow.failedChanges();
    TableFlow::GameFlowObject_Table& flow = *table();
    EXPECT_EQ(flow.gameType(), 2);
    auto* meta = dynamic_cast<cHotSeatMetaGame*>(flow.metaGame());
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(QOMGui::playedMetaGame(), meta);
    EXPECT_TRUE(meta->IsLoaded());
    EXPECT_EQ(meta->GetMemberNum(), 2);
    auto* pause = dynamic_cast<TableFlow::GuiPauseMenu*>(flow.pauseMenu());
    ASSERT_NE(pause, nullptr);
    for (const Rv::SharedPointer<GUI::cGUILayer>& layer : pause->menu().GetLayers()) {
      EXPECT_EQ(dynamic_cast<cMetaGameInfoLayer*>(layer.get()), nullptr)
          << std::string(layer->GetLayerName().data(), size_t(layer->GetLayerName().length()));
    }
    EXPECT_EQ(GUI::gGUI.FindGUILayer(PureString("MetaGameLayer1")), -1);
    // The scripted game (frames counted from the table's first, which
    // settling ran): the first ball drains, the second player plays.
    ::Game::InputScript script;
    const std::string path = std::string(RV_SOURCE_DIR) + "/tests/fixtures/demo/game_input.txt";
    ASSERT_TRUE(script.load(path.c_str()));
    flowtest::ScriptedInput input(script.events());
    VTTable& engine = *flow.table(0);
    auto& balls = dynamic_cast<BallManager&>(engine.GetBallManager());
    engine.GetVTController().SetInputRecord(&input.node);
    bool scored = false;
    for (s64 f = 1; f < 3000 && !scored; ++f) {
      input.apply(f);
      frame();
      scored = *balls.GetPlayer() == 1 && engine.GetPlayerScore(1) > 0;
    }
    engine.GetVTController().SetInputRecord(nullptr);
    ASSERT_TRUE(scored) << "the second player never scored";
    for (s32 player = 0; player < 2; ++player) {
      EXPECT_GT(meta->GetScoreOf(player), 0) << player;
      EXPECT_EQ(meta->GetScoreOf(player), s64(engine.GetPlayerScore(player))) << player;
    }
    EXPECT_TRUE(meta->CreateInterface()->IsMe(1));
  }

  // The frame the game shows now: the flow's render on the display,
  // top row first.
  static std::vector<u8> shown() {
    Rv::Graphics& graphics = *displayManager.graphics();
    graphics.lock();
    displayManager.release();
    gameFlow.render();
    graphics.unlock();
    displayManager.context()->setBackFrameBuffer();
    return rvtest::readPixels(kWidth, kHeight);
  }

  static inline StringTable* s_strings = nullptr;
  rvtest::ScopedGameServices m_services;
  rvtest::MsgBoxScope m_boxes;
  rvtest::GuiEventRecorder m_events;
  std::unique_ptr<rvtest::RoadFlowState> m_road;
  StringTable* m_savedStrings = nullptr;
  s32 m_demo = -1;
};

class TableRoadHeadless : public TableRoad {
 protected:
  static void SetUpTestSuite() { OpenRoad(false); }
};

class TableRoadWindow : public TableRoad {
 protected:
  static void SetUpTestSuite() { OpenRoad(true); }
};

}  // namespace

TEST_F(TableRoadHeadless, FromTheTableToTheMainMenuAndBackThroughTheLoadingScreens) { road(); }
TEST_F(TableRoadWindow, FromTheTableToTheMainMenuAndBackThroughTheLoadingScreens) { road(); }

TEST_F(TableRoadHeadless, AnOnlineOrSplitScreenTableAsksFirstAndLeavesOnce) {
  for (const auto& [type, screen] : {std::pair<s32, const char*>{1, "MultiPauseScreen"}, {-1, "SSPauseScreen"}}) {
    SCOPED_TRACE(type);
    leaveLoaded(type, screen);
    m_events.lines.clear();
  }
}

TEST_F(TableRoadHeadless, TwoPlayersGetTheHotSeatGameWithoutAMetaGameLayer) { hotSeat(); }
