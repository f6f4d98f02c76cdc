// Input of the platform layer: the accelerometer emulator, and the window's
// translation of SDL events into touches, tilts and resizes (on SDL's
// offscreen video driver).
#include "platform/Input.h"
#include "platform/Pointer.h"
#include "platform/HeadlessGlContext.h"
#include "platform/WindowGlContext.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Rv::Platform::Acceleration;
using Rv::Platform::AccelerometerEmulator;
using Rv::Platform::TiltKey;
using Rv::Platform::Touch;
using Rv::Platform::TouchPhase;

namespace {

// Keeps the touches in the order of their arrival, which the test relies on when it picks them by
// index.
struct Recorder : Rv::Platform::InputListener {
  void onTouch(const Touch& touch) override { touches.push_back(touch); }
  void onAcceleration(const Acceleration& reading) override { readings.push_back(reading); }
  void onResize() override { ++resizes; }
  std::vector<Touch> touches;
  std::vector<Acceleration> readings;
  int resizes = 0;
};

// See WindowGlContextTest: keeps Mesa's driver loaded between windows.
class KeepGlDriverLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    // ASSERT in SetUp() marks the run as failed if no context can be opened.
    ASSERT_TRUE(m_gl.open()) << m_gl.error();
    m_gl.close();
  }

 private:
  Rv::Platform::HeadlessGlContext m_gl;
};
// The variable exists to make the registration happen during static initialisation, before main()
// runs the tests. googletest takes ownership of the environment and deletes it.
const auto* const g_keepDriver = ::testing::AddGlobalTestEnvironment(new KeepGlDriverLoaded);

}  // namespace

TEST(AccelerometerEmulator, TiltsFromKeysAndStickAtTheInterval) {
  AccelerometerEmulator accelerometer;
  // At rest the reading is gravity alone, one unit along negative z.
  EXPECT_EQ(accelerometer.reading(), (Acceleration{0, 0, -1}));
  accelerometer.setKey(TiltKey::Right, true);
  accelerometer.setKey(TiltKey::Up, true);
  // A held key adds 0.5 on its axis, and z fills the vector up to length 1: 0.25 + 0.25 + 0.5 = 1,
  // so z is minus the root of 0.5.
  Acceleration a = accelerometer.reading();
  EXPECT_DOUBLE_EQ(a.x, 0.5);
  EXPECT_DOUBLE_EQ(a.y, 0.5);
  EXPECT_DOUBLE_EQ(a.z, -std::sqrt(0.5));
  // Stick down (positive y) cancels the up key; left and right cancel.
  accelerometer.setStick(-1, 1);
  // Keys and stick add up. A stick at its end is worth as much as a key, so both axes come to 0.5
  // - 0.5 = 0.
  a = accelerometer.reading();
  EXPECT_DOUBLE_EQ(a.x, 0);
  EXPECT_DOUBLE_EQ(a.y, 0);
  // Held to -1, so x is again 0.5 - 0.5 = 0. The stick's y returns to 0 here, which lets the up
  // key count again.
  accelerometer.setStick(-5, 0);  // clamped
  EXPECT_DOUBLE_EQ(accelerometer.reading().x, 0);
  // An override is returned as given; it is not brought to length 1.
  accelerometer.setOverride(Acceleration{1, 2, 3});
  EXPECT_EQ(accelerometer.reading(), (Acceleration{1, 2, 3}));
  accelerometer.clearOverride();
  // The override hid the inputs without changing them: the up key is still held and the stick's y
  // is 0.
  EXPECT_DOUBLE_EQ(accelerometer.reading().y, 0.5);

  Recorder listener;
  accelerometer.setUpdateInterval(0.25);
  // Without a listener nothing is delivered, and the call does not delay the first delivery below.
  EXPECT_FALSE(accelerometer.update(0, nullptr));
  // The first delivery comes at once, whatever the time. The next is due at 5.0 + 0.25, so 5.2 is
  // too early and 5.25 is just in time. These values are exact in binary, so the comparison at the
  // limit does not hang on rounding.
  EXPECT_TRUE(accelerometer.update(5.0, &listener));
  EXPECT_FALSE(accelerometer.update(5.2, &listener));
  EXPECT_TRUE(accelerometer.update(5.25, &listener));
  EXPECT_EQ(listener.readings.size(), 2u);
}

TEST(WindowInput, MouseFingersKeysAndResizeReachTheListener) {
  Rv::Platform::WindowGlContext window;
  Rv::Platform::WindowConfig config;
  config.width = 40;
  config.height = 30;
  config.hidden = true;
  config.videoDriver = "offscreen";
  ASSERT_TRUE(window.open(config)) << window.error();
  EXPECT_FLOAT_EQ(window.contentScale(), 1.0f);
  window.pollEvents();  // whatever opening queued
  Recorder listener;
  // Set after the queue has been emptied, so events from opening the window are not recorded.
  window.setInputListener(&listener);
  // An interval this long leaves room for one reading, the immediate first one, however many polls
  // follow.
  window.accelerometer().setUpdateInterval(1000);

  // SDL copies the event into its queue, so e can be reused at once. The result 1 means queued.
  // Nothing reaches the window until pollEvents(), which takes the events in the order they were
  // pushed.
  auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); };
  // The count may already be above 0, so the test compares the difference.
  const u32 moves = Rv::Platform::hoveringPointer().count;
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;  // no button held: no touch, a hovering pointer
  e.motion.x = 3;
  e.motion.y = 15;
  push(e);
  // SDL_Event is a union whose event kinds share memory, so e is reset before another kind is
  // filled in.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  push(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 12;
  e.motion.y = 21;
  push(e);
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 13;
  e.button.y = 22;
  push(e);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;  // made up from a touch: skipped
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  push(e);
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 4;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 1.0f;
  push(e);
  // The rest of e is kept, so the finger has the same ids as on its way down, and both touches get
  // the same handle.
  e.type = SDL_FINGERUP;
  push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_LEFT;
  push(e);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  push(e);
  EXPECT_TRUE(window.pollEvents().resized);
  // The one move without a button (the motion while pressed is a touch's).
  EXPECT_EQ(Rv::Platform::hoveringPointer().count, moves + 1);
  // The hovering position is a fraction of the window, 3 / 40 and 15 / 30, whereas touches are in
  // window coordinates.
  EXPECT_FLOAT_EQ(Rv::Platform::hoveringPointer().x, 3.0f / 40.0f);
  EXPECT_FLOAT_EQ(Rv::Platform::hoveringPointer().y, 0.5f);

  // Three from the mouse (began, moved, ended) and two from the finger. The hovering motion and
  // the made-up button press add none.
  ASSERT_EQ(listener.touches.size(), 5u);
  const u64 mouse = Rv::Platform::kMouseTouchHandle;
  EXPECT_EQ(listener.touches[0].handle, mouse);
  EXPECT_EQ(listener.touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(listener.touches[0].x, 10);
  EXPECT_EQ(listener.touches[0].y, 20);
  EXPECT_EQ(listener.touches[1].phase, TouchPhase::Moved);
  EXPECT_EQ(listener.touches[1].x, 12);
  EXPECT_EQ(listener.touches[2].phase, TouchPhase::Ended);
  EXPECT_EQ(listener.touches[3].phase, TouchPhase::Began);
  EXPECT_NE(listener.touches[3].handle, mouse);
  EXPECT_EQ(listener.touches[3].x, 20);  // fractions of the 40x30 window
  EXPECT_EQ(listener.touches[3].y, 30);
  EXPECT_EQ(listener.touches[4].phase, TouchPhase::Ended);
  EXPECT_EQ(listener.touches[4].handle, listener.touches[3].handle);
  EXPECT_EQ(listener.resizes, 1);
  // The first update delivers at once: the left key tilts to the left.
  ASSERT_EQ(listener.readings.size(), 1u);
  EXPECT_DOUBLE_EQ(listener.readings[0].x, -0.5);

  // Losing the focus while the button is down cancels the mouse touch; the
  // gamepad's stick tilts.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  push(e);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(e);
  e = {};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // The stick pushed fully up. SDL's y axis points down, so this gives a tilt of +0.5; the left
  // key, still held, affects x alone.
  e.caxis.value = -32767;
  push(e);
  window.pollEvents();
  // Two more than before: the mouse touch began, then was cancelled by the loss of focus.
  ASSERT_EQ(listener.touches.size(), 7u);
  EXPECT_EQ(listener.touches[6].phase, TouchPhase::Cancelled);
  EXPECT_DOUBLE_EQ(window.accelerometer().reading().y, 0.5);
  // The listener is declared after the window and so is destroyed before it; unregistering leaves
  // the window no pointer to a dead object.
  window.setInputListener(nullptr);
}

namespace {

// Turns each call into a line of text, so one comparison of the list checks the kinds, arguments
// and order of the calls together.
struct ControlRecorder final : Rv::Platform::ControlListener {
  void onKey(s32 scancode, bool down, bool repeat) override {
    lines.push_back("key " + std::to_string(scancode) + (down ? " down" : " up") + (repeat ? " repeat" : ""));
  }
  void onControllerButton(s32 pad, s32 button, bool down) override {
    lines.push_back("pad " + std::to_string(pad) + " button " + std::to_string(button) + (down ? " down" : " up"));
  }
  void onControllerAxis(s32 pad, s32 axis, f32 value) override {
    // Written in rounded hundredths, so -1.0 becomes "-100" and the comparison needs no float
    // tolerance.
    lines.push_back("pad " + std::to_string(pad) + " axis " + std::to_string(axis) + " " +
                    std::to_string(int(std::lround(value * 100))));
  }
  void onControllerRemoved(s32 pad) override { lines.push_back("pad " + std::to_string(pad) + " removed"); }
  std::vector<std::string> lines;
};

}  // namespace

TEST(WindowInput, FocusVisibilityKeysAndControllersWithoutTilting) {
  Rv::Platform::WindowGlContext window;
  Rv::Platform::WindowConfig config;
  config.width = 40;
  config.height = 30;
  config.hidden = true;
  config.videoDriver = "offscreen";
  // -1 leaves a tilt direction without a key.
  for (s32& key : config.tiltKeys) key = -1;
  config.stickTilts = false;
  ASSERT_TRUE(window.open(config)) << window.error();
  window.pollEvents();
  ControlRecorder controls;
  window.setControlListener(&controls);
  const auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); };
  const auto windowEvent = [&](Uint8 kind) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    push(e);
  };

  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  auto events = window.pollEvents();
  // focusLost, focusGained, hidden and shown tell what changed since the last poll; visible and
  // focused tell the state now, and so keep their value in a poll without events.
  EXPECT_TRUE(events.focusLost && events.hidden);
  EXPECT_FALSE(events.focusGained || events.shown || events.visible || events.focused);
  events = window.pollEvents();
  EXPECT_FALSE(events.focusLost || events.hidden || events.visible);  // reported once, the state stays
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  events = window.pollEvents();
  EXPECT_TRUE(events.shown && events.visible && events.focusGained && events.focused);

  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_LEFT;
  push(e);
  // The same key down again, marked as SDL marks a held key; it is passed on with the flag, not
  // dropped.
  e.key.repeat = 1;
  push(e);
  e = {};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  // The pad's number is taken from the event; no controller has to be connected for it to arrive.
  e.cbutton.which = 2;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  push(e);
  e = {};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 2;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The lowest value of the axis, which must arrive as -1.
  e.caxis.value = -32768;
  push(e);
  e = {};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = 2;
  push(e);
  window.pollEvents();
  // 80 is SDL's scancode for the left arrow; button A and the left stick's x axis are both number
  // 0.
  EXPECT_EQ(controls.lines, (std::vector<std::string>{"key 80 down", "key 80 down repeat", "pad 2 button 0 down",
                                                      "pad 2 axis 0 -100", "pad 2 removed"}));
  // With the tilt keys unset and the stick's feed off, nothing tilts.
  EXPECT_EQ(window.accelerometer().reading(), Rv::Platform::Acceleration{});
  window.setControlListener(nullptr);
}
