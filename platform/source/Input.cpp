/*
 * Derives an accelerometer reading from tilt keys and a stick, or from a fixed override, and
 * passes it to a listener at a limited rate. The last hover position is kept apart, with a running
 * count of moves.
 */
#include "platform/Input.h"
#include "platform/Pointer.h"

#include <cmath>

namespace Rv::Platform {

namespace {

f64 clampUnit(f64 v) { return v < -1 ? -1 : (v > 1 ? 1 : v); }

PointerMoves g_pointer;

}  // namespace

const PointerMoves& hoveringPointer() { return g_pointer; }

void pointerHovered(f32 x, f32 y) {
  g_pointer.x = x;
  g_pointer.y = y;
  ++g_pointer.count;
}

void AccelerometerEmulator::setKey(TiltKey key, bool down) { m_keys[static_cast<int>(key)] = down; }

void AccelerometerEmulator::setStick(f64 x, f64 y) {
  m_stickX = clampUnit(x);
  m_stickY = clampUnit(y);
}

void AccelerometerEmulator::setOverride(const Acceleration& reading) {
  m_override = reading;
  m_hasOverride = true;
}

Acceleration AccelerometerEmulator::reading() const {
  if (m_hasOverride) return m_override;
  const auto key = [this](TiltKey k) { return m_keys[static_cast<int>(k)] ? 1.0 : 0.0; };
  const f64 tiltX = clampUnit(key(TiltKey::Right) - key(TiltKey::Left) + m_stickX);
  // The stick's y grows downwards; the screen's y grows upwards.
  const f64 tiltY = clampUnit(key(TiltKey::Up) - key(TiltKey::Down) - m_stickY);
  Acceleration a;
  a.x = tiltX * kFullTilt;
  a.y = tiltY * kFullTilt;
  // Completes the vector to length 1: no tilt gives z = -1. When x and y alone exceed that, the
  // root is taken of 0, not of a negative number.
  const f64 rest = 1 - a.x * a.x - a.y * a.y;
  a.z = -std::sqrt(rest > 0 ? rest : 0);
  return a;
}

bool AccelerometerEmulator::update(f64 now, InputListener* listener) {
  if (!listener) return false;
  // The first call delivers whatever the time.
  if (m_delivered && now - m_last < m_interval) return false;
  m_delivered = true;
  m_last = now;
  listener->onAcceleration(reading());
  return true;
}

}  // namespace Rv::Platform
