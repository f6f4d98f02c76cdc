/*
 * Switches ball trails by writing emitter thresholds: Choose records the ball in States and
 * updates its trail, while SetArcadeFXs goes over the whole ball list again.
 */
#include "Ball/VapourTrail.h"

#include "Ball/BallNumbers.h"

#include "Ball/VTBall.h"
#include "Engine/VTBasicPVP.h"

VT_REGISTER(VapourTrail, "VapourTail") {
  VT_PROP(States, kVTSavedState);
  VT_PROP(fxname, kVTSaved);
  VT_PROP(thresholdVelocity, kVTSaved);
  r.Slot("applyToBall", &Self::OnapplyToBall);
  r.Slot("removeFromBall", &Self::OnremoveFromBall);
}

void VapourTrail::Apply(s32 ball, u32 flags) {
  Physics::Ball* b = m_table ? m_table->FindPhysicsBall(ball) : nullptr;
  if (!b) return;
  const s32 slot = b->particleIndex(m_fxname);
  if (slot >= Physics::Ball::kSpeedEmitterSlots) return;
  // Both the setting and the ball's own bit are needed: with flags 2 and States 5, balls 0 and 2
  // get thresholdVelocity and ball 1 gets kNeverSpeed.
  const bool on = (flags & 2u) && (static_cast<u32>(m_States) & BallBit(ball));
  b->m_speedEmitters[slot].threshold = on ? m_thresholdVelocity : kNeverSpeed;
}

void VapourTrail::Choose(s64 ball, bool chosen) {
  const s32 n = BallNumber(ball);
  const u32 states = static_cast<u32>(m_States);
  m_States = static_cast<s32>(chosen ? states | BallBit(n) : states & ~BallBit(n));
  if (m_table) Apply(n, m_table->GetTable().arcadeFxFlags());
}

void VapourTrail::SetArcadeFXs(u32) {
  if (!m_table) return;
  const u32 flags = m_table->GetTable().arcadeFxFlags();
  for (s32 n = 0; n < m_table->GetBalls().count(); ++n) Apply(n, flags);
}

void VapourTrail::Reset() {
  // Cleared first, so that the pass below finds no chosen ball and raises every threshold it sets
  // to kNeverSpeed.
  m_States = 0;
  SetArcadeFXs(0);
}
