// Dials, linear switches and the on-screen stick on a small movie in the
// GUI rig (one headless context for the suite), driven by converted
// touches and gestures as the touch handler hands them over: drags that
// wrap the strip, releases that settle, coasts, taps, button steps, a
// linked pair, clamped switches, degenerate dials, and the stick's values,
// callbacks, driven mode and a stick without travel.
#include "GUI/Components/DialSwitch.h"
#include "GUI/Components/OnScreenStick.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiWindowSuite.h"
#include "support/TextureFileBytes.h"

#include "rv/graphics/Gamepad.h"

#include "rv/scene/Transformable_MaxRectangle.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kDt = 1.0f / 60.0f;

// Five option planes (0.1 x 0.08, one colour each) for the drawn dial.
std::string switchesModel() {
  const char* const colours[] = {"1 0 0 1", "0 1 0 1", "0 0 1 1", "1 1 0 1", "1 0 1 1"};
  std::string text;
  for (int i = 0; i < 5; ++i) {
    text += "material o" + std::to_string(i) + " effect gui_text.fx priority 2\nparam alpha float 1\n";
    text += std::string("param color float4 ") + colours[i] + "\n";
    text += "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n";
    text += "param textureSampler texture white.rvt\n";
  }
  text += "node switches {\n";
  for (int i = 0; i < 5; ++i) {
    text += "  node plane_" + std::to_string(i) + " {\n    mesh opt.obj material o" + std::to_string(i) + "\n  }\n";
  }
  return rvtest::writeGuiModel(
      text +
      "  node camera {\n    camera ortho -0.32 0.32 -0.32 0.32 0.1 100\n    translate 0 0 10\n  }\n"
      "  node dial_area {\n    rectangle 2 1\n  }\n"
      "  node stick_area {\n    rectangle 2 2\n  }\n"
      "  node window {\n    rectangle 0.5 0.1\n  }\n"
      "}\n",
      {{"opt.obj", "v -0.05 -0.04 0\nv 0.05 -0.04 0\nv 0.05 0.04 0\nv -0.05 0.04 0\n"
                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"}});
}

const char* const kMovie =
    "Root = { Class = cGUIRVModelNode File = switches.rvm\n"
    "  Dial = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = dial_area } }\n"
    "  Stick = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = stick_area } }\n"
    "  Drawn = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = window }\n"
    "    O0 = { Class = cGUIRVPlaneNode Plane = plane_0 } O1 = { Class = cGUIRVPlaneNode Plane = plane_1 }\n"
    "    O2 = { Class = cGUIRVPlaneNode Plane = plane_2 } O3 = { Class = cGUIRVPlaneNode Plane = plane_3 }\n"
    "    O4 = { Class = cGUIRVPlaneNode Plane = plane_4 } }\n"
    "}\n";

using rvtest::Finger;

// `count` options one unit wide along the horizontal, centres at i + 0.5
// (strip length count), on "Root.Dial", with a button speed of 3 and a
// scroller of 4 units/s, 8 units/s^2.
template <class Base>
class UnitOptions : public Base {
 public:
  UnitOptions(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, s32 id, s32 count)
      : Base(group, movie, PureString("Root.Dial"), id), m_Count(count) {
    this->SetOrientation(cDialSwitchBaseComponent::kHorizontal);
    this->SetButtonSpeed(3.0f);
    this->GetScroller().m_MaxSpeed = 4.0f;
    this->GetScroller().m_Acceleration = 8.0f;
    this->GetScroller().m_Deceleration = 8.0f;
  }
  void InitOptions() override { this->m_StripLength = f32(m_Count); }
  void DeactivateVisibleOptions(bool) override {}
  void DeactivateVisibleOption(s32) override {}
  void SetupVisibleOption(cDialSwitchBaseComponent::sVisibleOption&, f32) override {}
  void UpdateVisibleOption(const cDialSwitchBaseComponent::sVisibleOption&, f32, f32) override {}
  s32 GetOptionNum() const override { return m_Count; }
  cDialSwitchBaseComponent::sOptionInfo GetOptionInfo(s32 i) const override { return {f32(i) + 0.5f, 1.0f}; }
  s32 m_Count;
};

// A dial that records the options placed a lap on and the linked calls;
// as a linked dial it follows its master. With `coasts`, a release with
// speed coasts under friction in state 4 (as a concrete dial does) until
// it is slow enough to settle.
class TestDial : public UnitOptions<cDialSwitchBaseComponent> {
 public:
  TestDial(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, s32 count)
      : UnitOptions(group, movie, 1, count) {}
  void SetupVisibleOption(sVisibleOption& option, f32 lap) override {
    if (lap > 0) laps.push_back(option.m_Option);
  }
  bool OnButtonEvent(GUI::sButtonEventData& event) override { return StepByButton(event); }
  void StartLinkedSwitch() override {
    m_State = STATE_LINKED;
    ++linkedStarts;
  }
  void LinkedSwitchFinished() override {
    ++linkedFinishes;
    if (master) SetOption(master->GetCentreOption());
  }
  void OnProcessLinkedSwitch(f32) override {
    if (!master) return;
    m_DialPosition = master->GetDialPosition();
    OnDialPositionChanged();
  }
  void FinishTouchSwitch() override {
    if (coasts && m_State == STATE_DRAG && std::fabs(m_Scroller.m_Velocity) > kCoastEnd) {
      m_State = STATE_FLICK_SETTLE;
      m_Scroller.m_Position = m_DialPosition;
      return;
    }
    cDialSwitchBaseComponent::FinishTouchSwitch();
  }
  // Friction: the speed falls by kFriction a second; below kCoastEnd the
  // dial settles on the nearest option.
  void UpdateFlickSwitch(f32 dt) override {
    if (std::fabs(m_Scroller.m_Velocity) <= kCoastEnd) {
      cDialSwitchBaseComponent::FinishTouchSwitch();
      m_State = STATE_SETTLE;
      UpdateSwitchAnim(dt);
      return;
    }
    m_DialPosition += m_Scroller.m_Velocity * dt;
    const f32 slower = std::fabs(m_Scroller.m_Velocity) - kFriction * dt;
    m_Scroller.m_Velocity = std::copysign(std::max(slower, 0.0f), m_Scroller.m_Velocity);
    m_Scroller.m_Position = m_DialPosition;
    OnDialPositionChanged();
  }
  static constexpr f32 kFriction = 6.0f;
  static constexpr f32 kCoastEnd = 0.5f;

  bool coasts = false;
  TestDial* master = nullptr;
  std::vector<s32> laps;
  s32 linkedStarts = 0;
  s32 linkedFinishes = 0;
};

// The range of the centres, every option selectable.
class TestSwitch : public UnitOptions<cLinearSwitchBaseComponent> {
 public:
  TestSwitch(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, s32 count)
      : UnitOptions(group, movie, 2, count) {
    SetRange(0.5f, 0.5f, f32(count) - 0.5f, f32(count) - 0.5f);
    SetSelectable(0, s8(count - 1));
  }
};

// Updates the dial until it rests (at most `limit` frames).
template <class Dial>
void runUntilIdle(Dial& dial, s32 limit = 600) {
  for (s32 i = 0; i < limit && dial.GetState() != cDialSwitchBaseComponent::STATE_IDLE; ++i) dial.Update(kDt);
}

class DialSwitchTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    GUI::log_gui.setLevel(Rv::logNotice);
    if (!OpenRig("gui_switches")) return;
    s_rig->addFile("gui/gfx/switches.rvm", switchesModel());
    s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
    s_rig->initialize();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    m_movie = movie("switches.cfg", kMovie);
    m_movie->Show();
  }
  void TearDown() override {
    m_movie->Hide();
    GuiMovieSuite::TearDown();
  }
  GUI::cGUIComponentGroup m_group;
  Rv::SharedPointer<cGUIRVMovie> m_movie;
};

// A step of a gesture: the finger's x (relative to the area of width 2),
// a release, a flick, a button press or frames of updates.
struct Step {
  enum Kind { Down, Move, Up, Next, Prev, Frames } kind;
  f32 value = 0;
};

struct GestureCase {
  const char* name;
  s32 startOption;
  bool coasts;
  std::vector<Step> steps;
  s32 stateAfter;  // the state right after the steps
  s32 option;      // the option at the centre once idle
  f32 position;    // the dial position once idle
  bool lap;        // an option was placed a strip length further on
};

TEST_F(DialSwitchTest, GesturesSettleOnOptions) {
  using S = Step;
  const std::vector<GestureCase> rows = {
      // From option 4 (4.5) the finger goes 0.8 left: the strip moves 0.8
      // on to 5.3, which wraps to 0.3 with option 0 placed one lap on; the
      // slow release settles on option 0.
      {"DragPastTheLastWraps", 4, false,
       {{S::Down, 0}, {S::Move, -0.4f}, {S::Move, -0.79f}, {S::Move, -0.8f}, {S::Up}, {S::Frames, 1}},
       cDialSwitchBaseComponent::STATE_SETTLE, 0, 0.5f, true},
      // Released without speed just past halfway, at 0.5 + 0.55 = 1.05:
      // nearer to option 1 (1.5) than to option 0 (0.5); and back from 2.5
      // to 2.05, nearer to 2.5 than to 1.5.
      {"HalfwayReleaseTakesTheNearer", 0, false,
       {{S::Down, 0}, {S::Move, -0.3f}, {S::Move, -0.55f}, {S::Move, -0.55f}, {S::Up}, {S::Frames, 1}},
       cDialSwitchBaseComponent::STATE_SETTLE, 1, 1.5f, false},
      {"HalfwayBackTakesTheNearer", 2, false,
       {{S::Down, 0}, {S::Move, 0.2f}, {S::Move, 0.45f}, {S::Move, 0.45f}, {S::Up}, {S::Frames, 1}},
       cDialSwitchBaseComponent::STATE_SETTLE, 2, 2.5f, false},
      // A flick from option 3: the last move is 0.05 of the area (0.1
      // units) in 1/60 s, 6 units/s toward higher positions, from 3.5 +
      // 0.2 = 3.7. The coast moves v / 60 a frame while the speed falls by
      // 0.1 a frame from 6 down to 0.5 (55 frames, the last at 0.6):
      // 3.7 + 55 x 3.3 / 60 = 6.725, past the strip's end (a lap), which
      // wraps to 1.725: option 1 (1.5) is nearest.
      {"FlickCoastsToTheFrictionsEnd", 3, true,
       {{S::Down, 0}, {S::Move, -0.1f}, {S::Move, -0.2f}, {S::Up}, {S::Frames, 1}},
       cDialSwitchBaseComponent::STATE_FLICK_SETTLE, 1, 1.5f, true},
      // A tap: the area captures the touch but it never moved.
      {"TapStartsNoDrag", 3, false, {{S::Down, 0.1f}, {S::Frames, 3}, {S::Up}, {S::Frames, 1}},
       cDialSwitchBaseComponent::STATE_IDLE, 3, 3.5f, false},
      // Next from rest moves with the button speed; the second press steps
      // to the following option; from the last it wraps to the first.
      {"NextStepsAndLands", 1, false, {{S::Next}, {S::Next}}, cDialSwitchBaseComponent::STATE_BUTTON, 2, 2.5f, false},
      {"NextFromTheLastWraps", 4, false, {{S::Next}, {S::Next}}, cDialSwitchBaseComponent::STATE_BUTTON, 0, 0.5f,
       true},
      {"PrevFromTheFirstWraps", 0, false, {{S::Prev}, {S::Prev}}, cDialSwitchBaseComponent::STATE_BUTTON, 4, 4.5f,
       false},
  };
  for (const GestureCase& row : rows) {
    SCOPED_TRACE(row.name);
    TestDial dial(&m_group, m_movie, 5);
    dial.coasts = row.coasts;
    dial.PostInitialize();
    dial.Activate();
    ASSERT_FLOAT_EQ(dial.GetWindow(), 2.0f);
    dial.SetOption(row.startOption);
    dial.laps.clear();
    Finger<cGUIDialSwitchTouchArea> finger{dial.GetTouchArea()};
    for (const Step& step : row.steps) {
      switch (step.kind) {
        case Step::Down:
          finger.down(step.value, 0);
          dial.Update(kDt);
          break;
        case Step::Move:
          finger.move(step.value, 0, GUI::sGestureData::kHorizontal);
          dial.Update(kDt);
          break;
        case Step::Up:
          finger.up();
          break;
        case Step::Next:
          dial.Next();
          break;
        case Step::Prev:
          dial.Prev();
          break;
        case Step::Frames:
          for (s32 i = 0; i < s32(step.value); ++i) dial.Update(kDt);
          break;
      }
    }
    EXPECT_EQ(dial.GetState(), row.stateAfter);
    runUntilIdle(dial);
    EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
    EXPECT_EQ(dial.GetCentreOption(), row.option);
    EXPECT_FLOAT_EQ(dial.GetDialPosition(), row.position);
    EXPECT_EQ(!dial.laps.empty(), row.lap);
    dial.Deactivated();
  }
}

// Direction buttons step a dial along its axis: from option 1 one press
// moves with the button speed and settles on the neighbour; other buttons
// and held repeats are left to others.
TEST_F(DialSwitchTest, DirectionButtonsStepTheDial) {
  struct Row {
    s32 orientation;
    s32 button;
    u16 kind;
    bool taken;
    s32 option;
  };
  using B = GUI::sButtonEventData;
  const s32 h = cDialSwitchBaseComponent::kHorizontal;
  const s32 v = cDialSwitchBaseComponent::kVertical;
  const std::vector<Row> rows = {
      {h, GUI::kButtonRight, B::kPressed, true, 2},  {h, GUI::kButtonLeft, B::kPressed, true, 0},
      {h, GUI::kButtonRight, B::kRepeated, true, 2}, {h, GUI::kButtonRight, B::kHeld, false, 1},
      {h, GUI::kButtonUp, B::kPressed, false, 1},    {v, GUI::kButtonDown, B::kPressed, true, 2},
      {v, GUI::kButtonUp, B::kPressed, true, 0},     {v, GUI::kButtonLeft, B::kPressed, false, 1},
      {h, GUI::kButtonConfirm, B::kPressed, false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "orientation " << row.orientation << " button " << row.button << " kind "
                                    << row.kind);
    TestDial dial(&m_group, m_movie, 5);
    dial.SetOrientation(row.orientation);
    dial.PostInitialize();
    dial.Activate();
    dial.SetOption(1);
    B event;
    event.m_Button = row.button;
    event.m_Kind = row.kind;
    EXPECT_EQ(dial.OnButtonEvent(event), row.taken);
    EXPECT_EQ(dial.GetState(), row.taken ? cDialSwitchBaseComponent::STATE_BUTTON : cDialSwitchBaseComponent::STATE_IDLE);
    runUntilIdle(dial);
    EXPECT_EQ(dial.GetCentreOption(), row.option);
    EXPECT_FLOAT_EQ(dial.GetDialPosition(), f32(row.option) + 0.5f);
  }
}

// The classes are registered abstract under their names with their
// parents ("cDialSwitchComponent" below no component).
TEST_F(DialSwitchTest, ClassesAreRegistered) {
  struct Row {
    const char* name;
    const char* parent;
  };
  for (const Row row : {Row{"cDialSwitchBaseComponent", "cBasicGUIComponent"},
                        Row{"cLinearSwitchBaseComponent", "cDialSwitchBaseComponent"},
                        Row{"cOnScreenStickBaseComponent", "cBasicGUIComponent"}, Row{"cDialSwitchComponent", nullptr}}) {
    SCOPED_TRACE(row.name);
    cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString(row.name));
    ASSERT_NE(rti, nullptr);
    EXPECT_FALSE(rti->IsCreatable());
    cClassRTIBase* parent =
        cClassRTIRegistry::GetInstance().GetClass(PureString(row.parent ? row.parent : "cBasicGUIComponent"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(rti->IsInstanceOf(parent), row.parent != nullptr);
  }
}

// Keys and a virtual game controller on a real window (the offscreen
// driver), through the shell's controls into the GUI input: the arrows and
// the direction pad give the same button events, which step a dial alike.
class DialKeysWindow : public rvtest::GuiWindowSuite {
 protected:
  // The options a dial shows after each pressed direction event that the
  // layer received, from option 1, each step settled.
  static std::vector<s32> stepsOf(const rvtest::GuiRigLayer& layer) {
    GUI::cGUIComponentGroup group;
    TestDial dial(&group, Rv::SharedPointer<cGUIRVMovie>(), 5);
    dial.Activate();
    dial.SetOption(1);
    std::vector<s32> options;
    for (rvtest::GuiRigLayer::Button b : layer.buttons) {
      if (b.event.m_Kind != GUI::sButtonEventData::kPressed) continue;
      if (!dial.OnButtonEvent(b.event)) continue;
      runUntilIdle(dial);
      options.push_back(dial.GetCentreOption());
    }
    return options;
  }
};

TEST_F(DialKeysWindow, KeysAndPadStepTheDialAlike) {
  ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
  rvtest::GuiRig& rig = *s_rig;
  auto* layer = new rvtest::GuiRigLayer;
  layer->SetLayerName(Rv::String("dial"));
  GUI::gGUI.AddGUILayer(layer);
  rig.frame();
  for (s32 key : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP}) tapKey(key);
  const std::vector<s32> keys = stepsOf(*layer);
  layer->buttons.clear();
  ASSERT_TRUE(rig.attachVirtualPad()) << SDL_GetError();
  rig.frame();
  for (s32 button : {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                     SDL_CONTROLLER_BUTTON_DPAD_UP})
    tapPad(button);
  const std::vector<s32> pad = stepsOf(*layer);
  // Up is not a direction of a horizontal dial.
  EXPECT_EQ(keys, (std::vector<s32>{2, 3, 2}));
  EXPECT_EQ(pad, keys);
  GUI::gGUI.RemoveGUILayer(Rv::PureString("dial"));
}

// A drag on the master takes its linked dial into state 2, where it
// follows; when the master lands the linked dial is told and lands on the
// same option.
TEST_F(DialSwitchTest, LinkedDialFollowsItsMaster) {
  TestDial master(&m_group, m_movie, 5);
  TestDial linked(&m_group, m_movie, 5);
  linked.master = &master;
  master.SetLinkedDial(&linked);
  for (TestDial* d : {&master, &linked}) {
    d->PostInitialize();
    d->Activate();
  }
  Finger<cGUIDialSwitchTouchArea> finger{master.GetTouchArea()};
  finger.down(0, 0);
  master.Update(kDt);
  finger.move(-0.3f, 0, GUI::sGestureData::kHorizontal);
  master.Update(kDt);
  finger.move(-0.6f, 0, GUI::sGestureData::kHorizontal);
  master.Update(kDt);
  finger.move(-0.6f, 0, GUI::sGestureData::kHorizontal);
  master.Update(kDt);
  EXPECT_EQ(linked.linkedStarts, 1);
  EXPECT_EQ(linked.GetState(), cDialSwitchBaseComponent::STATE_LINKED);
  linked.Update(kDt);
  EXPECT_FLOAT_EQ(linked.GetDialPosition(), master.GetDialPosition());
  finger.up();
  for (s32 i = 0; i < 600 && master.GetState() != cDialSwitchBaseComponent::STATE_IDLE; ++i) {
    master.Update(kDt);
    linked.Update(kDt);
    EXPECT_FLOAT_EQ(linked.GetDialPosition(), master.GetDialPosition());
  }
  EXPECT_EQ(master.GetCentreOption(), 1);
  EXPECT_EQ(linked.linkedFinishes, 1);
  EXPECT_EQ(linked.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_EQ(linked.GetCentreOption(), 1);
  EXPECT_FLOAT_EQ(linked.GetDialPosition(), 1.5f);
}

// One Next or Prev on a resting dial (as a screen's own table keys call
// it) moves off with the button speed and settles on the neighbour; a
// linear switch at its end comes back to it.
TEST_F(DialSwitchTest, OneStepFromRestSettlesOnTheNeighbour) {
  struct Row {
    const char* name;
    bool linear;
    s32 start;
    bool next;
    f32 position;
  };
  for (const Row row : {Row{"DialNext", false, 1, true, 2.5f}, Row{"DialPrev", false, 1, false, 0.5f},
                        Row{"SwitchNext", true, 2, true, 3.5f}, Row{"SwitchNextAtTheLast", true, 4, true, 4.5f}}) {
    SCOPED_TRACE(row.name);
    const auto check = [&](auto& dial) {
      dial.SetButtonSpeed(4.0f);
      dial.PostInitialize();
      dial.Activate();
      dial.SetOption(row.start);
      row.next ? dial.Next() : dial.Prev();
      EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::STATE_BUTTON);
      dial.Update(kDt);
      EXPECT_NE(dial.GetDialPosition(), f32(row.start) + 0.5f) << "it moved off";
      runUntilIdle(dial);
      EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
      EXPECT_FLOAT_EQ(dial.GetDialPosition(), row.position);
      dial.Deactivated();
    };
    if (row.linear) {
      TestSwitch s(&m_group, m_movie, 5);
      check(s);
    } else {
      TestDial d(&m_group, m_movie, 5);
      check(d);
    }
  }
}

// A linear switch stays on its last option on Next and on its first on
// Prev, and its drags stop at its ends.
TEST_F(DialSwitchTest, LinearSwitchClampsAtItsEnds) {
  struct Row {
    const char* name;
    s32 start;
    bool next;
    f32 position;
  };
  for (const Row row : {Row{"NextAtTheLast", 4, true, 4.5f}, Row{"PrevAtTheFirst", 0, false, 0.5f},
                        Row{"NextInside", 2, true, 3.5f}}) {
    SCOPED_TRACE(row.name);
    TestSwitch s(&m_group, m_movie, 5);
    s.PostInitialize();
    s.Activate();
    s.SetOption(row.start);
    for (s32 press = 0; press < 2; ++press) row.next ? s.Next() : s.Prev();
    runUntilIdle(s);
    EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
    EXPECT_FLOAT_EQ(s.GetDialPosition(), row.position);
  }
  // Dragged 1.5 units left of the last option: held at 4.5, never wrapped.
  TestSwitch s(&m_group, m_movie, 5);
  s.PostInitialize();
  s.Activate();
  s.SetOption(4);
  Finger<cGUIDialSwitchTouchArea> finger{s.GetTouchArea()};
  finger.down(0.5f, 0);
  s.Update(kDt);
  finger.move(0, 0, GUI::sGestureData::kHorizontal);
  s.Update(kDt);
  finger.move(-0.75f, 0, GUI::sGestureData::kHorizontal);
  s.Update(kDt);
  EXPECT_FLOAT_EQ(s.GetDialPosition(), 4.5f);
  finger.up();
  runUntilIdle(s);
  EXPECT_FLOAT_EQ(s.GetDialPosition(), 4.5f);
}

// No options: gestures, Next and Prev do nothing; an option outside the
// strip is wrapped on a dial and clamped on a switch, each with a log line.
TEST_F(DialSwitchTest, DegenerateDialsAndOptions) {
  TestDial empty(&m_group, m_movie, 0);
  empty.PostInitialize();
  empty.Activate();
  Finger<cGUIDialSwitchTouchArea> finger{empty.GetTouchArea()};
  finger.down(0, 0);
  empty.Update(kDt);
  finger.move(-0.5f, 0, GUI::sGestureData::kHorizontal);
  empty.Update(kDt);
  empty.Next();
  empty.Prev();
  empty.SetOption(2);
  empty.Update(kDt);
  EXPECT_EQ(empty.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_FLOAT_EQ(empty.GetDialPosition(), 0.0f);
  EXPECT_EQ(empty.GetVisibleOptions().count(), 0);
  finger.up();

  struct Row {
    s32 option;
    f32 dial;
    f32 linear;
  };
  for (const Row row : {Row{7, 2.5f, 4.5f}, Row{-1, 4.5f, 0.5f}, Row{-6, 4.5f, 0.5f}}) {
    SCOPED_TRACE(row.option);
    TestDial dial(&m_group, m_movie, 5);
    TestSwitch linear(&m_group, m_movie, 5);
    dial.PostInitialize();
    dial.Activate();
    linear.PostInitialize();
    linear.Activate();
    const size_t before = logged("outside its 5 options");
    dial.SetOption(row.option);
    linear.SetOption(row.option);
    EXPECT_FLOAT_EQ(dial.GetDialPosition(), row.dial);
    EXPECT_FLOAT_EQ(linear.GetDialPosition(), row.linear);
    EXPECT_EQ(logged("outside its 5 options"), before + 2);
  }
}

// --- On-screen stick.

// Area 2 wide (outer radius 1), knob 0.6 (radius 0.3): travel R = 0.7.
class TestStick : public cOnScreenStickBaseComponent {
 public:
  TestStick(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie)
      : cOnScreenStickBaseComponent(group, movie, PureString("Root.Stick"), 3) {}
  void Activate() override {
    cOnScreenStickBaseComponent::Activate();
    SetRadii(outer, knob);
  }
  void OnStickPositionChanged() override { values.push_back(GetStickValue()); }
  void MoveStickToPosition() override { ++moves; }
  f32 outer = 1.0f;
  f32 knob = 0.3f;
  std::vector<Rv::Point2_float> values;
  s32 moves = 0;
};

TEST_F(DialSwitchTest, StickValuesInTheUnitDisc) {
  TestStick stick(&m_group, m_movie);
  stick.PostInitialize();
  stick.Activate();
  struct Row {
    Rv::Point2_float p;
    Rv::Point2_float value;
  };
  const f32 diagonal = std::sqrt(0.5f);
  for (const Row row : {Row{{0.35f, 0}, {0.5f, 0}}, Row{{1.4f, 0}, {1.0f, 0}}, Row{{0, -0.7f}, {0, -1.0f}},
                        Row{{0.6f, 0.6f}, {diagonal, diagonal}}, Row{{0, 0}, {0, 0}}}) {
    SCOPED_TRACE(row.p.x);
    stick.SetStickPos(row.p);
    EXPECT_NEAR(stick.GetStickValue().x, row.value.x, 1e-5f);
    EXPECT_NEAR(stick.GetStickValue().y, row.value.y, 1e-5f);
    EXPECT_NEAR(stick.GetKnobPosition().x, row.value.x, 1e-5f);
  }
}

// A tap never calls back; a drag follows the finger from where it went
// down; the release gives exactly one (0, 0).
TEST_F(DialSwitchTest, StickFollowsADragAndSpringsBack) {
  TestStick stick(&m_group, m_movie);
  stick.PostInitialize();
  // Kept out of its parent's visibility changes: only the stick shows it.
  EXPECT_TRUE(stick.GetNodeOwner().GetNode()->HasFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY));
  stick.Activate();
  Finger<OnScreenStickTouchArea> finger{stick.GetTouchArea()};
  finger.down(0.2f, 0);
  for (s32 i = 0; i < 3; ++i) stick.Update(kDt);
  finger.up();
  stick.Update(kDt);
  EXPECT_TRUE(stick.values.empty());

  finger.down(0.07f, 0);
  stick.Update(kDt);
  finger.move(0.35f, 0, GUI::sGestureData::kMove);
  stick.Update(kDt);
  EXPECT_EQ(stick.GetMode(), cOnScreenStickBaseComponent::MODE_EMULATION);
  ASSERT_EQ(stick.values.size(), 1u);
  EXPECT_NEAR(stick.values[0].x, 0.1f, 1e-5f);  // the start point, 0.07 / 0.7
  stick.Update(kDt);
  ASSERT_EQ(stick.values.size(), 2u);
  EXPECT_NEAR(stick.values[1].x, 0.5f, 1e-5f);
  finger.move(0.6f, 0.6f, GUI::sGestureData::kMove);
  stick.Update(kDt);
  EXPECT_NEAR(stick.values.back().x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(stick.values.back().y, std::sqrt(0.5f), 1e-5f);
  const size_t before = stick.values.size();
  finger.up();
  stick.Update(kDt);
  stick.Update(kDt);
  ASSERT_EQ(stick.values.size(), before + 1);
  EXPECT_EQ(stick.values.back().x, 0.0f);
  EXPECT_EQ(stick.values.back().y, 0.0f);
  EXPECT_EQ(stick.GetMode(), cOnScreenStickBaseComponent::MODE_IDLE);
}

// Driven: touches are ignored, the given values are taken unchanged and
// only the knob moves; finishing re-centres it.
TEST_F(DialSwitchTest, StickDrivenMode) {
  TestStick stick(&m_group, m_movie);
  stick.PostInitialize();
  stick.Activate();
  stick.StartDrivenMode();
  Finger<OnScreenStickTouchArea> finger{stick.GetTouchArea()};
  finger.down(0.1f, 0);
  finger.move(0.5f, 0, GUI::sGestureData::kMove);
  stick.Update(kDt);
  stick.SetDrivenStickPos({2.0f, 0}, {0.25f, -3.0f});
  EXPECT_TRUE(stick.values.empty());
  EXPECT_EQ(stick.moves, 1);
  EXPECT_EQ(stick.GetKnobPosition().x, 2.0f);
  EXPECT_EQ(stick.GetStickValue().y, -3.0f);
  stick.FinishDrivenMode();
  EXPECT_EQ(stick.GetMode(), cOnScreenStickBaseComponent::MODE_IDLE);
  EXPECT_EQ(stick.moves, 2);
  EXPECT_EQ(stick.GetStickValue().x, 0.0f);
  EXPECT_TRUE(stick.values.empty());
}

// Without a touch the stick shows the controller's left stick beyond the
// dead zone and springs back with one (0, 0) when it is released.
TEST_F(DialSwitchTest, StickFollowsTheControllersLeftStick) {
  TestStick stick(&m_group, m_movie);
  stick.PostInitialize();
  stick.Activate();
  struct Row {
    f32 x, y;
    s32 mode;
    f32 vx, vy;
  };
  const f32 e = cOnScreenStickBaseComponent::MODE_EMULATION;
  for (const Row row : {Row{0.05f, 0.05f, 0, 0, 0}, Row{0.5f, 0.5f, s32(e), 0.5f, 0.5f},
                        Row{-1.0f, 0.0f, s32(e), -1.0f, 0}, Row{0.9f, 0.9f, s32(e), std::sqrt(0.5f), std::sqrt(0.5f)}}) {
    Rv::gamepads.m_sticks[0] = row.x;
    Rv::gamepads.m_sticks[1] = row.y;
    stick.Update(kDt);
    EXPECT_EQ(stick.GetMode(), row.mode) << row.x;
    EXPECT_NEAR(stick.GetStickValue().x, row.vx, 1e-5f) << row.x;
    EXPECT_NEAR(stick.GetStickValue().y, row.vy, 1e-5f) << row.x;
  }
  EXPECT_EQ(stick.values.size(), 3u);
  Rv::gamepads.m_sticks[0] = Rv::gamepads.m_sticks[1] = 0;
  stick.Update(kDt);
  stick.Update(kDt);
  ASSERT_EQ(stick.values.size(), 4u);
  EXPECT_EQ(stick.values.back().x, 0.0f);
  EXPECT_EQ(stick.values.back().y, 0.0f);
  EXPECT_EQ(stick.GetMode(), cOnScreenStickBaseComponent::MODE_IDLE);
}

// A knob as large as the area leaves no travel: (0, 0) and one log line.
TEST_F(DialSwitchTest, StickWithoutTravelGivesZero) {
  TestStick stick(&m_group, m_movie);
  stick.knob = 1.0f;
  stick.PostInitialize();
  stick.Activate();
  for (const Rv::Point2_float p : {Rv::Point2_float{0.5f, 0}, Rv::Point2_float{2, 2}}) {
    stick.SetStickPos(p);
    EXPECT_EQ(stick.GetStickValue().x, 0.0f);
    EXPECT_EQ(stick.GetStickValue().y, 0.0f);
    EXPECT_TRUE(std::isfinite(stick.GetKnobPosition().x));
  }
  EXPECT_EQ(logged("leaves no travel"), 1u);
}

// --- Drawn.

// Five options 0.12 wide under a window of 0.5 on "Root.Drawn": each
// visible option's plane is placed on the window's axis at its offset from
// the centre, the others are hidden.
class DrawnDial : public cDialSwitchBaseComponent {
 public:
  static constexpr f32 kUnit = 0.12f;
  DrawnDial(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie)
      : cDialSwitchBaseComponent(group, movie, PureString("Root.Drawn"), 4) {
    m_Orientation = kHorizontal;
    m_Scroller.m_MaxSpeed = 0.5f;
    m_Scroller.m_Acceleration = 1.0f;
    m_Scroller.m_Deceleration = 1.0f;
  }
  void SetupNodes() override {
    cDialSwitchBaseComponent::SetupNodes();
    for (s32 i = 0; i < 5; ++i) {
      const std::string name = "O" + std::to_string(i);
      m_Planes[i].Set(m_Node.GetMovie(), m_Node.GetNodeByName(PureString(name.data(), s32(name.size()))));
    }
  }
  void InitOptions() override { m_StripLength = 5 * kUnit; }
  void DeactivateVisibleOptions(bool) override {
    for (cGUIRVMovieNodeOwner& plane : m_Planes) plane.Hide();
  }
  void DeactivateVisibleOption(s32 index) override { m_Planes[m_VisibleOptions[index].m_Option].Hide(); }
  void SetupVisibleOption(sVisibleOption& option, f32) override { m_Planes[option.m_Option].Show(); }
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32) override {
    const Rv::Fp::Transformable_MaxRectangle* window = m_Area.AsArea()->GetRectangle();
    Rv::Matrix_float at;
    at.loadTranslation({offset, 0, 0});
    m_Planes[option.m_Option].SetWorldMatrix(window->getWorldMatrix() * at);
  }
  s32 GetOptionNum() const override { return 5; }
  sOptionInfo GetOptionInfo(s32 i) const override { return {(f32(i) + 0.5f) * kUnit, kUnit}; }

  cGUIRVMovieNodeOwner m_Planes[5];
};

// Dragged from option 1 (0.18) 0.05 on to 0.23 and released: two frames
// into its settle back toward option 1, with options 0 to 3 in view.
TEST_F(DialSwitchTest, DialMidSettleIsDrawn) {
  DrawnDial dial(&m_group, m_movie);
  dial.PostInitialize();
  dial.GetNodeOwner().Show();
  dial.Activate();
  dial.SetOption(1);
  Finger<cGUIDialSwitchTouchArea> finger{dial.GetTouchArea()};
  finger.down(0, 0);
  dial.Update(kDt);
  for (const f32 x : {-0.02f, -0.05f, -0.05f}) {
    finger.move(x, 0, GUI::sGestureData::kHorizontal);
    dial.Update(kDt);
  }
  EXPECT_FLOAT_EQ(dial.GetDialPosition(), 0.23f);
  finger.up();
  for (s32 i = 0; i < 3; ++i) dial.Update(kDt);
  EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::STATE_SETTLE);
  EXPECT_GT(dial.GetDialPosition(), 0.18f);
  EXPECT_LT(dial.GetDialPosition(), 0.23f);
  m_movie->Process(kDt);
  EXPECT_TRUE(rvtest::matchesGolden(
      "gui_dial", rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics, nullptr), 64, 64,
      8));
  runUntilIdle(dial);
  EXPECT_FLOAT_EQ(dial.GetDialPosition(), 0.18f);
  dial.Deactivated();
}

}  // namespace
