// The kit's loading screen (the main menu's "LoadingScreen" of
// main_menu.cfg) over the build's demo table: its first running frame
// shows the table's loading picture, a tip and the blinking label.
#include "QOM_GUI/Screens/LoadingScreen.h"

#include "Game/Options.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/Components/GUILabels.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "rv/Random.h"

#include "support/GameDoubles.h"
#include "support/GoldenImage.h"
#include "support/GuiKitFrame.h"
#include "support/GuiScreenRig.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

namespace {

using Rv::PureString;
// The rig, the drawing and the comparison share this size, so the stored picture has to be made
// again if it changes.
constexpr s32 kWidth = 180;
constexpr s32 kHeight = 320;

class LoadingScreenKit : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig(nullptr, false, kWidth, kHeight)) return;
    // The packages come first, because the string table below is read from one of them.
    rvtest::KitPackages::open(s_rig->holder());
    // The label's text from the kit's English table.
    StringTable table;
    table.addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false);
    const Rv::PureUcs2 text = table.getData(PureString("LOADING"));
    // The text is copied into a string of its own, since the table ends with this function while
    // the holder keeps its texts for the whole suite.
    s_rig->holder().texts["LOADING"] =
        std::u16string(reinterpret_cast<const char16_t*>(text.data()), std::size_t(text.length()));
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    rvtest::KitPackages::close();
    GuiMovieSuite::TearDownTestSuite();
  }
};

TEST_F(LoadingScreenKit, TheFirstFrameShowsTheDemoTablesPictureAndATip) {
  rvtest::ScopedGameServices services;
  StringTable strings;
  ASSERT_TRUE(strings.addFile(Rv::fileSystem, PureString("txt.rvp|gui"), true, false));
  // The string table, the table list and the active table are program-wide, so their values are
  // kept here and put back at the end.
  StringTable* savedStrings = StringTable::sInstance;
  StringTable::sInstance = &strings;
  const Rv::DynamicArray<TableInfo> savedTables = tableInfo;
  const s32 savedActive = gActiveTableID;
  TableInfo demo;
  demo.name = Rv::Ucs2("Demo");
  demo.contextId = Game::kDemoTableContextId;
  demo.basePath.set(PureString("./demo.rvp|"));
  tableInfo.removeAll();
  tableInfo.add(demo);
  // Runs once the list holds the demo table alone, so the holder is set up from that list.
  gTableInfoHolder.Init();
  gActiveTableID = Game::kDemoTableContextId;
  {
    // The inner block ends the layers before the strings and tables they use are put back.
    rvtest::GuiLayerSet layers(*s_rig);
    ASSERT_EQ(layers.LoadPath("gui_cfg_iphone.rvp|main_menu.cfg"), 2);  // the menu and its info panes
    auto* menu = layers.Get<cQOMScreenLayer>("Screens");
    ASSERT_NE(menu, nullptr);
    // A fixed state makes the random choices repeat, so the stored picture meets the same tip in
    // each run.
    Rv::fastRandom.setState(7);
    menu->Activate(PureString("LoadingScreen"), 0);
    bool running = false;
    for (s32 i = 0; i < 60 && !running; ++i) {
      s_rig->frame();
      const GUI::cGUIScreen* s = menu->GetCurrentScreen();
      // The loop stops at the first running frame and gives up after 60.
      running = s && s->GetName() == PureString("LoadingScreen") && s->GetPhase() == GUI::cGUIScreen::kRunning;
    }
    ASSERT_TRUE(running);
    auto& screen = *dynamic_cast<cLoadingScreen*>(menu->GetScreenByName(PureString("LoadingScreen"))->GetHandler());
    EXPECT_EQ(screen.GetTipCount(), 5);
    auto* tip = dynamic_cast<cDynamicTextComponent*>(screen.GetComponentGroup()->GetComponent(cLoadingScreen::kTipId));
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(rvtest::utf8(tip->GetText()).empty());
    // The tip has faded in.
    s_rig->frames(12);
    EXPECT_TRUE(rvtest::matchesGolden("loading_screen_demo",
                                      rvtest::drawKitFrame(layers.scene(), s_rig->holder(), kWidth, kHeight), kWidth,
                                      kHeight, 8));
    // The screen gets 30 frames to leave before its layers are destroyed.
    menu->Deactivate(0);
    s_rig->frames(30);
  }
  // The pointer must leave the local table before that table goes out of scope.
  StringTable::sInstance = savedStrings;
  gTableInfoHolder.Clear();
  tableInfo = savedTables;
  gActiveTableID = savedActive;
}

}  // namespace
