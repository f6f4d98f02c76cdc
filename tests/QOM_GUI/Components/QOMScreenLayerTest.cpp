// The game's layers: the plain layer base, and the screen layer's spots,
// orientation protocol (window resizes on the offscreen driver), render
// rule through the menu's passes (recorded OpenGL calls on a headless
// context), its interface and its refused configurations.
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "QOM_GUI/Components/QOMGUILayer.h"
#include "QomGuiTestSupport.h"

#include "rv/scene/Scene.h"
#include "support/Command.h"
#include "support/GlCallRecorder.h"
#include "support/GuiQuietLayer.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/ScreenLayerDoubles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using rvtest::screenLayerJournal;

// A plain game layer that counts its resolution changes.
class cTestQomGameLayer : public rvtest::QuietLayerCalls<cQOMGUILayer> {
  GUI_CLASS(cTestQomGameLayer, cQOMGUILayer)

 public:
  bool IsActive() const override { return true; }
  bool HandleInput() const override { return false; }
  void SetOwner(cQOMMenuObject* owner) override { m_Owner = owner; }
  void SetResolution() override { ++resolutions; }

  // Kept only so the test can compare it; the layer never follows the pointer.
  cQOMMenuObject* m_Owner = nullptr;
  int resolutions = 0;
};
GUI_REGISTER(cTestQomGameLayer, "cTestQomGameLayer") {}

namespace {

// Copies by length, so the result does not depend on a terminator in the source string.
std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

// A movie of one group node.
const char kGroupMovie[] = "Root = { Class = cGUIRVGroupNode }\n";

TEST(GameLayer, TheMenuIsItsOwnerAndAResolutionChangeReachesSetResolution) {
  // This test runs without the GuiRig, so it brings up the class registry itself. The guard skips
  // that when something earlier in the process has already done it.
  if (!cClassRTIRegistry::GetInstance().IsInitialized()) cClassRTIRegistry::GetInstance().Initialize();
  cTestQomGameLayer layer;
  cQOMGUILayerInterface* view = QOMLayerInterface<cQOMGUILayerInterface>(&layer);
  ASSERT_EQ(view, static_cast<cQOMGUILayerInterface*>(&layer));
  auto* menu = reinterpret_cast<cQOMMenuObject*>(&layer);  // only compared
  view->SetOwner(menu);
  EXPECT_EQ(layer.m_Owner, menu);
  // One call goes through the layer's own resolution hook and one through the interface. Both must
  // land in the SetResolution override, which makes the count 2.
  layer.OnResolutionChanged();
  view->SetResolution();
  EXPECT_EQ(layer.resolutions, 2);
  EXPECT_EQ(QOMLayerInterface<cQOMScreenLayerInterface>(&layer), nullptr);
}

TEST(ScreenLayer, EachSpotIsHeldByOneOwnerAndAllAreFreedWhenMadeReady) {
  cQOMScreenLayer layer;
  // Pointers to members let one sequence of checks run against all three spots.
  struct Spot {
    const char* name;
    bool (cQOMScreenLayer::*lock)(const void*);
    void (cQOMScreenLayer::*unlock)(const void*);
  };
  const Spot spots[] = {{"screen", &cQOMScreenLayer::LockScreen, &cQOMScreenLayer::UnlockScreen},
                        {"right menu", &cQOMScreenLayer::LockRightMenuSpot, &cQOMScreenLayer::UnlockRightMenuSpot},
                        {"info pane", &cQOMScreenLayer::LockInfoPaneSpot, &cQOMScreenLayer::UnlockInfoPaneSpot}};
  // Only the addresses matter: they stand for two different owners, and the values are never read.
  int a = 0, b = 0;
  for (const Spot& spot : spots) {
    EXPECT_TRUE((layer.*spot.lock)(&a)) << spot.name;
    EXPECT_FALSE((layer.*spot.lock)(&b)) << spot.name;
    // The holder may lock again, and holds are not counted: A has now locked twice, yet its single
    // unlock below is enough for B to get the spot.
    EXPECT_TRUE((layer.*spot.lock)(&a)) << spot.name;
    (layer.*spot.unlock)(&b);
    EXPECT_FALSE((layer.*spot.lock)(&b)) << spot.name << ": still A's";
    (layer.*spot.unlock)(&a);
    EXPECT_TRUE((layer.*spot.lock)(&b)) << spot.name << ": B's once A let go";
    (layer.*spot.unlock)(&b);
    // Leaves each spot held by A, so the loop after BeReadyForOrientationChangeNow can show that B
    // gets them without A ever unlocking.
    EXPECT_TRUE((layer.*spot.lock)(&a)) << spot.name;
  }
  EXPECT_FALSE(layer.IsReadyForOrientationChange());
  layer.BeReadyForOrientationChangeNow();
  EXPECT_TRUE(layer.IsReadyForOrientationChange());
  for (const Spot& spot : spots) EXPECT_TRUE((layer.*spot.lock)(&b)) << spot.name << " freed";
}

// The GUI root on a portrait window (450 x 800, a phone) of the offscreen
// driver, one for the suite; the layers of each test are made from a
// configuration file and loaded as a menu loads them.
class ScreenLayerWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rvtest::GuiRig::Options options;
    options.window = true;
    options.width = 450;
    options.height = 800;
    s_rig = new rvtest::GuiRig(options);
    // A fatal check here would not name the cause for each test, so the error stays in the rig and
    // SetUp reports it.
    if (!s_rig->error().empty()) return;
    s_rig->addFile("gui/preinit.cfg", "");
    // The four movies have the same content; the tests tell them apart by path alone.
    for (const char* movie : {"gui/landscape.cfg", "gui/portrait.cfg", "gui/background.cfg", "gui/screen.cfg"}) {
      s_rig->addFile(movie, kGroupMovie);
    }
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    delete s_rig;
    s_rig = nullptr;
  }
  // The rig is shared by the suite, so each test first brings it back to portrait: an earlier one
  // may have left the window in landscape or the orientation taken from the holder. The journal is
  // cleared last, so frames run here leave nothing in it.
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    s_rig->orientationFromWindow(true);
    s_rig->resizeWindow(450, 800);
    s_rig->frames(2);
    ASSERT_EQ(GUI::gGUI.GetOrientation(), 1);
    screenLayerJournal().clear();
    rvtest::RecordingScreenHandler::journal = &screenLayerJournal();
  }
  // The journal pointer goes first, so nothing is recorded during the teardown. Each layer leaves
  // the root before it is destroyed, and the closing frame runs the root without them.
  void TearDown() override {
    rvtest::RecordingScreenHandler::journal = nullptr;
    for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
      GUI::gGUI.RemoveGUILayer(layer.get());
      layer->Destroy();
    }
    m_Layers.removeAll();
    s_rig->frame();
  }

  // The layers of the text, loaded, uploaded, post-initialised and added
  // to the root.
  void load(const std::string& text) {
    s_rig->addFile("gui/layers.cfg", text);
    GUI::cGUILayer::CreateLayersFrom(Rv::PureString("gui/layers.cfg"), m_Layers);
    // Each layer goes through all its stages on this thread before the next one starts, and joins
    // the root only after PostInitialize.
    for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
      // Other classes, such as the cGuiRigLayer named Slow, take no scene and are skipped by the
      // cast.
      if (auto* screens = dynamic_cast<cQOMScreenLayer*>(layer.get())) screens->SetScene(&m_Scene);
      layer->Initialize(s_rig->holder().GetLoadRepository(), GUI::gGUI.GetGraphicsLib());
      layer->Upload(s_rig->holder().GetUploadRepository());
      layer->PostInitialize();
      GUI::gGUI.AddGUILayer(layer.get());
    }
  }
  // Finds layers through the root, so it works only after load. The result is null for a layer of
  // another class; the pointer does not own the layer, which m_Layers keeps alive until TearDown.
  cQOMScreenLayer* layer(const char* name) {
    return dynamic_cast<cQOMScreenLayer*>(GUI::gGUI.GetGUILayerByName(Rv::PureString(name)).get());
  }
  static std::string background(cQOMScreenLayer& layer) {
    return layer.GetBackgroundMovie() ? str(layer.GetBackgroundMovie()->GetPath()) : std::string();
  }
  // Position of the first matching line. A line that is absent gives the journal's size, which is
  // never less than another index, so it fails as the left side of an EXPECT_LT.
  static size_t indexOf(const std::string& line) {
    const std::vector<std::string>& j = screenLayerJournal();
    return size_t(std::find(j.begin(), j.end(), line) - j.begin());
  }

  static inline rvtest::GuiRig* s_rig = nullptr;
  // Declared before m_Layers, so it is destroyed after them: the screen layers were given its
  // address in load.
  Rv::Fp::Scene m_Scene;
  GUI::tGUILayerList m_Layers;
};

// Movie names are written without a folder and come out under "gui/". The three frames each way
// stretch the screen's transitions, so a resize can arrive while one is still running.
const char kRotating[] =
    "Menu = { Class = cQOMScreenLayer SupportOrientationChange = 1\n"
    "  LandscapeMovie = \"landscape.cfg\" PortraitMovie = \"portrait.cfg\"\n"
    "  Handler = { Class = cTestRecordingScreenLayerHandler }\n"
    "  main = { Movie = \"screen.cfg\" PreActivateFrames = 3 DeactivateFrames = 3 }\n"
    "}\n";

TEST_F(ScreenLayerWindow, ActivatingInAnotherOrientationSwitchesTheMovieBeforeTheComponents) {
  // Laid out in landscape (0), activated in orientation 3.
  s_rig->resizeWindow(800, 450);
  s_rig->frames(2);
  ASSERT_EQ(GUI::gGUI.GetOrientation(), 0);
  load(kRotating);
  cQOMScreenLayer& menu = *layer("Menu");
  EXPECT_EQ(background(menu), "gui/landscape.cfg");
  // From here the orientation comes from the holder and no longer from the window, which stays at
  // 800 x 450. That is how the root can report 3.
  s_rig->orientationFromWindow(false);
  s_rig->holder().orientation = 3;
  s_rig->frame();
  ASSERT_EQ(GUI::gGUI.GetOrientation(), 3);
  screenLayerJournal().clear();

  // No frame runs between this call and the checks, so the movie switch has to happen inside
  // Activate itself. Orientation 3 takes the portrait movie, just as 1 does.
  menu.Activate(Rv::PureString("main"), 0);
  EXPECT_EQ(background(menu), "gui/portrait.cfg");
  EXPECT_TRUE(menu.GetPortraitMovie()->IsShown());
  EXPECT_FALSE(menu.GetLandscapeMovie()->IsShown());
  EXPECT_EQ(menu.GetLayerOrientation(), 3);
  EXPECT_EQ(menu.GetOrientationState(), cQOMScreenLayer::kRunning);
  // The journal must show this order: the component gets the new movie, then the layer's handler,
  // then the component is activated, then the layer, and the screen last. Activating a component
  // before SetMovie would start it on the landscape movie.
  const size_t movie = indexOf("component:SetMovie:gui/portrait.cfg");
  ASSERT_LT(movie, screenLayerJournal().size());
  EXPECT_LT(movie, indexOf("layer:SetMovie:gui/portrait.cfg"));
  EXPECT_LT(indexOf("layer:SetMovie:gui/portrait.cfg"), indexOf("component:Activate"));
  EXPECT_LT(indexOf("component:Activate"), indexOf("layer:Activate:0"));
  EXPECT_LT(indexOf("layer:Activate:0"), indexOf("main:Activate 0"));
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 3);
}

TEST_F(ScreenLayerWindow, AResizeRunsTheOrientationStatesAcrossFramesDuringAScreenTransition) {
  // Slow reports that it is not ready, which keeps the root from changing orientation until the
  // test sets m_Ready.
  load(std::string(kRotating) + "Slow = { Class = cGuiRigLayer Ready = 0 }\n");
  cQOMScreenLayer& menu = *layer("Menu");
  rvtest::GuiRigLayer* slow = s_rig->layer("Slow");
  ASSERT_TRUE(slow);
  // The counter belongs to the global applet, so the checks compare against its value at the start
  // and not against zero.
  const s32 cursor = gApplet.cursorCounter();
  menu.Activate(Rv::PureString("main"), 0);
  EXPECT_EQ(background(menu), "gui/portrait.cfg");
  EXPECT_EQ(gApplet.cursorCounter(), cursor + 1);
  GUI::cGUIScreen* main = menu.GetCurrentScreen();
  ASSERT_TRUE(main);
  s_rig->frame();  // the root takes the layer into its active list
  // With PreActivateFrames = 3 the screen is still coming in after one frame, which is the moment
  // the test needs for the resize.
  ASSERT_EQ(main->GetPhase(), GUI::cGUIScreen::kPreActivation);

  // The window turns to landscape while the screen is still coming in.
  s_rig->resizeWindow(800, 450);
  std::vector<int> states;
  for (int frame = 0; frame < 12; ++frame) {
    s_rig->frame();
    // Only changes are stored, so the result does not depend on how many frames each state lasts.
    // A run of 1, 1, 2, 2, 3 is kept as {1, 2, 3}, while a return to an earlier state would add an
    // entry and fail.
    if (states.empty() || states.back() != menu.GetOrientationState()) states.push_back(menu.GetOrientationState());
  }
  // Waiting for the screen's activation (1), then for its deactivation (2),
  // then ready (3) while the other layer holds the root back.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(main->IsActive());
  EXPECT_EQ(gApplet.cursorCounter(), cursor);
  EXPECT_EQ(rvtest::journalCount("layer:Deactivate:0"), 1);
  EXPECT_EQ(rvtest::journalCount("main:Deactivate 255"), 1);
  // The screen is already out, but the movie may not change before the root itself has switched
  // orientation.
  EXPECT_EQ(background(menu), "gui/portrait.cfg");

  // With the last layer ready, a single frame must do the rest: the root switches, the movies
  // swap, and the screen is activated again.
  slow->m_Ready = true;
  s_rig->frame();
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 0);
  EXPECT_EQ(menu.GetOrientationState(), cQOMScreenLayer::kRunning);
  EXPECT_EQ(background(menu), "gui/landscape.cfg");
  EXPECT_TRUE(menu.GetLandscapeMovie()->IsShown());
  EXPECT_FALSE(menu.GetPortraitMovie()->IsShown());
  // The same screen comes in again.
  EXPECT_EQ(menu.GetCurrentScreen(), main);
  EXPECT_TRUE(main->IsActive());
  // The first activation passed 0, so the entry with 255 can only come from the return after the
  // rotation.
  EXPECT_EQ(rvtest::journalCount("main:Activate 255"), 1);
  EXPECT_EQ(gApplet.cursorCounter(), cursor + 1);
}

TEST_F(ScreenLayerWindow, ALayerThatDoesNotFollowRotationKeepsItsMovie) {
  // Without SupportOrientationChange the layer has a single BackgroundMovie for both orientations.
  load("Menu = { Class = cQOMScreenLayer BackgroundMovie = \"background.cfg\"\n"
       "  Handler = { Class = cTestRecordingScreenLayerHandler }\n"
       "  main = { Movie = \"screen.cfg\" } }\n");
  cQOMScreenLayer& menu = *layer("Menu");
  menu.Activate(Rv::PureString("main"), 0);
  s_rig->frames(2);
  ASSERT_EQ(menu.GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
  s_rig->resizeWindow(800, 450);
  s_rig->frames(4);
  // The root still turns: a layer that does not follow rotation neither holds it back nor loses
  // its screen.
  EXPECT_EQ(GUI::gGUI.GetOrientation(), 0);
  EXPECT_EQ(background(menu), "gui/background.cfg");
  EXPECT_TRUE(menu.GetBackgroundMovie()->IsShown());
  EXPECT_EQ(menu.GetOrientationState(), cQOMScreenLayer::kRunning);
  EXPECT_TRUE(menu.GetCurrentScreen()->IsActive());
}

TEST_F(ScreenLayerWindow, RefusedConfigurationsAreNamedAndTheOtherLayersRun) {
  // Opened before load, because the refusals are logged while the layers are being loaded.
  rvtest::LogCapture log(GUI::log_gui);
  load("NoHandler = { Class = cQOMScreenLayer BackgroundMovie = \"background.cfg\" }\n"
       "NoLandscape = { Class = cQOMScreenLayer SupportOrientationChange = 1\n"
       "  LandscapeMovie = \"missing.cfg\" PortraitMovie = \"portrait.cfg\"\n"
       "  Handler = { Class = cTestRecordingScreenLayerHandler } main = { Movie = \"screen.cfg\" } }\n"
       "NoPortrait = { Class = cQOMScreenLayer SupportOrientationChange = 1 LandscapeMovie = \"landscape.cfg\"\n"
       "  Handler = { Class = cTestRecordingScreenLayerHandler } main = { Movie = \"screen.cfg\" } }\n"
       "NoMovie = { Class = cQOMScreenLayer SupportOrientationChange = 1\n"
       "  LandscapeMovie = \"missing.cfg\" PortraitMovie = \"missing_too.cfg\"\n"
       "  Handler = { Class = cTestRecordingScreenLayerHandler } main = { Movie = \"screen.cfg\" } }\n"
       "Good = { Class = cQOMScreenLayer BackgroundMovie = \"background.cfg\"\n"
       "  Handler = { Class = cTestRecordingScreenLayerHandler } main = { Movie = \"screen.cfg\" } }\n");
  // Matches a part of a message, so whatever the log puts around the text does not matter.
  const auto logged = [&](const std::string& text) {
    return std::any_of(log.messages.begin(), log.messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("layer \"NoHandler\": it has no Handler; the layer is not started"));
  EXPECT_TRUE(logged("layer \"NoLandscape\": LandscapeMovie \"gui/missing.cfg\" cannot be loaded; "
                     "PortraitMovie is used in every orientation"));
  EXPECT_TRUE(logged("layer \"NoPortrait\": PortraitMovie \"\" cannot be loaded; "
                     "LandscapeMovie is used in every orientation"));
  EXPECT_TRUE(logged("layer \"NoMovie\": it follows rotation and neither LandscapeMovie nor PortraitMovie can be "
                     "loaded; the layer is not started"));

  // The background of a refused row is not compared. NoPortrait expects the landscape movie
  // although the window is portrait, since that is the only one it could load.
  const struct {
    const char* name;
    bool refused;
    const char* background;  // once activated in portrait
  } rows[] = {{"NoHandler", true, "gui/background.cfg"},
              {"NoLandscape", false, "gui/portrait.cfg"},
              {"NoPortrait", false, "gui/landscape.cfg"},
              {"NoMovie", true, ""},
              {"Good", false, "gui/background.cfg"}};
  for (const auto& row : rows) {
    cQOMScreenLayer& l = *layer(row.name);
    // The refusal is settled by the time load returns. Activating a refused layer afterwards must
    // leave it inactive.
    EXPECT_EQ(l.IsRefused(), row.refused) << row.name;
    l.Activate(Rv::PureString("main"), 0);
    EXPECT_EQ(l.IsActive(), !row.refused) << row.name;
    if (!row.refused) EXPECT_EQ(background(l), row.background) << row.name;
  }
  // The refused layers are still in the root during these frames, so this also shows that they do
  // not stop the others from reaching kRunning.
  s_rig->frames(2);
  EXPECT_EQ(layer("Good")->GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
  EXPECT_EQ(layer("NoLandscape")->GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
}

}  // namespace
