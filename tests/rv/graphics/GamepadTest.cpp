// The gamepad snapshot over the rendering view's input: at most 32
// touches, the previous frame's touches, the accelerometer remapped to
// (y, -x, z), the orientation settling on the second frame, and buttons,
// keys, analog values and sticks from the application's source (0 without
// one).
#include "rv/graphics/Gamepad.h"

#include "rv/DynamicArray.h"
#include "rv/graphics/EAGLView.h"

#include <gtest/gtest.h>

namespace {

// Points the view's input globals at the test's own list.
class GamepadTest : public ::testing::Test {
 protected:
  GamepadTest() : m_previousTouches(eaglTouches), m_previousAcceleration(eaglAcceleration), m_previousOrientation(iOSOrientation) {
    eaglTouches = &m_list;
    Rv::gamepads = Rv::Gamepad();
  }
  ~GamepadTest() override {
    eaglTouches = m_previousTouches;
    eaglAcceleration = m_previousAcceleration;
    iOSOrientation = m_previousOrientation;
    Rv::gamepads = Rv::Gamepad();
  }
  void touches(int n) {
    m_list.removeAll();
    for (int i = 0; i < n; ++i) m_list.add(Rv::EAGLTouch{u64(100 + i), 10 + i, 0.01f * float(i), 0.5f});
  }

  Rv::DynamicArray<Rv::EAGLTouch> m_list;
  Rv::DynamicArray<Rv::EAGLTouch>* m_previousTouches;
  Rv::EAGLAcceleration m_previousAcceleration;
  int m_previousOrientation;
};

TEST_F(GamepadTest, KeepsAtMostThirtyTwoTouchesAndThePreviousFrame) {
  Rv::Gamepad& pad = Rv::gamepads;
  touches(1);
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_nTouches, 1);
  EXPECT_EQ(pad.m_nPreviousTouches, 0);
  const Rv::Gamepad::Touch& t = pad.m_touches[0];
  EXPECT_EQ(t.id, 10);
  EXPECT_EQ(t.phase, 2);
  EXPECT_EQ(t.x, 0.0f);
  EXPECT_EQ(t.y, 0.5f);
  EXPECT_EQ(t.pressure, 1.0f);
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_nTouches, 1);
  EXPECT_EQ(pad.m_nPreviousTouches, 1);
  EXPECT_EQ(pad.m_previousTouches[0].id, 10);

  touches(40);
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_nTouches, 32);
  EXPECT_EQ(pad.m_touches[31].id, 41);
  EXPECT_FLOAT_EQ(pad.m_touches[31].x, 0.31f);
  EXPECT_EQ(pad.m_nPreviousTouches, 1);
  touches(0);
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_nTouches, 0);
  EXPECT_EQ(pad.m_nPreviousTouches, 32);
  EXPECT_EQ(pad.m_previousTouches[31].id, 41);

  // Without a view nothing is touched.
  touches(3);
  eaglTouches = nullptr;
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_nTouches, 0);
  for (u8 key : pad.m_keys) EXPECT_EQ(key, 0);
  EXPECT_EQ(pad.m_buttons, 0u);
  EXPECT_EQ(pad.m_previousButtons, 0u);
}

TEST_F(GamepadTest, RemapsTheAccelerometerAndSettlesTheOrientation) {
  Rv::Gamepad& pad = Rv::gamepads;
  eaglAcceleration = Rv::EAGLAcceleration{0.25, -0.5, -0.75};
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_acceleration[0], -0.5f);
  EXPECT_EQ(pad.m_acceleration[1], -0.25f);
  EXPECT_EQ(pad.m_acceleration[2], -0.75f);

  EXPECT_EQ(pad.m_orientation, 0);
  iOSOrientation = 3;
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_orientation, 0);  // seen once
  EXPECT_EQ(pad.m_lastOrientation, 3);
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_orientation, 3);  // settled on the second frame
  // A short turn away and back restarts the count.
  iOSOrientation = 4;
  Rv::Gamepad::processAll(0.016f);
  iOSOrientation = 3;
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_orientation, 3);
  EXPECT_EQ(pad.m_orientationTime, 0.0f);

  // With a hold time it takes that long.
  pad.m_orientationHoldTime = 0.05f;
  iOSOrientation = 1;
  int frames = 0;
  while (pad.m_orientation != 1 && frames < 10) {
    Rv::Gamepad::processAll(0.02f);
    ++frames;
  }
  EXPECT_EQ(frames, 4);  // 0, 0.02, 0.04, then 0.06 > 0.05
}

TEST_F(GamepadTest, TakesButtonsKeysAndAnalogValuesFromTheSource) {
  Rv::GamepadSource source;
  source.buttons = 0x205;
  source.keys[29] = 1;
  source.analogA[1] = 0.75f;
  source.analogB[0] = 0.5f;
  source.sticks[3] = -1.0f;
  Rv::gamepadSource = &source;
  Rv::Gamepad& pad = Rv::gamepads;
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_buttons, 0x205u);
  EXPECT_EQ(pad.m_keys[29], 1);
  EXPECT_FLOAT_EQ(pad.m_analogA[1], 0.75f);
  EXPECT_FLOAT_EQ(pad.m_analogB[0], 0.5f);
  EXPECT_FLOAT_EQ(pad.m_sticks[3], -1.0f);
  source = Rv::GamepadSource();
  source.buttons = 0x1;
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_buttons, 0x1u);
  EXPECT_EQ(pad.m_previousButtons, 0x205u);
  EXPECT_EQ(pad.m_keys[29], 0);
  EXPECT_EQ(pad.m_previousKeys[29], 1);
  EXPECT_FLOAT_EQ(pad.m_previousAnalogA[1], 0.75f);
  EXPECT_FLOAT_EQ(pad.m_previousSticks[3], -1.0f);
  // Without a source everything is released.
  Rv::gamepadSource = nullptr;
  Rv::Gamepad::processAll(0.016f);
  EXPECT_EQ(pad.m_buttons, 0u);
  EXPECT_FLOAT_EQ(pad.m_analogA[1], 0.0f);
}

TEST_F(GamepadTest, InitializeStoresTheConfiguration) {
  Rv::GamepadConfig config;
  EXPECT_TRUE(config.options[0]);
  for (int i = 1; i < 7; ++i) EXPECT_FALSE(config.options[i]);
  config.options[3] = true;
  Rv::Gamepad::setupDefaultAll();
  Rv::Gamepad::initialize(config);
  EXPECT_TRUE(Rv::gamepads.m_initialized);
  EXPECT_TRUE(Rv::gamepads.m_config.options[3]);
}

}  // namespace
