/*
 * Samples buttons, sticks, touches, acceleration and orientation into the gamepad on each
 * process() call, keeping the previous input beside the new so that the two can be compared.
 * Buttons and sticks come from an optional source and read as zero without one.
 */
#include "rv/graphics/Gamepad.h"

#include "rv/graphics/EAGLView.h"

#include <cstring>

namespace Rv {

Gamepad gamepads;
GamepadSource* gamepadSource = nullptr;

// process() copies the keys as raw bytes, so both arrays must match in size.
static_assert(sizeof GamepadSource::keys == Gamepad::kKeys);

void Gamepad::initialize(const GamepadConfig& config) {
  gamepads.m_config = config;
  gamepads.m_initialized = true;
}

void Gamepad::processAll(float dt) { gamepads.process(dt, false); }

void Gamepad::process(float dt, bool) {
  // History has to be saved before the current values are overwritten below.
  m_previousButtons = m_buttons;
  std::memcpy(m_previousKeys, m_keys, sizeof m_keys);
  for (s32 i = 0; i < m_nTouches; ++i) m_previousTouches[i] = m_touches[i];
  m_nPreviousTouches = m_nTouches;

  std::memcpy(m_previousAnalogA, m_analogA, sizeof m_analogA);
  std::memcpy(m_previousAnalogB, m_analogB, sizeof m_analogB);
  std::memcpy(m_previousSticks, m_sticks, sizeof m_sticks);

  m_buttons = 0;
  std::memset(m_keys, 0, sizeof m_keys);
  if (const GamepadSource* source = gamepadSource) {
    m_buttons = source->buttons;
    std::memcpy(m_keys, source->keys, sizeof m_keys);
    std::memcpy(m_analogA, source->analogA, sizeof m_analogA);
    std::memcpy(m_analogB, source->analogB, sizeof m_analogB);
    std::memcpy(m_sticks, source->sticks, sizeof m_sticks);
  } else {
    std::memset(m_analogA, 0, sizeof m_analogA);
    std::memset(m_analogB, 0, sizeof m_analogB);
    std::memset(m_sticks, 0, sizeof m_sticks);
  }
  m_frameFlag = false;
  m_acceleration[0] = m_acceleration[1] = m_acceleration[2] = 0;
  m_extra[0] = m_extra[1] = m_extra[2] = 0;
  m_nTouches = 0;

  if (eaglTouches) {
    const DynamicArray<EAGLTouch>& list = *eaglTouches;
    // Touches past kMaxTouches are dropped.
    const s32 n = list.count() < kMaxTouches ? list.count() : kMaxTouches;
    for (s32 i = 0; i < n; ++i) {
      m_touches[i] = Touch{list[i].id, 2, list[i].x, list[i].y, 1.0f};
    }
    m_nTouches = n;
  }

  // The device axes are turned: (0.5, -1, 0) becomes (-1, -0.5, 0).
  m_acceleration[0] = float(eaglAcceleration.y);
  m_acceleration[1] = float(-eaglAcceleration.x);
  m_acceleration[2] = float(eaglAcceleration.z);

  const int current = iOSOrientation;
  if (current == m_lastOrientation) {
    // A new orientation counts only after holding longer than m_orientationHoldTime. With a hold
    // of 0.5 and steps of 0.2, it is accepted on the third call after the change.
    m_orientationTime += dt;
    if (m_orientationTime > m_orientationHoldTime) m_orientation = current;
  } else {
    m_orientationTime = 0;
    m_lastOrientation = current;
  }
}

}  // namespace Rv
