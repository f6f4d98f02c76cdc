// The tablet screen-layer handlers on a portrait window of the offscreen
// driver: the screens made from the layer's screen entries (the three forms
// of Handler, Independent, MovieP) and the entries refused, the page's back
// key, the online message of a screen that needs the online state, the DJ
// variant's links to the default skin layer's movies, and the QB3 variant's
// smoothed tilt.
#include "QOM_GUI/Components/TabletScreenLayerHandler.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/TabletDJSkinLayer.h"

#include "rv/scene/Scene.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/OrientedScreenDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rv::PureString;
using rvtest::RecordingOrientedScreenHandler;

// Copies by length, so the result does not depend on a terminating zero and owns its bytes once
// the source is gone.
std::string str(const PureString& s) { return std::string(s.data(), size_t(s.length())); }

// The smallest movie the layers here load: a lone group node as Root. The page, screen and skin
// files share it, so the cases tell movies apart by path or pointer, not by content.
const char kGroupMovie[] = "Root = { Class = cGUIRVGroupNode }\n";

// The rig is made once for the suite, while the layers, the scene and the services double belong
// to the single case. A case calls load() with its screen entries, drives the layer through
// frames() and press(), and leaves the removal to TearDown.
class TabletLayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The handler's own screens: the plain GUI screens, not the ones the
    // game's screens library (linked for the kit's menus) installs.
    cTabletScreenLayerHandler::SetDefaultScreenFactory(nullptr);
    rvtest::GuiRig::Options options;
    // Taller than wide on purpose: SetUp takes the orientation from this window and expects 1,
    // portrait.
    options.window = true;
    options.width = 450;
    options.height = 800;
    s_rig = new rvtest::GuiRig(options);
    // A rig that failed is kept, not deleted, so that SetUp can fail each case with its error
    // text.
    if (!s_rig->error().empty()) return;
    s_rig->addFile("gui/preinit.cfg", "");
    for (const char* movie : {"gui/page.cfg", "gui/screen.cfg", "gui/screen_p.cfg", "gui/skin.cfg", "gui/skin_p.cfg"}) {
      s_rig->addFile(movie, kGroupMovie);
    }
    // Page = 7 differs from the default 0 and from the inline entry's 3, so a handler's page shows
    // which form it was made from.
    s_rig->addFile("gui/handler.cfg", "H = { Class = cTestOrientedScreenHandler Page = 7 }\n");
    // A file that exists but declares no handler, a different refusal from that of a missing file.
    s_rig->addFile("gui/empty_handler.cfg", "# nothing\n");
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    delete s_rig;
    s_rig = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    // The orientation has to be settled before a case loads its layer, because the choice between
    // Movie and MovieP depends on it.
    s_rig->orientationFromWindow(true);
    s_rig->frames(2);
    ASSERT_EQ(GUI::gGUI.GetOrientation(), 1);
    m_Services.install();
  }
  void TearDown() override {
    // The layers go first and one more frame runs without them, all while the services double is
    // still installed.
    unload();
    s_rig->frame();
    m_Services.uninstall();
  }
  // Takes the loaded layers off the root and destroys them.
  void unload() {
    // Each layer leaves the root before it is destroyed, so the root never holds a destroyed one.
    // The list is emptied at the end, which makes a second call harmless: the DJ case unloads by
    // itself and TearDown then finds nothing to do.
    for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
      GUI::gGUI.RemoveGUILayer(layer.get());
      layer->Destroy();
    }
    m_Layers.removeAll();
  }

  // A layer named "Menu" on page.cfg with the handler class and the screen
  // entries, loaded as a menu loads it and added to the root.
  cQOMScreenLayer& load(const std::string& entries, const char* handler = "cTabletScreenLayerHandler") {
    // Each call writes the same path, so the file holds the entries of the latest load.
    s_rig->addFile("gui/layers.cfg", std::string("Menu = { Class = cQOMScreenLayer BackgroundMovie = \"page.cfg\"\n") +
                                         "  Handler = { Class = " + handler + " }\n" + entries + "}\n");
    GUI::cGUILayer::CreateLayersFrom(PureString("gui/layers.cfg"), m_Layers);
    for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
      // The scene is handed over before Initialize, and just to screen layers; a layer of another
      // class in the list goes through the remaining steps without it.
      if (auto* screens = dynamic_cast<cQOMScreenLayer*>(layer.get())) screens->SetScene(&m_Scene);
      layer->Initialize(s_rig->holder().GetLoadRepository(), GUI::gGUI.GetGraphicsLib());
      layer->Upload(s_rig->holder().GetUploadRepository());
      layer->PostInitialize();
      // Added to the root last, when loading, uploading and post-initialization are done, so no
      // frame runs a half-built layer.
      GUI::gGUI.AddGUILayer(layer.get());
    }
    // The reference is good until unload(), since m_Layers keeps the layer alive.
    return *dynamic_cast<cQOMScreenLayer*>(GUI::gGUI.GetGUILayerByName(PureString("Menu")).get());
  }
  static RecordingOrientedScreenHandler* handlerOf(cQOMScreenLayer& layer, const char* screen) {
    // Null stands both for a screen that was not made and for a handler of another class; callers
    // assert on it before use.
    GUI::cGUIScreen* found = layer.GetScreenByName(PureString(screen));
    return found ? dynamic_cast<RecordingOrientedScreenHandler*>(found->GetHandler()) : nullptr;
  }
  static cTabletScreenLayerHandler& tablet(cQOMScreenLayer& layer) {
    return *dynamic_cast<cTabletScreenLayerHandler*>(layer.GetHandler());
  }
  // Frames of the root and the processes (the message boxes).
  static void frames(int n) {
    for (int i = 0; i < n; ++i) {
      s_rig->frame();
      // The root's frame does not run the processes, so they are updated here, after it.
      PlatformLib::gProcessManager.Update();
    }
  }
  // Hands the event straight to the layer's handler, past the root's own input handling. The
  // result is whether the handler took it.
  static bool press(cQOMScreenLayer& layer, s32 code, u16 kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData event;
    event.m_Kind = kind;
    event.m_Button = code;
    return tablet(layer).OnButtonEvent(event);
  }

  static inline rvtest::GuiRig* s_rig = nullptr;
  // Declared before m_Layers and therefore destroyed after it, so the layers' pointer to the scene
  // does not outlive the scene.
  Rv::Fp::Scene m_Scene;
  GUI::tGUILayerList m_Layers;
  rvtest::MenuServicesDouble m_Services;
};

TEST_F(TabletLayer, EveryFormOfScreenEntryMakesItsScreen) {
  cQOMScreenLayer& layer = load(
      "  ByClass = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" }\n"
      "  ByFile = { Handler = \"handler.cfg\" Movie = \"screen.cfg\" }\n"
      "  Inline = { Handler = { Class = cTestOrientedScreenHandler Page = 3 } Movie = \"screen.cfg\" }\n"
      "  Zero = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" Independent = 0 }\n"
      "  Two = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" Independent = 2 }\n"
      "  One = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" Independent = 1 }\n"
      "  Portrait = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" MovieP = \"screen_p.cfg\" }\n");
  struct Row {
    const char* screen;
    s32 page;  // the handler's property: defaults, the file's, the inline one's
    bool independent;
    const char* movie;
  };
  // Independent is true when left out or exactly 1; both 0 and 2 give false, so it is not a plain
  // nonzero test. The last row gets screen_p.cfg because the window is portrait, while entries
  // without MovieP keep Movie.
  const Row rows[] = {
      {"ByClass", 0, true, "gui/screen.cfg"},  {"ByFile", 7, true, "gui/screen.cfg"},
      {"Inline", 3, true, "gui/screen.cfg"},   {"Zero", 0, false, "gui/screen.cfg"},
      {"Two", 0, false, "gui/screen.cfg"},     {"One", 0, true, "gui/screen.cfg"},
      {"Portrait", 0, true, "gui/screen_p.cfg"},
  };
  EXPECT_EQ(layer.GetScreens().count(), s32(std::size(rows)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.screen);
    GUI::cGUIScreen* screen = layer.GetScreenByName(PureString(row.screen));
    ASSERT_NE(screen, nullptr);
    RecordingOrientedScreenHandler* handler = handlerOf(layer, row.screen);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->m_Page, row.page);
    EXPECT_EQ(screen->IsIndependent(), row.independent);
    ASSERT_TRUE(screen->GetMovie());
    EXPECT_EQ(str(screen->GetMovie()->GetPath()), row.movie);
  }
  // The page's three components, none started with the group.
  cTabletScreenLayerHandler& page = tablet(layer);
  ASSERT_TRUE(page.GetTitle() && page.GetHomeButton() && page.GetBackButton());
  EXPECT_EQ(page.GetHomeButton()->GetAppearDelay(), 0.05f);
  EXPECT_EQ(page.GetBackButton()->GetAppearDelay(), 0.1f);
  for (GUI::cGUIComponent* component :
       {static_cast<GUI::cGUIComponent*>(page.GetTitle()), static_cast<GUI::cGUIComponent*>(page.GetHomeButton()),
        static_cast<GUI::cGUIComponent*>(page.GetBackButton())}) {
    EXPECT_FALSE(component->GetFlags() & GUI::cGUIComponent::kEnabled);
  }
  EXPECT_FALSE(page.GetBackButton()->GetFlags() & cGUIButtonComponent::kClickSound);
  EXPECT_EQ(layer.GetTouchHandler().GetHandlerCount(), 2);
}

TEST_F(TabletLayer, ABadEntryIsRefusedByNameAndTheOthersStart) {
  // Capturing starts before load(), since the refusals are logged while the layer is being built.
  rvtest::LogCapture log(GUI::log_gui);
  cQOMScreenLayer& layer = load(
      "  Good = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" }\n"
      "  NoClass = { Handler = cNoSuchHandler Movie = \"screen.cfg\" }\n"
      "  NoFile = { Handler = \"missing.cfg\" Movie = \"screen.cfg\" }\n"
      "  EmptyFile = { Handler = \"empty_handler.cfg\" Movie = \"screen.cfg\" }\n"
      "  NoMovie = { Handler = cTestOrientedScreenHandler Movie = \"nowhere.cfg\" }\n"
      "  NoHandler = { Movie = \"screen.cfg\" }\n");
  EXPECT_EQ(layer.GetScreens().count(), 1);
  EXPECT_NE(layer.GetScreenByName(PureString("Good")), nullptr);
  for (const char* refused : {"NoClass", "NoFile", "EmptyFile", "NoMovie", "NoHandler"}) {
    EXPECT_EQ(layer.GetScreenByName(PureString(refused)), nullptr) << refused;
    // The quotes on both sides make the search match the whole screen name.
    EXPECT_NE(log.text().find(std::string("screen \"") + refused + "\""), std::string::npos) << refused << log.text();
  }
  // The refused entries must not spoil the layer: the one good screen still starts and reaches its
  // running phase.
  layer.Activate(PureString("Good"), 0);
  frames(3);
  ASSERT_NE(layer.GetCurrentScreen(), nullptr);
  EXPECT_EQ(layer.GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
}

TEST_F(TabletLayer, TheBackKeyReachesTheRunningScreenOnly) {
  cQOMScreenLayer& layer = load("  Main = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" }\n");
  RecordingOrientedScreenHandler* main = handlerOf(layer, "Main");
  ASSERT_NE(main, nullptr);
  // No screen runs: taken, without effect.
  EXPECT_TRUE(press(layer, cTabletScreenLayerHandler::kBackKey));
  layer.Activate(PureString("Main"), 0);
  frames(3);
  ASSERT_EQ(layer.GetCurrentScreen()->GetPhase(), GUI::cGUIScreen::kRunning);
  EXPECT_EQ(main->backs, 0);
  EXPECT_TRUE(press(layer, cTabletScreenLayerHandler::kBackKey));
  EXPECT_TRUE(press(layer, cTabletScreenLayerHandler::kBackKeyAlternative));
  EXPECT_EQ(main->backs, 2);
  // Not the back key, or not a press: not taken.
  EXPECT_FALSE(press(layer, 5));
  EXPECT_FALSE(press(layer, cTabletScreenLayerHandler::kBackKey, GUI::sButtonEventData::kRepeated));
  // The back and home buttons' clicks.
  tablet(layer).OnComponentEvent(cGUIButtonComponent::kEventClicked, cTabletScreenLayerHandler::kBack);
  tablet(layer).OnComponentEvent(cGUIButtonComponent::kEventClicked, cTabletScreenLayerHandler::kHome);
  // A focus event from the home button is not a click, so homes stays at 1. The three backs are
  // the two key codes and one click.
  tablet(layer).OnComponentEvent(cGUIButtonComponent::kEventFocused, cTabletScreenLayerHandler::kHome);
  EXPECT_EQ(main->backs, 3);
  EXPECT_EQ(main->homes, 1);
  // During an orientation change the key is left to others.
  layer.PrepareForOrientationChange();
  EXPECT_FALSE(press(layer, cTabletScreenLayerHandler::kBackKey));
  EXPECT_EQ(main->backs, 3);
  // Completes the change begun above, with the orientation the window already has, so that the
  // layer is not torn down in the middle of one.
  layer.BeReadyForOrientationChangeNow();
  layer.ChangeOrientation(1);
}

TEST_F(TabletLayer, TheDJLayerLinksTheDefaultSkinMoviesToItsOwnUntilDestroyed) {
  const std::string movies = "  LandscapeMovie = \"screen.cfg\" PortraitMovie = \"screen_p.cfg\"\n";
  cQOMGUIParamHolder game;  // the holder of the default layers
  cQOMDefaultLayersHolder& defaults = game.GetDefaultLayers();
  // A skin layer that is not a default one is left alone.
  Rv::SharedPointer<cTabletDJSkinLayer> stray(new cTabletDJSkinLayer());
  // Initialized, so it has both movies to link, but never added to the default layers, where the
  // handler looks for its skin.
  stray->Initialize(s_rig->holder().GetLoadRepository(), GUI::gGUI.GetGraphicsLib());
  {
    cQOMScreenLayer& layer = load(movies, "cTabletDJScreenLayerHandler");
    ASSERT_NE(layer.GetLandscapeMovie(), nullptr);
    EXPECT_FALSE(stray->GetLandscapeMovie()->GetLinkMovie());
    EXPECT_FALSE(stray->GetPortraitMovie()->GetLinkMovie());
    // Unloaded inside the block, which also ends the reference to the destroyed layer before the
    // name is used again below.
    unload();
  }
  stray->Destroy();

  // Each layers.cfg below is read afresh, not from the holder's cache.
  game.GetConfigLoader().CloseCached(false);
  s_rig->addFile("gui/layers.cfg", "Skin = { Class = cTabletDJSkinLayer }\n");
  defaults.addTo(s_rig->holder().GetLoadRepository());
  defaults.initialize(s_rig->holder().GetUploadRepository());
  defaults.postInitialize();
  // load() writes the Menu layer to this same path next, so the cached Skin file has to be dropped
  // again first.
  game.GetConfigLoader().CloseCached(false);
  Rv::SharedPointer<cTabletDJSkinLayer> skin = defaults.FindLayer<cTabletDJSkinLayer>();
  ASSERT_TRUE(skin);
  ASSERT_NE(skin->GetLandscapeMovie(), nullptr);
  ASSERT_NE(skin->GetPortraitMovie(), nullptr);
  cQOMScreenLayer& layer = load(movies, "cTabletDJScreenLayerHandler");
  ASSERT_NE(layer.GetLandscapeMovie(), nullptr);
  ASSERT_NE(layer.GetPortraitMovie(), nullptr);
  // With one shared movie the two link checks below could not tell a swapped pair from a right
  // one.
  ASSERT_NE(layer.GetLandscapeMovie(), layer.GetPortraitMovie());
  EXPECT_EQ(skin->GetLandscapeMovie()->GetLinkMovie().get(), layer.GetLandscapeMovie());
  EXPECT_EQ(skin->GetPortraitMovie()->GetLinkMovie().get(), layer.GetPortraitMovie());
  // The skin outlives the screen layer here, so its links must be cleared by the layer's end, not
  // by its own.
  unload();
  EXPECT_FALSE(skin->GetLandscapeMovie()->GetLinkMovie());
  EXPECT_FALSE(skin->GetPortraitMovie()->GetLinkMovie());
  EXPECT_FALSE(skin->IsActive());
  defaults.destroy();
}

// Starts each case offline and records the message boxes requested. The services flag can be
// switched later in a case, as the first one does to go online.
class TabletOnline : public TabletLayer {
 protected:
  void SetUp() override {
    TabletLayer::SetUp();
    m_Services.online = false;
  }
  std::vector<std::string> shownKeys() const {
    // Keeps order and duplicates, so comparing with a single key also proves that the message was
    // not repeated.
    std::vector<std::string> keys;
    for (cGUIMsgBoxInstance* request : m_Boxes.layer->shown) keys.push_back(str(request->GetLogName()));
    return keys;
  }
  rvtest::MsgBoxScope m_Boxes;
};

// The two screens differ in OnlineStateRequired alone. Ranking uses the inline handler form
// because a bare class name has no place for a property.
const char kOnlineScreens[] =
    "  Main = { Handler = cTestOrientedScreenHandler Movie = \"screen.cfg\" }\n"
    "  Ranking = { Handler = { Class = cTestOrientedScreenHandler OnlineStateRequired = 1 } Movie = \"screen.cfg\" }\n";

TEST_F(TabletOnline, AScreenThatNeedsTheOnlineStateTellsOnceAndGoesBack) {
  cQOMScreenLayer& layer = load(kOnlineScreens);
  layer.Activate(PureString("Main"), 0);
  frames(3);
  // Coming from Main gives the refused screen somewhere to return to, unlike the entry-point case
  // below.
  layer.NavForward(PureString("Ranking"), 0, 0);
  frames(20);
  EXPECT_EQ(shownKeys(), std::vector<std::string>{"GO_ONLINE"});
  ASSERT_NE(layer.GetCurrentScreen(), nullptr);
  EXPECT_EQ(str(layer.GetCurrentScreen()->GetName()), "Main");
  auto* request = dynamic_cast<cGUIDefaultMsgBoxInstance*>(m_Boxes.layer->shown.at(0));
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(request->GetButtonCount(), 1);
  EXPECT_EQ(request->GetButton(0).m_TextKey.view(), PureString("MBOK"));
  // Online, the screen stays.
  m_Services.online = true;
  layer.NavForward(PureString("Ranking"), 0, 0);
  frames(20);
  EXPECT_EQ(str(layer.GetCurrentScreen()->GetName()), "Ranking");
  // Still the one box from the offline visit: the online visit added none.
  EXPECT_EQ(m_Boxes.layer->shown.size(), 1u);
}

TEST_F(TabletOnline, AnEntryPointThatNeedsTheOnlineStateLeavesOneRequestIn600Frames) {
  cQOMScreenLayer& layer = load(kOnlineScreens);
  // Ranking is the first screen, with none before it to go back to, so it stays current although
  // the state is missing.
  layer.Activate(PureString("Ranking"), 0);
  for (int i = 0; i < 600; ++i) {
    frames(1);
    // The box layer is not run by frames(), so it is processed by hand at the same rate; 600
    // frames make ten seconds.
    m_Boxes.layer->Process(1.0f / 60.0f);
  }
  EXPECT_EQ(shownKeys(), std::vector<std::string>{"GO_ONLINE"});
  // One box shown and none waiting: a request repeated each frame would appear in one of the two.
  EXPECT_EQ(m_Boxes.handler->GetQueueCount(), 0);
  EXPECT_EQ(str(layer.GetCurrentScreen()->GetName()), "Ranking");
}

TEST(TabletQB3, TheOffsetSettlesAtTheWholeTiltAcrossAndHalfOfItUpward) {
  // This case uses no rig, so it initializes the registry itself unless an earlier suite in the
  // process has done so.
  if (!cClassRTIRegistry::GetInstance().IsInitialized()) cClassRTIRegistry::GetInstance().Initialize();
  // Static, so that the lambda below can read it without a capture.
  static f32 tilt[2] = {0.4f, 0.4f};
  cTabletQB3ScreenLayerHandler::SetTiltSource([](f32& x, f32& y) {
    x = tilt[0];
    y = tilt[1];
  });
  cTabletQB3ScreenLayerHandler handler;
  // 400 steps of 1/60 s are about 6.7 s, long enough for the smoothing to come within 0.0015 of
  // its target.
  for (int i = 0; i < 400; ++i) handler.Update(1.0f / 60.0f);
  EXPECT_NEAR(handler.GetTiltX(), 0.4f, 0.0015f);
  // The source gives 0.4 on both axes, so the 0.2 here comes from the handler's halving: 0.4 x
  // 0.5.
  EXPECT_NEAR(handler.GetTiltY(), 0.2f, 0.0015f);
  // The source is shared by the class, not held by this handler, so it is reset for whatever runs
  // next.
  cTabletQB3ScreenLayerHandler::SetTiltSource(nullptr);
}

}  // namespace
