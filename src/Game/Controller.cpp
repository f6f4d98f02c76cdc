/*
 * Converts the shared gamepad snapshot into per-player records once per pass. processGamepad reads
 * the settings, then getNode takes each active node through copying the inputs, deriving stick
 * crossings and acceleration changes, and mapping them to game actions. Touches come last and add
 * to or overwrite what the buttons and sticks produced. The outputs start from zero each time,
 * while the acceleration filter, the nudge tuning and the touch that holds the view button carry
 * over between passes. The order matters, as each step reads fields the previous one wrote.
 */
#include "Game/Controller.h"

#include "Game/PlatformFunctions.h"

#include <cmath>

Controller controller;

namespace {

using Game::ControlSetting;

// No switch in SetNodeOutput has a case for this value, so it lands in the default branch, and
// codeBit turns it into -1.
constexpr u8 kNone = 15;

bool bit(u32 bits, u32 n) { return (bits >> n) & 1u; }

f32 larger(f32 a, f32 b) { return a > b ? a : b; }
f32 atMostOne(f32 v) { return v < 1.0f ? v : 1.0f; }

// A setting outside its table acts as none.
u8 sanitise(ControlSetting which, u8 value) {
  switch (which) {
    case ControlSetting::Arms:
      return value;  // every value has a row
    case ControlSetting::Nudge:
      // 15 passes the range test as well, which is harmless because it equals kNone.
      return (value >= 8 && value <= 16 && value != 10) ? value : kNone;
    case ControlSetting::AnalogLaunch:
      return (value == 4 || value == 5 || value == 11 || value == 12) ? value : kNone;
    case ControlSetting::LaunchCode:
    case ControlSetting::ViewCode:
    case ControlSetting::ExtraCode:
      return value <= 7 ? value : kNone;
    case ControlSetting::ScreenLayout:
      return (value == 11 || value == 12 || value == 13) ? value : kNone;
  }
  return kNone;
}

// The bit a control code stands for, or -1 (never held, never pressed).
s32 codeBit(u8 code) {
  static constexpr s8 kBits[8] = {0, 1, 2, 3, 15, 16, 13, 14};
  return code < 8 ? kBits[code] : -1;
}

// Crossing of one stick axis: +1 above kStickCrossing from below it, -1
// below its negative from above it.
s32 crossing(f32 value, f32 previous) {
  // Comparing with the previous position makes this a one-pass event: moving from 0.7 to 0.85
  // gives 1, and staying at 0.85 gives 0 on the next pass.
  if (value > Controller::kStickCrossing && previous < Controller::kStickCrossing) return 1;
  if (value < -Controller::kStickCrossing && previous > -Controller::kStickCrossing) return -1;
  return 0;
}

}  // namespace

Controller::Controller() : m_current(&m_nodes[0]) {}

void Controller::reset() {
  *this = Controller();
  // The assignment also copied the temporary's m_current, which points into the temporary's own
  // nodes. Without this line the pointer would dangle.
  m_current = &m_nodes[0];
}

void Controller::setDevice(s32 node, s32 device) {
  if (node >= 0 && node < kNodes) m_device[node] = device;
}

void Controller::process(float dt) {
  // The snapshot must be refreshed first, since processGamepad and everything below it read
  // Rv::gamepads directly.
  Rv::Gamepad::processAll(dt);
  processGamepad();
}

void Controller::processGamepad() {
  for (Node& node : m_nodes) {
    for (s32& c : node.m_crossings) c = 0;
  }
  if (m_device[0] < 0) {
    m_lastDevice = -1;
    // Resetting the inputs still advances the acceleration filter, so a node without a device goes
    // on tracking the accelerometer.
    ResetNodeInput(m_nodes[0]);
    clearOutputs(m_nodes[0]);
    return;
  }
  m_lastDevice = m_device[0];
  // Read once per pass, so both nodes use the same mapping even if the provider's answers change.
  const Settings settings = readSettings();
  clearOutputs(m_nodes[0]);
  getNode(m_nodes[0], settings);
  if (m_device[1] >= 0) {
    clearOutputs(m_nodes[1]);
    getNode(m_nodes[1], settings);
  }
}

Controller::Settings Controller::readSettings() const {
  Settings settings;
  for (s32 i = 0; i < Game::kControlSettingCount; ++i) {
    const ControlSetting which = ControlSetting(i);
    // Without a provider each setting becomes kNone. For Arms that selects the combined default
    // row, so the flippers still work while the other controls stay off.
    settings.m_values[i] = sanitise(which, m_settings ? m_settings->controlSetting(which) : kNone);
  }
  f32 s = m_settings ? m_settings->nudgeSensitivity() : 0.5f;
  // Written as a negated comparison because not-a-number fails every comparison; a plain s < 0
  // test would let it through.
  if (!(s >= 0.0f)) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  settings.m_sensitivity = s;
  return settings;
}

// SetNodeOutput mostly writes just the outputs whose control is active, so a value left uncleared
// here would persist after its button is released.
void Controller::clearOutputs(Node& node) {
  node.m_leftButton = node.m_rightButton = node.m_launchButton = 0;
  node.m_viewButtonHeld = node.m_viewButtonPressed = node.m_activity = node.m_extraButtonHeld = 0;
  node.m_leftPressure = node.m_rightPressure = 0;
  node.m_nudgeX = node.m_nudgeY = 0;
  node.m_launchValue = 0;
  node.m_layoutX = node.m_layoutY = 0;
  node.m_launchSource = kLaunchNone;
}

void Controller::getNode(Node& node, const Settings& settings) {
  if (m_inputSuppression != 0) {
    ResetNodeInput(node);
    clearOutputs(node);
    return;
  }
  // SetNodeInput must precede FinalizeNodeInput, which compares the copied sticks, and
  // SetNodeOutput needs the orientation, crossings and acceleration changes those steps leave.
  SetNodeInput(node);
  node.m_orientation = Rv::gamepads.m_orientation;
  FinalizeNodeInput(node);
  SetNodeOutput(node, settings);
}

void Controller::readAcceleration(Node& node) {
  for (s32 i = 0; i < 3; ++i) {
    node.m_acceleration[i] = Rv::gamepads.m_acceleration[i];
    // The change is the raw value minus its slow average, so a steady pull such as gravity fades
    // out and sudden motion remains. From rest at 0, a constant raw 1.0 gives smoothed 0.3 and
    // change 0.7, then 0.51 and 0.49. Runs once per node pass, as a second call would speed up the
    // filter.
    node.m_smoothedAcceleration[i] =
        kSmoothKeep * node.m_smoothedAcceleration[i] + kSmoothTake * node.m_acceleration[i];
    node.m_accelerationChange[i] = node.m_acceleration[i] - node.m_smoothedAcceleration[i];
  }
}

void Controller::ResetNodeInput(Node& node) {
  node.m_controlMethod = 0;
  node.m_buttons = node.m_pressed = node.m_released = 0;
  for (s32 i = 0; i < 4; ++i) node.m_sticks[i] = node.m_previousSticks[i] = 0;
  node.m_analogB[0] = node.m_analogB[1] = 0;
  for (u8& flag : node.m_bitFlags) flag = 0;
  for (s32& c : node.m_crossings) c = 0;
  node.m_orientation = Rv::gamepads.m_orientation;
  // Kept running while other input is cleared; a stale average would otherwise show up as a large
  // change, and so a false nudge, when input returns.
  readAcceleration(node);
}

void Controller::SetNodeInput(Node& node) {
  const Rv::Gamepad& pad = Rv::gamepads;
  // This platform's gamepad has one control method.
  node.m_controlMethod = 0;
  node.m_buttons = pad.m_buttons;
  // Edges come from comparing two snapshots: with previous bits 0011 and current bits 0110,
  // pressed is 0100 and released is 0001.
  node.m_pressed = pad.m_buttons & ~pad.m_previousButtons;
  node.m_released = pad.m_previousButtons & ~pad.m_buttons;
  for (s32 i = 0; i < 4; ++i) {
    node.m_sticks[i] = pad.m_sticks[i];
    node.m_previousSticks[i] = pad.m_previousSticks[i];
  }
  for (s32 i = 0; i < 2; ++i) {
    node.m_analogA[i] = pad.m_analogA[i];
    node.m_analogB[i] = pad.m_analogB[i];
  }
  const u32 held = node.m_buttons;
  const u32 pressed = node.m_pressed;
  node.m_bitFlags[0] = bit(held, 15);
  node.m_bitFlags[1] = bit(held, 16);
  node.m_bitFlags[2] = bit(pressed, 15);
  node.m_bitFlags[3] = bit(pressed, 16);
  node.m_bitFlags[4] = bit(held, 13);
  node.m_bitFlags[5] = bit(held, 14);
  node.m_bitFlags[6] = bit(pressed, 13);
  node.m_bitFlags[7] = bit(pressed, 14);
}

void Controller::FinalizeNodeInput(Node& node) {
  readAcceleration(node);
  for (s32 i = 0; i < 4; ++i) node.m_crossings[i] = crossing(node.m_sticks[i], node.m_previousSticks[i]);
}

void Controller::SetLandscapeNudge(float s) {
  const bool phone = applePlatform != 0;
  // A higher sensitivity lowers both thresholds. At s = 0.5 with applePlatform zero, tilt is 1.6 *
  // 0.5 + 0.2 = 1.0 and shake is 0.5 * 1.25 + 0.75 = 1.375; at s = 1 they bottom out at 0.2 and
  // 0.75.
  m_tuning.m_tiltThreshold = (phone ? 2.0f : 1.6f) * (1.0f - s) + 0.2f;
  m_tuning.m_shakeThreshold = (1.0f - s) * (phone ? 1.75f : 1.25f) + 0.75f;
  m_tuning.m_sidewaysBase = 0.9f;
  m_tuning.m_sidewaysGain = 0.95f;
  m_tuning.m_upwardBase = 0.88f;
  m_tuning.m_upwardGain = 0.85f;
}

void Controller::SetPortraitNudge(float s) {
  const bool phone = applePlatform != 0;
  // Differs from landscape in this threshold alone. Its floor is 0.6 instead of 0.2, so at full
  // sensitivity a sideways nudge needs a stronger movement.
  m_tuning.m_tiltThreshold = (phone ? 2.0f : 1.4f) * (1.0f - s) + 0.6f;
  m_tuning.m_shakeThreshold = (1.0f - s) * (phone ? 1.75f : 1.25f) + 0.75f;
  m_tuning.m_sidewaysBase = 0.9f;
  m_tuning.m_sidewaysGain = 0.95f;
  m_tuning.m_upwardBase = 0.88f;
  m_tuning.m_upwardGain = 0.85f;
}

void Controller::accelerometerNudge(Node& node, f32 a, f32 b, f32 cz) {
  const NudgeTuning& t = m_tuning;
  // Passing the threshold starts near full strength rather than at zero: with threshold 1.0, base
  // 0.9 and gain 0.95, a = 1.05 gives -(0.9 + 0.95 * 0.05) = -0.9475. Below the threshold m_nudgeX
  // is left alone, so a stick value set earlier survives.
  if (a > t.m_tiltThreshold) {
    node.m_nudgeX = -atMostOne(t.m_sidewaysBase + t.m_sidewaysGain * (a - t.m_tiltThreshold));
  } else if (a < -t.m_tiltThreshold) {
    node.m_nudgeX = atMostOne(t.m_sidewaysBase + t.m_sidewaysGain * (-a - t.m_tiltThreshold));
  }
  // The length of the two remaining axes ignores their signs, so a shake counts either way: 0.9
  // and 1.2 give 1.5.
  const f32 shake = std::sqrt(b * b + cz * cz);
  if (shake > t.m_shakeThreshold) {
    node.m_nudgeY = atMostOne(t.m_upwardBase + t.m_upwardGain * (shake - t.m_shakeThreshold));
  }
}

void Controller::SetNodeOutput(Node& node, const Settings& settings) {
  // These copies are taken before SetTouch adds its bits to the node's masks, so the mappings
  // below see device buttons alone.
  const u32 held = node.m_buttons;
  const u32 pressed = node.m_pressed;

  // Flippers.
  switch (settings[ControlSetting::Arms]) {
    case 16: {
      // Mask 0xF0 covers bits 4 to 7; 0xF2 below adds bit 1, so activity is raised by a fresh
      // press on either side.
      const bool left = (held & 0xF0u) != 0;
      const bool right = bit(held, 1);
      node.m_leftButton = left;
      node.m_rightButton = right;
      node.m_leftPressure = left ? 1.0f : 0.0f;
      node.m_rightPressure = right ? 1.0f : 0.0f;
      if ((pressed & 0xF2u) != 0) node.m_activity = 1;
      break;
    }
    case 9:
      node.m_leftButton = bit(held, 13);
      node.m_rightButton = bit(held, 14);
      node.m_leftPressure = node.m_analogA[0];
      node.m_rightPressure = node.m_analogA[1];
      if (bit(pressed, 13) || bit(pressed, 14)) node.m_activity = 1;
      break;
    case 8:
      node.m_leftButton = bit(held, 15);
      node.m_rightButton = bit(held, 16);
      node.m_leftPressure = node.m_analogB[0];
      node.m_rightPressure = node.m_analogB[1];
      if (bit(pressed, 15) || bit(pressed, 16)) node.m_activity = 1;
      break;
    default:
      node.m_leftButton = bit(held, 15) || bit(held, 13);
      node.m_rightButton = bit(held, 16) || bit(held, 14);
      // Each button pair has its own analog values, so the stronger one counts when both are used.
      node.m_leftPressure = larger(node.m_analogB[0], node.m_analogA[0]);
      node.m_rightPressure = larger(node.m_analogB[1], node.m_analogA[1]);
      if ((pressed & ((1u << 13) | (1u << 14) | (1u << 15) | (1u << 16))) != 0) node.m_activity = 1;
      break;
  }
  if (node.m_leftButton || node.m_rightButton) m_inputSeen = true;

  // Nudge.
  switch (settings[ControlSetting::Nudge]) {
    case 8:
      // The two tests run in sequence, so with both buttons held the second one decides and x is
      // +1.
      if (bit(held, 15)) node.m_nudgeX = -1;
      if (bit(held, 16)) node.m_nudgeX = 1;
      break;
    case 9:
      if (bit(held, 13)) node.m_nudgeX = -1;
      if (bit(held, 14)) node.m_nudgeX = 1;
      break;
    case 11:
      node.m_nudgeX = node.m_sticks[0];
      node.m_nudgeY = -std::fabs(node.m_sticks[1]);
      break;
    case 12:
      node.m_nudgeX = node.m_sticks[2];
      node.m_nudgeY = -std::fabs(node.m_sticks[3]);
      break;
    case 13:
      if (bit(held, 6)) node.m_nudgeX = -1;
      if (bit(held, 5)) node.m_nudgeX = 1;
      if (bit(held, 7)) node.m_nudgeY = -1;
      break;
    case 14: {
      const s32 o = node.m_orientation;
      // Orientations 1 and 3 use the portrait tuning. It is set on each pass because both the
      // sensitivity and the orientation can change between passes.
      if (o == 1 || o == 3) {
        SetPortraitNudge(settings.m_sensitivity);
      } else {
        SetLandscapeNudge(settings.m_sensitivity);
      }
      const f32* c = node.m_accelerationChange;
      f32 a = c[0], b = c[1];
      // Turns the device axes into view axes, so that a is sideways. A change of (0.5, 0.2)
      // becomes (0.2, -0.5) for orientation 1, (-0.5, -0.2) for 2 and (-0.2, 0.5) for 3.
      switch (o) {
        case 1: a = c[1]; b = -c[0]; break;
        case 2: a = -c[0]; b = -c[1]; break;
        case 3: a = -c[1]; b = c[0]; break;
        default: break;
      }
      accelerometerNudge(node, a, b, c[2]);
      break;
    }
    case 16:
      node.m_nudgeX = node.m_sticks[0];
      node.m_nudgeY = -std::fabs(node.m_sticks[1]);
      accelerometerNudge(node, node.m_accelerationChange[0], node.m_accelerationChange[1],
                         node.m_accelerationChange[2]);
      break;
    default:
      break;
  }

  // Analog launch.
  switch (settings[ControlSetting::AnalogLaunch]) {
    case 4:
      node.m_launchButton = bit(pressed, 15);
      node.m_launchValue = node.m_analogB[0];
      break;
    case 5:
      node.m_launchButton = bit(pressed, 16);
      node.m_launchValue = node.m_analogB[1];
      break;
    case 11:
      // The button fires for the one pass in which the stick crosses, while the value follows the
      // stick at any depth: at y = -0.6 the value is already 0.6 with no button.
      node.m_launchButton = node.m_crossings[1] == -1;
      node.m_launchValue = node.m_sticks[1] < 0 ? -node.m_sticks[1] : 0.0f;
      break;
    case 12:
      node.m_launchButton = node.m_crossings[3] == -1;
      node.m_launchValue = node.m_sticks[3] < 0 ? -node.m_sticks[3] : 0.0f;
      break;
    default:
      break;
  }
  if (node.m_launchButton || node.m_launchValue != 0) m_inputSeen = true;
  // Claims the launch for the analog control before the digital one is examined. With the stick at
  // -0.3 and the digital button held, the value stays 0.3 instead of jumping to 1.
  if (node.m_launchValue > 0.000001f) node.m_launchSource = kLaunchAnalog;

  // The digital launch, view and extra controls.
  const auto heldCode = [held](u8 code) {
    const s32 b = codeBit(code);
    // The sign test must come first, since -1 converted to u32 would be an invalid shift count.
    return b >= 0 && bit(held, u32(b));
  };
  const auto pressedCode = [pressed](u8 code) {
    const s32 b = codeBit(code);
    return b >= 0 && bit(pressed, u32(b));
  };
  const u8 launch = settings[ControlSetting::LaunchCode];
  if (pressedCode(launch)) {
    node.m_launchButton = 1;
    m_inputSeen = true;
  }
  if (heldCode(launch)) {
    m_inputSeen = true;
    if (node.m_launchSource == kLaunchNone) {
      node.m_launchValue = 1.0f;
      node.m_launchSource = kLaunchDigital;
    }
  }
  const u8 view = settings[ControlSetting::ViewCode];
  if (heldCode(view)) {
    node.m_viewButtonHeld = 1;
    m_inputSeen = true;
  }
  if (pressedCode(view)) node.m_viewButtonPressed = 1;
  if (heldCode(settings[ControlSetting::ExtraCode])) node.m_extraButtonHeld = 1;

  // Screen layout.
  switch (settings[ControlSetting::ScreenLayout]) {
    case 11:
      node.m_layoutX = node.m_crossings[0];
      // The sticks count y upwards, so the sign is flipped: pushing up past the crossing gives a
      // layout direction of -1.
      node.m_layoutY = -node.m_crossings[1];
      break;
    case 12:
      node.m_layoutX = node.m_crossings[2];
      node.m_layoutY = -node.m_crossings[3];
      break;
    case 13:
      // Uses the pressed mask rather than the held one, so one press gives one step, as a stick
      // crossing does.
      if (bit(pressed, 6)) node.m_layoutX = -1;
      if (bit(pressed, 5)) node.m_layoutX = 1;
      if (bit(pressed, 7)) node.m_layoutY = -1;
      if (bit(pressed, 4)) node.m_layoutY = 1;
      break;
    default:
      break;
  }

  if (node.m_nudgeX != 0 || node.m_nudgeY != 0 || node.m_launchButton) node.m_activity = 1;

  // Called last so that clearOutputs and the mappings above cannot wipe out what a touch sets.
  SetTouch(node);
}

void Controller::SetTouch(Node& node) {
  if (m_touchDisabled) return;
  m_viewZoneTouchActive = false;
  bool holderSeen = false;
  bool holderBegan = false;
  const Rv::Gamepad& pad = Rv::gamepads;
  for (s32 i = 0; i < pad.m_nTouches; ++i) {
    const Rv::Gamepad::Touch& touch = pad.m_touches[i];
    // A locked touch is skipped entirely, so it does not count as the holder being seen; locking
    // the holder's id therefore releases the view button.
    if (isTouchLocked(touch.id)) continue;
    handleTouch(node, touch, holderSeen, holderBegan);
  }
  if (m_viewZoneHolder == kNoHolder) return;
  // The holder keeps the view button held while its touch stays in its
  // first phase; a touch that moved on or ended lets go.
  if (holderSeen && holderBegan) {
    m_inputSeen = false;
    m_viewZoneTouchActive = false;
    node.m_viewButtonHeld = 1;
  } else {
    m_viewZoneHolder = kNoHolder;
  }
}

void Controller::handleTouch(Node& node, const Rv::Gamepad::Touch& touch, bool& holderSeen, bool& holderBegan) {
  const f32 x = touch.x;
  const f32 y = touch.y;
  const bool inView = m_viewZone.contains(x, y);
  const bool inExtra = m_extraZone.contains(x, y);
  bool taken = false;
  node.m_activity = 1;
  if (inView || inExtra) {
    taken = true;
  } else {
    for (s32 i = 0; i < m_blankAreaCount && !taken; ++i) {
      const sTouchBlankArea& area = m_blankAreas[i];
      taken = x >= area.m_xMin && x <= area.m_xMax && y >= area.m_yMin && y <= area.m_yMax;
    }
  }
  if (!taken) {
    // Examples outside all zones: (0.5, 0.2) nudges with y -1, (0.2, 0.7) presses the left
    // flipper, and (0.5, 0.7) does neither but can still launch as a new touch.
    if (y < kNudgeAreaBottom) {
      if (x < kLeftThird) {
        node.m_nudgeX = -1;
      } else if (x > kRightThird) {
        node.m_nudgeX = 1;
      } else {
        node.m_nudgeY = -1;
      }
    } else if (x < kLeftThird) {
      node.m_leftButton = 1;
      // Taking the larger pressure keeps a light touch from weakening a button or another touch on
      // the same flipper.
      node.m_leftPressure = larger(node.m_leftPressure, touch.pressure);
    } else if (x > kRightThird) {
      node.m_rightButton = 1;
      node.m_rightPressure = larger(node.m_rightPressure, touch.pressure);
    }
  }

  const Rv::Gamepad& pad = Rv::gamepads;
  bool isNew = true;
  // A touch is new when its id is absent from the previous snapshot; with no previous touches the
  // loop does not run and it counts as new.
  for (s32 i = 0; i < pad.m_nPreviousTouches && isNew; ++i) isNew = pad.m_previousTouches[i].id != touch.id;
  if (isNew) {
    if (!taken && m_tapToLaunch) node.m_launchButton = 1;
    if (inView) node.m_viewButtonPressed = 1;
    if (inExtra) node.m_pressed |= kExtraZoneBit;
  }
  // Tests the node's flag, which a button or an earlier touch may have set, not just this one. The
  // launch value then becomes 1.0 whatever the analog control gave.
  if (node.m_launchButton) {
    node.m_buttons |= kLaunchBit;
    node.m_pressed |= kLaunchBit;
    node.m_launchValue = 1.0f;
  }
  if (inView) {
    node.m_viewButtonHeld = 1;
    if (touch.phase != 0) {
      m_viewZoneTouchActive = true;
    } else if (m_viewZoneHolder == kNoHolder) {
      m_viewZoneHolder = touch.id;
    }
  }
  // Checked after the claim above, so a touch that has just become the holder is reported as seen.
  // Otherwise SetTouch would drop it within the same pass.
  if (touch.id == m_viewZoneHolder) {
    holderSeen = true;
    holderBegan = touch.phase == 0;
  }
}

bool Controller::addTouchBlankArea(int key, float xMin, float xMax, float yMin, float yMax) {
  const sTouchBlankArea area{key, xMin, xMax, yMin, yMax};
  for (s32 i = 0; i < m_blankAreaCount; ++i) {
    if (m_blankAreas[i].m_key == key) {
      m_blankAreas[i] = area;
      return true;
    }
  }
  // Tested after the key search, so an existing area can still be moved when the table is full.
  if (m_blankAreaCount == kMaxBlankAreas) return false;
  m_blankAreas[m_blankAreaCount++] = area;
  return true;
}

void Controller::removeTouchBlankArea(int key) {
  for (s32 i = 0; i < m_blankAreaCount; ++i) {
    if (m_blankAreas[i].m_key != key) continue;
    // Closes the gap, because the used entries must stay contiguous from index 0 for the loops
    // bounded by m_blankAreaCount.
    for (s32 j = i + 1; j < m_blankAreaCount; ++j) m_blankAreas[j - 1] = m_blankAreas[j];
    --m_blankAreaCount;
    return;
  }
}

bool Controller::isTouchLocked(int id) const {
  for (s32 i = 0; i < m_lockedCount; ++i) {
    if (m_locked[i] == id) return true;
  }
  return false;
}

void Controller::lockTouch(int id) {
  // Refusing duplicates keeps each id in the list once, which is why releaseTouch can stop at its
  // first match.
  if (isTouchLocked(id)) return;
  if (m_lockedCount == kMaxLockedTouches) {
    // Ids only grow: the oldest is the one least likely still down.
    for (s32 i = 1; i < m_lockedCount; ++i) m_locked[i - 1] = m_locked[i];
    --m_lockedCount;
  }
  m_locked[m_lockedCount++] = id;
}

void Controller::releaseTouch(int id) {
  for (s32 i = 0; i < m_lockedCount; ++i) {
    if (m_locked[i] != id) continue;
    // Shifting keeps the ids in locking order, which lockTouch relies on when it drops index 0 as
    // the oldest. An id not in the list changes nothing.
    for (s32 j = i + 1; j < m_lockedCount; ++j) m_locked[j - 1] = m_locked[j];
    --m_lockedCount;
    return;
  }
}
