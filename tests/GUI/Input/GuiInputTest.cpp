// The GUI input: buttons from the shell's controls (keys and a virtual game
// controller on a real window), injected gamepad words and sticks, touches
// and the gestures recognised from them, and the dispatch to the layers.
#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUITouchInputHandler.h"

#include "rv/scene/Camera.h"
#include "support/GuiRig.h"
#include "support/GuiWindowSuite.h"
#include "support/TestMatrices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using GUI::sButtonEventData;
using GUI::sGestureData;
using GUI::sTouchEventData;
using rvtest::GuiRig;
using rvtest::GuiRigLayer;

namespace {

GuiRigLayer* addLayer(const char* name, s16 priority) {
  auto* layer = new GuiRigLayer;
  layer->SetLayerName(Rv::String(name));
  layer->SetPriority(priority);
  GUI::gGUI.AddGUILayer(layer);
  return layer;
}

// The events of one GUI code: the times of the press and of the repeats,
// and the count of held events.
struct ButtonHistory {
  std::vector<f64> pressed;
  std::vector<f64> repeated;
  s32 held = 0;
};

ButtonHistory historyOf(const GuiRigLayer& layer, s32 code) {
  ButtonHistory history;
  for (const GuiRigLayer::Button& b : layer.buttons) {
    if (b.event.m_Button != code) continue;
    if (b.event.m_Kind == sButtonEventData::kPressed) history.pressed.push_back(b.time);
    if (b.event.m_Kind == sButtonEventData::kRepeated) history.repeated.push_back(b.time);
    if (b.event.m_Kind == sButtonEventData::kHeld) ++history.held;
  }
  return history;
}

std::vector<s32> codesPressed(const GuiRigLayer& layer) {
  std::vector<s32> codes;
  for (const GuiRigLayer::Button& b : layer.buttons) {
    if (b.event.m_Kind == sButtonEventData::kPressed) codes.push_back(b.event.m_Button);
  }
  return codes;
}

// One window for the suite (the slow part), each test with its own layer.
class GuiInputWindow : public rvtest::GuiWindowSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    layer = addLayer("keys", 0);
    s_rig->frame();
  }
  void TearDown() override { GUI::gGUI.RemoveGUILayer(Rv::PureString("keys")); }

  GuiRigLayer* layer = nullptr;
};

}  // namespace

TEST_F(GuiInputWindow, AHeldKeyRepeatsAtShrinkingIntervals) {
  GuiRig& rig = *s_rig;
  rig.pushKey(SDL_SCANCODE_RETURN, true);
  // 2 s of frames of 4 ms.
  rig.frames(500, 0.004f);
  rig.pushKey(SDL_SCANCODE_RETURN, false);
  rig.frames(10, 0.004f);

  const ButtonHistory enter = historyOf(*layer, GUI::kButtonConfirm);
  ASSERT_EQ(enter.pressed.size(), 1u);
  const f64 t0 = enter.pressed[0];
  std::vector<f64> expected = {0.5, 0.8, 0.98, 1.088};
  while (expected.back() + 0.08 < 1.996 + 1e-9) expected.push_back(expected.back() + 0.08);
  ASSERT_EQ(enter.repeated.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(enter.repeated[i] - t0, expected[i], 1e-5) << i;
  // A held event every frame after the press's, none after the release.
  EXPECT_EQ(enter.held, 499);

  // V is the back button; the arrows are the directions.
  layer->buttons.clear();
  const s32 keys[] = {SDL_SCANCODE_V, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP};
  for (s32 key : keys) tapKey(key);
  EXPECT_EQ(codesPressed(*layer), (std::vector<s32>{1, 4, 5, 6, 7}));
}

TEST_F(GuiInputWindow, AVirtualGameControllerGivesTheSameCodes) {
  GuiRig& rig = *s_rig;
  ASSERT_TRUE(rig.attachVirtualPad()) << SDL_GetError();
  rig.frame();  // the window opens the controller
  const s32 buttons[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                         SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                         SDL_CONTROLLER_BUTTON_DPAD_UP};
  for (s32 button : buttons) tapPad(button);
  EXPECT_EQ(codesPressed(*layer), (std::vector<s32>{0, 1, 4, 5, 6, 7}));

  // The left stick is the direction pad past 0.8 (y upwards in the GUI).
  layer->buttons.clear();
  const struct {
    s32 axis;
    f32 value;
    s32 code;  // -1: nothing
  } sticks[] = {{SDL_CONTROLLER_AXIS_LEFTX, 0.79f, -1}, {SDL_CONTROLLER_AXIS_LEFTX, 0.81f, 5},
                {SDL_CONTROLLER_AXIS_LEFTX, -0.81f, 6}, {SDL_CONTROLLER_AXIS_LEFTY, -0.79f, -1},
                {SDL_CONTROLLER_AXIS_LEFTY, -0.81f, 7}, {SDL_CONTROLLER_AXIS_LEFTY, 0.81f, 4}};
  for (const auto& s : sticks) {
    SCOPED_TRACE(s.value);
    layer->buttons.clear();
    rig.padAxis(s.axis, s.value);
    rig.frame();
    rig.padAxis(s.axis, 0);
    rig.frame();
    EXPECT_EQ(codesPressed(*layer), s.code < 0 ? std::vector<s32>{} : std::vector<s32>{s.code});
  }
}

TEST(GuiInput, TheButtonTableWithAndWithoutTheSwap) {
  const struct {
    u32 mask;
    s32 code;
    s32 swapped;
  } table[] = {{0x1, 0, 1},          {0x2, 1, 0},          {0x4, 2, 2},          {0x8, 3, 3},
               {0x80, 7, 7},         {0x10, 4, 4},         {0x40, 6, 6},         {0x20, 5, 5},
               {0x2000, 14, 14},     {0x4000, 15, 15},     {0x1000, 12, 12},     {0x800, 11, 11},
               {0x100, -1, -1},      {0x10000000, -1, -1}};
  for (bool xo : {false, true}) {
    GuiRig rig;
    ASSERT_TRUE(rig.error().empty()) << rig.error();
    rig.holder().xoSwitch = xo;
    rig.initialize();
    GuiRigLayer* layer = addLayer("a", 0);
    rig.frame();
    for (const auto& row : table) {
      SCOPED_TRACE(testing::Message() << std::hex << row.mask << " swap " << xo);
      layer->buttons.clear();
      rig.setButtons(row.mask);
      rig.frame();
      rig.setButtons(0);
      rig.frame();
      const s32 code = xo ? row.swapped : row.code;
      EXPECT_EQ(codesPressed(*layer), code < 0 ? std::vector<s32>{} : std::vector<s32>{code});
    }
    // The right stick's directions, past 0.8.
    const struct {
      s32 axis;
      f32 value;
      s32 code;
    } sticks[] = {{2, -0.81f, 28}, {2, 0.81f, 29}, {3, 0.81f, 30}, {3, -0.81f, 31}, {3, -0.79f, -1}};
    for (const auto& s : sticks) {
      layer->buttons.clear();
      rig.setStick(s.axis, s.value);
      rig.frame();
      rig.setStick(s.axis, 0);
      rig.frame();
      EXPECT_EQ(codesPressed(*layer), s.code < 0 ? std::vector<s32>{} : std::vector<s32>{s.code}) << s.value;
    }
  }
}

namespace {

struct Gesture {
  const char* name;
  s32 height;  // of the display
  // Positions of the touch, one per frame from the first; it is released
  // in the frame after the last.
  std::vector<std::pair<f32, f32>> path;
  std::vector<s32> types;  // the gestures of the touch, in order
};

std::vector<std::pair<f32, f32>> line(f32 x, f32 y, f32 dx, f32 dy, s32 steps, f32 firstDx = -1, f32 firstDy = 0) {
  std::vector<std::pair<f32, f32>> points = {{x, y}};
  if (firstDx >= 0) {
    x += firstDx;
    y += firstDy;
    points.push_back({x, y});
  }
  for (s32 i = 0; i < steps; ++i) {
    x += dx;
    y += dy;
    points.push_back({x, y});
  }
  return points;
}

std::vector<s32> typesOf(const GuiRigLayer& layer, s32 touchId) {
  std::vector<s32> types;
  for (const sGestureData& g : layer.gestures) {
    if (g.m_TouchId == touchId) types.push_back(g.m_Type);
  }
  return types;
}

std::vector<s32> repeat(std::vector<s32> head, std::vector<s32> unit, s32 n, std::vector<s32> tail) {
  for (s32 i = 0; i < n; ++i) head.insert(head.end(), unit.begin(), unit.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace

// Frames of 1/64 s; the gesture clock is the sum of the frame times.
TEST(GuiInput, GesturesOnTheFrameClock) {
  const Gesture table[] = {
      {"a still touch is a tap", 768, line(0.5f, 0.5f, 0, 0, 3), {0, 1}},
      {"movement within the scroll threshold is a tap", 768, line(0.5f, 0.5f, 0, 0.0003f, 3), {0, 1}},
      // A first step of 0.008 > 0.007: a flick, horizontal at once.
      {"a fast first step is a flick", 768, line(0.2f, 0.5f, 0.01f, 0, 3, 0.008f),
       repeat({0, 2, 3}, {2, 3}, 3, {6})},
      // 0.005 first: a scroll; its first frame sends nothing.
      {"a slow first step is a scroll", 768, line(0.2f, 0.5f, 0.005f, 0, 3, 0.005f),
       repeat({0}, {2, 3}, 3, {9})},
      {"a vertical scroll", 768, line(0.5f, 0.2f, 0, 0.004f, 2, 0, 0.002f), repeat({0}, {2, 4}, 2, {9})},
      {"a diagonal scroll locks no axis", 768, line(0.2f, 0.2f, 0.003f, 0.003f, 3, 0.002f, 0.002f),
       repeat({0}, {2}, 3, {9})},
      // s = 15: the flick start is 0.105, the scroll start 0.015.
      {"small display: 0.05 first is a scroll", 320, line(0.2f, 0.5f, 0.02f, 0, 2, 0.05f),
       repeat({0}, {2, 3}, 2, {9})},
      {"small display: 0.011 is a tap", 320, line(0.5f, 0.5f, 0, 0, 2, 0.011f), {0, 1}},
      {"small display: 0.11 first is a flick", 320, line(0.2f, 0.5f, 0.02f, 0, 2, 0.11f),
       repeat({0, 2, 3}, {2, 3}, 2, {6})},
      // 64 frames of moving make 1000 ms: still a flick; 65 frames: a
      // scroll from the frame past a second.
      {"a flick held for a second", 768, line(0.1f, 0.5f, 0.01f, 0, 63, 0.008f),
       repeat({0, 2, 3}, {2, 3}, 63, {6})},
      {"a flick held past a second", 768, line(0.1f, 0.5f, 0.01f, 0, 64, 0.008f),
       repeat({0, 2, 3}, {2, 3}, 64, {9})},
  };
  for (s32 height : {768, 320}) {
    GuiRig::Options options;
    options.width = 1024;
    options.height = height;
    GuiRig rig(options);
    ASSERT_TRUE(rig.error().empty()) << rig.error();
    rig.initialize();
    if (height == 768) {
      EXPECT_FLOAT_EQ(GUI::gScrollStartTreshold, 0.001f);
      EXPECT_FLOAT_EQ(GUI::gScrollTreshold, 0.001f);
      EXPECT_FLOAT_EQ(GUI::gFlickStartTreshold, 0.007f);
      EXPECT_FLOAT_EQ(GUI::gFlickTreshold, 0.001f);
    } else {
      EXPECT_FLOAT_EQ(GUI::gFlickStartTreshold, 0.105f);
      EXPECT_FLOAT_EQ(GUI::gScrollTreshold, 0.015f);
    }
    GuiRigLayer* layer = addLayer("a", 0);
    rig.frame();
    for (const Gesture& row : table) {
      if (row.height != height) continue;
      SCOPED_TRACE(row.name);
      layer->gestures.clear();
      const s32 id = rig.touchDown(row.path[0].first, row.path[0].second);
      rig.frame();
      for (size_t i = 1; i < row.path.size(); ++i) {
        rig.touchMove(id, row.path[i].first, row.path[i].second);
        rig.frame();
      }
      rig.touchUp(id);
      rig.frame();
      EXPECT_EQ(typesOf(*layer, id), row.types);
      ASSERT_FALSE(layer->gestures.empty());
      EXPECT_EQ(layer->gestures.back().m_Flags, sGestureData::kEnds);
      // The end's position is the last one that moved the gesture, in
      // pixels (a tap stays where it began).
      const f32 x = row.types.back() == sGestureData::kTap ? row.path.front().first : row.path.back().first;
      EXPECT_EQ(layer->gestures.back().m_X, s32(x * 1024.0f));
    }
  }
}

namespace {

struct Owner final : GUI::cGUITouchInputHandler {
  bool OnTouchEvent(sTouchEventData& e) override {
    touches.push_back(e);
    return true;
  }
  void OnGesture(sGestureData& e) override { gestures.push_back(e); }
  void OnTouchEnter(s32) override {}
  void OnTouchLeave(s32) override {}
  bool CheckTouch(const sTouchEventData&) const override { return true; }
  std::vector<sTouchEventData> touches;
  std::vector<sGestureData> gestures;
};

}  // namespace

TEST(GuiInput, DispatchFromTheHighestPriorityDown) {
  GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  GuiRigLayer* low = addLayer("low", 1);
  GuiRigLayer* high = addLayer("high", 3);
  GuiRigLayer* middle = addLayer("middle", 2);
  GuiRigLayer* deaf = addLayer("deaf", 4);
  deaf->m_HandleInput = false;
  rig.frame();

  // Buttons and touches stop at the first layer that takes them.
  middle->m_TakesButtons = true;
  middle->m_TakesTouches = true;
  rig.setButtons(0x1);
  const s32 first = rig.touchDown(0.25f, 0.5f);
  rig.frame();
  EXPECT_EQ(high->buttons.size(), 1u);
  EXPECT_EQ(middle->buttons.size(), 1u);
  EXPECT_TRUE(low->buttons.empty());
  EXPECT_TRUE(deaf->buttons.empty());
  ASSERT_EQ(high->touches.size(), 1u);
  EXPECT_EQ(middle->touches.size(), 1u);
  EXPECT_TRUE(low->touches.empty());
  EXPECT_EQ(high->touches[0].m_Phase, sTouchEventData::kBegan);
  EXPECT_EQ(high->touches[0].m_X, 320);
  EXPECT_EQ(high->touches[0].m_Y, 360);
  // Gestures reach every layer that handles input, consumed or not.
  middle->m_ConsumesGestures = true;
  EXPECT_EQ(typesOf(*low, first), std::vector<s32>{0});
  EXPECT_EQ(typesOf(*high, first), std::vector<s32>{0});
  EXPECT_TRUE(deaf->gestures.empty());

  // A touch with an owner reaches the owner alone.
  Owner owner;
  EXPECT_TRUE(GUI::gGUI.GetInput().SetTouchInputOwner(first, &owner));
  EXPECT_FALSE(GUI::gGUI.GetInput().SetTouchInputOwner(first, &owner));
  EXPECT_FALSE(GUI::gGUI.GetInput().SetTouchInputOwner(first + 100, &owner));
  for (GuiRigLayer* l : {low, middle, high}) {
    l->touches.clear();
    l->gestures.clear();
  }
  rig.touchMove(first, 0.3f, 0.5f);
  rig.frame();
  rig.touchUp(first);
  rig.frame();
  for (GuiRigLayer* l : {low, middle, high}) {
    EXPECT_TRUE(l->touches.empty());
    EXPECT_TRUE(l->gestures.empty());
  }
  ASSERT_EQ(owner.touches.size(), 2u);
  EXPECT_EQ(owner.touches[1].m_Phase, sTouchEventData::kEnded);
  EXPECT_EQ(owner.gestures.back().m_Type, sGestureData::kFlickEndHorizontal);

  // Two touches beginning together, no touch before: both primary; one
  // beginning while they last is not.
  high->touches.clear();
  const s32 a = rig.touchDown(0.1f, 0.1f);
  const s32 b = rig.touchDown(0.9f, 0.9f);
  rig.frame();
  const s32 c = rig.touchDown(0.5f, 0.5f);
  rig.frame();
  std::vector<std::pair<s32, u16>> began;
  for (const sTouchEventData& t : high->touches) {
    if (t.m_Phase == sTouchEventData::kBegan) began.push_back({t.m_TouchId, t.m_Flags});
  }
  EXPECT_EQ(began, (std::vector<std::pair<s32, u16>>{{a, 0}, {b, 0}, {c, sTouchEventData::kNotPrimary}}));
  for (s32 id : {a, b, c}) rig.touchUp(id);
  rig.frame();
  EXPECT_EQ(GUI::gGUI.GetInput().GetTouchHandler().GetTouchCount(), 0);
}

TEST(GuiInput, AnIdTwiceInOneFrameEndsTheFirstTouch) {
  GuiRig rig;
  ASSERT_TRUE(rig.error().empty()) << rig.error();
  rig.initialize();
  GuiRigLayer* layer = addLayer("a", 0);
  rig.frame();
  const s32 id = rig.touchDown(0.2f, 0.2f);
  rig.frame();
  rig.touchList().add(Rv::EAGLTouch{999, id, 0.8f, 0.8f});
  rig.frame();
  std::vector<std::pair<s32, s32>> phases;  // phase, x
  for (const sTouchEventData& t : layer->touches) phases.push_back({t.m_Phase, t.m_X});
  EXPECT_EQ(phases, (std::vector<std::pair<s32, s32>>{{sTouchEventData::kBegan, 256},
                                                      {sTouchEventData::kMoved, 256},
                                                      {sTouchEventData::kEnded, 256},
                                                      {sTouchEventData::kBegan, 1024}}));
  EXPECT_EQ(typesOf(*layer, id), (std::vector<s32>{0, 1, 0}));
  EXPECT_EQ(GUI::gGUI.GetInput().GetTouchHandler().GetTouchCount(), 1);
}

TEST(GuiInput, ConvertTouchToGivesTheRayInCameraSpace) {
  Rv::Fp::OrthoCamera camera;
  Rv::Fp::OrthoFrustum frustum;
  frustum.set(-4, 4, -2, 2, 1, 50);
  camera.set(frustum);
  camera.setMatrix(rvtest::translation(1, 2, 3));
  sTouchEventData touch;
  touch.m_X = 320;
  touch.m_Y = 240;
  GUI::cGUIInput::ConvertTouchTo(touch, camera, 640, 480);
  EXPECT_EQ(touch.m_Flags & sTouchEventData::kConverted, sTouchEventData::kConverted);
  EXPECT_NEAR(touch.m_Point.x, 1, 1e-5);
  EXPECT_NEAR(touch.m_Point.y, 2, 1e-5);
  EXPECT_NEAR(touch.m_Point.z, 2, 1e-4);
  EXPECT_NEAR(touch.m_Vector.x, 0, 1e-5);
  EXPECT_NEAR(touch.m_Vector.y, 0, 1e-5);
  EXPECT_NEAR(touch.m_Vector.z, -49, 1e-3);
  // The right edge, a quarter down: x at the frustum's right, y half way up.
  sGestureData gesture;
  gesture.m_X = 640;
  gesture.m_Y = 120;
  GUI::cGUIInput::ConvertTouchTo(gesture, camera, 640, 480);
  EXPECT_EQ(gesture.m_Flags, sGestureData::kConverted);
  EXPECT_NEAR(gesture.m_Point.x, 5, 1e-5);
  EXPECT_NEAR(gesture.m_Point.y, 3, 1e-5);
}
