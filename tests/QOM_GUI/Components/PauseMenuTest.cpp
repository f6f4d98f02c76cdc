// The pause-menu object on the headless shell with a GUI package of its
// own: the pause screen of each game type, the navigation from the entry
// point, the in-game layer following the pause menu (its events once
// each), the skin-only screen, the render-target flags, the table's
// viewport, the render passes' flags, the forwarding to the in-game layer (and the answers without
// one), the leave through the loading screen, and a menu without its pause
// screens.
#include "QOM_GUI/Components/PauseMenuObject.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIScreenCollection.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QomGuiTestSupport.h"

#include "Process/PlatformLib/ProcessManager.h"
#include "support/LogCapture.h"
#include "support/MsgBoxLayerDouble.h"
#include "support/PauseMenuDoubles.h"

#include "rv/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

constexpr f32 kDt = 1.0f / 60.0f;

// The copy takes the string's own length, so it doesn't rely on a terminating zero.
std::string str(const PureString& s) { return std::string(s.data(), size_t(s.length())); }

// Matches a whole recorded entry, arguments included: "Activate 0" isn't found in a log that holds
// just "Activate 3".
bool has(const std::vector<std::string>& calls, const char* call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// One entry for the Screens block. The default handler records its calls, which the tests read
// back through handler<>(). The movie name must match the page that prepare() puts in the package.
std::string screen(const char* name, const char* handler = "cGuiRigRecordingScreenHandler") {
  return std::string("  ") + name + " = { Handler = " + handler + " Movie = page.cfg }\n";
}

// The pause menu's file: the screen layer with the given screens, then the
// other layers.
std::string pauseMenu(const std::string& screens, const std::string& layers) {
  // The screens go in before the block's closing brace, while the layers follow it as siblings of
  // Screens. An empty layers string therefore gives a menu with a screen layer and nothing else.
  return "Screens = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1 PauseMenu = 1 "
         "BackgroundMovie = page.cfg\n  Handler = { Class = cTabletScreenLayerHandler }\n" +
         screens + "}\n" + layers;
}

// The loading screen has a handler class of its own, which keeps the objects handed to it; the
// leaving test looks at them.
const std::string kAllScreens = screen("PauseScreen") + screen("MultiPauseScreen") + screen("SSPauseScreen") +
                                screen("SkinOnlyScreen") + screen("LoadingScreen", "cTestLoadingScreen");
const std::string kOtherLayers =
    "InGameGUI = { Class = cTestInGameLayer Priority = 1 }\nInfoPane = { Class = cTestInfoPaneLayer Priority = 5 }\n";

// Event target whose address is registered with the parameter holder, so it has to be unregistered
// before it goes out of scope.
struct Counter {
  int count = 0;
  void On() { ++count; }
};

// Owns at most one menu at a time. prepare() must come before enter(), as the file is read from
// the package set up there; start() does both.
class PauseMenu : public qomtest::QomGuiFixture {
 protected:
  // The menu goes before the GUI it lives in. A test that destroys its menu early also resets the
  // pointer, so the null check here keeps destroy() from being called on nothing.
  void TearDown() override {
    if (m_Menu) m_Menu->destroy();
    m_Menu.reset();
    QomGuiFixture::TearDown();
  }
  // The GUI root with a package holding that pause menu's file.
  void prepare(const std::string& file) {
    setPackage({{"page.cfg", "Root = { Class = cGUIRVGroupNode }\n"}, {"pause_menu.cfg", file}});
    startGui();
  }
  // The menu of the prepared file, loaded and post-initialised (one frame
  // run).
  cGUIPauseMenuObject& enter(s32 gameType = 0) {
    m_Menu = std::make_unique<cGUIPauseMenuObject>();
    // The game type and the exit trigger are set before loading, so both are in place for the
    // frame that loadMenu() runs. The trigger counts into ExitSessionRecorder::events.
    m_Menu->SetGameType(gameType);
    m_Menu->SetSessionExitTrigger(&rvtest::ExitSessionRecorder::trigger);
    loadMenu(*m_Menu, "pause_menu.cfg");
    return *m_Menu;
  }
  cGUIPauseMenuObject& start(const std::string& file, s32 gameType = 0) {
    prepare(file);
    return enter(gameType);
  }
  // Advances the menu by process() alone: nothing is rendered here and the process manager isn't
  // updated.
  void frames(int n) {
    for (int i = 0; i < n; ++i) m_Menu->process(kDt);
  }
  GUI::cGUIScreenCollection& screens() { return *m_Menu->GetMainScreenLayer(); }
  std::string current() {
    GUI::cGUIScreen* at = screens().GetCurrentScreen();
    return at ? str(at->GetName()) : "";
  }
  // The screen must exist in the loaded file and its handler must be a T, because the result of
  // the cast is dereferenced at once.
  template <class T>
  T& handler(const char* name) {
    return *dynamic_cast<T*>(screens().GetScreenByName(PureString(name))->GetHandler());
  }
  // For menus built with kOtherLayers; a menu without the in-game layer has nothing to refer to
  // here.
  rvtest::RecordingInGameOverlay& inGame() { return *dynamic_cast<rvtest::RecordingInGameOverlay*>(m_Menu->GetInGameLayer()); }

  std::unique_ptr<cGUIPauseMenuObject> m_Menu;
};

TEST_F(PauseMenu, OnPauseOpensThePauseScreenOfTheGameType) {
  struct Case {
    s32 gameType;
    const char* screen;
  };
  // Types 0, 2 and 3 share the ordinary pause screen; 1 and -1 have their own.
  for (const Case& c : {Case{0, "PauseScreen"}, Case{3, "PauseScreen"}, Case{2, "PauseScreen"},
                        Case{1, "MultiPauseScreen"}, Case{-1, "SSPauseScreen"}}) {
    SCOPED_TRACE(c.gameType);
    cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers), c.gameType);
    ASSERT_NE(menu.GetMainScreenLayer(), nullptr);
    EXPECT_FALSE(menu.IsPauseMenuActive());
    EXPECT_TRUE(menu.RenderTable());
    ASSERT_TRUE(menu.OnPause());
    EXPECT_EQ(current(), c.screen);
    EXPECT_TRUE(has(handler<rvtest::RecordingScreenHandler>(c.screen).calls, "Activate 0"));
    EXPECT_TRUE(menu.IsPauseMenuActive());
    EXPECT_TRUE(menu.IsTablePaused());
    EXPECT_FALSE(menu.RenderTable());
    // The table guide: the table runs and is drawn under the menu.
    menu.SetTableGuideActive(true);
    EXPECT_FALSE(menu.IsTablePaused());
    EXPECT_TRUE(menu.RenderTable());
    // Each round starts the GUI afresh, so the menu is destroyed first and the GUI shut down after
    // it, ready for the next start().
    m_Menu->destroy();
    m_Menu.reset();
    GUI::gGUI.Shutdown();
  }
}

TEST_F(PauseMenu, OnPauseWhileAPauseScreenIsUpNavigatesFromTheEntryPoint) {
  cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers));
  // The 3 works as a marker: if the layer still reports it after OnPause(), nothing has activated
  // the layer anew with other flags.
  menu.Activate(PureString("PauseScreen"), 3);
  auto& layer = static_cast<cQOMScreenLayer&>(screens());
  ASSERT_EQ(layer.GetActivationFlags(), 3u);
  frames(2);
  // The screen is chosen when OnPause() is called, so a type changed while the menu is up leads to
  // a different screen.
  menu.SetGameType(1);
  ASSERT_TRUE(menu.OnPause());
  EXPECT_EQ(current(), "MultiPauseScreen");
  // Navigated to, not the layer activated again.
  EXPECT_EQ(layer.GetActivationFlags(), 3u);
  EXPECT_EQ(screens().GetHistory().count(), 1);
  EXPECT_TRUE(has(handler<rvtest::RecordingScreenHandler>("PauseScreen").calls, "Deactivate 0"));
}

TEST_F(PauseMenu, TheInGameLayerIsActiveExactlyWhileNoPauseScreenShowsAndItsEventsFireOnceEach) {
  Counter shown, hidden;
  prepare(pauseMenu(kAllScreens, kOtherLayers));
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  ASSERT_NE(holder, nullptr);
  // Registered between prepare() and enter(), since the first shown event is raised while the menu
  // is entered: the count is already 1 before the test runs a frame.
  holder->m_OnInGameGUIShown.RegisterEventHandler<Counter, &Counter::On>(&shown);
  holder->m_OnInGameGUIHidden.RegisterEventHandler<Counter, &Counter::On>(&hidden);
  cGUIPauseMenuObject& menu = enter();
  ASSERT_NE(menu.GetInGameLayer(), nullptr);
  // Held for after the menu is destroyed.
  const Rv::SharedPointer<GUI::cGUILayer> layer(menu.GetInGameLayer());
  EXPECT_TRUE(inGame().IsActive());
  EXPECT_EQ(shown.count, 1);
  ASSERT_TRUE(menu.OnPause());
  // Several frames, so that an event repeated on each frame would push the count past 1.
  frames(5);
  EXPECT_FALSE(inGame().IsActive());
  EXPECT_EQ(hidden.count, 1);
  menu.OnDeactivatePauseMenu();
  EXPECT_EQ(dynamic_cast<rvtest::RecordingInfoPaneLayer*>(menu.GetInfoPaneLayer())->deactivations,
            std::vector<u32>{0});
  // Closing takes some frames. The limit of 30, half a second at kDt, turns a menu that stays open
  // into a failed assertion instead of an endless loop.
  for (int i = 0; i < 30 && menu.IsPauseMenuActive(); ++i) frames(1);
  ASSERT_FALSE(menu.IsPauseMenuActive());
  frames(5);
  EXPECT_TRUE(inGame().IsActive());
  EXPECT_EQ(shown.count, 2);
  EXPECT_EQ(hidden.count, 1);
  // The whole list is compared, so a doubled activation or deactivation fails as well as a missing
  // one.
  EXPECT_EQ(inGame().calls, (std::vector<std::string>{"Activate 0", "Deactivate 0", "Activate 0"}));
  menu.destroy();
  EXPECT_FALSE(layer->IsActive());
  m_Menu.reset();
  // The counters are locals of this test, while the holder outlasts the menu and would keep their
  // addresses.
  holder->m_OnInGameGUIShown.UnregisterEventHandler(&shown);
  holder->m_OnInGameGUIHidden.UnregisterEventHandler(&hidden);
}

TEST_F(PauseMenu, TheSkinOnlyScreenCountsAsNotPausedAndKeepsTheInGameLayer) {
  cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers));
  ASSERT_NE(menu.GetSkinOnlyScreen(), nullptr);
  menu.Activate(PureString("SkinOnlyScreen"), 0);
  frames(3);
  EXPECT_FALSE(menu.IsPauseMenuActive());
  EXPECT_FALSE(menu.IsTablePaused());
  EXPECT_TRUE(menu.RenderTable());
  EXPECT_TRUE(inGame().IsActive());
  // A single entry shows that the layer was not even briefly deactivated and brought back.
  EXPECT_EQ(inGame().calls, std::vector<std::string>{"Activate 0"});
  // The layer is up: it is drawn, cleared first.
  EXPECT_EQ(menu.GetRenderTargetFlags(), 0x1005);
}

TEST_F(PauseMenu, RenderTargetFlagsTellThePauseLayerAndAMessageBox) {
  cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers));
  EXPECT_EQ(menu.GetRenderTargetFlags(), 0x0001);
  rvtest::MsgBoxScope boxes;
  RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(PureString("MBOK"), 0, 1, 0, nullptr));
  box->AddFunction(PureString("MBOK"), 0, cGUIMsgBoxProcess::tFunction());
  // The box comes up through the process manager and its layer's processing, so both are driven in
  // turn, for at most ten rounds.
  for (int i = 0; i < 10 && !boxes.handler->IsActive(); ++i) {
    PlatformLib::gProcessManager.Update();
    boxes.layer->Process(kDt);
  }
  ASSERT_TRUE(boxes.handler->IsActive());
  EXPECT_EQ(menu.GetRenderTargetFlags(), 0x2001);
  ASSERT_TRUE(menu.OnPause());
  // The contributions add up: 0x0001 at rest, 0x2000 for the box and 0x1004 for the pause layer
  // give 0x3005. No frame is needed between OnPause() and the new value.
  EXPECT_EQ(menu.GetRenderTargetFlags(), 0x3005);
  // The rounds after Cancel() let the box finish while its layer and handler still exist.
  box->Cancel();
  for (int i = 0; i < 10; ++i) {
    PlatformLib::gProcessManager.Update();
    boxes.layer->Process(kDt);
  }
}

// The flags each pass hands the layers: the pass bit set, the after-post
// pass with 0x0800; nothing without the display's bit, and no secondary
// pass with 0x0010.
TEST_F(PauseMenu, TheRenderPassesHandTheLayersTheirFlags) {
  // The extra layer writes its render calls to the shared journal, which is cleared before each
  // case so that earlier passes don't count.
  cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers + "Drawn = { Class = cTestQomMenuLayer }\n"));
  struct Case {
    s32 flags;
    bool secondary;
    std::vector<std::string> renders;
  };
  // The primary pass adds 0x0080 and the secondary one 0x0100; the after-post call adds 0x0800 on
  // top. So 0x1005 becomes 0x1085, then 0x1885, and 0x0003 on the secondary display becomes
  // 0x0103, then 0x0903.
  const Case cases[] = {
      {0x1005, false, {"Drawn:Render:0x1085", "Drawn:Render:0x1885"}},
      {0x0201, false, {"Drawn:Render:0x0281", "Drawn:Render:0x0a81"}},
      {0x0000, false, {}},
      {0x0003, true, {"Drawn:Render:0x0103", "Drawn:Render:0x0903"}},
      {0x0013, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    qomtest::journal().clear();
    if (c.secondary) {
      menu.RenderGUIToSecondary(c.flags);
    } else {
      menu.RenderGUIToPrimary(c.flags);
    }
    EXPECT_EQ(qomtest::journal().calls, c.renders);
  }
  // render(): the secondary pass, then the primary one.
  qomtest::journal().clear();
  menu.SetRenderFlags(0x0003);
  menu.render();
  EXPECT_EQ(qomtest::journal().calls, (std::vector<std::string>{"Drawn:Render:0x0103", "Drawn:Render:0x0903",
                                                                "Drawn:Render:0x0083", "Drawn:Render:0x0883"}));
}

TEST_F(PauseMenu, TheTableViewportTakesEffectFromPostInitializeUntilItIsReset) {
  f32 aspect = 0.0f;
  // Starts as true, so that the false expected below must have been written by the call.
  bool custom = true;
  {
    // Before postInitialize the rectangle is kept but not used.
    cGUIPauseMenuObject early;
    early.SetTableViewport(10, 20, 300, 200);
    early.GetViewportInfo(aspect, custom);
    EXPECT_FALSE(custom);
  }
  cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers));
  menu.SetTableViewport(10, 20, 300, 200);
  // This overload applies the viewport to the graphics object and reports it through its
  // arguments: 300 / 200 gives the aspect 1.5.
  menu.SetTableViewport(aspect, custom);
  EXPECT_FLOAT_EQ(aspect, 1.5f);
  EXPECT_TRUE(custom);
  const Rv::Graphics& graphics = *displayManager.graphics();
  EXPECT_EQ((std::vector<int>{graphics.m_viewportX, graphics.m_viewportY, graphics.m_viewportWidth,
                              graphics.m_viewportHeight}),
            (std::vector<int>{10, 20, 300, 200}));
  menu.ResetTableViewport();
  menu.SetTableViewport(aspect, custom);
  EXPECT_FLOAT_EQ(aspect, f32(kWidth) / f32(kHeight));
  EXPECT_FALSE(custom);
  // An empty rectangle has the display's aspect.
  menu.SetTableViewport(0, 0, 100, 0);
  menu.GetViewportInfo(aspect, custom);
  EXPECT_TRUE(custom);
  EXPECT_FLOAT_EQ(aspect, f32(kWidth) / f32(kHeight));
}

TEST_F(PauseMenu, TheTableHostsCallsReachTheInGameLayerAndWithoutOneTheQueriesAnswerFalse) {
  cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers));
  // No terminator: the length 2 is passed along, and the recorded "SetNotify hi 2" shows that it
  // arrives.
  const u16 text[] = {'h', 'i'};
  menu.PreRenderTableGUI();
  menu.SetNotify(Rv::PureUcs2(text, 2));
  menu.ResetNotify();
  menu.OnResetTable();
  EXPECT_TRUE(menu.IsNotifyWindowRdy());
  EXPECT_TRUE(menu.IsNotifyCounterActive());
  // Changing the layer's answer shows that the query is passed on each time and not remembered by
  // the menu. The queries leave no entry in the recorded calls.
  inGame().windowReady = false;
  EXPECT_FALSE(menu.IsNotifyWindowRdy());
  EXPECT_EQ(inGame().calls, (std::vector<std::string>{"Activate 0", "PreRenderTableGUI", "SetNotify hi 2",
                                                      "ResetNotify", "OnResetTable"}));
  menu.destroy();
  m_Menu.reset();
  GUI::gGUI.Shutdown();

  rvtest::LogCapture log(GUI::log_gui);
  cGUIPauseMenuObject& bare = start(pauseMenu(kAllScreens, ""));
  EXPECT_EQ(bare.GetInGameLayer(), nullptr);
  EXPECT_FALSE(bare.IsNotifyWindowRdy());
  EXPECT_FALSE(bare.IsNotifyCounterActive());
  bare.SetNotify(Rv::PureUcs2(text, 2));
  bare.PreRenderTableGUI();
  ASSERT_TRUE(bare.OnPause());
  frames(3);
  bare.OnDeactivatePauseMenu();
  int told = 0;
  // Counts the messages that quote the layer's name; other messages, whatever they say, don't
  // matter. One is expected in spite of the repeated calls and frames.
  for (const std::string& m : log.messages) told += m.find("\"InGameGUI\"") != std::string::npos;
  EXPECT_EQ(told, 1) << log.text();
}

TEST_F(PauseMenu, LeavingGivesTheLoadingScreenTheMainMenuAndRaisesOneExitEvent) {
  cGUIPauseMenuObject& menu = start(pauseMenu(kAllScreens, kOtherLayers));
  // The count is static and may hold events from an earlier test.
  rvtest::ExitSessionRecorder::events = 0;
  ASSERT_TRUE(menu.OnPause());
  frames(2);
  menu.ChangeToMainMenu();
  EXPECT_EQ(current(), "LoadingScreen");
  auto& loading = handler<rvtest::RecordingLoadingScreen>("LoadingScreen");
  ASSERT_EQ(loading.given.size(), 1u);
  // The loading screen keeps hold of the object it was given, so this is a plain look at it; the
  // cast checks that it is the main menu's flow object.
  auto* next = dynamic_cast<cGUIMainMenuGameFlowObject*>(loading.given[0].get());
  ASSERT_NE(next, nullptr);
  // A second entry of the main menu: its menu is made, without the boxes
  // of the first start.
  EXPECT_TRUE(next->Builds());
  ASSERT_NE(next->GetMenu(), nullptr);
  EXPECT_FALSE(next->GetMenu()->IsFirstStart());
  EXPECT_EQ(rvtest::ExitSessionRecorder::events, 1);
  // Asked again while the loading screen runs: nothing more.
  frames(2);
  menu.ChangeToMainMenu();
  EXPECT_EQ(loading.given.size(), 1u);
  EXPECT_EQ(rvtest::ExitSessionRecorder::events, 1);
}

TEST_F(PauseMenu, WithoutItsPauseScreenOnPauseOpensNothingAndSaysSoOnce) {
  rvtest::LogCapture log(GUI::log_gui);
  cGUIPauseMenuObject& menu = start(pauseMenu(screen("SkinOnlyScreen"), kOtherLayers));
  // Drops what loading has logged, so that the count below covers just the two OnPause() calls.
  log.messages.clear();
  EXPECT_FALSE(menu.OnPause());
  EXPECT_FALSE(menu.OnPause());
  EXPECT_FALSE(menu.IsPauseMenuActive());
  EXPECT_TRUE(menu.RenderTable());
  ASSERT_EQ(log.messages.size(), 1u) << log.text();
  EXPECT_NE(log.messages[0].find("\"PauseScreen\""), std::string::npos) << log.messages[0];
}

}  // namespace
