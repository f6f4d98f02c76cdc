// Screens, component groups and screen collections in the GUI rig (one
// headless context for the suite): the screen's phases with handlers whose
// steps take frames, the group's activation and busy components, focus,
// and navigation with both navigators as a table of operations and the
// histories they leave, with the refused navigations.
#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/scene/Scene.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using GUI::cGUIScreen;
using rvtest::GuiRigScreens;
using rvtest::RecordingComponent;
using rvtest::RecordingScreenHandler;
using Rv::PureString;

constexpr f32 kDt = rvtest::GuiRig::kFrameTime;

class GuiScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cClassRTIRegistry::GetInstance().Initialize();
    s_rig = new rvtest::GuiRig();
    if (!s_rig->error().empty()) return;
    s_rig->addFile("gui/preinit.cfg", "");
    for (const char* name : {"a", "b", "c", "e", "s"}) s_rig->addFile(std::string("gui/") + name + ".cfg", rvtest::kGroupMovie);
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    delete s_rig;
    s_rig = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    RecordingScreenHandler::journal = &m_journal;
  }
  void TearDown() override {
    RecordingScreenHandler::journal = nullptr;
    if (m_screens) m_screens->Drop();
    if (HasFailure()) ADD_FAILURE() << "the GUI log:\n" << m_log.text();
  }
  // A collection of the screens a, b, c, e and s (and "bad", whose movie
  // does not exist), loaded.
  GuiRigScreens& screens(bool qb3 = false) {
    m_screens = GuiRigScreens::Make("screens");
    m_screens->SetScene(&m_scene);
    for (const char* name : {"a", "b", "c", "e", "s"}) m_screens->Add(name, (std::string(name) + ".cfg").c_str());
    m_screens->Add("bad", "missing.cfg");
    if (qb3) {
      m_screens->SetNavigator(Rv::SharedPointer<GUI::cGUIScreenCollectionNavigationInterface>(
          new GUI::cQB3GUIScreenCollectionNavigator()));
    }
    m_screens->Load(*s_rig);
    m_journal.clear();
    for (cGUIScreen* s : m_screens->GetScreens()) dynamic_cast<RecordingScreenHandler*>(s->GetHandler())->calls.clear();
    return *m_screens;
  }
  cGUIScreen* screen(const char* name) const { return m_screens->GetScreenByName(PureString(name)); }
  std::vector<std::string> journalOf(const char* name) const {
    std::vector<std::string> found;
    const std::string prefix = std::string(name) + ":";
    for (const std::string& entry : m_journal) {
      if (entry.rfind(prefix, 0) == 0) found.push_back(entry.substr(prefix.size()));
    }
    return found;
  }
  bool logged(const std::string& text) const {
    for (const std::string& m : m_log.messages) {
      if (m.find(text) != std::string::npos) return true;
    }
    return false;
  }

  static inline rvtest::GuiRig* s_rig = nullptr;
  Rv::Fp::Scene m_scene;
  GuiRigScreens* m_screens = nullptr;
  std::vector<std::string> m_journal;
  rvtest::LogCapture m_log{GUI::log_gui};
};

// --- Screens.

TEST_F(GuiScreensTest, PhasesFollowTheHandlersSteps) {
  GuiRigScreens& c = screens();
  cGUIScreen& a = *screen("a");
  RecordingScreenHandler& ha = *c.Handler("a");
  // Instant steps: running within Activate.
  a.Activate(7);
  EXPECT_EQ(a.GetPhase(), cGUIScreen::kRunning);
  EXPECT_TRUE(a.IsActive());
  EXPECT_TRUE(a.GetMovie()->IsShown());
  EXPECT_EQ(ha.calls, (std::vector<std::string>{"Activate 7", "PreActivated", "StartActivation", "Activated"}));
  a.Deactivate(3);
  EXPECT_EQ(a.GetPhase(), cGUIScreen::kIdle);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(a.GetMovie()->IsShown());
  EXPECT_EQ(ha.calls.back(), "Deactivated");

  // Steps of three frames each: activation ends on the seventh frame, the
  // deactivation on the fourth.
  cGUIScreen& b = *screen("b");
  RecordingScreenHandler& hb = *c.Handler("b");
  hb.preFrames = hb.activateFrames = hb.deactivateFrames = 3;
  b.Activate(0);
  EXPECT_EQ(b.GetPhase(), cGUIScreen::kPreActivation);
  s32 frame = 0;
  while (b.GetPhase() != cGUIScreen::kRunning && frame < 20) {
    b.Update(kDt);
    ++frame;
    if (frame == 4) EXPECT_EQ(b.GetPhase(), cGUIScreen::kActivation);
  }
  EXPECT_EQ(frame, 7);
  b.Deactivate(0);
  for (frame = 0; b.IsActive() && frame < 20;) {
    EXPECT_EQ(b.GetPhase(), cGUIScreen::kDeactivation);
    b.Update(kDt);
    ++frame;
  }
  EXPECT_EQ(frame, 4);

  // Deactivate during pre-activation ends the screen without the handler's
  // Deactivate.
  hb.calls.clear();
  b.Activate(0);
  b.Deactivate(9);
  EXPECT_FALSE(b.IsActive());
  EXPECT_EQ(hb.calls, (std::vector<std::string>{"Activate 0", "Deactivated"}));
  // On an inactive screen it does nothing.
  b.Deactivate(9);
  EXPECT_EQ(hb.calls.size(), 2u);
}

TEST_F(GuiScreensTest, InputReachesOnlyARunningScreen) {
  GuiRigScreens& c = screens();
  cGUIScreen& a = *screen("a");
  RecordingScreenHandler& h = *c.Handler("a");
  h.takesButtons = h.takesTouches = true;
  h.preFrames = h.activateFrames = h.deactivateFrames = 1;
  const auto offer = [&] {
    GUI::sButtonEventData button;
    GUI::sTouchEventData touch;
    GUI::sGestureData gesture;
    const bool button_taken = a.OnButtonEvent(button);
    const bool touch_taken = a.OnTouchEvent(touch);
    a.OnGestureEvent(gesture);
    return button_taken && touch_taken;
  };
  // Each step takes one frame more than the call that starts it.
  const struct {
    const char* step;
    cGUIScreen::ePhase phase;
  } steps[] = {{"", cGUIScreen::kIdle},           {"activate", cGUIScreen::kPreActivation},
               {"frame", cGUIScreen::kPreActivation}, {"frame", cGUIScreen::kActivation},
               {"frame", cGUIScreen::kRunning},      {"deactivate", cGUIScreen::kDeactivation}};
  for (const auto& s : steps) {
    const std::string step = s.step;
    if (step == "activate") a.Activate(0);
    if (step == "frame") a.Update(kDt);
    if (step == "deactivate") a.Deactivate(0);
    SCOPED_TRACE(s.phase);
    ASSERT_EQ(a.GetPhase(), s.phase);
    const s32 before = h.buttons + h.touches + h.gestures;
    const bool running = s.phase == cGUIScreen::kRunning;
    EXPECT_EQ(offer(), running);  // the handler takes both while running
    EXPECT_EQ(h.buttons + h.touches + h.gestures - before, running ? 3 : 0);
  }
}

// A navigation component on no node: focus by the layout, touches by a
// flag.
class NavDouble : public cBasicNavComponent {
 public:
  using cBasicNavComponent::cBasicNavComponent;
  void Activate() override {
    SetFlag(kActive, true);
    ActivateTouch();
  }
  void Deactivate() override { SetFlag(kActive, false); }
  void Deactivated() override {}
  void SetupNodes() override { ++setups; }
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData&) const override { return true; }
  bool OnTouchEvent(GUI::sTouchEventData& e) override { return TrackTouch(e); }
  s32 setups = 0;
};

TEST_F(GuiScreensTest, GroupsActivateEnabledComponentsAndWaitForBusyOnes) {
  GuiRigScreens& c = screens();
  cGUIScreen& a = *screen("a");
  GUI::cGUIComponentGroup& group = a.GetComponentGroup();
  auto* quick = new RecordingComponent(&group, 1);
  auto* slow = new RecordingComponent(&group, 2, 3);
  auto* off = new RecordingComponent(&group, 3);
  off->SetFlag(GUI::cGUIComponent::kEnabled, false);
  EXPECT_EQ(group.GetComponent(2), slow);
  EXPECT_EQ(group.GetComponent(99), nullptr);

  a.Activate(0);
  EXPECT_EQ(quick->activations + slow->activations + off->activations, 2);
  group.ActivateComponent(3);
  EXPECT_EQ(off->activations, 1);
  group.ActivateComponent(99);  // nothing
  group.DeactivateComponent(99, true);

  // Events reach the handler with the component's id.
  slow->GenerateEvent(4);
  EXPECT_EQ(c.Handler("a")->events, (std::vector<std::pair<s32, s32>>{{4, 2}}));

  // The screen's default deactivation waits until no component is busy.
  a.Deactivate(0);
  EXPECT_TRUE(group.IsProcessing());
  s32 frames = 0;
  while (a.IsActive() && frames < 10) {
    a.Update(kDt);
    ++frames;
  }
  // Busy for three updates: the one of Deactivate and two frames.
  EXPECT_EQ(frames, 2);
  EXPECT_FALSE(group.IsProcessing());
  EXPECT_EQ(quick->finished, 1);
  // Inactive: DeactivateComponent with finish does nothing.
  group.DeactivateComponent(1, true);
  EXPECT_EQ(quick->deactivations, 1);
  EXPECT_EQ(quick->finished, 1);
  // A component deleted by its creator leaves the group's list.
  delete off;
  EXPECT_EQ(group.GetComponentCount(), 2);
  EXPECT_EQ(group.GetComponent(3), nullptr);
}

TEST_F(GuiScreensTest, NavigationComponentsTakeFocusAndTouchThroughTheirParts) {
  screens();
  cGUIScreen& a = *screen("a");
  auto* one = new NavDouble(&a.GetComponentGroup(), 1);
  auto* two = new NavDouble(&a.GetComponentGroup(), 2);
  for (NavDouble* n : {one, two}) n->SetFlag(GUI::cGUIComponent::kNavigable, true);
  a.GetNavigationLayout().SetVLink(&one->GetNavigationNode(), &two->GetNavigationNode());
  a.GetNavigationLayout().SetDefault(&one->GetNavigationNode());
  // Both parts are interfaces of the class.
  const cObjectPtr object(one, one->GetClass());
  EXPECT_EQ(object.GetInterface<GUI::cGUINavigationNode>(), &one->GetNavigationNode());
  EXPECT_EQ(object.GetInterface<GUI::cGUITouchInputHandler>(), &one->GetTouchInputHandler());
  a.AutoRegisterTouchableComponents(true);
  EXPECT_EQ(a.GetTouchHandler().GetHandlerCount(), 2);
  EXPECT_EQ(a.GetTouchHandler().GetHandler(0), &one->GetTouchInputHandler());
  a.PostInitialize();
  EXPECT_EQ(one->setups, 1);
  a.Activate(0);
  a.GetNavigationLayout().Enable();
  EXPECT_TRUE(one->IsFocused());

  // Focus flag 16 follows SetFocused.
  two->GetNavigationNode().SetFocused();
  EXPECT_TRUE(two->HasFlag(GUI::cGUIComponent::kFocused));
  EXPECT_FALSE(one->HasFlag(GUI::cGUIComponent::kFocused));
  one->GetNavigationNode().SetFocused();
  EXPECT_TRUE(one->IsFocused());
  EXPECT_FALSE(two->IsFocused());

  // A touch tracked by the touch part focuses through OnTouchEnter.
  GUI::sTouchEventData touch;
  touch.m_TouchId = 5;
  EXPECT_TRUE(a.OnTouchEvent(touch));
  EXPECT_TRUE(one->GetTouchInputHandler().IsTouchOver(5));
  a.Deactivate(0);
}

// A component made of touchable parts (a table collection and its icons)
// adds them itself.
class PartsDouble : public NavDouble {
 public:
  using NavDouble::NavDouble;
  void AddTo(GUI::cGUITouchHandler* handler) override {
    cBasicNavComponent::AddTo(handler);
    if (part) part->AddTo(handler);
  }
  NavDouble* part = nullptr;
};

TEST_F(GuiScreensTest, AScreenRegistersTheTouchPartsAComponentAdds) {
  screens();
  cGUIScreen& a = *screen("a");
  auto* owner = new PartsDouble(&a.GetComponentGroup(), 1);
  // The part belongs to another screen's group: only the owner brings it.
  owner->part = new NavDouble(&screen("b")->GetComponentGroup(), 2);
  a.AutoRegisterTouchableComponents(true);
  ASSERT_EQ(a.GetTouchHandler().GetHandlerCount(), 2);
  EXPECT_EQ(a.GetTouchHandler().GetHandler(0), &owner->GetTouchInputHandler());
  EXPECT_EQ(a.GetTouchHandler().GetHandler(1), &owner->part->GetTouchInputHandler());
  // Registered again, nothing is there twice.
  a.AutoRegisterTouchableComponents(false);
  EXPECT_EQ(a.GetTouchHandler().GetHandlerCount(), 2);
}

// --- Navigation.

struct NavRow {
  const char* name;
  bool qb3;
  const char* slow;  // screens whose deactivation takes 3 frames
  const char* ops;
  const char* history;
  const char* current;
  const char* deactivating;
  const char* never;  // "screen:Call" that must not be journaled after the last op
};

// Operations, separated by ';': "E x" NavToEntryPoint, "F x" NavForward,
// "B n" NavBack, "T x" NavBackTo, "P" NavBackPrevious, "FE x y"
// NavForwardFromEntryPoint, "D" Deactivate, "W n" n frames.
const NavRow kNavRows[] = {
    {"forward to the current screen does nothing", false, "", "E a; F a", "a", "a", "", "a:Deactivate 0"},
    {"back leaves b drawn beneath a", false, "b", "E a; F b; B 1", "a", "a", "b", ""},
    {"b finishes beneath a", false, "b", "E a; F b; B 1; W 4", "a", "a", "", ""},
    {"back two never activates b", false, "", "E a; F b; F c; B 2", "a", "a", "", "b:Activate 0"},
    {"back beyond the history does nothing", false, "", "E a; F b; B 2", "a b", "b", "", ""},
    {"a deactivating screen re-entered leaves the list", false, "b", "E a; F b; B 1; F b", "a b", "b", "", ""},
    {"back to the screen two below pops two", false, "", "E a; F b; F c; T a", "a", "a", "", ""},
    {"forward from the entry point returns to it", false, "", "FE e s; B 1", "e", "e", "", ""},
    {"back to the entry point", false, "", "E a; F b; F c; F s; N", "a", "a", "", ""},
    {"inactive collections forget their history", false, "a", "E a; F b; D; W 4", "", "", "", ""},
    {"qb3 pops one entry whatever n", true, "", "E a; F b; F c; B 2; W 1", "a b", "b", "", ""},
    {"qb3 back to the previous visit", true, "", "E a; F b; F c; P; W 1", "a b", "b", "", ""},
    {"unknown screen: nothing changes", false, "", "E a; F b; F zz", "a b", "b", "", "b:Deactivate 0"},
    {"unknown entry point: nothing changes", false, "", "E a; F b; E zz; FE a zz; FE zz a", "a b", "b", "",
     "b:Deactivate 0"},
    {"a screen without its movie is refused", false, "", "E a; F bad", "a", "a", "", "a:Deactivate 0"},
};

class GuiNavigationTest : public GuiScreensTest, public ::testing::WithParamInterface<NavRow> {};

TEST_P(GuiNavigationTest, OperationsLeaveTheirHistories) {
  const NavRow& row = GetParam();
  GuiRigScreens& c = screens(row.qb3);
  std::istringstream slow(row.slow);
  for (std::string name; slow >> name;) c.Handler(name.c_str())->deactivateFrames = 3;
  std::string ops = row.ops;
  for (size_t start = 0; start < ops.size();) {
    size_t end = ops.find(';', start);
    if (end == std::string::npos) end = ops.size();
    std::istringstream op(ops.substr(start, end - start));
    start = end + 1;
    std::string kind, x, y;
    op >> kind >> x >> y;
    m_journal.clear();
    const PureString px(x.data(), s32(x.size())), py(y.data(), s32(y.size()));
    if (kind == "E") c.Activate(px, 0);
    if (kind == "F") c.NavForward(px, 0, 0);
    if (kind == "B") c.NavBack(u32(std::stoi(x)), 0, 0);
    if (kind == "T") c.NavBackTo(px, 0, 0);
    if (kind == "P") c.NavBackPrevious(0, 0);
    if (kind == "N") c.NavBackToEntryPoint(0, 0);
    if (kind == "FE") c.NavForwardFromEntryPoint(px, py, 0, 0);
    if (kind == "D") c.Deactivate(0);
    if (kind == "W") {
      for (s32 i = 0; i < std::stoi(x); ++i) c.Process(kDt);
    }
  }
  EXPECT_EQ(c.History(), row.history);
  cGUIScreen* current = c.GetCurrentScreen();
  EXPECT_EQ(current ? std::string(current->GetName().data(), size_t(current->GetName().length())) : "",
            row.current);
  EXPECT_EQ(c.Deactivating(), row.deactivating);
  if (current) EXPECT_EQ(current->GetPhase(), cGUIScreen::kRunning);
  if (*row.never) {
    for (const std::string& entry : m_journal) EXPECT_NE(entry, row.never);
  }
  // What is drawn beneath: the deactivating screens render before the
  // current one, and each of them is still shown.
  for (cGUIScreen* s : c.GetDeactivatingScreens()) {
    EXPECT_TRUE(s->IsActive());
    EXPECT_TRUE(s->GetMovie()->IsShown());
  }
  if (std::string(row.name).find("unknown") != std::string::npos) EXPECT_TRUE(logged("\"zz\"")) << row.name;
  if (std::string(row.name).find("movie") != std::string::npos) {
    EXPECT_TRUE(logged("\"bad\""));
    EXPECT_FALSE(screen("bad")->IsLoaded());
  }
  EXPECT_EQ(c.IsActive(), *row.current != 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, GuiNavigationTest, ::testing::ValuesIn(kNavRows),
                         [](const ::testing::TestParamInfo<NavRow>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(u8(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(GuiScreensTest, ScreensFromHandlerClassNames) {
  GuiRigScreens& c = screens();
  EXPECT_NE(c.AddScreen(PureString("cGuiRigRecordingScreenHandler"), PureString("n"), PureString("a.cfg")), nullptr);
  EXPECT_EQ(c.AddScreen(PureString("cNoSuchHandler"), PureString("m"), PureString("a.cfg")), nullptr);
  EXPECT_TRUE(logged("\"cNoSuchHandler\""));
  EXPECT_TRUE(logged("\"m\""));
  // A class that is no screen handler is refused too.
  EXPECT_EQ(c.AddScreen(PureString("cGuiRigScreens"), PureString("k"), PureString("a.cfg")), nullptr);
  EXPECT_EQ(c.GetScreenByName(PureString("m")), nullptr);
  // No class name: the base handler.
  cGUIScreen* plain = c.AddScreen(PureString(""), PureString("plain"), PureString("a.cfg"));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->GetHandler(), nullptr);
  EXPECT_EQ(plain->GetHandler()->GetClass(), &GUI::cGUIScreenHandler::s_ClassRTI);
  EXPECT_EQ(plain->GetHandler()->GetScreen(), plain);
  ASSERT_NE(c.GetScreenByName(PureString("n")), nullptr);
  EXPECT_NE(dynamic_cast<RecordingScreenHandler*>(c.GetScreenByName(PureString("n"))->GetHandler()), nullptr);
  // Navigating to the refused screen changes nothing.
  c.Activate(PureString("a"), 0);
  c.NavForward(PureString("m"), 0, 0);
  EXPECT_EQ(c.History(), "a");

  // Navigators are made by name too; a new one takes over at once.
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cQB3GUIScreenCollectionNavigator"));
  ASSERT_NE(rti, nullptr);
  EXPECT_TRUE(rti->IsInstanceOf(&GUI::cGUIScreenCollectionNavigationInterface::s_ClassRTI));
  auto* made = static_cast<GUI::cGUIScreenCollectionNavigationInterface*>(rti->CreateObject().m_Object);
  c.SetNavigator(Rv::SharedPointer<GUI::cGUIScreenCollectionNavigationInterface>(made));
  c.NavForward(PureString("b"), 0, 0);
  c.NavForward(PureString("c"), 0, 0);
  EXPECT_EQ(c.GetVisitLog().count(), 2);  // the variant keeps a visit log
  c.NavBack(2, 0, 0);
  EXPECT_EQ(c.History(), "a b");
}

}  // namespace
