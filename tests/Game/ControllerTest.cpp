// The input controller over gamepad snapshots written by hand: touch zones
// and rules, the control tables, the accelerometer nudge, blocked input,
// the devices of the two records, and a pass that allocates nothing.
#include "Game/Controller.h"

#include "Game/PlatformFunctions.h"
#include "Game/ProfileGlue.h"
#include "Profile/UserProfile.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/Gamepad.h"
#include "support/AllocationCounter.h"
#include "support/InputDoubles.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Game::ControlSetting;
using Touch = Rv::Gamepad::Touch;

// Gives the mask for one gamepad button bit. n must lie in 0 to 31, since shifting a 32-bit value
// further is undefined.
constexpr u32 bitOf(int n) { return 1u << n; }

// The controller, the gamepad snapshot and applePlatform are globals that outlive a test, so the
// fixture puts them back both before and after each one. The tests write Rv::gamepads by hand and
// call processGamepad through run, which leaves the gamepad's own refresh out of the result.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rv::gamepads = Rv::Gamepad();
    controller.reset();
    // The controller gets the address of a fixture member, so what a test writes to m_settings is
    // seen by the next pass without setting it again. It comes after reset, and the tests that
    // reset midway set it again in the same order.
    controller.setSettings(&m_settings);
    applePlatform = 1;
  }
  void TearDown() override {
    controller.reset();
    Rv::gamepads = Rv::Gamepad();
    applePlatform = 1;
  }

  // The next snapshot: the current one becomes the previous one, as the
  // gamepad's own refresh does; then buttons, sticks and touches are set.
  void next(u32 buttons = 0, std::initializer_list<Touch> touches = {}) {
    // The current values must move to the previous ones before new ones are written, because press
    // edges and new touches are found by comparing the two. Sticks, analog values, acceleration
    // and orientation are not arguments here: they keep what the test wrote last, and the sticks
    // then count as unchanged.
    Rv::Gamepad& pad = Rv::gamepads;
    pad.m_previousButtons = pad.m_buttons;
    for (int i = 0; i < 4; ++i) pad.m_previousSticks[i] = pad.m_sticks[i];
    for (int i = 0; i < pad.m_nTouches; ++i) pad.m_previousTouches[i] = pad.m_touches[i];
    pad.m_nPreviousTouches = pad.m_nTouches;
    pad.m_buttons = buttons;
    // The count restarts at zero and grows with each touch copied, so an empty list means that all
    // fingers are lifted. Nothing checks the count against the array, so the list given must fit
    // it.
    pad.m_nTouches = 0;
    for (const Touch& t : touches) pad.m_touches[pad.m_nTouches++] = t;
  }
  // Runs one pass over the snapshot as it stands and returns a reference to the current record,
  // not a copy. Many tests keep that reference and read it again after later frames, so it relies
  // on the controller refilling the same object.
  const Controller::Node& run() {
    controller.processGamepad();
    return controller.current();
  }
  // One frame with these touches only.
  const Controller::Node& touchFrame(std::initializer_list<Touch> touches) {
    // Buttons are cleared here, so whatever the record shows comes from the touches, or from
    // sticks and acceleration that a test set beforehand.
    next(0, touches);
    return run();
  }

  // Holds one value for each control setting and the sensitivity, and records the reads, so a test
  // can check which settings a pass asked for and in what order.
  rvtest::RecordingControllerSettings m_settings;
};

// The argument order differs from the order of Touch's fields, where the phase comes second. The
// default phase 2 is past the first one: phase 0 makes a touch in the view zone its holder, which
// only the holder test wants.
Touch touch(int id, float x, float y, float pressure = 1.0f, int phase = 2) { return Touch{id, phase, x, y, pressure}; }

// --- Touches.

TEST_F(ControllerTest, TouchesActByZone) {
  // Each row is one touch and the full result expected. Below y 0.4 a touch nudges, from 0.4 on it
  // works a flipper; x under 0.4 is left and over 0.6 is right. So (0.39, 0.1) nudges left, while
  // (0.4, 0.1) already belongs to the middle and nudges up. Pressure reaches the flippers but does
  // not scale the nudge, which is a full 1 or -1.
  const struct {
    float x, y, pressure;
    u8 left, right;
    float leftPressure, rightPressure, nudgeX, nudgeY;
  } cases[] = {
      {0.2f, 0.8f, 0.7f, 1, 0, 0.7f, 0, 0, 0},   // left flipper, the touch's pressure
      {0.8f, 0.8f, 0.6f, 0, 1, 0, 0.6f, 0, 0},   // right flipper
      {0.5f, 0.8f, 1.0f, 0, 0, 0, 0, 0, 0},      // between: activity only
      {0.1f, 0.1f, 1.0f, 0, 0, 0, 0, -1, 0},     // nudge left
      {0.9f, 0.1f, 1.0f, 0, 0, 0, 0, 1, 0},      // nudge right
      {0.5f, 0.1f, 1.0f, 0, 0, 0, 0, 0, -1},     // nudge up
      // The edges: 0.4 and 0.6 are the middle, y 0.4 the flipper half.
      {0.39f, 0.8f, 1.0f, 1, 0, 1, 0, 0, 0},
      {0.4f, 0.8f, 1.0f, 0, 0, 0, 0, 0, 0},
      {0.6f, 0.8f, 1.0f, 0, 0, 0, 0, 0, 0},
      {0.61f, 0.8f, 1.0f, 0, 1, 0, 1, 0, 0},
      {0.39f, 0.1f, 1.0f, 0, 0, 0, 0, -1, 0},
      {0.4f, 0.1f, 1.0f, 0, 0, 0, 0, 0, -1},
      {0.6f, 0.1f, 1.0f, 0, 0, 0, 0, 0, -1},
      {0.61f, 0.1f, 1.0f, 0, 0, 0, 0, 1, 0},
      {0.2f, 0.39f, 1.0f, 0, 0, 0, 0, -1, 0},
      {0.2f, 0.4f, 0.5f, 1, 0, 0.5f, 0, 0, 0},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    // A fresh id for each row makes every touch a new one. With tap to launch not switched on, the
    // launch button must still stay at 0 for all of them.
    const Controller::Node& n = touchFrame({touch(++id, c.x, c.y, c.pressure)});
    EXPECT_EQ(n.m_leftButton, c.left);
    EXPECT_EQ(n.m_rightButton, c.right);
    EXPECT_FLOAT_EQ(n.m_leftPressure, c.leftPressure);
    EXPECT_FLOAT_EQ(n.m_rightPressure, c.rightPressure);
    EXPECT_FLOAT_EQ(n.m_nudgeX, c.nudgeX);
    EXPECT_FLOAT_EQ(n.m_nudgeY, c.nudgeY);
    EXPECT_EQ(n.m_activity, 1);
    EXPECT_EQ(n.m_launchButton, 0);
  }
  // Two touches on the left flipper: the larger pressure, in either order.
  EXPECT_FLOAT_EQ(touchFrame({touch(50, 0.1f, 0.9f, 0.3f), touch(51, 0.2f, 0.7f, 0.8f)}).m_leftPressure, 0.8f);
  // The same pair the other way round: a pass that let the last touch win would give 0.3 here and
  // 0.8 above.
  EXPECT_FLOAT_EQ(touchFrame({touch(52, 0.2f, 0.7f, 0.8f), touch(53, 0.1f, 0.9f, 0.3f)}).m_leftPressure, 0.8f);
  // No touch, no activity.
  EXPECT_EQ(touchFrame({}).m_activity, 0);
}

TEST_F(ControllerTest, TapToLaunchFiresOnANewTouchOnly) {
  controller.setTapToLaunch(true);
  // The id is not among the previous touches, which is what makes it new. The launch is reported
  // in the launch fields and also as button bit 0, both held and pressed, as if a real button had
  // been used.
  const Controller::Node& n = touchFrame({touch(1, 0.2f, 0.8f)});
  EXPECT_EQ(n.m_launchButton, 1);
  EXPECT_FLOAT_EQ(n.m_launchValue, 1.0f);
  EXPECT_EQ(n.m_buttons & bitOf(0), bitOf(0));
  EXPECT_EQ(n.m_pressed & bitOf(0), bitOf(0));
  EXPECT_EQ(n.m_leftButton, 1);  // it still holds the flipper
  // The same id is now in the previous snapshot too, so the launch must go back to 0 while the
  // finger still holds the flipper. Without the comparison by id, a resting finger would launch in
  // every frame.
  touchFrame({touch(1, 0.2f, 0.8f)});
  EXPECT_EQ(n.m_launchButton, 0);
  EXPECT_FLOAT_EQ(n.m_launchValue, 0.0f);
  EXPECT_EQ(n.m_buttons & bitOf(0), 0u);
  EXPECT_EQ(n.m_leftButton, 1);
  // Off, a new touch does not launch.
  controller.setTapToLaunch(false);
  EXPECT_EQ(touchFrame({touch(2, 0.2f, 0.8f)}).m_launchButton, 0);
}

TEST_F(ControllerTest, BlankAreasTakeTouchesAndMoveByKey) {
  controller.setTapToLaunch(true);
  // The bounds are given as left, right, top, bottom. The area lies wholly in the left flipper
  // zone, so a touch that slipped through would show up as a flipper press and, being new, as a
  // launch.
  ASSERT_TRUE(controller.addTouchBlankArea(7, 0.1f, 0.3f, 0.7f, 0.9f));
  // Inside it (bounds inclusive): activity only, never a launch.
  for (const Touch& t : {touch(1, 0.2f, 0.8f), touch(2, 0.1f, 0.9f), touch(3, 0.3f, 0.7f)}) {
    // The second and third touches sit exactly on two opposite corners, (0.1, 0.9) and (0.3, 0.7),
    // and must count as inside. m_buttons is checked as well because a launch by touch would set
    // bit 0 there.
    const Controller::Node& n = touchFrame({t});
    EXPECT_EQ(n.m_activity, 1);
    EXPECT_EQ(n.m_leftButton, 0);
    EXPECT_EQ(n.m_launchButton, 0);
    EXPECT_EQ(n.m_buttons, 0u);
  }
  // The same key moves the area: the old place is a flipper again.
  ASSERT_TRUE(controller.addTouchBlankArea(7, 0.0f, 0.2f, 0.0f, 0.2f));
  // Still one area: adding with a known key overwrites its bounds instead of taking another slot.
  EXPECT_EQ(controller.blankAreaCount(), 1);
  EXPECT_EQ(touchFrame({touch(4, 0.2f, 0.8f)}).m_leftButton, 1);
  // Without the area, (0.1, 0.1) would nudge left with -1, so the 0 shows that the new bounds are
  // in force.
  const Controller::Node& n = touchFrame({touch(5, 0.1f, 0.1f)});
  EXPECT_FLOAT_EQ(n.m_nudgeX, 0.0f);
  EXPECT_EQ(n.m_launchButton, 0);
  // Removal keeps the others' order; the list is bounded.
  controller.addTouchBlankArea(8, 0.5f, 0.6f, 0.5f, 0.6f);
  controller.addTouchBlankArea(9, 0.7f, 0.8f, 0.7f, 0.8f);
  // Taking out the middle one of keys 7, 8 and 9 must close the gap, leaving 7 at index 0 and 9 at
  // index 1.
  controller.removeTouchBlankArea(8);
  ASSERT_EQ(controller.blankAreaCount(), 2);
  EXPECT_EQ(controller.blankArea(0).m_key, 7);
  EXPECT_EQ(controller.blankArea(1).m_key, 9);
  // The keys start at 10 to stay clear of 7 and 9. A key already in the list would only move its
  // area, and the count that ends this loop would not grow.
  for (int key = 10; controller.blankAreaCount() < Controller::kMaxBlankAreas; ++key) {
    ASSERT_TRUE(controller.addTouchBlankArea(key, 0, 0, 0, 0));
  }
  // A full list refuses a new key and returns false, whereas a known key needs no slot and is
  // still accepted.
  EXPECT_FALSE(controller.addTouchBlankArea(1000, 0, 1, 0, 1));
  EXPECT_TRUE(controller.addTouchBlankArea(7, 0.0f, 0.2f, 0.0f, 0.2f));  // moving still works
}

TEST_F(ControllerTest, LockedTouchesAreIgnoredEntirely) {
  controller.setTapToLaunch(true);
  controller.lockTouch(3);
  // Locking the same id twice is deliberate: locks are not counted, so the single release further
  // down must free the touch.
  controller.lockTouch(3);
  const Controller::Node& n = touchFrame({touch(3, 0.2f, 0.8f)});
  // A locked touch does not even count as activity, unlike one in a blank area, which still sets
  // it to 1.
  EXPECT_EQ(n.m_activity, 0);
  EXPECT_EQ(n.m_leftButton, 0);
  EXPECT_EQ(n.m_launchButton, 0);
  // Another touch in the same frame acts.
  EXPECT_EQ(touchFrame({touch(3, 0.2f, 0.8f), touch(4, 0.8f, 0.8f)}).m_rightButton, 1);
  EXPECT_EQ(n.m_leftButton, 0);
  controller.releaseTouch(3);
  EXPECT_EQ(touchFrame({touch(3, 0.2f, 0.8f)}).m_leftButton, 1);
  controller.lockTouch(3);
  // Clears the whole list at once, without naming ids. It also leaves the list empty for the
  // overflow check that follows.
  controller.resetIgnorList();
  EXPECT_EQ(touchFrame({touch(3, 0.2f, 0.8f)}).m_leftButton, 1);
  // A full list lets go of its oldest id.
  for (int id = 100; id < 100 + Controller::kMaxLockedTouches + 1; ++id) controller.lockTouch(id);
  // One id more than the list can hold was locked, from 100 up to 100 + kMaxLockedTouches. Only
  // the first had to make room, so 101 and the last one are still locked.
  EXPECT_FALSE(controller.isTouchLocked(100));
  EXPECT_TRUE(controller.isTouchLocked(101));
  EXPECT_TRUE(controller.isTouchLocked(100 + Controller::kMaxLockedTouches));
}

TEST_F(ControllerTest, ViewAndExtraZones) {
  controller.setTapToLaunch(true);
  // Both zones lie in corners that would otherwise nudge: (0.9, 0.1) to the right and (0.1, 0.1)
  // to the left. A nudge of 0 therefore shows that the zone took the touch before the nudge rule
  // saw it.
  controller.setViewZone(0.8f, 1.0f, 0.0f, 0.2f);
  controller.setExtraZone(0.0f, 0.2f, 0.0f, 0.2f);
  const Controller::Node& n = touchFrame({touch(1, 0.9f, 0.1f)});
  EXPECT_EQ(n.m_viewButtonPressed, 1);
  EXPECT_EQ(n.m_viewButtonHeld, 1);
  EXPECT_EQ(n.m_activity, 1);
  EXPECT_FLOAT_EQ(n.m_nudgeX, 0.0f);  // taken: no nudge, no launch
  EXPECT_EQ(n.m_launchButton, 0);
  EXPECT_TRUE(controller.viewZoneTouchActive());
  touchFrame({touch(1, 0.9f, 0.1f)});
  // Pressed lasts for the frame in which the touch is new, while held goes on for as long as the
  // finger stays in the zone.
  EXPECT_EQ(n.m_viewButtonPressed, 0);
  EXPECT_EQ(n.m_viewButtonHeld, 1);
  // The extra zone: bit 10 pressed for a new touch only.
  touchFrame({touch(2, 0.1f, 0.1f)});
  EXPECT_EQ(n.m_pressed & Controller::kExtraZoneBit, Controller::kExtraZoneBit);
  EXPECT_EQ(n.m_viewButtonHeld, 0);
  EXPECT_FLOAT_EQ(n.m_nudgeX, 0.0f);
  // The id was in the previous snapshot, so the bit must not be set as pressed a second time,
  // though the finger is still in the zone.
  touchFrame({touch(2, 0.1f, 0.1f)});
  EXPECT_EQ(n.m_pressed & Controller::kExtraZoneBit, 0u);
  EXPECT_FALSE(controller.viewZoneTouchActive());
  // Until the table view places it, the view zone is out of reach.
  controller.reset();
  // The reset above also takes away the zone set earlier. The touch that follows is a new one at
  // (0.5, 0.1), and the view button must stay up.
  controller.setSettings(&m_settings);
  EXPECT_EQ(touchFrame({touch(3, 0.5f, 0.1f)}).m_viewButtonHeld, 0);
}

TEST_F(ControllerTest, AViewZoneTouchInItsFirstPhaseHoldsTheViewUntilItMovesOrEnds) {
  controller.setViewZone(0.8f, 1.0f, 0.0f, 0.2f);
  // Set beforehand so that the check below can tell a cleared flag from one that was never set.
  controller.setInputSeen(true);
  // Phase 0 makes this touch the holder, kept by its id. This is a different path from a later
  // phase in the zone: the view button is held in both, but viewZoneTouchActive stays false here.
  const Controller::Node& n = touchFrame({touch(4, 0.9f, 0.1f, 1.0f, 0)});
  EXPECT_EQ(controller.viewZoneHolder(), 4);
  EXPECT_EQ(n.m_viewButtonHeld, 1);
  EXPECT_FALSE(controller.inputSeen());
  EXPECT_FALSE(controller.viewZoneTouchActive());
  // Still in its first phase, outside the zone now: the holder keeps the
  // view button held.
  EXPECT_EQ(touchFrame({touch(4, 0.5f, 0.8f, 1.0f, 0)}).m_viewButtonHeld, 1);
  // Gone: the holder lets go (it would otherwise hold the view for ever).
  EXPECT_EQ(touchFrame({}).m_viewButtonHeld, 0);
  EXPECT_EQ(controller.viewZoneHolder(), Controller::kNoHolder);
  // A holder whose touch moves on lets go as well.
  touchFrame({touch(5, 0.9f, 0.1f, 1.0f, 0)});
  ASSERT_EQ(controller.viewZoneHolder(), 5);
  // The touch is still down and has the same id, but its phase is now 1 and it lies outside the
  // zone. The change of phase is what frees the holder, since a move outside in phase 0 kept it.
  touchFrame({touch(5, 0.5f, 0.8f, 1.0f, 1)});
  EXPECT_EQ(controller.viewZoneHolder(), Controller::kNoHolder);
  EXPECT_EQ(n.m_viewButtonHeld, 0);
}

TEST_F(ControllerTest, TouchDisabledIgnoresTouchesButNotButtons) {
  controller.disableTouch();
  const Controller::Node& n = touchFrame({touch(1, 0.2f, 0.8f)});
  EXPECT_EQ(n.m_leftButton, 0);
  EXPECT_EQ(n.m_activity, 0);
  // No touches in this snapshot, only button bit 13. The switch must stop touches alone, so the
  // left flipper still answers.
  next(bitOf(13));
  EXPECT_EQ(run().m_leftButton, 1);
  controller.enableTouch();
  EXPECT_EQ(touchFrame({touch(2, 0.8f, 0.8f)}).m_rightButton, 1);
}

// --- The control tables.

struct Settings {
  // 15 means no control for all of these but arms, where it falls under the rule for any other
  // value and bits 13 to 16 work the flippers. That is why rows using those bits for something
  // else set arms to 8 or 9, which frees one pair.
  u8 arms = 15, nudge = 15, analogLaunch = 15, launch = 15, view = 15, extra = 15, layout = 15;
};

struct Pad {
  // Left at 0, it makes every bit in buttons a fresh press. A row about a held button must name
  // the bit in both fields.
  u32 previous = 0;
  u32 buttons = 0;
  // Pressures that belong to bits 13 and 14, as analogB's belong to bits 15 and 16; index 0 is the
  // left side. They pass through without the button bit too: 0.4 with no bit set gives pressure
  // 0.4 and no flipper press.
  float analogA[2] = {0, 0};
  float analogB[2] = {0, 0};
  float previousSticks[4] = {0, 0, 0, 0};
  // In order: left x, left y, right x, right y. Launch and layout act when a value passes 0.8 in
  // size, judged against previousSticks, so a row that leaves those at 0 describes a stick just
  // pushed over.
  float sticks[4] = {0, 0, 0, 0};
};

// A field that a row leaves out is still compared, with 0. Each row thus also states what its
// input must not do, and an empty one demands no effect at all.
struct Outputs {
  u8 left = 0, right = 0;
  float leftPressure = 0, rightPressure = 0;
  // The sign of y depends on the setting. With nudge 11 the left stick's -0.6 stays -0.6, while 12
  // turns 0.3 into -0.3 and 16 turns 0.4 into -0.4.
  float nudgeX = 0, nudgeY = 0;
  u8 launch = 0;
  float launchValue = 0;
  // 1 when a launch code supplied the value, 2 when the analog launch did. With both at once the
  // analog one wins: bit 0 held would give 1, but the stick at -0.9 makes the value 0.9 and the
  // source 2. A tiny pull of 0.0000005 gives a value yet leaves the source at 0.
  u8 source = 0;
  u8 viewHeld = 0, viewPressed = 0, extraHeld = 0;
  // A layout step is one frame long: it needs a press edge or a stick crossing, and a held button
  // or stick gives 0. Pushing a stick up, to a positive y, steps y by -1.
  s32 layoutX = 0, layoutY = 0;
  // Set by a fresh flipper or launch press but not by one that is merely held. The view, extra and
  // layout controls leave it at 0 even when newly pressed.
  u8 activity = 0;
};

struct MappingCase {
  // Shown by the trace when a check fails, since all rows run in one test and the line number
  // alone would not tell them apart.
  const char* name;
  Settings settings;
  Pad pad;
  Outputs out;
};

// Each row sets as little as it can and names the result. The launch stick shows the edge rule:
// from -0.5 to -0.85 passes -0.8 and launches, from -0.9 to -0.95 only updates the value, and a
// start at exactly -0.8 counts as already pulled. Rows marked as damaged hold values with no
// meaning of their own; they must act as none, or for arms as the combined flipper table, which
// takes both button pairs and the larger pressure.
const MappingCase kMappings[] = {
    // Table A: flippers.
    {"arms 16, bit 5 pressed", {.arms = 16}, {.buttons = bitOf(5)}, {.left = 1, .leftPressure = 1, .activity = 1}},
    {"arms 16, bit 1 pressed", {.arms = 16}, {.buttons = bitOf(1)}, {.right = 1, .rightPressure = 1, .activity = 1}},
    {"arms 16, bit 4 held", {.arms = 16}, {.previous = bitOf(4), .buttons = bitOf(4)}, {.left = 1, .leftPressure = 1}},
    {"arms 9, bits 13 and 14",
     {.arms = 9},
     {.buttons = bitOf(13) | bitOf(14), .analogA = {0.3f, 0.6f}},
     {.left = 1, .right = 1, .leftPressure = 0.3f, .rightPressure = 0.6f, .activity = 1}},
    {"arms 9, a trigger short of its press", {.arms = 9}, {.analogA = {0.4f, 0}}, {.leftPressure = 0.4f}},
    {"arms 8, bits 15 and 16",
     {.arms = 8},
     {.previous = bitOf(16), .buttons = bitOf(15) | bitOf(16), .analogB = {0.5f, 0.2f}},
     {.left = 1, .right = 1, .leftPressure = 0.5f, .rightPressure = 0.2f, .activity = 1}},
    {"arms 8 ignores bit 13", {.arms = 8}, {.buttons = bitOf(13)}, {}},
    {"arms 10, the larger pressure",
     {.arms = 10},
     {.previous = bitOf(13) | bitOf(16), .buttons = bitOf(13) | bitOf(16), .analogA = {0.2f, 0.05f},
      .analogB = {0.7f, 0.1f}},
     {.left = 1, .right = 1, .leftPressure = 0.7f, .rightPressure = 0.1f}},
    {"arms 10, bit 15 pressed", {.arms = 10}, {.buttons = bitOf(15)}, {.left = 1, .activity = 1}},
    {"arms 200 (damaged) as any other", {.arms = 200}, {.buttons = bitOf(14)}, {.right = 1, .activity = 1}},
    // The nudge table.
    {"nudge 8, bit 15", {.arms = 9, .nudge = 8}, {.buttons = bitOf(15)}, {.nudgeX = -1, .activity = 1}},
    {"nudge 8, bit 16", {.arms = 9, .nudge = 8}, {.buttons = bitOf(16)}, {.nudgeX = 1, .activity = 1}},
    {"nudge 9, bit 13", {.arms = 8, .nudge = 9}, {.buttons = bitOf(13)}, {.nudgeX = -1, .activity = 1}},
    {"nudge 9, bit 14", {.arms = 8, .nudge = 9}, {.buttons = bitOf(14)}, {.nudgeX = 1, .activity = 1}},
    {"nudge 11, the left stick",
     {.nudge = 11},
     {.sticks = {0.5f, -0.6f, 0.9f, 0.9f}},
     {.nudgeX = 0.5f, .nudgeY = -0.6f, .activity = 1}},
    {"nudge 12, the right stick",
     {.nudge = 12},
     {.sticks = {0.9f, 0.9f, -0.2f, 0.3f}},
     {.nudgeX = -0.2f, .nudgeY = -0.3f, .activity = 1}},
    {"nudge 13, bit 6", {.arms = 9, .nudge = 13}, {.buttons = bitOf(6)}, {.nudgeX = -1, .activity = 1}},
    {"nudge 13, bit 5", {.arms = 9, .nudge = 13}, {.buttons = bitOf(5)}, {.nudgeX = 1, .activity = 1}},
    {"nudge 13, bits 6 and 7", {.arms = 9, .nudge = 13}, {.buttons = bitOf(6) | bitOf(7)},
     {.nudgeX = -1, .nudgeY = -1, .activity = 1}},
    {"nudge 13 ignores bit 4", {.arms = 9, .nudge = 13}, {.buttons = bitOf(4)}, {}},
    {"nudge 15", {.arms = 9, .nudge = 15}, {.buttons = bitOf(5) | bitOf(6) | bitOf(7)}, {}},
    {"nudge 16 without acceleration: the left stick",
     {.nudge = 16},
     {.sticks = {0.5f, 0.4f, 0, 0}},
     {.nudgeX = 0.5f, .nudgeY = -0.4f, .activity = 1}},
    {"nudge 10 (damaged) as none", {.arms = 9, .nudge = 10}, {.sticks = {0.5f, 0.4f, 0.5f, 0.4f}}, {}},
    // Table B: analog launch.
    {"launch 4, bit 15 pressed",
     {.arms = 9, .analogLaunch = 4},
     {.buttons = bitOf(15), .analogB = {0.6f, 0.2f}},
     {.launch = 1, .launchValue = 0.6f, .source = 2, .activity = 1}},
    {"launch 4, bit 15 held",
     {.arms = 9, .analogLaunch = 4},
     {.previous = bitOf(15), .buttons = bitOf(15), .analogB = {0.6f, 0.2f}},
     {.launchValue = 0.6f, .source = 2}},
    {"launch 5, bit 16 pressed",
     {.arms = 9, .analogLaunch = 5},
     {.buttons = bitOf(16), .analogB = {0.6f, 0.4f}},
     {.launch = 1, .launchValue = 0.4f, .source = 2, .activity = 1}},
    {"launch 11, the left stick pulled",
     {.analogLaunch = 11},
     {.sticks = {0, -0.9f, 0, 0}},
     {.launch = 1, .launchValue = 0.9f, .source = 2, .activity = 1}},
    {"launch 12, the right stick pulled",
     {.analogLaunch = 12},
     {.previousSticks = {0, 0, 0, -0.5f}, .sticks = {0, 0, 0, -0.85f}},
     {.launch = 1, .launchValue = 0.85f, .source = 2, .activity = 1}},
    {"launch 12, held down", {.analogLaunch = 12},
     {.previousSticks = {0, 0, 0, -0.9f}, .sticks = {0, 0, 0, -0.95f}}, {.launchValue = 0.95f, .source = 2}},
    {"launch 12, from exactly -0.8", {.analogLaunch = 12},
     {.previousSticks = {0, 0, 0, -0.8f}, .sticks = {0, 0, 0, -0.9f}}, {.launchValue = 0.9f, .source = 2}},
    {"launch 12, pushed up", {.analogLaunch = 12}, {.sticks = {0, 0, 0, 0.9f}}, {}},
    {"launch 12, a breath", {.analogLaunch = 12}, {.sticks = {0, 0, 0, -0.0000005f}}, {.launchValue = 0.0000005f}},
    {"launch 7 (damaged) as none", {.analogLaunch = 7}, {.sticks = {0, -0.9f, 0, -0.9f}}, {}},
    // Table C: the launch, view and extra codes.
    {"launch code 0 pressed", {.launch = 0}, {.buttons = bitOf(0)},
     {.launch = 1, .launchValue = 1, .source = 1, .activity = 1}},
    {"launch code 3 held", {.launch = 3}, {.previous = bitOf(3), .buttons = bitOf(3)}, {.launchValue = 1, .source = 1}},
    {"launch code 4 is bit 15", {.arms = 9, .launch = 4}, {.buttons = bitOf(15)},
     {.launch = 1, .launchValue = 1, .source = 1, .activity = 1}},
    {"launch code 5 is bit 16", {.arms = 9, .launch = 5}, {.buttons = bitOf(16)},
     {.launch = 1, .launchValue = 1, .source = 1, .activity = 1}},
    {"launch code 6 is bit 13", {.arms = 8, .launch = 6}, {.buttons = bitOf(13)},
     {.launch = 1, .launchValue = 1, .source = 1, .activity = 1}},
    {"launch code 7 is bit 14", {.arms = 8, .launch = 7}, {.buttons = bitOf(14)},
     {.launch = 1, .launchValue = 1, .source = 1, .activity = 1}},
    {"launch code 15", {.launch = 15}, {.buttons = 0xFFu}, {}},
    {"launch code 0 and the analog launch",
     {.analogLaunch = 12, .launch = 0},
     {.previous = bitOf(0), .buttons = bitOf(0), .sticks = {0, 0, 0, -0.9f}},
     {.launch = 1, .launchValue = 0.9f, .source = 2, .activity = 1}},
    {"view code 1 pressed", {.view = 1}, {.buttons = bitOf(1)}, {.viewHeld = 1, .viewPressed = 1}},
    {"view code 1 held", {.view = 1}, {.previous = bitOf(1), .buttons = bitOf(1)}, {.viewHeld = 1}},
    {"view code 9 (damaged) as none", {.view = 9}, {.buttons = 0xFFu}, {}},
    {"extra code 2", {.extra = 2}, {.buttons = bitOf(2)}, {.extraHeld = 1}},
    // Table D: screen layout.
    {"layout 11, the left stick crossing",
     {.layout = 11},
     {.sticks = {0.9f, 0.9f, 0, 0}},
     {.layoutX = 1, .layoutY = -1}},
    {"layout 12, the right stick crossing",
     {.layout = 12},
     {.sticks = {0, 0, -0.9f, -0.9f}},
     {.layoutX = -1, .layoutY = 1}},
    {"layout 12, no crossing", {.layout = 12},
     {.previousSticks = {0, 0, -0.9f, 0.85f}, .sticks = {0, 0, -0.9f, 0.9f}}, {}},
    {"layout 13, bit 6", {.arms = 9, .layout = 13}, {.buttons = bitOf(6)}, {.layoutX = -1}},
    {"layout 13, bit 5", {.arms = 9, .layout = 13}, {.buttons = bitOf(5)}, {.layoutX = 1}},
    {"layout 13, bit 7", {.arms = 9, .layout = 13}, {.buttons = bitOf(7)}, {.layoutY = -1}},
    {"layout 13, bit 4 wins over 7", {.arms = 9, .layout = 13}, {.buttons = bitOf(4) | bitOf(7)}, {.layoutY = 1}},
    {"layout 13, held", {.arms = 9, .layout = 13}, {.previous = 0xF0u, .buttons = 0xF0u}, {}},
    {"layout 14 (damaged) as none", {.arms = 9, .layout = 14}, {.buttons = 0xF0u}, {}},
};

TEST_F(ControllerTest, ControlTablesOneRowPerValue) {
  for (const MappingCase& c : kMappings) {
    SCOPED_TRACE(c.name);
    // Smoothing, touch state and tuning live on between passes, so each row starts from a fresh
    // controller and cannot depend on the rows before it.
    controller.reset();
    controller.setSettings(&m_settings);
    // The order must follow the numbering of the control settings, because the loop below copies
    // by index. A setting added to the count needs an entry here as well, or the loop reads past
    // the end.
    const u8 values[] = {c.settings.arms, c.settings.nudge, c.settings.analogLaunch, c.settings.launch,
                         c.settings.view, c.settings.extra, c.settings.layout};
    for (int i = 0; i < Game::kControlSettingCount; ++i) m_settings.values[i] = values[i];
    Rv::Gamepad& pad = Rv::gamepads;
    // A new gamepad also drops touches and acceleration, leaving buttons, analog values and sticks
    // as the only input. Both snapshots are then written directly, because next would put the old
    // buttons into the previous ones.
    pad = Rv::Gamepad();
    pad.m_previousButtons = c.pad.previous;
    pad.m_buttons = c.pad.buttons;
    for (int i = 0; i < 2; ++i) {
      pad.m_analogA[i] = c.pad.analogA[i];
      pad.m_analogB[i] = c.pad.analogB[i];
    }
    for (int i = 0; i < 4; ++i) {
      pad.m_previousSticks[i] = c.pad.previousSticks[i];
      pad.m_sticks[i] = c.pad.sticks[i];
    }
    const Controller::Node& n = run();
    const Outputs& o = c.out;
    EXPECT_EQ(n.m_leftButton, o.left);
    EXPECT_EQ(n.m_rightButton, o.right);
    EXPECT_FLOAT_EQ(n.m_leftPressure, o.leftPressure);
    EXPECT_FLOAT_EQ(n.m_rightPressure, o.rightPressure);
    EXPECT_FLOAT_EQ(n.m_nudgeX, o.nudgeX);
    EXPECT_FLOAT_EQ(n.m_nudgeY, o.nudgeY);
    EXPECT_EQ(n.m_launchButton, o.launch);
    EXPECT_FLOAT_EQ(n.m_launchValue, o.launchValue);
    EXPECT_EQ(n.m_launchSource, o.source);
    EXPECT_EQ(n.m_viewButtonHeld, o.viewHeld);
    EXPECT_EQ(n.m_viewButtonPressed, o.viewPressed);
    EXPECT_EQ(n.m_extraButtonHeld, o.extraHeld);
    EXPECT_EQ(n.m_layoutX, o.layoutX);
    EXPECT_EQ(n.m_layoutY, o.layoutY);
    EXPECT_EQ(n.m_activity, o.activity);
  }
}

TEST_F(ControllerTest, TheInputFieldsCopyTheGamepad) {
  Rv::Gamepad& pad = Rv::gamepads;
  pad.m_previousButtons = bitOf(3) | bitOf(16) | bitOf(14);
  // Bits 3 and 14 are in both snapshots, 13 and 15 are new and 16 is gone. So pressed must be 13
  // and 15 only, and released 16 only.
  pad.m_buttons = bitOf(3) | bitOf(15) | bitOf(13) | bitOf(14);
  const float previous[4] = {0.5f, -0.5f, 0.85f, -0.8f};
  const float now[4] = {0.81f, -0.81f, 0.9f, -0.95f};
  for (int i = 0; i < 4; ++i) {
    pad.m_previousSticks[i] = previous[i];
    pad.m_sticks[i] = now[i];
  }
  pad.m_orientation = 3;
  const Controller::Node& n = run();
  EXPECT_EQ(n.m_pressed, bitOf(15) | bitOf(13));
  EXPECT_EQ(n.m_released, bitOf(16));
  const u8 flags[8] = {1, 0, 1, 0, 1, 1, 1, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(n.m_bitFlags[i], flags[i]) << i;
  // Crossings need the previous value on the other side of +-0.8.
  const s32 crossings[4] = {1, -1, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n.m_crossings[i], crossings[i]) << i;
  EXPECT_EQ(n.m_orientation, 3);
  // The next pass starts from none.
  pad.m_previousSticks[0] = pad.m_sticks[0];
  // With previous and current equal there is no crossing, so the 1 and -1 of the last pass must
  // not linger in the record.
  pad.m_previousSticks[1] = pad.m_sticks[1];
  EXPECT_EQ(run().m_crossings[0], 0);
  EXPECT_EQ(n.m_crossings[1], 0);
}

TEST_F(ControllerTest, TheSettingsAreReadEveryPassInOrder) {
  run();
  EXPECT_EQ(m_settings.order(), "arms nudge analogLaunch launch view extra screenLayout");
  EXPECT_EQ(m_settings.sensitivityReads, 1);
  m_settings.clearReads();
  // The second record reads the same gamepad, with the same settings.
  controller.setDevice(1, 0);
  Rv::gamepads.m_buttons = bitOf(13);
  run();
  // One read for each setting although two records are processed: the settings are fetched once a
  // pass and shared, not once a record.
  EXPECT_EQ(m_settings.reads, Game::kControlSettingCount);
  EXPECT_EQ(controller.node(1).m_leftButton, 1);
  EXPECT_EQ(controller.node(0).m_leftButton, 1);
}

TEST_F(ControllerTest, WithoutADeviceTheRecordIsEmpty) {
  controller.setDevice(1, 0);
  // -1 means no device. Record 1 keeps a valid one, yet the pass stops before reaching it, and
  // before the settings are read.
  controller.setDevice(0, -1);
  Rv::gamepads.m_buttons = bitOf(13);
  Rv::gamepads.m_acceleration[0] = 1.0f;
  const Controller::Node& n = run();
  EXPECT_EQ(controller.deviceUsedLastFrame(), -1);
  EXPECT_EQ(n.m_buttons, 0u);
  EXPECT_EQ(n.m_leftButton, 0);
  // Acceleration is still copied without a device, so it does not depend on the part of the pass
  // that is skipped.
  EXPECT_FLOAT_EQ(n.m_acceleration[0], 1.0f);
  EXPECT_EQ(controller.node(1).m_leftButton, 0);  // not processed
  EXPECT_EQ(m_settings.reads, 0);
  controller.setDevice(0, 0);
  run();
  // The gamepad was never touched in between; giving the device back is enough for the held bit 13
  // to work the flipper again.
  EXPECT_EQ(controller.deviceUsedLastFrame(), 0);
  EXPECT_EQ(n.m_leftButton, 1);
}

// --- The accelerometer.

TEST_F(ControllerTest, NudgeTuningByOrientationAndDevice) {
  // 14 is the accelerometer setting that recomputes the tuning in each pass from device,
  // orientation and sensitivity. The loop therefore needs no reset between rows.
  m_settings.set(ControlSetting::Nudge, 14);
  m_settings.sensitivity = 0.5f;
  const struct {
    int phone, orientation;
    float tilt, shake;
  } cases[] = {
      {1, 0, 1.2f, 1.625f},  // 2 x 0.5 + 0.2; 0.5 x 1.75 + 0.75
      {1, 2, 1.2f, 1.625f},
      {1, 1, 1.6f, 1.625f},  // 2 x 0.5 + 0.6
      {1, 3, 1.6f, 1.625f},
      {0, 0, 1.0f, 1.375f},  // 1.6 x 0.5 + 0.2; 0.5 x 1.25 + 0.75
      {0, 1, 1.3f, 1.375f},  // 1.4 x 0.5 + 0.6
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "phone " << c.phone << " orientation " << c.orientation);
    applePlatform = c.phone;
    Rv::gamepads.m_orientation = c.orientation;
    run();
    const Controller::NudgeTuning& t = controller.nudgeTuning();
    EXPECT_FLOAT_EQ(t.m_tiltThreshold, c.tilt);
    EXPECT_FLOAT_EQ(t.m_shakeThreshold, c.shake);
    EXPECT_FLOAT_EQ(t.m_sidewaysBase, 0.9f);
    EXPECT_FLOAT_EQ(t.m_sidewaysGain, 0.95f);
    EXPECT_FLOAT_EQ(t.m_upwardBase, 0.88f);
    EXPECT_FLOAT_EQ(t.m_upwardGain, 0.85f);
  }
  // A sensitivity out of range (a damaged profile) counts as its bound.
  applePlatform = 1;
  Rv::gamepads.m_orientation = 0;
  // Held to 1, which leaves only the fixed part of the landscape threshold: 2 x (1 - 1) + 0.2 =
  // 0.2. A higher sensitivity means a lower threshold.
  m_settings.sensitivity = 7.0f;
  run();
  EXPECT_FLOAT_EQ(controller.nudgeTuning().m_tiltThreshold, 0.2f);
  // Held to 0, the least sensitive end: 2 x (1 - 0) + 0.2 = 2.2.
  m_settings.sensitivity = -1.0f;
  run();
  EXPECT_FLOAT_EQ(controller.nudgeTuning().m_tiltThreshold, 2.2f);
}

TEST_F(ControllerTest, ALandscapePhoneTiltOfOnePointFiveNudgesFully) {
  m_settings.set(ControlSetting::Nudge, 14);
  m_settings.sensitivity = 0.5f;
  // From rest the change is 0.7 of the reading: 15/7 gives 1.5.
  Rv::gamepads.m_acceleration[0] = 15.0f / 7.0f;
  const Controller::Node& n = run();
  // The smoothed value starts at 0 and takes 0.3 of the reading, about 0.643, which leaves 2.143 -
  // 0.643 = 1.5.
  EXPECT_NEAR(n.m_accelerationChange[0], 1.5f, 1e-5);
  EXPECT_FLOAT_EQ(controller.nudgeTuning().m_tiltThreshold, 1.2f);
  EXPECT_FLOAT_EQ(n.m_nudgeX, -1.0f);  // -min(1, 0.9 + 0.95 x 0.3)
  EXPECT_FLOAT_EQ(n.m_nudgeY, 0.0f);
  EXPECT_EQ(n.m_activity, 1);
}

TEST_F(ControllerTest, SmoothedAndChangeOverThreeFrames) {
  m_settings.set(ControlSetting::Nudge, 14);
  m_settings.sensitivity = 0.5f;  // phone, landscape: T1 1.2, T2 1.625
  // The frames build on one another without a reset, since the smoothed value of one is the start
  // of the next. Changing a reading means working out all the later rows again.
  const struct {
    float raw[3];
    float smoothed[3];
    float change[3];
    float nudgeX, nudgeY;
  } frames[] = {
      // smoothed = 0.7 x smoothed + 0.3 x raw; change = raw - smoothed.
      {{1.0f, 0, 0}, {0.3f, 0, 0}, {0.7f, 0, 0}, 0, 0},
      // 0.21 + 0.63 = 0.84, change 1.26 > 1.2: -(0.9 + 0.95 x 0.06).
      {{2.1f, 0, 0}, {0.84f, 0, 0}, {1.26f, 0, 0}, -0.957f, 0},
      // x: 0.588, change -0.588; z: 0.75, change 1.75 > 1.625:
      // 0.88 + 0.85 x 0.125.
      {{0, 0, 2.5f}, {0.588f, 0, 0.75f}, {-0.588f, 0, 1.75f}, 0, 0.98625f},
  };
  for (const auto& f : frames) {
    for (int i = 0; i < 3; ++i) Rv::gamepads.m_acceleration[i] = f.raw[i];
    const Controller::Node& n = run();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(n.m_acceleration[i], f.raw[i]);
      EXPECT_NEAR(n.m_smoothedAcceleration[i], f.smoothed[i], 1e-5) << i;
      EXPECT_NEAR(n.m_accelerationChange[i], f.change[i], 1e-5) << i;
    }
    EXPECT_NEAR(n.m_nudgeX, f.nudgeX, 1e-5);
    EXPECT_NEAR(n.m_nudgeY, f.nudgeY, 1e-5);
  }
}

TEST_F(ControllerTest, OrientationRemapsTheChange) {
  m_settings.set(ControlSetting::Nudge, 14);
  m_settings.sensitivity = 0.5f;
  // A reading of r from rest changes by 2 along its axis: beyond every
  // tilt threshold and the shake threshold (1.625).
  const float r = 2.0f / 0.7f;
  // Each axis is tried alone in all four orientations. The sideways direction flips between
  // opposite orientations, as x gives -1 in 0 and 1 in 2, while the other direction gives 1 each
  // time.
  const struct {
    int orientation;
    float x, y;  // the raw reading
    float nudgeX, nudgeY;
  } cases[] = {
      {0, r, 0, -1, 0}, {1, r, 0, 0, 1}, {2, r, 0, 1, 0}, {3, r, 0, 0, 1},
      {0, 0, r, 0, 1},  {1, 0, r, -1, 0}, {2, 0, r, 0, 1}, {3, 0, r, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " reading (" << c.x << ", " << c.y << ")");
    // Needed so that each reading starts from rest. Left over from the row before, a smoothed
    // value of 0.857 would cut the change for the same reading from 2 to 1.4, below the portrait
    // tilt threshold of 1.6 and the shake threshold.
    controller.reset();
    controller.setSettings(&m_settings);
    Rv::gamepads.m_orientation = c.orientation;
    Rv::gamepads.m_acceleration[0] = c.x;
    Rv::gamepads.m_acceleration[1] = c.y;
    const Controller::Node& n = run();
    EXPECT_FLOAT_EQ(n.m_nudgeX, c.nudgeX);
    EXPECT_FLOAT_EQ(n.m_nudgeY, c.nudgeY);
  }
}

TEST_F(ControllerTest, NudgeSixteenAddsTheAccelerometerWithTheTuningLastSet) {
  m_settings.set(ControlSetting::Nudge, 16);
  // The construction tuning: tilt 0.3, base 0.5, gain 6. A reading of 0.5
  // changes by 0.35: x = -min(1, 0.5 + 6 x 0.05) = -0.8, over the stick's.
  Rv::gamepads.m_sticks[0] = 0.2f;
  // The reading below has only an x part, so the accelerometer replaces the stick's x and leaves
  // its y, which arrives with its sign turned.
  Rv::gamepads.m_sticks[1] = 0.4f;
  Rv::gamepads.m_acceleration[0] = 0.5f;
  const Controller::Node& n = run();
  EXPECT_NEAR(n.m_nudgeX, -0.8f, 1e-5);
  EXPECT_FLOAT_EQ(n.m_nudgeY, -0.4f);
  // Setting 16 uses the tuning but does not compute it. Since the controller is shared, this also
  // relies on the reset in SetUp bringing back the first values after tests that ran with setting
  // 14.
  EXPECT_FLOAT_EQ(controller.nudgeTuning().m_tiltThreshold, 0.3f);  // not set
}

TEST_F(ControllerTest, BlockedInputCarriesTheAccelerometerAndOrientationOnly) {
  m_settings.set(ControlSetting::Nudge, 14);
  controller.setTapToLaunch(true);
  controller.setInputBlocked(true);
  Rv::gamepads.m_acceleration[0] = 15.0f / 7.0f;
  Rv::gamepads.m_orientation = 2;
  Rv::gamepads.m_analogA[0] = 1.0f;
  Rv::gamepads.m_sticks[3] = -0.9f;
  // Flipper, launch and nudge input arrive together, by button and by touch, so each kind has
  // something to suppress. The acceleration and sticks set above survive this call.
  next(bitOf(0) | bitOf(13) | bitOf(6), {touch(1, 0.2f, 0.8f), touch(2, 0.1f, 0.1f)});
  const Controller::Node& n = run();
  EXPECT_EQ(n.m_buttons, 0u);
  EXPECT_EQ(n.m_pressed, 0u);
  EXPECT_FLOAT_EQ(n.m_sticks[3], 0.0f);
  EXPECT_EQ(n.m_crossings[3], 0);
  EXPECT_EQ(n.m_orientation, 2);
  EXPECT_NEAR(n.m_accelerationChange[0], 1.5f, 1e-5);
  // Smoothing goes on while input is blocked. The running value therefore keeps up with the
  // device, and the end of the block does not by itself look like a sudden tilt.
  EXPECT_NEAR(n.m_smoothedAcceleration[0], 15.0f / 7.0f * 0.3f, 1e-5);
  EXPECT_EQ(n.m_leftButton, 0);
  EXPECT_EQ(n.m_rightButton, 0);
  EXPECT_EQ(n.m_launchButton, 0);
  // These are all flags of 0 or 1, so the sum is 0 only if each of them is.
  EXPECT_EQ(n.m_viewButtonHeld + n.m_viewButtonPressed + n.m_activity + n.m_extraButtonHeld, 0);
  EXPECT_FLOAT_EQ(n.m_leftPressure + n.m_rightPressure + n.m_launchValue, 0.0f);
  EXPECT_FLOAT_EQ(n.m_nudgeX, 0.0f);
  EXPECT_FLOAT_EQ(n.m_nudgeY, 0.0f);
  // Joined by OR rather than added, because the steps can be 1 and -1, which would cancel out in a
  // sum.
  EXPECT_EQ(n.m_layoutX | n.m_layoutY, 0);
  EXPECT_EQ(n.m_launchSource, 0);
  controller.setInputBlocked(false);
  // The same snapshot again, with bit 13 still set: only the block had kept the flipper down.
  EXPECT_EQ(run().m_leftButton, 1);
}

TEST_F(ControllerTest, TwoHoldersOfTheSuppressionKeepTheInputBlockedUntilBothRelease) {
  next(bitOf(13), {});
  ASSERT_EQ(run().m_leftButton, 1);
  // suppressInput and setInputBlocked(true) add to one shared counter, so either kind of holder
  // can be the last to let go.
  controller.suppressInput();    // the table guide
  controller.setInputBlocked(true);  // a second holder
  EXPECT_EQ(controller.inputSuppression(), 2);
  EXPECT_EQ(run().m_leftButton, 0);
  controller.releaseInput();
  // The count has gone from 2 to 1, which still blocks. With a plain flag the first release would
  // have let input through.
  EXPECT_TRUE(controller.inputBlocked());
  EXPECT_EQ(run().m_leftButton, 0);
  controller.setInputBlocked(false);
  EXPECT_FALSE(controller.inputBlocked());
  EXPECT_EQ(run().m_leftButton, 1);
  // A release without a hold leaves the counter at zero.
  controller.releaseInput();
  EXPECT_EQ(controller.inputSuppression(), 0);
  // Checks the floor at zero once more by its effect: had the extra release gone to -1, this hold
  // would only reach 0 and the flipper would still answer.
  controller.suppressInput();
  EXPECT_EQ(run().m_leftButton, 0);
  controller.releaseInput();
}

// --- The hot path.

TEST_F(ControllerTest, AThousandSubStepsWithTenChangingTouchesAllocateNothing) {
  // The profile's own settings, as in the game.
  Game::ProfileControllerSettings profileSettings(userProfile);
  // Replaces the fixture's recording settings, whose bookkeeping of reads could itself allocate
  // and spoil the count.
  controller.setSettings(&profileSettings);
  controller.setTapToLaunch(true);
  controller.setViewZone(0.8f, 1.0f, 0.0f, 0.2f);
  controller.addTouchBlankArea(1, 0.45f, 0.55f, 0.45f, 0.55f);
  controller.lockTouch(3);
  // Filled before counting starts, so the array's own growth is not measured. The loop then
  // changes the entries in place and never adds one.
  Rv::DynamicArray<Rv::EAGLTouch> touches;
  for (int i = 0; i < 10; ++i) touches.add(Rv::EAGLTouch{u64(i), i, 0, 0});
  // eaglTouches is a global pointer and touches is local, so the old pointer is kept and put back
  // before the array goes away.
  Rv::DynamicArray<Rv::EAGLTouch>* const previous = eaglTouches;
  eaglTouches = &touches;
  int nextId = 10;
  s64 allocations = 0;
  {
    rvtest::AllocationCounter counter;
    for (int step = 0; step < 1000; ++step) {
      for (int i = 0; i < 10; ++i) {
        Rv::EAGLTouch& t = touches[i];
        // The steps of 7 and 11 make the touches wander over all zones in hundredths from 0 to
        // 0.99. At step 0, for example, touch 1 is at (0.13, 0.17).
        t.x = float((step * 7 + i * 13) % 100) / 100.0f;
        t.y = float((step * 11 + i * 17) % 100) / 100.0f;
        // Two of the ten touches get a new id in each step, so the paths for new and ended touches
        // run all the time and not just in the first step.
        if ((step + i) % 5 == 0) t.id = nextId++;
      }
      eaglAcceleration.y = double(step % 3);
      // The full step, unlike run: it takes in the global touches and acceleration itself, so the
      // gamepad refresh is measured as well.
      controller.process(0.0012f);
    }
    // Taken before the test macros below, which may allocate on their own.
    allocations = counter.stop();
  }
  eaglTouches = previous;
  eaglAcceleration = Rv::EAGLAcceleration();
  EXPECT_EQ(allocations, 0);
  // Guards against an empty success: the touches did reach the gamepad, so the count of zero was
  // measured with real work going on.
  EXPECT_EQ(Rv::gamepads.m_nTouches, 10);
}

}  // namespace

// --- Vibration.

TEST(ControllerVibration, MotorsGoToTheSinkAndZeroStopsBoth) {
  // Records the calls in order. A plain TEST has no fixture to clean up after it, so the test must
  // detach this local sink itself before it ends.
  struct Sink final : Game::VibrationSink {
    void vibrate(u16 left, u16 right) override { calls.push_back({left, right}); }
    std::vector<std::pair<u16, u16>> calls;
  } sink;
  controller.setVibration(1, 2);  // without a sink: nothing
  controller.setVibrationSink(&sink);
  controller.setVibration(65535, 3277);
  // Reaches the sink as an ordinary call with both motors at 0, the second pair in the expected
  // list.
  controller.zeroVibration();
  controller.setVibrationSink(nullptr);
  controller.setVibration(5, 5);
  // Comparing the whole list also shows that the calls made before attaching and after detaching,
  // (1, 2) and (5, 5), went nowhere and were not kept for later.
  EXPECT_EQ(sink.calls, (std::vector<std::pair<u16, u16>>{{65535, 3277}, {0, 0}}));
}
