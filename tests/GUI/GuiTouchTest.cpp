// Touch buttons and touch areas. Buttons are driven end to end in the GUI
// rig: injected touches become the GUI input's touch events and gestures,
// reach a screen collection layer, its running screen and the screen's
// touch handler. Areas and the handler list take touch records.
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUITouchArea.h"
#include "GUI/GUITouchButton.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using GUI::sGestureData;
using GUI::sTouchEventData;
using rvtest::ClickLog;
using rvtest::GuiRigScreens;
using rvtest::PixelTouchButton;

rvtest::GuiRig* g_rig = nullptr;
f64 RigTime() { return g_rig ? g_rig->time() : 0.0; }

// The rig's display is 1280 x 720; the button covers pixels 600..700 x
// 300..400, the middle of the display.
class GuiTouchButtonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cClassRTIRegistry::GetInstance().Initialize();
    g_rig = new rvtest::GuiRig();
    if (!g_rig->error().empty()) return;
    g_rig->addFile("gui/preinit.cfg", "");
    g_rig->addFile("gui/a.cfg", rvtest::kGroupMovie);
    g_rig->initialize();
  }
  static void TearDownTestSuite() {
    delete g_rig;
    g_rig = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(g_rig->error().empty()) << g_rig->error();
    m_screens = GuiRigScreens::Make("touch");
    m_handler = m_screens->Add("a", "a.cfg");
    m_screens->Load(*g_rig);
    m_screens->Activate(Rv::PureString("a"), 0);
    m_log.clock = &RigTime;
  }
  void TearDown() override {
    m_screens->Destroy();
    GUI::gGUI.RemoveGUILayer(m_screens);
    g_rig->frame();
  }
  PixelTouchButton& button(bool clickOnRelease, s32 id = 1) {
    auto& made = m_buttons.emplace_back(std::make_unique<PixelTouchButton>(id, clickOnRelease, 600, 300, 100, 100));
    made->SetTarget(&m_log);
    made->Activate();
    made->AddTo(&m_screens->GetCurrentScreen()->GetTouchHandler());
    return *made;
  }

  GuiRigScreens* m_screens = nullptr;
  rvtest::RecordingScreenHandler* m_handler = nullptr;
  std::vector<std::unique_ptr<PixelTouchButton>> m_buttons;
  ClickLog m_log;
};

// Pixel (650, 350) is on the button, (100, 100) off it.
constexpr f32 kOnX = 650.0f / 1280, kOnY = 350.0f / 720;
constexpr f32 kOffX = 100.0f / 1280, kOffY = 100.0f / 720;

TEST_F(GuiTouchButtonTest, HeldButtonRepeatsByTheShrinkingInterval) {
  button(false);
  g_rig->frame();
  const s32 touch = g_rig->touchDown(kOnX, kOnY);
  constexpr f32 dt = 1.0f / 256;
  g_rig->frame(dt);
  ASSERT_EQ(m_log.clicks.size(), 1u);
  const f64 start = m_log.clicks[0].time;
  while (g_rig->time() - start < 1.5) g_rig->frame(dt);
  g_rig->touchUp(touch);
  g_rig->frame(dt);
  const f64 expected[] = {0, 0.5, 1.0, 1.3, 1.48};
  ASSERT_EQ(m_log.clicks.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_NEAR(m_log.clicks[i].time - start, expected[i], 2 * dt) << i;
  }
  // Released: no more clicks.
  g_rig->frames(64, dt);
  EXPECT_EQ(m_log.clicks.size(), std::size(expected));
}

// A touch that starts off the button and scrolls onto it, then ends there.
struct SlideRow {
  bool clickOnRelease;
  bool consumedFirst;  // the screen's handler consumes every gesture
  size_t clicks;
};

class GuiTouchSlideTest : public GuiTouchButtonTest, public ::testing::WithParamInterface<SlideRow> {};

TEST_P(GuiTouchSlideTest, ASlideOntoAButtonClicksOnlyOnRelease) {
  const SlideRow& row = GetParam();
  PixelTouchButton& b = button(row.clickOnRelease, 7);
  m_handler->consumesGestures = row.consumedFirst;
  const s32 touch = g_rig->touchDown(kOffX, kOffY);
  g_rig->frame();
  // A slow first step makes the movement a scroll (a fast one, a flick).
  g_rig->touchMove(touch, kOffX + 0.004f, kOffY);
  g_rig->frame();
  for (s32 i = 1; i <= 8; ++i) {
    g_rig->touchMove(touch, kOffX + (kOnX - kOffX) * f32(i) / 8, kOffY + (kOnY - kOffY) * f32(i) / 8);
    g_rig->frame();
  }
  // Tracked (the target heard of it) without a click.
  EXPECT_TRUE(b.IsTouchOver(touch));
  EXPECT_EQ(m_log.overs, std::vector<s32>{7});
  EXPECT_TRUE(m_log.clicks.empty());
  g_rig->touchUp(touch);
  g_rig->frame();
  EXPECT_EQ(m_log.clicks.size(), row.clicks);
  EXPECT_FALSE(b.IsTouchOver());
  EXPECT_EQ(m_log.leaves, std::vector<s32>{7});
}

INSTANTIATE_TEST_SUITE_P(Rows, GuiTouchSlideTest,
                         ::testing::Values(SlideRow{false, false, 0}, SlideRow{true, false, 1},
                                           SlideRow{true, true, 0}));

TEST_F(GuiTouchButtonTest, ADisabledTargetTakesNoTouch) {
  PixelTouchButton& b = button(true);
  m_log.enabled = false;
  const s32 touch = g_rig->touchDown(kOnX, kOnY);
  g_rig->frame();
  g_rig->touchUp(touch);
  g_rig->frame();
  EXPECT_FALSE(b.IsTouchOver());
  EXPECT_TRUE(m_log.clicks.empty());
  EXPECT_TRUE(m_log.overs.empty());
}

// --- The handler list, with records.

TEST(GuiTouchHandler, NonPrimaryTouchesReachOnlyMultiTouchHandlers) {
  GUI::cGUITouchHandler list;
  PixelTouchButton single(1, true, 0, 0, 10, 10), multi(2, true, 0, 0, 10, 10), idle(3, true, 0, 0, 10, 10);
  ClickLog log;
  for (PixelTouchButton* b : {&idle, &single, &multi}) {
    b->SetTarget(&log);
    list.AddEventHandler(b);
  }
  multi.multiTouch = true;
  single.Activate();
  multi.Activate();  // idle stays inactive
  sTouchEventData e;
  e.m_TouchId = 4;
  e.m_Flags = sTouchEventData::kNotPrimary;
  EXPECT_TRUE(list.OnTouch(e));
  EXPECT_FALSE(single.IsTouchOver());
  EXPECT_TRUE(multi.IsTouchOver(4));
  // The primary touch goes to the first active handler that takes it.
  e.m_TouchId = 5;
  e.m_Flags = 0;
  EXPECT_TRUE(list.OnTouch(e));
  EXPECT_TRUE(single.IsTouchOver(5));
  EXPECT_FALSE(idle.IsTouchOver());
  // A touch that gets no event in an update leaves.
  list.Update(0.01f);
  list.Update(0.01f);
  EXPECT_FALSE(single.IsTouchOver());
  EXPECT_EQ(log.leaves, (std::vector<s32>{1, 2}));
}

TEST(GuiTouchHandler, AFullListRefusesTheExtraHandler) {
  rvtest::LogCapture capture(GUI::log_gui);
  GUI::cGUITouchHandler list;
  std::vector<std::unique_ptr<PixelTouchButton>> buttons;
  for (s32 i = 0; i <= GUI::cGUITouchHandler::kCapacity; ++i) {
    buttons.push_back(std::make_unique<PixelTouchButton>(i, true, 0, 0, 1, 1));
    EXPECT_EQ(list.AddEventHandler(buttons.back().get()), i < GUI::cGUITouchHandler::kCapacity) << i;
  }
  EXPECT_EQ(list.GetHandlerCount(), GUI::cGUITouchHandler::kCapacity);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_NE(capture.messages[0].find("cGuiRigPixelTouchButton"), std::string::npos);
}

// --- Areas.

sGestureData Gesture(s32 type, s32 x, s32 y, s32 touch = 1) {
  sGestureData g;
  g.m_TouchId = touch;
  g.m_Type = type;
  g.m_X = x;
  g.m_Y = y;
  return g;
}

sTouchEventData Touch(s32 phase, s32 x, s32 y, s32 touch = 1) {
  sTouchEventData e;
  e.m_TouchId = touch;
  e.m_Phase = phase;
  e.m_X = x;
  e.m_Y = y;
  return e;
}

// A simple area at (10, 10), 100 x 50, dragged from pixel (20, 20) to
// (70, 45): the hit points (relative to the centre (60, 35)) are (-40, -15)
// and (10, 10).
struct AreaRow {
  cGUITouchAreaBase::eTypes type;
  bool mirrored;
  Rv::Point2_float value;
};

class GuiTouchAreaTest : public ::testing::TestWithParam<AreaRow> {};

TEST_P(GuiTouchAreaTest, ValuesFollowTheDrag) {
  const AreaRow& row = GetParam();
  cGUISimpleTouchArea area;
  area.Init(10, 10, 100, 50, cGUITouchAreaBase::kFilterAny, row.type);
  area.SetMirrored(row.mirrored);
  area.Activate();
  sTouchEventData down = Touch(sTouchEventData::kBegan, 20, 20);
  ASSERT_TRUE(area.OnTouchEvent(down));
  sGestureData start = Gesture(sGestureData::kStart, 20, 20);
  area.OnGesture(start);
  ASSERT_TRUE(area.IsProcessing());
  sGestureData move = Gesture(sGestureData::kMove, 70, 45);
  area.OnGesture(move);
  EXPECT_NE(move.m_Flags & sGestureData::kConsumed, 0);
  EXPECT_TRUE(area.HasMoved());
  EXPECT_FLOAT_EQ(area.GetValue().x, row.value.x);
  EXPECT_FLOAT_EQ(area.GetValue().y, row.value.y);
  // Delta: the value's change by the move (from 0 or from the start value).
  const f32 sign = row.mirrored ? -1.0f : 1.0f;
  const Rv::Point2_float startValue =
      row.type == cGUITouchAreaBase::kTypePoint      ? Rv::Point2_float{-40 * sign, -15 * sign}
      : row.type == cGUITouchAreaBase::kTypePosition ? Rv::Point2_float{0.1f, 0.2f}
                                                     : Rv::Point2_float{};
  EXPECT_FLOAT_EQ(area.GetDelta().x, row.value.x - startValue.x);
  EXPECT_FLOAT_EQ(area.GetDelta().y, row.value.y - startValue.y);
  // The scroll's end releases the area and is consumed, as it moved.
  sGestureData end = Gesture(sGestureData::kScrollEnd, 70, 45);
  area.OnGesture(end);
  EXPECT_NE(end.m_Flags & sGestureData::kConsumed, 0);
  EXPECT_FALSE(area.IsProcessing());
  EXPECT_FALSE(area.IsTouchOver());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GuiTouchAreaTest,
    ::testing::Values(AreaRow{cGUITouchAreaBase::kTypeRelative, false, {0.5f, 0.5f}},
                      AreaRow{cGUITouchAreaBase::kTypePosition, false, {0.6f, 0.7f}},
                      AreaRow{cGUITouchAreaBase::kTypeDelta, false, {50, 25}},
                      AreaRow{cGUITouchAreaBase::kTypePoint, false, {10, 10}},
                      AreaRow{cGUITouchAreaBase::kTypePoint, true, {-10, -10}},
                      AreaRow{cGUITouchAreaBase::kTypeDelta, true, {-50, -25}}));

TEST(GuiTouchArea, SimpleAreaBoundsAreInclusiveAndFiltersSelectMoves) {
  cGUISimpleTouchArea area;
  area.Init(10, 20, 100, 40, cGUITouchAreaBase::kFilterHorizontal, cGUITouchAreaBase::kTypeDelta);
  const struct {
    s32 x, y;
    bool hit;
  } pixels[] = {{10, 20, true}, {110, 60, true}, {111, 30, false}, {9, 30, false}, {50, 61, false}, {50, 19, false}};
  for (const auto& p : pixels) EXPECT_EQ(area.CheckTouch(Touch(0, p.x, p.y)), p.hit) << p.x << "," << p.y;

  area.Activate();
  sTouchEventData down = Touch(sTouchEventData::kBegan, 20, 30);
  ASSERT_TRUE(area.OnTouchEvent(down));
  sGestureData start = Gesture(sGestureData::kStart, 20, 30);
  area.OnGesture(start);
  // A free move and a vertical one are not this area's; a horizontal is.
  for (s32 type : {sGestureData::kMove, sGestureData::kVertical}) {
    sGestureData g = Gesture(type, 40, 30);
    area.OnGesture(g);
    EXPECT_FALSE(area.HasMoved()) << type;
  }
  sGestureData h = Gesture(sGestureData::kHorizontal, 40, 30);
  area.OnGesture(h);
  EXPECT_TRUE(area.HasMoved());
  EXPECT_FLOAT_EQ(area.GetValue().x, 20);
  // A consumed move is left alone; a move that leaves the area changes
  // nothing.
  sGestureData taken = Gesture(sGestureData::kHorizontal, 60, 30);
  taken.m_Flags = sGestureData::kConsumed;
  area.OnGesture(taken);
  sGestureData outside = Gesture(sGestureData::kHorizontal, 200, 30);
  area.OnGesture(outside);
  EXPECT_FLOAT_EQ(area.GetValue().x, 20);
  // The touch's end forgets the capture.
  sTouchEventData up = Touch(sTouchEventData::kEnded, 40, 30);
  EXPECT_TRUE(area.OnTouchEvent(up));
  EXPECT_FALSE(area.IsProcessing());
}

TEST(GuiTouchArea, SegmentPlaneIntersection) {
  const Rv::Point3_float origin{0, 0, 10};
  const Rv::Vector3_float down{0, 0, -20};
  const struct {
    Rv::Point3_float planePoint;
    Rv::Vector3_float normal;
    f32 t;
  } rows[] = {
      {{0, 0, 0}, {0, 0, 1}, 0.5f},       // through the middle
      {{0, 0, -10}, {0, 0, 1}, 1.0f},     // at the far end
      {{0, 0, -11}, {0, 0, 1}, 2.0f},     // beyond it
      {{0, 0, 11}, {0, 0, 1}, 2.0f},      // behind the start
      {{0, 0, 0}, {1, 0, 0}, 2.0f},       // parallel
      {{0, 0, 0}, {0, 0, 4e-7f}, 2.0f},   // within epsilon of parallel
  };
  for (const auto& r : rows) {
    EXPECT_FLOAT_EQ(cGUITouchAreaBase::IntersectSegmentPlane(origin, down, r.planePoint, r.normal, 1e-5f), r.t)
        << r.planePoint.z;
  }
}

}  // namespace
