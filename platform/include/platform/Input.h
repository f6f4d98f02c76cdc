#pragma once
// Pointer and motion input of the platform layer, in the form the rendering
// view takes it: touches with a phase and a position in window points, and
// accelerometer readings. Desktops have no accelerometer: an emulator turns
// tilt keys and a gamepad stick into readings, and tests can set readings
// directly.
#include "rv/Types.h"

namespace Rv::Platform {

enum class TouchPhase : u8 { Began, Moved, Stationary, Ended, Cancelled };

// One change of one touch. `handle` tells touches apart while they last
// (compared for identity only); x and y are in window points from the
// top-left corner.
struct Touch {
  u64 handle = 0;
  TouchPhase phase = TouchPhase::Began;
  f32 x = 0;
  f32 y = 0;
};

// The handle of the touch that the left mouse button emulates.
inline constexpr u64 kMouseTouchHandle = ~u64(0);

// An accelerometer reading in units of gravity: x to the right of the
// screen, y to its top, z out of its face; a device lying flat, face up,
// reads (0, 0, -1).
struct Acceleration {
  f64 x = 0;
  f64 y = 0;
  f64 z = -1;

  constexpr bool operator==(const Acceleration&) const = default;
};

// Receives the input of a window (see GlContext::setInputListener).
class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void onTouch(const Touch& touch) = 0;
  virtual void onAcceleration(const Acceleration& reading) = 0;
  // The window's size may have changed.
  virtual void onResize() = 0;
};

// Receives a window's keys and game-controller input (see
// WindowGlContext::setControlListener). Keys are SDL scancodes; controller
// buttons and axes are numbered as SDL's game-controller API numbers them
// (ControllerButton, ControllerAxis). `pad` tells the controllers apart.
class ControlListener {
 public:
  virtual ~ControlListener() = default;
  // repeat: the key is held and the system repeats it.
  virtual void onKey(s32 scancode, bool down, bool repeat) = 0;
  virtual void onControllerButton(s32 pad, s32 button, bool down) = 0;
  // Sticks from -1 to 1 (x to the right, y downwards), triggers from 0 to 1.
  virtual void onControllerAxis(s32 pad, s32 axis, f32 value) = 0;
  // A controller was unplugged: whatever it held is released.
  virtual void onControllerRemoved(s32 pad) = 0;
};

// SDL's game-controller numbering.
enum ControllerButton : s32 {
  kPadA = 0, kPadB = 1, kPadX = 2, kPadY = 3, kPadBack = 4, kPadGuide = 5, kPadStart = 6,
  kPadLeftStick = 7, kPadRightStick = 8, kPadLeftShoulder = 9, kPadRightShoulder = 10,
  kPadUp = 11, kPadDown = 12, kPadLeft = 13, kPadRight = 14,
};
enum ControllerAxis : s32 {
  kAxisLeftX = 0, kAxisLeftY = 1, kAxisRightX = 2, kAxisRightY = 3, kAxisTriggerLeft = 4, kAxisTriggerRight = 5,
};

// The directions of the tilt keys.
enum class TiltKey : u8 { Left, Right, Up, Down };

// Turns tilt keys and a gamepad stick into accelerometer readings, delivered
// at most once per update interval.
class AccelerometerEmulator {
 public:
  // How far a fully pressed key or stick tilts the device, in g along the
  // screen (0 to 1).
  static constexpr f64 kFullTilt = 0.5;

  void setUpdateInterval(f64 seconds) { m_interval = seconds; }
  f64 updateInterval() const { return m_interval; }

  void setKey(TiltKey key, bool down);
  // Stick axes from -1 to 1: x to the right, y downwards (as gamepads
  // report them).
  void setStick(f64 x, f64 y);
  // A test hook: every later reading is this one until cleared.
  void setOverride(const Acceleration& reading);
  void clearOverride() { m_hasOverride = false; }

  // The reading for the present inputs.
  Acceleration reading() const;

  // Delivers the reading to the listener when an interval has passed since
  // the last delivery (the first call always delivers). `now` in seconds
  // of any steady clock. True when it delivered.
  bool update(f64 now, InputListener* listener);

 private:
  bool m_keys[4] = {};
  f64 m_stickX = 0;
  f64 m_stickY = 0;
  bool m_hasOverride = false;
  Acceleration m_override;
  f64 m_interval = 1.0 / 15.0;
  f64 m_last = 0;
  bool m_delivered = false;
};

}  // namespace Rv::Platform
