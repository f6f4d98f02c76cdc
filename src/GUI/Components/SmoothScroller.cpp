#include "GUI/Components/SmoothScroller.h"

#include <cmath>

namespace {
f32 SignOf(f32 x) { return f32((x > 0) - (x < 0)); }
}  // namespace

void cSmoothScroller::Update(f32 dt) {
  if (!(dt > 0)) return;
  const f32 p = m_Position;
  const f32 t = m_Target;
  const f32 v = m_Velocity;
  const f32 distance = std::fabs(t - p);
  f32 direction = 0;
  if (std::fabs(v) >= 0.001f) {
    direction = SignOf(v);
  } else if (distance > 0.001f) {
    direction = SignOf(t - p);
  }
  f32 a;
  if (direction * (t - p) <= 0) {
    // At the target or heading away: brake.
    a = -direction * m_Acceleration;
  } else if (distance <= v * v / 2 / m_Deceleration) {
    // Within the stopping distance: the deceleration that stops on it.
    a = distance < 0.001f ? 0 : -direction * v * v / (2 * distance);
  } else {
    const f32 speed = std::fabs(v);
    const f32 cap = std::fabs(m_MaxSpeed);
    a = speed < cap ? direction * m_Acceleration : speed > cap ? -direction * m_Deceleration : 0;
    // A speed that would cross the cap (in the direction of travel) within
    // the step lands on it.
    const f32 limit = direction * cap;
    if ((v - limit) * (v + a * dt - limit) < 0) a = (limit - v) / dt;
  }
  m_Position = p + v * dt + a * dt * dt / 2;
  m_Velocity = v + a * dt;
  // Passing the target stops on it; a motion that starts on the target
  // (a push from rest) has not passed it yet.
  if (p != t && SignOf(m_Position - t) != SignOf(p - t)) {
    m_Position = t;
    m_Velocity = 0;
  }
  if (SignOf(m_Velocity) != SignOf(v) && v != 0) m_Velocity = 0;
  // Come to rest within the dead zone: settle on the target (else it would
  // stay up to 0.001 short, with nothing left to move it).
  if (m_Velocity == 0 && std::fabs(m_Target - m_Position) <= 0.001f) m_Position = m_Target;
}
