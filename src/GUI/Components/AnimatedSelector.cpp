/*
 * Moves a one-based selection along a row of items, with the position measured in items and
 * fractions of them. SetTarget starts a move that accelerates and brakes towards an item;
 * SetSelection starts a fling that slows by friction. Process advances whichever is active, then
 * derives the current item and applies the wrap or the end stops.
 */
#include "GUI/Components/AnimatedSelector.h"

#include <cmath>

namespace {
constexpr f32 kEpsilon = 1e-6f;
f32 SignOf(f32 x) { return f32((x > 0) - (x < 0)); }
}  // namespace

void cAnimatedSelector::Init(const sDescriptor& descriptor) {
  m_Descriptor = descriptor;
  m_Stepped = false;
}

void cAnimatedSelector::Process(f32 dt) {
  switch (m_Mode) {
    case MODE_MOVE:
      MoveStep(dt);
      break;
    case MODE_FLING:
      FlingStep(dt);
      break;
    default:
      return;
  }
  // Adding a half before truncating picks the nearest item: 2.4 gives 2 and 2.6 gives 3.
  m_Current = s32(m_Position + 0.5f);
  if (m_Descriptor.m_Cyclic) {
    // Position and target shift together, so the remaining distance is kept: with 5 items, 0.4
    // becomes 5.4 and a target of 0 becomes 5.
    if (m_Current == 0) {
      m_Current = m_Range;
      m_Position += f32(m_Range);
      m_TargetItem += m_Range;
    } else if (m_Current > m_Range) {
      // The fraction past the last item is dropped.
      m_Current = 1;
      m_Position = 1.0f;
      m_TargetItem -= m_Range;
    }
  } else if (m_Position < 1.0f) {
    m_Position = 1.0f;
    m_Current = m_TargetItem = 1;
    m_Velocity = 0;
    m_Mode = MODE_IDLE;
  } else if (m_Position >= f32(m_Range)) {
    m_Position = f32(m_Range);
    m_Current = m_TargetItem = m_Range;
    m_Velocity = 0;
    m_Mode = MODE_IDLE;
  }
  m_Stepped = false;
}

void cAnimatedSelector::Arrive() {
  m_Current = m_TargetItem;
  m_Velocity = 0;
  m_Position = f32(m_TargetItem);
  m_Mode = MODE_IDLE;
}

void cAnimatedSelector::MoveStep(f32 dt) {
  const sDescriptor& d = m_Descriptor;
  const f32 toTarget = f32(m_TargetItem) - m_Position;
  const f32 distance = std::fabs(toTarget);
  if (distance <= kEpsilon) return Arrive();
  const f32 direction = std::fabs(m_Velocity) < kEpsilon ? SignOf(toTarget) : SignOf(m_Velocity);
  const bool away = direction != SignOf(toTarget);
  // The distance needed to brake to rest, v² / (2 · deceleration): at speed 4 and deceleration 8
  // it is 1 item.
  const f32 stopping = m_Velocity * m_Velocity / d.m_Deceleration * 0.5f;
  if (distance <= stopping || away) {
    if (std::fabs(m_Velocity) > d.m_MinSpeed) {
      const f32 over = away ? std::fabs(m_Position - f32(m_Current)) : distance;
      // Brakes at v² / (2 · over), the rate that reaches zero after that distance; a zero distance
      // is skipped to avoid the division.
      if (over > 0) m_Velocity -= direction * m_Velocity * m_Velocity / (2 * over) * dt;
    } else if (away) {
      // With the velocity cleared, the next step takes its direction from the target and turns
      // round.
      m_Velocity = 0;
      if (distance < 0.2f) m_Position = f32(m_TargetItem);
    }
  } else if (std::fabs(m_Velocity) < d.m_MinSpeed) {
    m_Velocity = direction * d.m_MinSpeed;
  } else {
    m_Velocity += direction * d.m_Acceleration * dt;
    if (m_Velocity > d.m_MaxSpeed) m_Velocity = d.m_MaxSpeed;
    if (m_Velocity < -d.m_MaxSpeed) m_Velocity = -d.m_MaxSpeed;
  }
  if (std::fabs(m_Velocity * dt) >= distance) return Arrive();
  m_Position += m_Velocity * dt;
}

void cAnimatedSelector::FlingStep(f32 dt) {
  const sDescriptor& d = m_Descriptor;
  if (std::fabs(m_Velocity) < kEpsilon) {
    m_Current = m_TargetItem = s32(m_Position + 0.5f);
    m_Mode = MODE_IDLE;
    return;
  }
  if (std::fabs(m_Velocity) > d.m_MinFlingSpeed) {
    // Exponential decay makes the slowdown independent of how the time is split into steps.
    m_Velocity *= std::exp(-d.m_FlingFriction * dt);
    m_Position += m_Velocity * dt;
    m_TargetItem = s32(std::floor(m_Position));
    return;
  }
  // Slow enough: the fling ends here and the position keeps its fraction.
  const f32 old = m_Position;
  m_Position += m_Velocity * dt;
  m_Current = m_TargetItem = s32(std::floor(m_Velocity > 0 ? m_Position : old));
  m_Velocity = 0;
  m_Mode = MODE_IDLE;
}

void cAnimatedSelector::Stop(bool toNext) {
  // From 2.3 a forward motion stops at 3 and a backward one at 2.
  if (toNext && std::fabs(m_Velocity) > kEpsilon) m_Current = s32(m_Position) + (m_Velocity > 0 ? 1 : 0);
  m_Velocity = 0;
  m_TargetItem = m_Current;
  m_Position = f32(m_Current);
  m_Mode = MODE_IDLE;
}

void cAnimatedSelector::SetSelection(f32 position, f32 velocity) {
  m_Mode = MODE_FLING;
  m_Position = position;
  m_Velocity = velocity;
  m_Current = m_TargetItem = s32(position + 0.5f);
}

void cAnimatedSelector::SetTarget(s32 target) {
  m_TargetItem = target;
  m_Mode = MODE_MOVE;
}

void cAnimatedSelector::SetRange(s32 range) {
  m_Range = range;
  // A move still within the new range carries on, now towards the last item at most.
  if (m_TargetItem > range) m_TargetItem = range;
  if (m_Current > range) {
    m_Current = m_TargetItem = range;
    m_Position = f32(range);
    m_Velocity = 0;
    m_Mode = MODE_IDLE;
  }
}

void cAnimatedSelector::Lock() {
  m_Locked = true;
  Stop(true);
}
