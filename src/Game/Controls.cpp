/*
 * Turns key, controller and script events into one bitmask of holders per control, then flattens
 * that state into a gamepad source. An event is mapped to a control by the plain or the menu
 * tables, and the control it pressed is remembered by key slot or pad button so that the release
 * finds it again. All presses and releases pass through press(), which also raises the pause and
 * start requests. Axis values are only stored on arrival; publish() does the clamping, merging and
 * trigger thresholds.
 */
#include "Game/Controls.h"

#include <cstring>

namespace Game {

namespace {

// SDL scancodes.
constexpr s32 kScancodeZ = 29;
constexpr s32 kScancode1 = 30;
constexpr s32 kScancodeReturn = 40;
constexpr s32 kScancodeEscape = 41;
constexpr s32 kScancodeBackspace = 42;
constexpr s32 kScancodeSpace = 44;
constexpr s32 kScancodeSlash = 56;
constexpr s32 kScancodeV = 25;
constexpr s32 kScancodeRight = 79;
constexpr s32 kScancodeLeft = 80;
constexpr s32 kScancodeDown = 81;
constexpr s32 kScancodeUp = 82;
constexpr s32 kScancodeKeypadEnter = 88;
constexpr s32 kScancodeLeftShift = 225;
constexpr s32 kScancodeRightShift = 229;

// Indexed by the Control value, so the order must follow the enum.
const char* const kNames[kControlCount] = {"left",        "right",    "launch", "nudge_left", "nudge_right",
                                           "nudge_up",    "nudge_down", "view", "pause",      "start"};

// Only the lower bound varies: 0 for triggers and the plunger, -1 for sticks.
f32 clampUnit(f32 v, f32 low) { return v < low ? low : v > 1 ? 1 : v; }

}  // namespace

Control controlForKey(s32 scancode) {
  switch (scancode) {
    case kScancodeLeftShift:
    case kScancodeZ: return Control::LeftFlipper;
    case kScancodeRightShift:
    case kScancodeSlash: return Control::RightFlipper;
    case kScancodeReturn:
    case kScancodeKeypadEnter: return Control::Launch;
    case kScancodeLeft: return Control::NudgeLeft;
    case kScancodeRight: return Control::NudgeRight;
    case kScancodeUp: return Control::NudgeUp;
    case kScancodeDown: return Control::NudgeDown;
    case kScancodeV: return Control::View;
    case kScancodeEscape: return Control::Pause;
    case kScancode1: return Control::Start;
    default: return Control::None;
  }
}

Control controlForPadButton(s32 button) {
  using namespace Rv::Platform;
  switch (button) {
    case kPadLeftShoulder: return Control::LeftFlipper;
    case kPadRightShoulder: return Control::RightFlipper;
    case kPadA: return Control::Launch;
    case kPadLeft: return Control::NudgeLeft;
    case kPadRight: return Control::NudgeRight;
    case kPadUp: return Control::NudgeUp;
    case kPadDown: return Control::NudgeDown;
    case kPadY: return Control::View;
    case kPadStart: return Control::Pause;
    case kPadBack: return Control::Start;
    default: return Control::None;
  }
}

// Escape is caught before the fallback, so it never reaches the Pause mapping here; keys not
// listed keep their table meaning.
Control menuControlForKey(s32 scancode) {
  switch (scancode) {
    case kScancodeSpace: return Control::Launch;
    case kScancodeEscape:
    case kScancodeBackspace: return Control::View;
    default: return controlForKey(scancode);
  }
}

Control menuControlForPadButton(s32 button) {
  return button == Rv::Platform::kPadB ? Control::View : controlForPadButton(button);
}

// Left Shift, scancode 225, lands in slot 121; 120 to 223 have no slot.
s32 keySlot(s32 scancode) {
  if (scancode >= 0 && scancode < 120) return scancode;
  if (scancode >= 224 && scancode < 232) return scancode - 224 + 120;
  return -1;
}

const char* controlName(Control control) {
  const s32 i = s32(control);
  return i >= 0 && i < kControlCount ? kNames[i] : "";
}

// An unknown name yields None, which press() ignores.
Control controlNamed(const Rv::PureString& name) {
  for (s32 i = 0; i < kControlCount; ++i) {
    if (name == Rv::PureString(kNames[i])) return Control(i);
  }
  return Control::None;
}

// Each source owns one bit, so a control stays held until its last source lets go: with the script
// (bit 1) and pad slot 0 (bit 2) both down the mask is 6, and the script's release leaves 4.
void ControlState::press(Control control, s32 source, bool down) {
  const s32 i = s32(control);
  if (i < 0 || i >= kControlCount) return;
  const bool wasHeld = m_held[i] != 0;
  if (down) {
    m_held[i] |= u32(1) << source;
  } else {
    m_held[i] &= ~(u32(1) << source);
  }
  // Requests are raised only on the change from unheld to held, so a second source joining in asks
  // for nothing.
  if (down && !wasHeld) {
    if (control == Control::Pause) m_pauseRequest = true;
    if (control == Control::Start) m_startRequest = true;
  }
}

namespace {
// Borrowed pointer: the object must outlive its registration or be replaced by null first.
const ControlState* s_debugKeyControls = nullptr;
}  // namespace

void setDebugKeyControls(const ControlState* controls) { s_debugKeyControls = controls; }
const ControlState* debugKeyControls() { return s_debugKeyControls; }

Rv::PureString ControlState::heldDebugKeyName() const {
  // Scancodes: letters 4 to 29, digits 1 to 9 then 0 at 30 to 39, space 44.
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char kDigits[] = "1234567890";
  for (s32 code = 4; code <= 29; ++code) {
    // The length of 1 is needed because the pointer is into the middle of the alphabet; code 29
    // gives offset 25, "Z".
    if (m_keys[code]) return Rv::PureString(kLetters + (code - 4), 1);
  }
  // Digits follow scancode order, so "0" (39) is tried last, after "9".
  for (s32 code = 30; code <= 39; ++code) {
    if (m_keys[code]) return Rv::PureString(kDigits + (code - 30), 1);
  }
  if (m_keys[44]) return Rv::PureString(" ", 1);
  return Rv::PureString();
}

void ControlState::onKey(s32 scancode, bool down, bool repeat) {
  if (repeat) return;
  const s32 slot = keySlot(scancode);
  Control control = m_menuInput ? menuControlForKey(scancode) : controlForKey(scancode);
  if (slot >= 0) {
    m_keys[slot] = down ? 1 : 0;
    // A release lets go of what the press held.
    if (down) {
      m_keyControls[slot] = s8(control);
    } else {
      // After releaseAll() the slot holds None, so the late release of a key that was down at that
      // moment does nothing.
      control = Control(m_keyControls[slot]);
      m_keyControls[slot] = s8(Control::None);
    }
  }
  press(control, kKeySource, down);
}

// Looks for the pad among the taken slots before claiming a free one, so a known pad keeps its
// slot. Gives -1 when the pad is unknown and add is false, or when all slots are taken.
s32 ControlState::padSlot(s32 pad, bool add) {
  for (s32 i = 0; i < kMaxPads; ++i) {
    if (m_pads[i] == pad) return i;
  }
  if (!add) return -1;
  for (s32 i = 0; i < kMaxPads; ++i) {
    if (m_pads[i] < 0) {
      m_pads[i] = pad;
      return i;
    }
  }
  return -1;
}

void ControlState::onControllerButton(s32 pad, s32 button, bool down) {
  // Only a press may claim a slot; a release from an unknown pad is dropped.
  const s32 slot = padSlot(pad, down);
  if (slot < 0) return;
  Control control = m_menuInput ? menuControlForPadButton(button) : controlForPadButton(button);
  if (button >= 0 && button < kPadButtons) {
    s8& pressed = m_padControls[slot][button];
    if (down) {
      pressed = s8(control);
    } else {
      control = Control(pressed);
      pressed = s8(Control::None);
    }
  }
  press(control, kFirstPadSource + slot, down);
}

void ControlState::onControllerAxis(s32 pad, s32 axis, f32 value) {
  if (axis < 0 || axis >= 6) return;
  // A resting axis (0) doesn't claim a slot, but for a known pad it is stored and so clears the
  // old deflection.
  const s32 slot = padSlot(pad, value != 0);
  if (slot < 0) return;
  m_axes[slot][axis] = value;
}

void ControlState::onControllerRemoved(s32 pad) {
  const s32 slot = padSlot(pad, false);
  if (slot < 0) return;
  // Slot 0 is bit 2. Only this pad's bit is cleared, so keys, the script and other pads keep
  // holding their controls.
  for (u32& held : m_held) held &= ~(u32(1) << (kFirstPadSource + slot));
  std::memset(m_axes[slot], 0, sizeof m_axes[slot]);
  std::memset(m_padControls[slot], s8(Control::None), sizeof m_padControls[slot]);
  // Freed last, once nothing of the old pad is left for the next one to inherit.
  m_pads[slot] = -1;
}

void ControlState::setControl(Control control, bool down) { press(control, kScriptSource, down); }

// Starts from a fresh source, so nothing carries over from the previous frame. The key copy takes
// its length from the destination, which must not be larger than m_keys.
void ControlState::publish(Rv::GamepadSource& source) const {
  source = Rv::GamepadSource();
  std::memcpy(source.keys, m_keys, sizeof source.keys);
  for (s32 i = 0; i < kControlCount; ++i) {
    if (m_held[i]) source.buttons |= buttonBit(Control(i));
  }
  // A flipper held by a key or a button is pressed fully.
  if (m_held[s32(Control::LeftFlipper)]) source.analogA[0] = 1.0f;
  if (m_held[s32(Control::RightFlipper)]) source.analogA[1] = 1.0f;
  // Of several controllers, the one pushed furthest counts.
  for (s32 slot = 0; slot < kMaxPads; ++slot) {
    if (m_pads[slot] < 0) continue;
    const f32* axes = m_axes[slot];
    const f32 left = clampUnit(axes[Rv::Platform::kAxisTriggerLeft], 0);
    const f32 right = clampUnit(axes[Rv::Platform::kAxisTriggerRight], 0);
    // The raw axis is positive downwards, so pushing the stick up clamps to 0 and doesn't pull the
    // plunger.
    const f32 plunger = clampUnit(axes[Rv::Platform::kAxisRightY], 0);
    if (left > source.analogA[0]) source.analogA[0] = left;
    if (right > source.analogA[1]) source.analogA[1] = right;
    if (plunger > source.analogB[0]) source.analogB[0] = plunger;
    // Travel of 0.3 gives pressure without the button bit; 0.6 gives both. These bits go into the
    // source only, so held() doesn't report a flipper pressed by its trigger.
    if (left > kTriggerPress) source.buttons |= buttonBit(Control::LeftFlipper);
    if (right > kTriggerPress) source.buttons |= buttonBit(Control::RightFlipper);
    for (s32 a = 0; a < 4; ++a) {
      // Controllers report y downwards; the game's sticks have y upwards.
      const bool y = a == Rv::Platform::kAxisLeftY || a == Rv::Platform::kAxisRightY;
      const f32 v = clampUnit(y ? -axes[a] : axes[a], -1);
      const f32 current = source.sticks[a];
      // Compares magnitudes, so -0.8 replaces 0.5; on a tie the lower slot's value stays.
      if ((v < 0 ? -v : v) > (current < 0 ? -current : current)) source.sticks[a] = v;
    }
  }
}

bool ControlState::held(Control control) const {
  const s32 i = s32(control);
  return i >= 0 && i < kControlCount && m_held[i] != 0;
}

// Reading clears the flag, so several presses between two calls count as one request.
bool ControlState::takePauseRequest() {
  const bool request = m_pauseRequest;
  m_pauseRequest = false;
  return request;
}

bool ControlState::takeStartRequest() {
  const bool request = m_startRequest;
  m_startRequest = false;
  return request;
}

// Also run by the constructor: the zero that the control arrays start with would mean LeftFlipper,
// not None. Filling bytes with -1 works because the entries are s8. Axes, pad slots and pending
// requests are left as they are.
void ControlState::releaseAll() {
  for (u32& held : m_held) held = 0;
  std::memset(m_keys, 0, sizeof m_keys);
  std::memset(m_keyControls, s8(Control::None), sizeof m_keyControls);
  std::memset(m_padControls, s8(Control::None), sizeof m_padControls);
}

}  // namespace Game
