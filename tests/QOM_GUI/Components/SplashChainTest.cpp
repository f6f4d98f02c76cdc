// The start-up chain on the landed game flow, headless, in fixed 1/60 s
// frames, over the kit the build made (gui_cfg_iphone.rvp, gui_iphone.rvp,
// txt.rvp in the build folder) on a phone's portrait display of 180 x 320:
// the starter's one frame, the splash's two objects and their hand-over to
// the main menu's flow object, a rotation during the splash, a quit during
// the hand-over, a frame at the clip's midpoint
// (tests/golden/gui_splash_mid.png: the bar half faded in over the black,
// below the middle) and the main menu the chain ends on
// (tests/golden/gui_main_menu_first.png: its page, the band with the title
// and the home and back buttons' places, over the collection screen's empty
// grid and its row of buttons).
#include "QOM_GUI/Components/SplashObjects.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "Game/DisplayManager.h"
#include "Game/PlatformFunctions.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QomGuiTestSupport.h"

#include "rv/FileSystem_General.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/Graphics.h"
#include "support/GoldenImage.h"
#include "support/OrientedScreenDoubles.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr int kScreenWidth = 180;
constexpr int kScreenHeight = 320;
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr f32 kClip = 1.5f;

class SplashChain : public qomtest::QomGuiFixture {
 protected:
  static void SetUpTestSuite() {
    // The model and animation classes linked under their families, as the
    // game's start-up does.
    Rv::TypeInfo::update();
    openShell(kScreenWidth, kScreenHeight);
  }
  void SetUp() override {
    QomGuiFixture::SetUp();
    // The kit is read where the game reads it: in the build folder.
    m_SavedFolder = std::filesystem::current_path();
    std::filesystem::current_path(RV_BINARY_DIR);
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
    updateOrientation(kScreenWidth, kScreenHeight);
    rvtest::installRecordingScreens();
    startGui();
    PlatformLib::Singleton<cGUIMsgBoxHandler>::Get();
  }
  void TearDown() override {
    gameFlow.shutdown();
    if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) holder->GetDefaultLayers().destroy();
    if (cGUIMsgBoxHandler* handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Take()) {
      handler->Unregister();
      handler->Shutdown_AtExit();
    }
    rvtest::uninstallRecordingScreens();
    Rv::fileSystem_default.closeCached();
    QomGuiFixture::TearDown();
    std::filesystem::current_path(m_SavedFolder);
  }

  // One frame of the game: the flow, then its object's passes.
  static void frame(f32 dt = kFrame) {
    GUI::gGUI.SetFrameTime(dt);
    gameFlow.process(dt);
    gameFlow.prerender();
    Rv::Graphics& graphics = *displayManager.graphics();
    graphics.lock();
    gameFlow.render();
    graphics.unlock();
  }
  static std::vector<u8> drawn() {
    Rv::Graphics& graphics = *displayManager.graphics();
    graphics.lock();
    gameFlow.render();
    std::vector<u8> pixels = rvtest::readPixels(kScreenWidth, kScreenHeight);
    graphics.unlock();
    return pixels;
  }
  template <class Object>
  static Object* current() {
    return dynamic_cast<Object*>(gameFlow.current());
  }
  // Frames of no time until the change in progress has ended (the clip
  // stands still meanwhile).
  static bool settle() {
    rvtest::runUntil([] { return !gameFlow.isChanging(); }, [] { frame(0); });
    return true;
  }
  // Frames of no time until the object of that class is current.
  template <class Object>
  static Object* waitFor() {
    rvtest::runUntil([] { return current<Object>() != nullptr; }, [] { frame(0); });
    return current<Object>();
  }
  // Starter, then the first splash object playing its clip from 0; each
  // hands over in its first frame (the second object is loading).
  cGUISplashObjectP1* startSplash() {
    gameFlow.changeTo(new cGUIStarterObject());
    EXPECT_TRUE(waitFor<cGUIStarterObject>());
    EXPECT_TRUE(gameFlow.isChanging()) << "the starter hands over in its first frame";
    cGUISplashObjectP1* p1 = waitFor<cGUISplashObjectP1>();
    const Rv::LoadFailure& failure = gameFlow.manager().loadFailure();
    EXPECT_TRUE(p1) << "failed changes " << gameFlow.failedChanges() << ": "
                    << std::string(failure.name.data(), size_t(failure.name.length())) << ": "
                    << std::string(failure.reason.data(), size_t(failure.reason.length()));
    EXPECT_TRUE(gameFlow.isChanging()) << "the first splash object hands over in its first frame";
    return p1;
  }

  std::filesystem::path m_SavedFolder;
};

TEST_F(SplashChain, TheChainRunsThroughTheSplashIntoTheMainMenuItBuilt) {
  cGUISplashObjectP1* p1 = startSplash();
  ASSERT_NE(p1, nullptr);
  cSplashLayer& splash = p1->GetSplashMenu()->GetSplashLayer();
  ASSERT_FALSE(splash.IsSkipped());
  ASSERT_TRUE(splash.IsPlaying());
  EXPECT_EQ(splash.GetCurrentModel(), &splash.GetPortraitModel());
  EXPECT_EQ(splash.GetPriority(), 100);
  EXPECT_EQ(splash.GetLayerName(), Rv::PureString("SplashPlayer"));
  // The main menu loads meanwhile (the clip stands still).
  const f32 started = splash.GetPlayer().GetTime();
  ASSERT_TRUE(settle());
  auto* p2 = current<cGUISplashObjectP2>();
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(&p2->GetSplashMenu()->GetSplashLayer(), &splash);
  ASSERT_NE(p2->GetMainMenu(), nullptr);
  // The clip plays on; the hand-over waits for its end.
  int frames = 0;
  bool middleSeen = false;
  while (splash.IsPlaying() && frames < 200) {
    ASSERT_FALSE(gameFlow.isChanging()) << "frame " << frames;
    frame();
    ++frames;
    if (!middleSeen && splash.GetPlayer().GetTime() >= kClip / 2 - kFrame / 2) {
      middleSeen = true;
      EXPECT_NEAR(splash.GetPlayer().GetTime(), kClip / 2, kFrame);
      EXPECT_TRUE(rvtest::matchesGolden("gui_splash_mid", drawn(), kScreenWidth, kScreenHeight, 8));
    }
  }
  EXPECT_TRUE(middleSeen);
  EXPECT_NEAR(f32(frames), (kClip - started) / kFrame, 2.0f);
  ASSERT_TRUE(gameFlow.isChanging()) << "the change starts in the frame the clip ended";
  ASSERT_TRUE(settle());
  auto* menu = current<cGUIMainMenuGameFlowObject>();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->Builds());
  ASSERT_NE(menu->GetMenu(), nullptr);
  EXPECT_TRUE(menu->GetMenu()->IsFirstStart());
  EXPECT_TRUE(cQOMGUIParamHolder::Get()->GetDefaultLayers().IsInitialized());
  EXPECT_EQ(GUI::gGUI.FindGUILayer(Rv::PureString("SplashPlayer")), -1);
  auto* screens = dynamic_cast<cQOMScreenLayer*>(menu->GetMenu()->GetMainScreenLayer());
  ASSERT_NE(screens, nullptr);
  auto* collection =
      dynamic_cast<rvtest::RecordingOrientedScreen*>(screens->GetScreenByName(Rv::PureString("CollectionScreen")));
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->activations, std::vector<u32>{0x80});
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_TRUE(rvtest::matchesGolden("gui_main_menu_first", drawn(), kScreenWidth, kScreenHeight, 8));
}

TEST_F(SplashChain, AClipThatEndedWhileTheMenuLoadedHandsOverInTheFirstFrameAfter) {
  cGUISplashObjectP1* p1 = startSplash();
  ASSERT_NE(p1, nullptr);
  cSplashLayer& splash = p1->GetSplashMenu()->GetSplashLayer();
  // The clip runs out in frames of the first object alone, while the
  // second object waits for the flow's next step.
  for (int i = 0; i < 100 && splash.IsPlaying(); ++i) p1->process(kFrame);
  ASSERT_FALSE(splash.IsPlaying());
  ASSERT_TRUE(gameFlow.isChanging());
  waitFor<cGUISplashObjectP2>();
  ASSERT_FALSE(splash.IsPlaying());
  // The frame that made P2 current has started the change to the menu.
  EXPECT_TRUE(current<cGUISplashObjectP2>());
  EXPECT_TRUE(gameFlow.isChanging());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(current<cGUIMainMenuGameFlowObject>());
}

TEST_F(SplashChain, ARotationDuringTheSplashSwapsTheModelAtTheSameClipTime) {
  cGUISplashObjectP1* p1 = startSplash();
  ASSERT_NE(p1, nullptr);
  cSplashLayer& splash = p1->GetSplashMenu()->GetSplashLayer();
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_EQ(splash.GetCurrentModel(), &splash.GetPortraitModel());
  const f32 before = splash.GetPlayer().GetTime();
  updateOrientation(kScreenHeight, kScreenWidth);
  for (int i = 0; i < 10 && splash.GetCurrentOrientation() != 0; ++i) frame(0);
  EXPECT_EQ(splash.GetCurrentOrientation(), 0);
  EXPECT_EQ(splash.GetCurrentModel(), &splash.GetLandscapeModel());
  EXPECT_TRUE(splash.IsPlaying());
  EXPECT_NEAR(splash.GetPlayer().GetTime(), before, 1e-4f);
  frame();
  EXPECT_NEAR(splash.GetPlayer().GetTime(), before + kFrame, 1e-4f);
}

TEST_F(SplashChain, AQuitDuringTheHandOverKeepsTheSplashPlaying) {
  cGUISplashObjectP1* p1 = startSplash();
  ASSERT_NE(p1, nullptr);
  cSplashLayer& splash = p1->GetSplashMenu()->GetSplashLayer();
  gameFlow.quit();
  settle();
  ASSERT_FALSE(gameFlow.isChanging());
  // A quit stops the change while the main menu still loads; a load that
  // had already finished completes it. Either way the object that holds
  // the splash plays it on.
  if (auto* p2 = current<cGUISplashObjectP2>()) {
    EXPECT_EQ(&p2->GetSplashMenu()->GetSplashLayer(), &splash);
  } else {
    ASSERT_EQ(current<cGUISplashObjectP1>(), p1);
  }
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(splash.IsPlaying());
  EXPECT_FALSE(gameFlow.isChanging());
}

}  // namespace
