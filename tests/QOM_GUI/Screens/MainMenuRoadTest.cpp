// The main menu's road through the real game flow, headless and on a
// window of the offscreen driver alike, in both orientations: the
// main-menu flow object shows the kit's collection screen with the build's
// demo table and a copy of it under another context id
// (tests/golden/main_menu_collection_{landscape,portrait}.png); Right and
// Enter (SDL keys on the window, the gamepad's buttons headless) open the
// copy's table screen (main_menu_table_*.png); Enter on its first option
// starts the table through the main menu's loading screen. Run twice, the
// road shows the same frames.
//
// The menus are the kit's (copied to main_menu_road_gui_headless/ and
// _window/ in the build folder without the default layers), over the kit's graphics and texts;
// the table is read where the game reads it.
#include "QOM_GUI/Screens/CollectionScreen.h"
#include "QOM_GUI/Screens/TableScreen.h"

#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIScreen.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/TableCollection.h"
#include "Runtime/ORVInterface.h"
#include "TableFlow/DemoFixture.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/TableFlowServices.h"

#include "platform/HeadlessGlContext.h"
#include "rv/FileSystem_General.h"
#include "rv/graphics/Gamepad.h"
#include "rv/TypeInfo.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/GraphicsServices_Rendering.h"

#include "support/GameDoubles.h"
#include "support/GoldenImage.h"
#include "support/GuiKitFrame.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/TestPaths.h"

#include "RoadDisplay.h"

#include <gtest/gtest.h>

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
constexpr u32 kHeadlessSeed = 0x5EED1234u;
// The copy of the demo table.
constexpr s32 kCopyId = 4242;

// A key: its SDL scan code on the window, its gamepad bit headless.
struct Key {
  s32 scancode;
  u32 bit;
};
constexpr Key kRight{79, 0x20};
constexpr Key kEnter{40, 0x1};

class MainMenuRoad : public rvtest::GuiMovieSuite {
 protected:
  static void OpenRoad(bool window) {
    if (!OpenRig(nullptr, window, kWidth, kHeight)) return;
    Rv::TypeInfo::update();
    // One context for the table and the GUI, the display's, as in the
    // game: the GUI draws and uploads on it.
    if (!rvtest::RoadDisplay::open(*s_rig, kWidth, kHeight)) return;
    rvtest::KitPackages::open(s_rig->holder());
    // The kit's configurations without the default layers, in a folder of
    // the suite's own (the suites may run side by side).
    const std::string folder = std::string("main_menu_road_gui_") + (window ? "window/" : "headless/");
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(RV_SOURCE_DIR) + "/data/gui/cfg")) {
      const std::string name = entry.path().filename().string();
      rvtest::writeFile(folder + name,
                        name == "layers.cfg" ? "# no default layers\n" : rvtest::GuiLayerSet::KitSource(name));
    }
    s_rig->holder().configPath = "./" + folder;
    s_strings = new StringTable();
    s_strings->addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false);
    for (const char* key : {"LOADING", "MENU_PLAY", "MENU_TWO_PLAYERS", "MENU_HOW_TO_PLAY", "MENU_TABLE_GUIDE",
                            "LEADERBOARDS"}) {
      const Rv::PureUcs2 label = s_strings->getData(PureString(key));
      s_rig->holder().texts[key] =
          std::u16string(reinterpret_cast<const char16_t*>(label.data()), std::size_t(label.length()));
    }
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
    m_savedOrientation = s_rig->holder().orientation;
    m_road = std::make_unique<rvtest::RoadFlowState>(kHeadlessSeed);
    m_services.gui.skinPrepared = true;
  }
  void TearDown() override {
    if (m_road) m_road->restore(kFrame);
    m_road.reset();
    StringTable::sInstance = m_savedStrings;
    s_rig->holder().orientation = m_savedOrientation;
    GuiMovieSuite::TearDown();
  }

  // The installed tables as the game finds them, and the demo's copy.
  void catalogue() {
    initializeTableInfo();
    enumerateTables(false);
    const s32 demo = findTableInfoByContextId(Game::kDemoTableContextId);
    ASSERT_GE(demo, 0) << "the demo table is not installed in the build folder";
    TableInfo copy = tableInfo[demo];
    copy.contextId = kCopyId;
    tableInfo.add(copy);
    gTableInfoHolder.Clear();
    gTableInfoHolder.Init();
    gActiveTableID = -1;
  }

  // A frame of the program: the window's events through the shell's
  // controls (or the injected gamepad word), the gamepads outside a table
  // (whose controller reads them itself), the game flow's frame.
  void frame() {
    if (s_rig->window().isOpen()) {
      s_rig->window().pollEvents();
      s_rig->controls().publish(*Rv::gamepadSource);
    } else {
      Rv::gamepadSource->buttons = m_buttons;
    }
    if (!dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current())) Rv::Gamepad::processAll(kFrame);
    PlatformLib::gProcessManager.Update();
    gameFlow.process(kFrame);
    gameFlow.prerender();
  }
  void frames(s32 n) {
    for (s32 i = 0; i < n; ++i) frame();
  }
  void press(const Key& key) {
    if (s_rig->window().isOpen()) {
      s_rig->pushKey(key.scancode, true);
      frame();
      s_rig->pushKey(key.scancode, false);
    } else {
      m_buttons = key.bit;
      frame();
      m_buttons = 0;
    }
    frames(2);
  }
  bool settle() { return rvtest::settleFlow([this] { frame(); }); }
  static cQOMScreenLayer* screens() {
    auto* menu = dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current());
    return menu && menu->GetMenu() ? dynamic_cast<cQOMScreenLayer*>(menu->GetMenu()->GetMainScreenLayer()) : nullptr;
  }
  bool untilRunning(const char* name, s32 n = 240) {
    for (s32 i = 0; i < n; ++i) {
      cQOMScreenLayer* layer = screens();
      GUI::cGUIScreen* s = layer ? layer->GetCurrentScreen() : nullptr;
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      frame();
    }
    return false;
  }
  template <class Handler>
  static Handler* handler(const char* name) {
    cQOMScreenLayer* layer = screens();
    GUI::cGUIScreen* screen = layer ? layer->GetScreenByName(PureString(name)) : nullptr;
    return screen ? dynamic_cast<Handler*>(screen->GetHandler()) : nullptr;
  }
  template <class Object>
  Object* untilCurrent() {
    return rvtest::untilFlowCurrent<Object>([this] { frame(); });
  }
  static std::vector<u8> draw() {
    return rvtest::drawKitFrame(cQOMGUIParamHolder::Get()->GetMenuScene(), s_rig->holder(), kWidth, kHeight);
  }

  // The road once (see the top of the file); the two frames it shows.
  std::vector<std::vector<u8>> road(s32 orientation) {
    std::vector<std::vector<u8>> shown;
    catalogue();
    // The GUI turned to the orientation before the menu comes.
    s_rig->holder().orientation = orientation;
    for (s32 i = 0; i < 90 && GUI::gGUI.GetOrientation() != orientation; ++i) GUI::gGUI.Process(kFrame);
    EXPECT_EQ(GUI::gGUI.GetOrientation(), orientation);
    gameFlow.changeTo(new cGUIMainMenuGameFlowObject(nullptr, nullptr, false));
    EXPECT_TRUE(settle()) << "failed changes: " << gameFlow.failedChanges();
    if (!untilRunning("CollectionScreen")) {
      ADD_FAILURE() << "the collection screen did not come";
      return shown;
    }
    auto* collection = handler<cCollectionScreen>("CollectionScreen");
    EXPECT_NE(collection, nullptr);
    if (!collection) return shown;
    EXPECT_EQ(collection->GetTables()->GetTableCount(), 2);
    EXPECT_EQ(gActiveTableID, gTableInfoHolder.GetTableInfo(0)->m_ContextID);
    frames(40);
    shown.push_back(draw());
    // Right: the other table; Enter: its menu.
    const s32 first = collection->GetTables()->GetSelected();
    press(kRight);
    const s32 other = collection->GetTables()->GetSelected();
    EXPECT_NE(other, first);
    frames(cCollectionScreen::kSettleFrames + 2);
    EXPECT_EQ(gActiveTableID, other);
    press(kEnter);
    if (!untilRunning("TableScreen")) {
      ADD_FAILURE() << "the table screen did not come";
      return shown;
    }
    auto* table = handler<cTableScreen>("TableScreen");
    EXPECT_EQ(table->GetTableID(), other);
    EXPECT_EQ(table->GetMenuIndex(), 0);
    frames(40);
    shown.push_back(draw());
    // Enter: play, through the loading screen into the table.
    press(kEnter);
    EXPECT_TRUE(untilRunning("LoadingScreen"));
    auto* played = untilCurrent<TableFlow::GameFlowObject_Table>();
    EXPECT_NE(played, nullptr) << "failed changes: " << gameFlow.failedChanges();
    if (played) {
      EXPECT_TRUE(played->loaded());
      EXPECT_EQ(played->gameType(), 0);
    }
    gameFlow.shutdown();
    gameFlow.reinitialize();
    return shown;
  }

  void both(const char* mode) {
    for (const auto& [orientation, name] : {std::pair<s32, const char*>{0, "landscape"}, {1, "portrait"}}) {
      SCOPED_TRACE(name);
      const std::vector<std::vector<u8>> once = road(orientation);
      ASSERT_EQ(once.size(), 2u);
      EXPECT_TRUE(rvtest::matchesGolden(std::string("main_menu_collection_") + name, once[0], kWidth, kHeight, 8))
          << mode;
      EXPECT_TRUE(rvtest::matchesGolden(std::string("main_menu_table_") + name, once[1], kWidth, kHeight, 8)) << mode;
      const std::vector<std::vector<u8>> again = road(orientation);
      EXPECT_EQ(again, once) << "the second run showed other frames";
    }
  }

  static inline StringTable* s_strings = nullptr;
  rvtest::ScopedGameServices m_services;
  std::unique_ptr<rvtest::RoadFlowState> m_road;
  StringTable* m_savedStrings = nullptr;
  s32 m_savedOrientation = 1;
  u32 m_buttons = 0;
};

class MainMenuRoadHeadless : public MainMenuRoad {
 protected:
  static void SetUpTestSuite() { OpenRoad(false); }
};

class MainMenuRoadWindow : public MainMenuRoad {
 protected:
  static void SetUpTestSuite() { OpenRoad(true); }
};

}  // namespace

TEST_F(MainMenuRoadHeadless, TheCollectionOpensTheTableMenuWhichStartsTheTable) { both("headless"); }
TEST_F(MainMenuRoadWindow, TheCollectionOpensTheTableMenuWhichStartsTheTable) { both("window"); }
