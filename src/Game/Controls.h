#pragma once
// The player's controls on a desktop, and what they hold.
//
// Keys: left flipper Left Shift or Z, right flipper Right Shift or slash,
// launch Enter, nudge the arrow keys, view V, pause Escape, start 1. Game
// controllers: shoulders and triggers for the flippers, A for launch, the
// pad's arrows for nudging, Y for the view, Start for pause, Back for start;
// the right stick pulled down is the plunger. The mouse is a touch (the
// window does that).
//
// ControlState receives the window's keys and controller input and
// publishes what is held in a Rv::GamepadSource once a frame (publish):
// one button bit per control, the keys by slot (keySlot), the flippers'
// pressures as analog pair A (1.0 while a key or button holds a flipper,
// else its trigger's travel), the plunger's pull as analog pair B, and the
// four stick axes with y upwards.
//
// The bits are those the controller's desktop control settings read:
// flippers 13 and 14, launch 0, view 1, nudge left 6, right 5, up 7, down
// 4; pause 8 and start 9 are read by the shell only.
// Pressing pause or start asks for that action; the shell takes the
// requests once a frame (takePauseRequest, takeStartRequest).
//
// While a menu has the input (setMenuInput) the desktop's menu keys are
// added: Space confirms as Enter does (launch), Escape, Backspace and the
// pad's B are back as V and Y are (view); Escape then asks for no pause. A
// key or button is released as the control it pressed, whatever the input
// is by then.
#include "platform/Input.h"
#include "rv/graphics/Gamepad.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Game {

enum class Control : s32 {
  LeftFlipper,
  RightFlipper,
  Launch,
  NudgeLeft,
  NudgeRight,
  NudgeUp,
  NudgeDown,
  View,
  Pause,
  Start,
  Count,
  None = -1,
};

inline constexpr s32 kControlCount = s32(Control::Count);

// The Rv::Gamepad button bit of a control (0 for None).
constexpr u32 buttonBit(Control control) {
  constexpr u8 kBits[kControlCount] = {13, 14, 0, 6, 5, 7, 4, 1, 8, 9};
  const s32 i = s32(control);
  return i >= 0 && i < kControlCount ? u32(1) << kBits[i] : 0;
}

// The control of a key (an SDL scancode) or a controller button; None for
// others.
Control controlForKey(s32 scancode);
Control controlForPadButton(s32 button);
// The same while a menu has the input.
Control menuControlForKey(s32 scancode);
Control menuControlForPadButton(s32 button);

// The slot of a key in Rv::GamepadSource::keys: scancodes below 120 as they
// are, the eight modifier keys (224 to 231) at 120 to 127; -1 for others.
s32 keySlot(s32 scancode);

// The names of the input script ("left", "right", "launch", "nudge_left",
// "nudge_right", "nudge_up", "nudge_down", "view", "pause", "start").
const char* controlName(Control control);
Control controlNamed(const Rv::PureString& name);

class ControlState final : public Rv::Platform::ControlListener {
 public:
  static constexpr s32 kMaxPads = 8;
  // A trigger pressed beyond this also presses its flipper's button.
  static constexpr f32 kTriggerPress = 0.5f;

  ControlState() { releaseAll(); }

  void onKey(s32 scancode, bool down, bool repeat) override;
  void onControllerButton(s32 pad, s32 button, bool down) override;
  void onControllerAxis(s32 pad, s32 axis, f32 value) override;
  void onControllerRemoved(s32 pad) override;

  // A control pressed or released by a script or a test (source index
  // kScriptSource).
  void setControl(Control control, bool down);

  // Writes what is held into the source.
  void publish(Rv::GamepadSource& source) const;

  bool held(Control control) const;
  // The debug-key name of the lowest held key among the letters ("A" to
  // "Z"), the digits ("0" to "9") and the space bar (" "); empty when none
  // of them is held.
  Rv::PureString heldDebugKeyName() const;
  bool takePauseRequest();
  bool takeStartRequest();
  // Releases everything (the window lost the focus).
  void releaseAll();
  // Whether a menu has the input (else a table: its keys as they are).
  void setMenuInput(bool menu) { m_menuInput = menu; }
  bool menuInput() const { return m_menuInput; }

 private:
  // Sources of a control: keys, the script, controllers by slot.
  static constexpr s32 kKeySource = 0;
  static constexpr s32 kScriptSource = 1;
  static constexpr s32 kFirstPadSource = 2;
  static constexpr s32 kSources = kFirstPadSource + kMaxPads;

  s32 padSlot(s32 pad, bool add);
  void press(Control control, s32 source, bool down);

  // Held controls, one bit per source.
  u32 m_held[kControlCount] = {};
  u8 m_keys[128] = {};
  // The control each held key (by slot) and pad button pressed.
  s8 m_keyControls[128] = {};
  static constexpr s32 kPadButtons = 32;
  s8 m_padControls[kMaxPads][kPadButtons] = {};
  bool m_menuInput = false;
  s32 m_pads[kMaxPads] = {-1, -1, -1, -1, -1, -1, -1, -1};
  f32 m_axes[kMaxPads][6] = {};
  bool m_pauseRequest = false;
  bool m_startRequest = false;
};

// The controls whose held key drives the tables' debug keys: the
// application's with --debug-keys, else none (null). Main thread.
void setDebugKeyControls(const ControlState* controls);
const ControlState* debugKeyControls();

}  // namespace Game
