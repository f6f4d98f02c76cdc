// The in-game layer over a fixture table: a table engine whose host holds
// the table GUI model of the build (tablegui.rvm) and is drawn by its own
// view, with the kit's packages (ingame_gui.cfg, tablegui_challenge.rva,
// tablegui_launch.rva) read where the game reads them. The rig has a
// window of the offscreen driver, so that injected SDL mouse and
// controller events reach the GUI and the controller as a player's do.
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILayer.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "Game/Applet.h"
#include "Game/Controller.h"
#include "Game/TableHudLayout.h"
#include "Game/TableInfo.h"
#include "QOM_GUI/Components/InGameControls.h"
#include "QOM_GUI/Components/InGameGUILayer.h"
#include "QOM_GUI/Components/InGamePlunger.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/ControllerInterface.h"
#include "Runtime/SysEvent.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"
#include "Table/TableEnvironment.h"
#include "Table/TableView.h"

#include "rv/FileSystem_General.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Model.h"
#include "support/AllocationCounter.h"
#include "support/GoldenImage.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/InGameTableFixture.h"
#include "support/InputDoubles.h"
#include "support/TestPaths.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
using rvtest::InGameCounter;
using rvtest::InGameTable;
using rvtest::text16;

constexpr s32 kWidth = 320;
constexpr s32 kHeight = 480;
constexpr f32 kFrame = 1.0f / 60.0f;

// The node's own visibility (the handle's IsVisible tells whether it is
// in the scene).
bool visible(const cGUIRVMovieNodeOwner& owner) { return owner.GetNode() && owner.GetNode()->IsVisible(); }

std::vector<u8> fileBytes(const std::string& path) {
  const std::string text = rvtest::readFile(path);
  return std::vector<u8>(text.begin(), text.end());
}

class InGameLayer : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig(nullptr, true, kWidth, kHeight)) return;
    s_kit.use(s_rig->holder());
    s_rig->initialize();
    if (!VTInterface::m_Instance) {
      s_host = new VTInterface();
      VTInterface::m_Instance = s_host;
    }
  }
  static void TearDownTestSuite() {
    if (s_host && VTInterface::m_Instance == s_host) VTInterface::m_Instance = nullptr;
    delete s_host;
    s_host = nullptr;
    s_kit.restore();
    GuiMovieSuite::TearDownTestSuite();
  }

  void SetUp() override {
    GuiMovieSuite::SetUp();
    open(fileBytes("tablegui.rvm"));
  }
  void TearDown() override {
    close();
    GuiMovieSuite::TearDown();
  }

  void open(const std::vector<u8>& model) {
    controller.reset();
    controller.setSettings(&m_settings);
    m_table = std::make_unique<InGameTable>();
    ASSERT_TRUE(m_table->open(model, *s_rig->holder().context)) << "the fixture's GUI model";
    describe(*m_table);
    cObjectPtr object = cClassRTIRegistry::GetInstance().GetClass(PureString("cInGameGUILayer"))->CreateObject();
    m_layer = CastObject<cInGameGUILayer>(object);
    ASSERT_NE(m_layer, nullptr);
    m_layer->SetLayerName(Rv::String("InGameGUI"));
    m_held = m_layer;
    m_layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    s_rig->holder().GetLoadRepository().load_(nullptr, false);
    s_rig->holder().GetLoadRepository().removeAll();
    loadAndUpload();
    m_layer->PostInitialize();
    GUI::gGUI.AddGUILayer(m_layer);
    m_layer->Activate(0);
    draw();
    // The root takes the layer among its active ones in this frame.
    frame();
  }
  // The table's objects and description, before the layer is made.
  virtual void describe(InGameTable&) {}
  void close() {
    if (m_layer) {
      m_layer->Deactivate(0);
      GUI::gGUI.RemoveGUILayer(m_layer);
      m_layer->Destroy();
    }
    m_layer = nullptr;
    m_held = nullptr;
    m_table.reset();
    controller.setSettings(nullptr);
    controller.reset();
  }

  // One frame as the game runs it: the controller's pass, then the GUI
  // (the layers' Process, then the input).
  // The kit's movie on the table's GUI model in the table's GUI scene, as
  // the layer makes its own; null (the case failed) when it does not load.
  Rv::SharedPointer<cGUIRVMovie> tableMovie(const char* file) {
    Rv::SharedPointer<cGUIRVMovie> movie(new cGUIRVMovie(PureString(file)));
    const bool loaded = movie->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_table->view.guiScene());
    EXPECT_TRUE(loaded) << file;
    if (!loaded) return {};
    loadAndUpload();
    movie->PostInitialize();
    static_cast<cGUIModelInterfaceNode*>(movie->GetRoot())->SetModel(&m_table->host().guiModel());
    movie->Show();
    return movie;
  }
  void frame() {
    controller.processGamepad();
    s_rig->frame(kFrame);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The table GUI as the game draws it (which places the launch button
  // where the HUD layout puts it); its pixels.
  std::vector<u8> draw() {
    Rv::Graphics& graphics = *s_rig->holder().graphics;
    Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
    m_layer->PreRenderTableGUI();
    m_plan = m_table->drawGui(graphics, kWidth, kHeight);
    std::vector<u8> pixels = rvtest::readPixels(kWidth, kHeight);
    graphics.unlock();
    Rv::Graphics::m_activeGraphics = active;
    return pixels;
  }
  void launchState(bool on, bool enabled = true, s32 position = 0, const char* texture = "",
                   const char* disabled = "") {
    VTStr icon, disabledIcon;
    icon.Set(texture);
    disabledIcon.Set(disabled);
    m_layer->SetOSBComponentState(nullptr, 2, OSBState(on, enabled, position, icon, disabledIcon));
  }
  cInGamePlaneButton& button() { return *m_layer->GetLaunchButton(); }
  // Frames until the button shows its loop (at most two seconds).
  void untilShown() {
    for (int i = 0; i < 120 && button().GetAnimState() != cInGamePlaneButton::kShown; ++i) frame();
    ASSERT_EQ(button().GetAnimState(), cInGamePlaneButton::kShown);
  }
  s32 activeClip() {
    cGameGUIRVAnim* anim = button().GetAnim().AsAnim();
    return anim && anim->IsPlaying() ? anim->GetActiveClip() : -1;
  }
  s32 clip(const char* name) {
    cGameGUIRVAnim* anim = button().GetAnim().AsAnim();
    return anim && anim->GetAnimation() ? anim->GetAnimation()->findClipIndexByName(PureString(name)) : -2;
  }
  bool hasBlankArea(s32 key) const {
    for (s32 i = 0; i < controller.blankAreaCount(); ++i) {
      if (controller.blankArea(i).m_key == key) return true;
    }
    return false;
  }
  void notify(const char* text) {
    Rv::EmbeddedUcs2<64> t;
    t.set(PureString(text));
    m_layer->SetNotify(t, 2);
  }

  static inline VTInterface* s_host = nullptr;
  static inline rvtest::GuiKitPackages s_kit;
  rvtest::RecordingControllerSettings m_settings;
  std::unique_ptr<InGameTable> m_table;
  cInGameGUILayer* m_layer = nullptr;
  Rv::SharedPointer<GUI::cGUILayer> m_held;
  Table::TableGuiPlan m_plan;
};

TEST_F(InGameLayer, IsALayerClassAndTheTablesOnScreenButtonsInterface) {
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cInGameGUILayer"));
  ASSERT_NE(rti, nullptr);
  EXPECT_TRUE(rti->IsInstanceOf(cClassRTIRegistry::GetInstance().GetClass(PureString("cQOMGUILayer"))));
  EXPECT_EQ(OSBInterface::Find(), static_cast<OSBInterface*>(m_layer));
  EXPECT_EQ(Game::inGameLayerInfo, static_cast<Game::InGameLayerInfo*>(m_layer));
  // The movie binds its elements on the table GUI model.
  EXPECT_TRUE(m_layer->GetMovie()->IsShown());
  for (const cGUIRVMovieNodeOwner* node : {&m_layer->GetCompText(), &m_layer->GetNotifyWindow(),
                                           &m_layer->GetPlungerHelp(), &m_layer->GetNotifyTextNode()}) {
    EXPECT_TRUE(node->IsValid());
  }
  EXPECT_TRUE(button().GetArea().IsValid());
  EXPECT_GE(clip("loop"), 0);
  // Gone, the layer leaves the interface and the HUD's question.
  close();
  EXPECT_EQ(OSBInterface::Find(), nullptr);
  EXPECT_EQ(Game::inGameLayerInfo, nullptr);
  EXPECT_TRUE(m_log.messages.empty()) << m_log.text();
}

TEST_F(InGameLayer, TheTablesStateShowsMovesAndHidesTheLaunchButton) {
  launchState(true);
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kHidden) << "a state reaches the button in the next frame";
  frame();
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kAppearing);
  EXPECT_EQ(activeClip(), clip("in"));
  untilShown();
  frame();
  EXPECT_EQ(activeClip(), clip("loop"));
  // A position alone moves it in place; the HUD lays out around it.
  const Table::GuiPlacement before = m_plan.launch;
  launchState(true, true, 4);
  frame();
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kShown);
  EXPECT_EQ(activeClip(), clip("loop"));
  EXPECT_EQ(m_layer->launchButtonPos(), 4);
  draw();
  EXPECT_NE(m_plan.launch.y, before.y);
  EXPECT_FLOAT_EQ(m_plan.launch.x, float(kWidth) / 2.0f);
  // Off while shown: "out", then hidden.
  launchState(false);
  frame();
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kDisappearing);
  EXPECT_EQ(activeClip(), clip("out"));
  frames(30);
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kHidden);
  EXPECT_FALSE(m_table->host().guiModel().findSpaceByName(PureString("launch_icon"))->isVisible());
  // The other components are ignored and answered with the default state.
  for (OSBComponent other : {0, 1, 3, 4}) {
    m_layer->SetOSBComponentState(nullptr, other, OSBState(true, true, 2, VTStr(), VTStr()));
    OSBState got(true, true, 3, VTStr(), VTStr());
    m_layer->GetOSBComponentState(nullptr, other, got);
    EXPECT_FALSE(got.state || got.enabled || got.position != 0) << other;
  }
  EXPECT_FALSE(m_layer->IsLaunchStateChanged());
  EXPECT_EQ(m_layer->launchButtonPos(), 0);
}

TEST_F(InGameLayer, TheSystemEventsLaunchButtonStartShowsIt) {
  struct Event : SysEvent {
    using SysEvent::m_type;
  } event;
  event.m_type.Set("launchbutton_start");
  event.Ontrigger();
  frame();
  EXPECT_TRUE(m_layer->GetLaunchState().state);
  EXPECT_TRUE(button().IsActive());
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kAppearing);
}

TEST_F(InGameLayer, AfterATableResetTheButtonStaysHiddenUntilANewState) {
  launchState(true);
  untilShown();
  m_layer->OnResetTable();
  frames(30);
  EXPECT_FALSE(button().IsActive());
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kHidden);
  EXPECT_FALSE(m_layer->GetLaunchState().state);
  launchState(true);
  frame();
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kAppearing);
}

// Icons from the table's logic: what shows, and what is refused.
TEST_F(InGameLayer, IconsFromTheTableAreCheckedAndRefusedOnesShowTheNotOkIcon) {
  struct Row {
    const char* name;
    bool enabled;
    const char* shown;  // the icon file, "" the movie's own
    bool logged;
  } const rows[] = {
      {"", true, "", false},
      {"", false, "gui_icon_not_ok.rvt", false},
      {"../x.rvt", true, "gui_icon_not_ok.rvt", true},
      {"a|b.rvt", true, "gui_icon_not_ok.rvt", true},
      {"a/b.rvt", false, "gui_icon_not_ok.rvt", true},
      {"a\\b.rvt", true, "gui_icon_not_ok.rvt", true},
      {"missing.rvt", true, "gui_icon_not_ok.rvt", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_log.messages.clear();
    launchState(true, row.enabled, 0, row.enabled ? row.name : "", row.enabled ? "" : row.name);
    frames(40);
    EXPECT_EQ(std::string(button().GetIconName().data(), size_t(button().GetIconName().length())), row.shown);
    EXPECT_EQ(logged("icon") > 0, row.logged) << m_log.text();
    EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kShown);
  }
  for (const char* name : {"icon.rvt", "a.b.rvt", "x"}) EXPECT_TRUE(InGameControls::IsSafeIconName(PureString(name)));
}

// The blank area follows the position the new state brings, in the same
// frame: none at Top and Bottom, the button's rectangle elsewhere.
TEST_F(InGameLayer, TheBlankAreaFollowsTheNewPositionAtOnce) {
  launchState(true, true, 4);
  frame();
  EXPECT_FALSE(hasBlankArea(2));
  launchState(true, true, 2);
  frame();
  EXPECT_TRUE(hasBlankArea(2)) << "Bottom to Right";
  launchState(true, true, 3);
  frame();
  EXPECT_FALSE(hasBlankArea(2)) << "Right to Top";
  launchState(true, true, 0);
  frame();
  EXPECT_TRUE(hasBlankArea(2)) << "Top to Default";
  launchState(false);
  frames(30);
  EXPECT_FALSE(hasBlankArea(2));
}

TEST_F(InGameLayer, AMouseHeldOnTheButtonHoldsTheLaunchAndAPadStillLaunches) {
  launchState(true);
  untilShown();
  draw();
  const s32 x = s32(m_plan.launch.x), y = s32(m_plan.launch.y);
  ASSERT_TRUE(hasBlankArea(2));
  // The blank area covers the button on the screen (fractions, y down).
  launchState(true, true, 0);
  frame();
  const Controller::sTouchBlankArea& area = controller.blankArea(0);
  EXPECT_EQ(area.m_key, 2);
  const f32 fx = f32(x) / f32(kWidth), fy = f32(y) / f32(kHeight);
  EXPECT_TRUE(fx > area.m_xMin && fx < area.m_xMax && fy > area.m_yMin && fy < area.m_yMax)
      << fx << "," << fy << " in " << area.m_xMin << ".." << area.m_xMax << ", " << area.m_yMin << ".." << area.m_yMax;
  EXPECT_NEAR(area.m_xMax - area.m_xMin, 86.0f / f32(kWidth), 0.01f);
  s_rig->pushMouseButton(x, y, true);
  frame();
  EXPECT_TRUE(controller.current().m_pressed & Controller::kLaunchBit);
  EXPECT_NE(controller.current().m_launchButton, 0);
  EXPECT_TRUE(button().IsPressed());
  for (int i = 0; i < 20; ++i) {
    frame();
    ASSERT_TRUE(controller.current().m_buttons & Controller::kLaunchBit) << "frame " << i;
    EXPECT_FLOAT_EQ(controller.current().m_launchValue, 1.0f);
    EXPECT_EQ(controller.current().m_launchSource, Controller::kLaunchAnalog);
  }
  s_rig->pushMouseButton(x, y, false);
  frames(2);
  EXPECT_FALSE(button().IsPressed());
  EXPECT_FALSE(controller.current().m_buttons & Controller::kLaunchBit);
  EXPECT_EQ(button().GetLockedTouch(), -1);
  // The controller's own launch (a game controller's A) is untouched.
  ASSERT_TRUE(s_rig->attachVirtualPad()) << SDL_GetError();
  frame();
  s_rig->padButton(SDL_CONTROLLER_BUTTON_A, true);
  bool launched = false;
  for (int i = 0; i < 4 && !launched; ++i) {
    frame();
    launched = controller.current().m_launchButton != 0;
  }
  s_rig->padButton(SDL_CONTROLLER_BUTTON_A, false);
  frames(2);
  EXPECT_TRUE(launched);
  EXPECT_EQ(button().GetAnimState(), cInGamePlaneButton::kShown);
}

TEST_F(InGameLayer, TapToLaunchIsOnWithTheButtonOffInPlayWithoutAGame) {
  struct Row {
    bool button;
    s32 mode;
    bool game;
    bool tap;
  } const rows[] = {
      {false, 0, false, true}, {false, 3, false, true}, {false, 0, true, false}, {false, 1, false, false},
      {false, 2, false, false}, {true, 0, false, false}, {true, 3, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.button << " mode " << row.mode << " game " << row.game);
    launchState(row.button);
    m_table->host().setOperatorMenuMode(row.mode, true);
    if (row.game) {
      m_table->host().gameBegin_(true);
    } else {
      m_table->host().onPyTableRestart();
    }
    frame();
    EXPECT_EQ(controller.tapToLaunch(), row.tap);
    EXPECT_EQ(controller.touchDisabled(), false) << "touch is switched only at activation";
  }
}

TEST_F(InGameLayer, TouchesFollowTheModeAtActivation) {
  for (s32 mode : {0, 1, 2, 3}) {
    m_layer->Deactivate(0);
    EXPECT_TRUE(controller.touchDisabled());
    m_table->host().setOperatorMenuMode(mode, true);
    m_layer->Activate(0);
    EXPECT_EQ(controller.touchDisabled(), mode == 1 || mode == 2) << mode;
  }
}

// The notify window, frame by frame (the window's clips are 15 frames).
TEST_F(InGameLayer, TheNotifyWindowOpensShowsItsTextForThreeSecondsAndCloses) {
  notify("Beat Ann");
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowHidden);
  frame();
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowOpening);
  EXPECT_FALSE(m_layer->IsNotifyWindowRdy());
  EXPECT_EQ(text16(m_layer->GetNotifyText()), u"Beat Ann");
  frames(16);
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowOpen);
  // The counter running meanwhile does not end the timed text: 3.0 s are
  // 180 frames.
  m_table->env.counter.active = true;
  m_table->env.counter.text = u"Next: Bob";
  int open = 17;
  for (; open < 400 && m_layer->GetWindowState() == cInGameGUILayer::kWindowOpen; ++open) {
    ++m_table->env.counter.update;
    frame();
  }
  EXPECT_NEAR(open, 181, 1);
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowClosing);
  frames(16);
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowHidden);
  EXPECT_TRUE(m_layer->IsNotifyWindowRdy());
  frame();
  EXPECT_TRUE(m_layer->IsNotifyCounterActive());
}

TEST_F(InGameLayer, ANewNotificationWhileOneIsOpenClosesTheWindowAndOpensItAgain) {
  notify("first");
  frames(20);
  ASSERT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowOpen);
  notify("second");
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowClosing);
  std::vector<s32> states;
  for (int i = 0; i < 40; ++i) {
    frame();
    if (states.empty() || states.back() != m_layer->GetWindowState()) states.push_back(m_layer->GetWindowState());
  }
  EXPECT_EQ(states, (std::vector<s32>{3, 0, 1, 2}));
  EXPECT_EQ(text16(m_layer->GetNotifyText()), u"second");
}

TEST_F(InGameLayer, MenuModesHideTheWindowAtOnceAndIgcOffLetsItClose) {
  notify("a");
  frames(20);
  m_table->host().setOperatorMenuMode(1, true);
  frame();
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowHidden);
  EXPECT_FALSE(visible(m_layer->GetNotifyWindow()));
  // Disabled, a notification is dropped and does not come later.
  notify("dropped");
  m_table->host().setOperatorMenuMode(0, true);
  frames(20);
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowHidden);
  // IGC off in play: the open window closes by its clip.
  notify("b");
  frames(20);
  ASSERT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowOpen);
  m_table->env.igc = false;
  frame();
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowClosing);
  frames(16);
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowHidden);
  notify("c");
  frame();
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowHidden) << "dropped while IGC is off";
}

TEST_F(InGameLayer, TheCounterTextChangesOnlyWithANewUpdateNumber) {
  InGameCounter& counter = m_table->env.counter;
  m_table->host().setDmdSizeOverride(2);
  counter.active = true;
  counter.update = 1;
  counter.text = u"one";
  frame();
  EXPECT_TRUE(m_layer->IsNotifyCounterActive());
  EXPECT_EQ(text16(m_layer->GetCounterText()), u"one");
  EXPECT_TRUE(visible(m_layer->GetNotifyTextNode()));
  counter.text = u"two";
  frames(2);
  EXPECT_EQ(text16(m_layer->GetCounterText()), u"one");
  counter.update = 2;
  frame();
  EXPECT_EQ(text16(m_layer->GetCounterText()), u"two");
  // A small display keeps the counter hidden.
  m_table->host().setDmdSizeOverride(1);
  counter.update = 3;
  frame();
  EXPECT_FALSE(visible(m_layer->GetNotifyTextNode()));
  counter.active = false;
  frame();
  EXPECT_FALSE(m_layer->IsNotifyCounterActive());
}

TEST_F(InGameLayer, AMovingPointerShowsTheCursorForNinetyFrames) {
  const s32 base = gApplet.cursorCounter();
  auto pointer = [&](s32 x, s32 y) {
    GUI::sTouchEventData event;
    event.m_TouchId = cInGameGUILayer::kPointerTouch;
    event.m_Phase = GUI::sTouchEventData::kMoved;
    event.m_X = x;
    event.m_Y = y;
    EXPECT_FALSE(m_layer->OnTouchEvent(event));
  };
  pointer(10, 20);
  EXPECT_EQ(gApplet.cursorCounter(), base + 1);
  frames(45);
  pointer(10, 20);  // still: the count goes on
  frames(44);
  EXPECT_TRUE(m_layer->IsCursorShown());
  frame();
  EXPECT_FALSE(m_layer->IsCursorShown());
  EXPECT_EQ(gApplet.cursorCounter(), base);
  frames(5);
  EXPECT_EQ(gApplet.cursorCounter(), base);
  EXPECT_EQ(m_layer->GetCursorCountdown(), 0);
  // The window's mouse moving with no button down is such a pointer.
  s_rig->pushMouseMotion(40, 50);
  frame();
  EXPECT_TRUE(m_layer->IsCursorShown());
  EXPECT_EQ(m_layer->GetCursorCountdown(), cInGameGUILayer::kCursorFrames);
  // Deactivation hides it.
  pointer(11, 20);
  m_layer->Deactivate(0);
  EXPECT_FALSE(m_layer->IsCursorShown());
  EXPECT_EQ(gApplet.cursorCounter(), base);
}

TEST_F(InGameLayer, TheStickNudgesUpOnlyAboveTheMiddleAndLetsGoOnRelease) {
  // The stick's movie on the table's GUI model, as the layer's.
  Rv::SharedPointer<cGUIRVMovie> movie = tableMovie("ingame_stick.cfg");
  ASSERT_TRUE(movie);
  GUI::cGUIComponentGroup group;
  auto* stick = new cInGameStickComponent(&group, movie, PureString("Root.Stick"), 9);
  group.Initialize();
  group.PostInitialize();
  group.Activate();
  EXPECT_TRUE(hasBlankArea(9));
  struct Row {
    f32 y;
    f32 nudgeY;  // after the stick's move, the record's value 0.25 before
  } const rows[] = {{0.9f, -0.9f}, {0.5f, -0.5f}, {0.0f, 0.25f}, {-0.5f, 0.25f}};
  for (const Row& row : rows) {
    controller.processGamepad();
    controller.guiCurrent().m_nudgeY = 0.25f;
    stick->Emulate({0.3f * 0.35f, row.y * 0.35f});
    EXPECT_NEAR(controller.current().m_nudgeY, row.nudgeY, 1e-5f) << row.y;
    EXPECT_NEAR(controller.current().m_nudgeX, 0.3f, 1e-5f) << row.y;
  }
  stick->FinishEmulation();
  controller.processGamepad();
  EXPECT_EQ(controller.current().m_nudgeY, 0.0f);
  EXPECT_EQ(controller.current().m_nudgeX, 0.0f);
  group.Deactivate();
  group.Deactivated();
  EXPECT_FALSE(hasBlankArea(9));
  movie->Hide();
}

TEST_F(InGameLayer, AFrameAllocatesNothing) {
  launchState(true);
  untilShown();
  notify("Beat Ann");
  m_table->env.counter.active = true;
  m_table->env.counter.text = u"Next";
  frames(20);
  rvtest::AllocationCounter allocations;
  for (int i = 0; i < 120; ++i) {
    ++m_table->env.counter.update;
    m_layer->Process(kFrame);
    m_layer->PreRenderTableGUI();
  }
  EXPECT_EQ(allocations.stop(), 0);
}

TEST_F(InGameLayer, SeenWithTheLaunchButtonInAndTheNotifyWindowOpen) {
  launchState(true);
  notify("Beat Ann (#2)");
  untilShown();
  frames(20);
  ASSERT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowOpen);
  EXPECT_TRUE(rvtest::matchesGolden("ingame_launch_notify", draw(), kWidth, kHeight, 8));
}

// A GUI model without the window's space: that element stays unbound
// (logged), the text and the button work.
TEST_F(InGameLayer, AModelLackingABoundSpaceLeavesThatElementUnbound) {
  close();
  m_log.messages.clear();
  std::string text = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/game/tablegui.txt");
  const size_t at = text.find("  node notify_window {");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, text.find("  node notify_text {") - at);
  std::string error;
  // The model's meshes and effects from the sources.
  const std::string bytes = rvtest::writeGuiModel(text, {{"pip_frame.obj", rvtest::readFile(std::string(RV_SOURCE_DIR) +
                                                                                              "/data/game/pip_frame.obj")},
                                                         {"counter.obj", rvtest::readFile(std::string(RV_SOURCE_DIR) +
                                                                                          "/data/game/counter.obj")}});
  ASSERT_FALSE(bytes.empty());
  open(std::vector<u8>(bytes.begin(), bytes.end()));
  EXPECT_GT(logged("notify_window"), 0u) << m_log.text();
  notify("still shown");
  frames(20);
  EXPECT_EQ(m_layer->GetWindowState(), cInGameGUILayer::kWindowOpen);
  EXPECT_TRUE(visible(m_layer->GetCompText()));
  launchState(true);
  untilShown();
}

// The touch plunger over a table with controller objects (a text skeleton
// read by the table's engine) and a description whose eleven "plunger="
// lines name "Launch" tenth and "Plunger_B" eleventh:
//   a  "Launch_A"             LauncherMode Right, processing
//   f  "Flipper"              not a launcher, processing
//   c  "Plunger_B"            LauncherMode Left, processing
//   d  "Ramp_Launch_control"  mode None, not processing
class InGamePlunger : public InGameLayer {
 protected:
  void describe(InGameTable& table) override {
    std::string lines;
    for (int i = 0; i < 9; ++i) lines += "plunger=Z" + std::to_string(i) + ":0:0:0.5:0.5\n";
    lines += "plunger=Launch:0.1:0.2:0.3:0.4\nplunger=Plunger_B:0.6:0:0.4:0.5\n";
    Rv::MemoryInputStream description(lines.data(), s32(lines.size()));
    parseTableCfg(description, table.info);
    const std::string skeleton =
        "setupTypeTable([\n    \"VTControllerInterface\",\n])\nbd = Test\n"
        "a = obj(0, \"Launch_A\")\na.LauncherMode = \"Right\"\na.processEnabled = True\n"
        "f = obj(0, \"Flipper\")\nf.processEnabled = True\n"
        "c = obj(0, \"Plunger_B\")\nc.LauncherMode = \"Left\"\nc.processEnabled = True\n"
        "d = obj(0, \"Ramp_Launch_control\")\n";
    Rv::MemoryInputStream in(skeleton.data(), s32(skeleton.size()));
    ASSERT_TRUE(table.table->ParseTxt(in, true));
  }
  VTControllerInterface* object(const char* name) {
    return dynamic_cast<VTControllerInterface*>(m_table->table->FindObjectByID(PureString(name)));
  }
  void enable(const char* name, bool on) { object(name)->SetprocessEnabled(on); }
  cSimpleInGamePlunger& plunger() { return *m_layer->GetPlunger(); }
  const Controller::Node& record() const { return controller.current(); }
  void startGame() {
    m_table->host().gameBegin_(true);
    frame();
  }
  // Whether a press at the pixel is taken by the zone (released after).
  bool zoneTakes(s32 x, s32 y) {
    s_rig->pushMouseButton(x, y, true);
    frame();
    const bool taken = plunger().GetArea()->IsProcessing();
    s_rig->pushMouseButton(x, y, false);
    frames(2);
    return taken;
  }
};

TEST_F(InGamePlunger, ServesTheFirstEnabledLauncherInItsZoneThenTheNext) {
  using Entry = cInGamePlungerBase::sPlungerEntry;
  const Rv::DynamicArray<Entry>& entries = plunger().GetEntries();
  ASSERT_EQ(entries.count(), 3) << "the two launchers and the launch control, not the flipper object";
  struct Row {
    const char* name;
    f32 x, y, width, height;
    u8 side;
  } const rows[] = {
      {"Launch_A", 0.1f, 0.2f, 0.3f, 0.4f, cInGamePlungerBase::kSideLeft},
      // The eleventh line is not read: its own default zone.
      {"Plunger_B", 0.0f, 0.25f, 0.5f, 0.75f, cInGamePlungerBase::kSideLeft},
      {"Ramp_Launch_control", 0.5f, 0.25f, 0.5f, 0.75f, cInGamePlungerBase::kSideRight},
  };
  for (s32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(entries[i].object, object(rows[i].name));
    EXPECT_FLOAT_EQ(entries[i].x, rows[i].x);
    EXPECT_FLOAT_EQ(entries[i].y, rows[i].y);
    EXPECT_FLOAT_EQ(entries[i].width, rows[i].width);
    EXPECT_FLOAT_EQ(entries[i].height, rows[i].height);
    EXPECT_EQ(entries[i].side, rows[i].side);
  }
  // Dead until a game runs.
  frame();
  EXPECT_EQ(plunger().GetCurrentIndex(), cInGamePlungerBase::kNoEntry);
  EXPECT_FALSE(zoneTakes(64, 192));
  startGame();
  EXPECT_EQ(plunger().GetCurrentIndex(), 0);
  // Launch_A's zone: x 32..128, y 96..288 of the 320 x 480 screen.
  EXPECT_TRUE(zoneTakes(64, 192));
  EXPECT_FALSE(zoneTakes(140, 192));
  EXPECT_FALSE(zoneTakes(64, 300));
  enable("Launch_A", false);
  frame();
  EXPECT_EQ(plunger().GetCurrentIndex(), 1);
  EXPECT_TRUE(zoneTakes(140, 400));
  enable("Plunger_B", false);
  frame();
  EXPECT_EQ(plunger().GetCurrentIndex(), cInGamePlungerBase::kNoEntry);
  EXPECT_FALSE(zoneTakes(250, 400));
  enable("Ramp_Launch_control", true);
  frame();
  EXPECT_EQ(plunger().GetCurrentIndex(), 2);
  EXPECT_EQ(plunger().GetSide(), cInGamePlungerBase::kSideRight);
  EXPECT_TRUE(zoneTakes(250, 400));
  // The first one back takes over again.
  enable("Launch_A", true);
  frame();
  EXPECT_EQ(plunger().GetCurrentIndex(), 2) << "the current one stays while enabled";
  enable("Ramp_Launch_control", false);
  frame();
  EXPECT_EQ(plunger().GetCurrentIndex(), 0);
}

// Plunger_B's zone: x 0..160, y 120..480 (360 pixels high).
TEST_F(InGamePlunger, APullIsTheAnalogLaunchValueHeldToZeroToOne) {
  enable("Launch_A", false);
  startGame();
  ASSERT_EQ(plunger().GetCurrentIndex(), 1);
  struct Row {
    s32 from, to;
    f32 value;
    bool digital;
  } const rows[] = {
      {120, 300, 0.5f, false}, {120, 408, 0.8f, false}, {120, 412, 292.0f / 360.0f, true},
      {300, 390, 0.5f, false}, {300, 200, 0.0f, false},  // above the start point
      {300, 479, 179.0f / 180.0f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
    s_rig->pushMouseButton(80, row.from, true);
    frames(2);
    EXPECT_TRUE(plunger().IsEngaged());
    EXPECT_EQ(record().m_launchValue, 0.0f);
    s_rig->pushMouseMotion(80, row.to);
    frames(2);
    EXPECT_NEAR(record().m_launchValue, row.value, 1e-5f);
    EXPECT_EQ(record().m_launchSource, Controller::kLaunchAnalog);
    EXPECT_EQ(record().m_launchButton != 0, row.digital);
    s_rig->pushMouseButton(80, row.to, false);
    frames(2);
    EXPECT_FALSE(plunger().IsEngaged());
    EXPECT_EQ(record().m_launchValue, 0.0f);
    EXPECT_EQ(record().m_launchButton, 0);
  }
}

TEST_F(InGamePlunger, AHeldPullCancelsTheFlipperOfItsSideOnly) {
  enable("Launch_A", false);
  startGame();
  // A touch low on the left half outside any zone presses the left
  // flipper (Launch_A's side and zone are gone with it).
  enable("Plunger_B", false);
  frame();
  s_rig->pushMouseButton(80, 400, true);
  frames(2);
  EXPECT_NE(record().m_leftButton, 0) << "the controller's own touch";
  s_rig->pushMouseButton(80, 400, false);
  frames(2);
  enable("Plunger_B", true);
  frame();
  s_rig->pushMouseButton(80, 400, true);
  frame();
  EXPECT_EQ(record().m_leftButton, 0) << "cancelled at the touch-down";
  for (int i = 0; i < 5; ++i) {
    frame();
    EXPECT_EQ(record().m_leftButton, 0) << "frame " << i;
    EXPECT_EQ(record().m_leftPressure, 0.0f);
  }
  s_rig->pushMouseButton(80, 400, false);
  frames(2);
  s_rig->pushMouseButton(80, 400, true);
  frame();
  EXPECT_EQ(record().m_leftButton, 0);
  s_rig->pushMouseButton(80, 400, false);
  frames(2);
  // Without a launcher the same touch is a flipper again.
  enable("Plunger_B", false);
  frame();
  s_rig->pushMouseButton(80, 400, true);
  frames(2);
  EXPECT_NE(record().m_leftButton, 0);
  s_rig->pushMouseButton(80, 400, false);
  frames(2);
}

// The screen turned while the zone is live: the zone is laid out again
// for the display's new size (Plunger_B's default zone, the lower three
// quarters of the left half).
TEST_F(InGamePlunger, TurningTheScreenLaysTheZoneOutAgain) {
  enable("Launch_A", false);
  startGame();
  ASSERT_EQ(plunger().GetCurrentIndex(), 1);
  // 320 x 480: x 0..160, y 120..480.
  EXPECT_TRUE(zoneTakes(150, 130));
  EXPECT_FALSE(zoneTakes(150, 100));
  struct TurnBack {
    ~TurnBack() {
      EXPECT_TRUE(s_rig->turnWindow(kWidth, kHeight));
      s_rig->orientationFromWindow(false);
    }
  } turnBack;
  ASSERT_TRUE(s_rig->turnWindow(kHeight, kWidth));
  frames(2);
  // 480 x 320: x 0..240, y 80..320.
  EXPECT_TRUE(zoneTakes(230, 90));
  EXPECT_FALSE(zoneTakes(250, 300));
  EXPECT_FALSE(zoneTakes(230, 70));
}

// The hint by its states: not shown before the game, shown (its clip
// looping, the fingertip on screen) once a launcher serves a running game,
// hidden at the first pull and for good: by the plunger's states the hint
// teaches the gesture once per table load, so a lost ball (the launcher
// off, then on again for the next ball) does not bring it back.
TEST_F(InGamePlunger, TheHintShowsOnceUntilTheFirstPull) {
  const cGUIRVMovieNodeOwner& hint = plunger().GetHelperNode();
  ASSERT_TRUE(hint.IsValid()) << "the layer hands over Root.PlungerHelp";
  // The group shows and hides its child, the hint's node.
  cGUIRVMovieNode* picture = hint.GetNodeByName(PureString("Root"));
  ASSERT_NE(picture, nullptr);
  auto* animNode = dynamic_cast<cGUIRVAnimNode*>(hint.GetNodeByName(PureString("Anim")));
  ASSERT_NE(animNode, nullptr) << "the hint's animation";
  cGameGUIRVAnim& anim = animNode->GetAnim();
  ASSERT_NE(anim.GetAnimation(), nullptr) << "plunger_help.rva loaded";
  // The fingertip the animation shows and hides.
  Rv::Fp::Space* hand = m_table->host().guiModel().findSpaceByName(PureString("plunger_help_hand"));
  ASSERT_NE(hand, nullptr);
  const std::vector<u8> without = draw();
  frame();
  EXPECT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintNotShown);
  EXPECT_FALSE(picture->IsVisible());
  EXPECT_FALSE(hand->isVisibleInTree());
  startGame();
  EXPECT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintShowing);
  EXPECT_TRUE(picture->IsVisible());
  EXPECT_TRUE(anim.IsPlaying());
  EXPECT_TRUE(anim.IsLooping());
  EXPECT_EQ(anim.GetActiveClip(), 0);
  // A second and a half on (past the clip's end: it loops), the fingertip
  // is half way down the zone.
  frames(90 + 42);
  EXPECT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintShowing);
  EXPECT_TRUE(anim.IsPlaying());
  EXPECT_TRUE(hand->isVisibleInTree());
  EXPECT_TRUE(rvtest::matchesGolden("ingame_plunger_hint", draw(), kWidth, kHeight, 8));
  // A deactivation and reactivation of the layer brings it back.
  m_layer->Deactivate(0);
  m_layer->Activate(0);
  frame();
  EXPECT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintShowing);
  EXPECT_TRUE(picture->IsVisible());
  EXPECT_TRUE(anim.IsPlaying());
  // The first pull ends it for this table: the clip's end pose, where
  // nothing shows, also while the pull is held.
  s_rig->pushMouseButton(64, 192, true);
  frames(2);
  EXPECT_TRUE(plunger().IsEngaged());
  EXPECT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintDone);
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_FLOAT_EQ(anim.GetTime(), anim.GetClipEnd());
  EXPECT_FALSE(hand->isVisibleInTree());
  EXPECT_TRUE(draw() == without) << "nothing of the hint on screen";
  s_rig->pushMouseButton(64, 192, false);
  frames(2);
  EXPECT_FALSE(hand->isVisibleInTree());
  // The ball lost (the launcher off, then on again for the next ball)
  // does not bring it back.
  enable("Launch_A", false);
  enable("Plunger_B", false);
  frame();
  enable("Launch_A", true);
  frames(3);
  EXPECT_EQ(plunger().GetCurrentIndex(), 0);
  EXPECT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintDone);
  m_layer->Deactivate(0);
  m_layer->Activate(0);
  frames(90);
  EXPECT_FALSE(picture->IsVisible());
  EXPECT_FALSE(hand->isVisibleInTree());
}

// A hint put away with the layer (a pause) whose game is over when the
// layer comes back (the table restarted meanwhile) is finished in its
// clip's end pose: the fingertip does not stay on screen where the clip
// stopped.
TEST_F(InGamePlunger, AHintWhoseGameEndedWhileItWasAwayEndsHidden) {
  Rv::Fp::Space* hand = m_table->host().guiModel().findSpaceByName(PureString("plunger_help_hand"));
  ASSERT_NE(hand, nullptr);
  auto* animNode = dynamic_cast<cGUIRVAnimNode*>(plunger().GetHelperNode().GetNodeByName(PureString("Anim")));
  ASSERT_NE(animNode, nullptr);
  startGame();
  frames(42);
  ASSERT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintShowing);
  ASSERT_TRUE(hand->isVisibleInTree());
  m_layer->Deactivate(0);
  m_table->host().onPyTableRestart();
  m_layer->Activate(0);
  frames(3);
  EXPECT_EQ(plunger().GetHintState(), cInGamePlungerBase::kHintDone);
  EXPECT_FALSE(animNode->GetAnim().IsPlaying());
  EXPECT_FALSE(hand->isVisibleInTree());
}

// The drawn plunger on its movie (ingame_plunger.cfg on the table's GUI
// model): the pull is measured along "PlungerArea"; a touch on "Area" is
// given at a point of "PlungerArea"'s own height, p from its end at -y
// (0) to its end at +y (1), converted to camera space as the layer does.
TEST_F(InGamePlunger, TheDrawnPlungerMeasuresThePullAlongItsArea) {
  Rv::SharedPointer<cGUIRVMovie> movie = tableMovie("ingame_plunger.cfg");
  ASSERT_TRUE(movie);
  GUI::cGUIComponentGroup group;
  auto* drawn = new cInGamePlunger(&group, movie, PureString("Root.Plunger"), 7);
  group.Initialize();
  group.PostInitialize();
  ASSERT_EQ(drawn->GetEntries().count(), 3);
  m_table->host().gameBegin_(true);
  group.Activate();
  group.Update(kFrame);
  ASSERT_EQ(drawn->GetCurrentIndex(), 0);
  EXPECT_EQ(drawn->GetVisibility(), cInGamePlunger::kShown) << "shown at once without a visibility clip";
  EXPECT_TRUE(drawn->GetPullArea().IsActive());
  auto* pull = dynamic_cast<cGUIRVRectangleAreaNode*>(movie->GetNode(PureString("Root.Plunger.PlungerArea")));
  ASSERT_NE(pull, nullptr);
  ASSERT_NE(pull->GetRectangle(), nullptr);
  const Rv::Matrix_float& world = pull->GetRectangle()->getWorldMatrix();
  const Rv::Vector3_float normal = Rv::cross(world.getColumn(0), world.getColumn(1));
  // A ray through the point of "PlungerArea" at p, crossing its plane half
  // way.
  const auto at = [&](f32 p, auto& event) {
    const Rv::Point3_float point = world.transformPoint(Rv::Point3_float(0.0f, (p - 0.5f) * pull->GetHeight(), 0.0f));
    event.m_Point = Rv::Point3_float(point.x + normal.x, point.y + normal.y, point.z + normal.z);
    event.m_Vector = Rv::Vector3_float(-2.0f * normal.x, -2.0f * normal.y, -2.0f * normal.z);
  };
  GUI::cGUITouchInputHandler& area = const_cast<cGUITouchArea&>(drawn->GetPullArea());
  struct Row {
    f32 p;
    f32 pressure;
  } const rows[] = {{0.04f, 0.0f}, {0.3f, 0.3f}, {0.5f, 0.5f}, {0.96f, 1.0f}, {1.1f, 0.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.p);
    GUI::sTouchEventData touch;
    touch.m_TouchId = 1;
    touch.m_Phase = GUI::sTouchEventData::kBegan;
    touch.m_Flags = GUI::sTouchEventData::kConverted;
    at(0.2f, touch);
    ASSERT_TRUE(area.OnTouchEvent(touch));
    GUI::sGestureData start;
    start.m_TouchId = 1;
    start.m_Type = GUI::sGestureData::kStart;
    start.m_Flags = GUI::sGestureData::kConverted;
    at(0.2f, start);
    area.OnGesture(start);
    GUI::sGestureData move;
    move.m_TouchId = 1;
    move.m_Type = GUI::sGestureData::kMove;
    move.m_Flags = GUI::sGestureData::kConverted;
    at(row.p, move);
    area.OnGesture(move);
    controller.processGamepad();
    group.Update(kFrame);
    EXPECT_TRUE(drawn->IsEngaged());
    EXPECT_NEAR(controller.current().m_launchValue, row.pressure, 1e-4f);
    EXPECT_EQ(controller.current().m_launchSource, Controller::kLaunchAnalog);
    area.InvalidateTouch();
    controller.processGamepad();
    group.Update(kFrame);
    EXPECT_FALSE(drawn->IsEngaged());
  }
  group.Deactivate();
  group.Deactivated();
  movie->Hide();
}

TEST_F(InGameLayer, ATableWithoutLaunchersLeavesThePlungerInert) {
  cSimpleInGamePlunger* plunger = m_layer->GetPlunger();
  ASSERT_NE(plunger, nullptr);
  EXPECT_EQ(plunger->GetId(), cInGameGUILayer::kPlungerId);
  EXPECT_EQ(plunger->GetEntries().count(), 0);
  m_table->host().gameBegin_(true);
  s_rig->pushMouseButton(250, 400, true);
  frames(3);
  EXPECT_EQ(plunger->GetCurrentIndex(), cInGamePlungerBase::kNoEntry);
  EXPECT_FALSE(plunger->GetArea()->IsProcessing());
  EXPECT_EQ(plunger->GetHintState(), cInGamePlungerBase::kHintNotShown);
  EXPECT_NE(controller.current().m_rightButton, 0) << "the touch is the right flipper's";
  s_rig->pushMouseButton(250, 400, false);
  frames(2);
}

}  // namespace
