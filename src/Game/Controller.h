#pragma once
// Controller (the one global `controller`): turns the gamepad snapshot
// (Rv::Gamepad: buttons, analog pairs, sticks, accelerometer, touches) into
// one input record per player, Controller::Node, every sub-step: flipper
// presses and pressures, nudge, launch, view and extra buttons and the
// screen-layout direction.
//
// How device inputs map to game actions follows the player's control
// settings, read every pass through ControllerSettings (the game answers
// them from the profile). The values a setting may take:
//
//   arms           16: bits 4-7 left, bit 1 right, pressure 1.0 or 0
//                   9: bits 13/14, pressures analog pair A
//                   8: bits 15/16, pressures analog pair B
//                   any other: bits 15 or 13 / 16 or 14, the larger pressure
//   nudge           8: bits 15/16 x -1/+1;  9: bits 13/14 x -1/+1
//                  11, 12: the left or right stick (x, -|y|)
//                  13: bit 6 x -1, bit 5 x +1, bit 7 y -1
//                  14: the accelerometer;  16: the left stick, then the
//                  accelerometer rule on the change with the tuning last set
//                  15: none
//   analog launch   4, 5: bit 15 / 16 pressed, analog B left / right
//                  11, 12: the left / right stick pulled below -0.8
//   control codes   0-3: bits 0-3; 4: bit 15; 5: bit 16; 6: bit 13;
//                   7: bit 14; 15: none
//   screen layout  11, 12: the crossings of the left / right stick
//                  13: bits 6, 5, 7, 4 pressed; 15: none
//
// A value outside these (a damaged profile) acts as 15, none; the nudge
// sensitivity is held to 0..1 (not a number: 0).
//
// Touches act by zone, in normalised view coordinates (0..1 from the
// top-left): the view and extra zones (placed by the table view), the blank
// areas of on-screen buttons, then the nudge area above y 0.4 (left, right
// and middle thirds at 0.4 and 0.6) and the flipper areas below it. A new
// touch outside the zones and areas launches while tap-to-launch is on.
// Touch ids the GUI has locked are passed over.
//
// Everything is held in fixed arrays: a pass allocates nothing. Main thread
// only.
#include "rv/graphics/Gamepad.h"
#include "rv/Types.h"

class Controller;

namespace Game {

// The control settings the controller reads every pass, in this order.
enum class ControlSetting : u8 {
  Arms,
  Nudge,
  AnalogLaunch,
  LaunchCode,
  ViewCode,
  ExtraCode,
  ScreenLayout,
};
inline constexpr s32 kControlSettingCount = 7;

// Where the controller's settings come from (the player's profile in the
// game).
class ControllerSettings {
 public:
  virtual ~ControllerSettings() = default;
  virtual u8 controlSetting(ControlSetting which) = 0;
  // 0 (least sensitive) to 1.
  virtual f32 nudgeSensitivity() = 0;
};

// Where the controller's two motor strengths go.
class VibrationSink {
 public:
  virtual ~VibrationSink() = default;
  virtual void vibrate(u16 left, u16 right) = 0;
};

}  // namespace Game

class Controller {
 public:
  static constexpr s32 kNodes = 2;
  static constexpr s32 kMaxTouches = Rv::Gamepad::kMaxTouches;
  static constexpr s32 kMaxBlankAreas = 32;
  static constexpr s32 kMaxLockedTouches = 64;
  static constexpr s32 kNoHolder = -1;
  // A stick crosses when it goes beyond this either way.
  static constexpr f32 kStickCrossing = 0.8f;
  // Accelerometer low pass: smoothed = keep * smoothed + (1 - keep) * raw.
  static constexpr f32 kSmoothKeep = 0.7f;
  static constexpr f32 kSmoothTake = 0.3f;
  // Touch areas.
  static constexpr f32 kNudgeAreaBottom = 0.4f;
  static constexpr f32 kLeftThird = 0.4f;
  static constexpr f32 kRightThird = 0.6f;
  // The button bit a launch by touch adds, and the one of the extra zone.
  static constexpr u32 kLaunchBit = 1u << 0;
  static constexpr u32 kExtraZoneBit = 1u << 10;

  enum LaunchSource : u8 { kLaunchNone = 0, kLaunchDigital = 1, kLaunchAnalog = 2 };

  struct Node {
    // Inputs, copied from the gamepad.
    u8 m_controlMethod = 0;
    u32 m_buttons = 0;
    u32 m_pressed = 0;
    u32 m_released = 0;
    f32 m_sticks[4] = {};  // left x, left y, right x, right y; y up
    f32 m_previousSticks[4] = {};
    f32 m_analogB[2] = {};
    // Bits 15 held, 16 held, 15 pressed, 16 pressed, 13 held, 14 held, 13
    // pressed, 14 pressed.
    u8 m_bitFlags[8] = {};
    f32 m_analogA[2] = {};
    // Per stick axis: +1 crossed above 0.8, -1 below -0.8 this pass.
    s32 m_crossings[4] = {};
    s32 m_orientation = 0;
    f32 m_acceleration[3] = {};
    f32 m_smoothedAcceleration[3] = {};
    f32 m_accelerationChange[3] = {};
    // Outputs, derived.
    u8 m_leftButton = 0;
    u8 m_rightButton = 0;
    u8 m_launchButton = 0;
    u8 m_viewButtonHeld = 0;
    u8 m_viewButtonPressed = 0;
    u8 m_activity = 0;
    u8 m_extraButtonHeld = 0;
    f32 m_leftPressure = 0;
    f32 m_rightPressure = 0;
    f32 m_nudgeX = 0;
    f32 m_nudgeY = 0;
    f32 m_launchValue = 0;
    s32 m_layoutX = 0;
    s32 m_layoutY = 0;
    u8 m_launchSource = kLaunchNone;
  };

  struct sTouchBlankArea {
    s32 m_key = 0;
    f32 m_xMin = 0;
    f32 m_xMax = 0;
    f32 m_yMin = 0;
    f32 m_yMax = 0;
  };

  struct Zone {
    f32 m_xMin = 0;
    f32 m_xMax = 0;
    f32 m_yMin = 0;
    f32 m_yMax = 0;
    bool contains(f32 x, f32 y) const { return x >= m_xMin && x <= m_xMax && y >= m_yMin && y <= m_yMax; }
  };

  Controller();

  // One input pass: the gamepad is refreshed (Rv::Gamepad::processAll),
  // then processGamepad.
  void process(float dt);
  // The pass over the gamepad snapshot as it stands.
  void processGamepad();

  // The record the table reads (node 0), and each node.
  const Node& current() const { return *m_current; }
  // The record the tables read as current: 0 the first player's, 1 the
  // second's (side-by-side play switches around the second table's frame).
  void setActiveNode(s32 i) { m_current = &m_nodes[i == 1 ? 1 : 0]; }
  const Node& node(s32 i) const { return m_nodes[i]; }
  // The in-game GUI's write access to the records (its on-screen buttons
  // and stick): it runs after the controller's pass and before the tables
  // read the record, and may set the held and pressed masks (bit 0
  // launch), the digital launch flag (m_launchButton), the analog launch
  // value and kind and the nudge values. The next pass clears the outputs
  // again with the others.
  Node& guiCurrent() { return *m_current; }
  Node& guiNode(s32 i) { return m_nodes[i == 1 ? 1 : 0]; }

  // The device of a node (0 the gamepad; negative: none). Node 0 without a
  // device gives an empty record; node 1 is processed only with one.
  void setDevice(s32 node, s32 device);
  s32 device(s32 node) const { return m_device[node]; }
  s32 deviceUsedLastFrame() const { return m_lastDevice; }

  void setSettings(Game::ControllerSettings* settings) { m_settings = settings; }
  Game::ControllerSettings* settings() const { return m_settings; }

  void enableTouch() { m_touchDisabled = false; }
  void disableTouch() { m_touchDisabled = true; }
  bool touchDisabled() const { return m_touchDisabled; }
  void setTapToLaunch(bool on) { m_tapToLaunch = on; }
  bool tapToLaunch() const { return m_tapToLaunch; }
  // The input-suppression counter: each holder adds one and takes its one
  // back; while any holds, the records carry the accelerometer and the
  // orientation only. setInputBlocked(true) takes one hold and
  // setInputBlocked(false) gives one back; a release without a hold and a
  // hold past 255 change nothing.
  void suppressInput() {
    if (m_inputSuppression < 0xFF) ++m_inputSuppression;
  }
  void releaseInput() {
    if (m_inputSuppression > 0) --m_inputSuppression;
  }
  void setInputBlocked(bool blocked) {
    if (blocked) {
      suppressInput();
    } else {
      releaseInput();
    }
  }
  bool inputBlocked() const { return m_inputSuppression != 0; }
  u8 inputSuppression() const { return m_inputSuppression; }
  // Set whenever a control acted; cleared by its readers.
  bool inputSeen() const { return m_inputSeen; }
  void setInputSeen(bool seen) { m_inputSeen = seen; }
  bool viewZoneTouchActive() const { return m_viewZoneTouchActive; }
  s32 viewZoneHolder() const { return m_viewZoneHolder; }
  // The two flags the start-up and the menus keep here.
  void setStartupFlag(bool on) { m_startupFlag = on; }
  void setMenuFlag(bool on) { m_menuFlag = on; }

  // The zones the table view places every frame.
  void setViewZone(f32 xMin, f32 xMax, f32 yMin, f32 yMax) { m_viewZone = Zone{xMin, xMax, yMin, yMax}; }
  void setExtraZone(f32 xMin, f32 xMax, f32 yMin, f32 yMax) { m_extraZone = Zone{xMin, xMax, yMin, yMax}; }
  const Zone& viewZone() const { return m_viewZone; }
  const Zone& extraZone() const { return m_extraZone; }

  // Moves the area with that key, else adds one; false (nothing changed)
  // when all kMaxBlankAreas are in use.
  bool addTouchBlankArea(int key, float xMin, float xMax, float yMin, float yMax);
  // Removes the first area with that key; the others keep their order.
  void removeTouchBlankArea(int key);
  s32 blankAreaCount() const { return m_blankAreaCount; }
  const sTouchBlankArea& blankArea(s32 i) const { return m_blankAreas[i]; }

  // Touch ids the GUI has taken. A full list lets go of its oldest id.
  void lockTouch(int id);
  void releaseTouch(int id);
  void resetIgnorList() { m_lockedCount = 0; }
  bool isTouchLocked(int id) const;

  // The two motors (left, right; 0..65535) go to the vibration sink, the
  // connected pad's rumble in the game; nothing without one.
  void setVibration(unsigned short left, unsigned short right) {
    if (m_vibration) m_vibration->vibrate(left, right);
  }
  void zeroVibration() { setVibration(0, 0); }
  void setVibrationSink(Game::VibrationSink* sink) { m_vibration = sink; }
  bool isPauseMenuPressed() { return false; }
  bool isControllerDeviceConnected() const { return true; }

  // The nudge tuning for a sensitivity (0..1), phone or pad by
  // applePlatform.
  void SetLandscapeNudge(float s);
  void SetPortraitNudge(float s);

  struct NudgeTuning {
    f32 m_tiltThreshold = 0.3f;
    f32 m_sidewaysBase = 0.5f;
    f32 m_sidewaysGain = 6.0f;
    f32 m_shakeThreshold = 0.45f;
    f32 m_upwardBase = 0.5f;
    f32 m_upwardGain = 5.0f;
  };
  const NudgeTuning& nudgeTuning() const { return m_tuning; }

  // Back to the state of construction (tests).
  void reset();

 private:
  // The settings of one pass, sanitised.
  struct Settings {
    u8 m_values[Game::kControlSettingCount];
    f32 m_sensitivity;
    u8 operator[](Game::ControlSetting which) const { return m_values[u8(which)]; }
  };

  Settings readSettings() const;
  void getNode(Node& node, const Settings& settings);
  void ResetNodeInput(Node& node);
  void SetNodeInput(Node& node);
  void FinalizeNodeInput(Node& node);
  void readAcceleration(Node& node);
  void SetNodeOutput(Node& node, const Settings& settings);
  void accelerometerNudge(Node& node, f32 a, f32 b, f32 cz);
  void SetTouch(Node& node);
  void handleTouch(Node& node, const Rv::Gamepad::Touch& touch, bool& holderSeen, bool& holderBegan);
  static void clearOutputs(Node& node);

  Node* m_current;
  Game::VibrationSink* m_vibration = nullptr;
  Node m_nodes[kNodes];
  s32 m_device[kNodes] = {0, -1};
  s32 m_lastDevice = -1;
  bool m_startupFlag = false;
  bool m_touchDisabled = false;
  bool m_menuFlag = false;
  bool m_tapToLaunch = false;
  u8 m_inputSuppression = 0;
  bool m_inputSeen = false;
  bool m_viewZoneTouchActive = false;
  s32 m_viewZoneHolder = kNoHolder;
  NudgeTuning m_tuning;
  Zone m_viewZone{-1, 0, 0, 0};
  Zone m_extraZone;
  sTouchBlankArea m_blankAreas[kMaxBlankAreas];
  s32 m_blankAreaCount = 0;
  s32 m_locked[kMaxLockedTouches] = {};
  s32 m_lockedCount = 0;
  Game::ControllerSettings* m_settings = nullptr;
};

extern Controller controller;
