#pragma once
// Rv::Gamepad: the per-frame snapshot of the player's input. It holds the
// touches on the screen (at most 32) with those of the previous frame, the
// accelerometer, a settled interface orientation, and the buttons, keys,
// analog values and sticks of the keyboard and game controllers, which the
// application publishes in `gamepadSource` (all stay 0 without it).
//
// The frame loop refreshes the one global snapshot, Rv::gamepads, once a
// frame with processAll; the game's controller and the GUI read it. It
// reads the rendering view's input (eaglTouches, eaglAcceleration, see
// rv/EAGLView.h) and the application's current interface orientation
// (iOSOrientation, rv/ApplicationState.h). Main thread only.
#include "rv/ApplicationState.h"
#include "rv/Types.h"

namespace Rv {

// What the keyboard and the game controllers hold, as the application sees
// it; processAll copies it into the snapshot.
struct GamepadSource {
  u32 buttons = 0;
  // 1 while held: SDL scancodes below 120 at their own index, the eight
  // modifier keys (scancodes 224 to 231) at 120 to 127.
  u8 keys[128] = {};
  float analogA[2] = {};  // 0 to 1
  float analogB[2] = {};  // 0 to 1
  float sticks[4] = {};   // -1 to 1: left x, left y, right x, right y
};

// Null while the application publishes nothing.
extern GamepadSource* gamepadSource;

// Seven options; the first is set by default. Nothing here reads them.
struct GamepadConfig {
  bool options[7] = {true, false, false, false, false, false, false};
};

class Gamepad {
 public:
  static constexpr s32 kMaxTouches = 32;
  static constexpr s32 kKeys = 128;

  struct Touch {
    int id = 0;       // stable while the finger stays down
    int phase = 0;    // 2 for every reported touch
    float x = 0;      // surface coordinates of the view
    float y = 0;
    float pressure = 0;
  };

  // Stores the configuration in Rv::gamepads and marks it initialised.
  static void initialize(const GamepadConfig& config);
  // Nothing to set up on this platform.
  static void setupDefaultAll() {}
  // process(dt, false) on Rv::gamepads.
  static void processAll(float dt);

  // Refreshes the snapshot: this frame's state becomes the previous one,
  // then touches, acceleration (y, -x, z of the view's reading) and the
  // orientation are read anew.
  void process(float dt, bool unused);

  GamepadConfig m_config;
  Touch m_touches[kMaxTouches];
  s32 m_nTouches = 0;
  Touch m_previousTouches[kMaxTouches];
  s32 m_nPreviousTouches = 0;
  bool m_frameFlag = false;  // cleared every frame
  bool m_initialized = false;
  u32 m_buttons = 0;
  u32 m_previousButtons = 0;
  u8 m_keys[kKeys] = {};
  u8 m_previousKeys[kKeys] = {};
  // The orientation settles once it has been seen for longer than the
  // hold time (0: on the second frame in it).
  float m_orientationHoldTime = 0;
  float m_orientationTime = 0;
  int m_orientation = 0;      // settled
  int m_lastOrientation = 0;  // last seen
  float m_acceleration[3] = {0, 0, 0};
  float m_extra[3] = {0, 0, 0};  // cleared every frame, not filled here
  float m_analogA[2] = {0, 0};
  float m_previousAnalogA[2] = {0, 0};
  float m_analogB[2] = {0, 0};
  float m_previousAnalogB[2] = {0, 0};
  float m_sticks[4] = {0, 0, 0, 0};
  float m_previousSticks[4] = {0, 0, 0, 0};
};

extern Gamepad gamepads;

}  // namespace Rv
