/*
 * Keeps a bit set of chosen balls and turns it into emitter thresholds on the physics balls. The
 * slots change one bit and update that ball, while SetArcadeFXs and Reset go over the whole ball
 * list through the same Apply.
 */
#include "VapourTrail.h"

#include "VTBall.h"
#include "VTBasicPVP.h"

VT_REGISTER(VapourTrail, "VapourTail") {
  VT_PROPERTY(States, VTIntPVP, 3, 0);
  VT_PROPERTY(fxname, VTStringPVP, 2);
  VT_PROPERTY(thresholdVelocity, VTFloatPVP, 2, 1.0f);
  r.Slot("applyToBall", &Self::OnapplyToBall, "Rv::s64");
  r.Slot("removeFromBall", &Self::OnremoveFromBall, "Rv::s64");
}

void VapourTrail::Apply(s32 ball, u32 flags) {
  Physics::Ball* b = m_table ? m_table->FindPhysicsBall(ball) : nullptr;
  if (!b) return;
  const s32 slot = b->particleIndex(m_fxname);
  if (slot >= Physics::Ball::kSpeedEmitterSlots) return;
  // Both conditions are needed: with States 5 and flag bit 1 set, balls 0 and 2 get the real
  // threshold, and ball 1 gets kNeverSpeed.
  const bool on = (flags & 2u) && (static_cast<u32>(m_states) & BallBit(ball));
  b->m_speedEmitters[slot].threshold = on ? m_thresholdVelocity : kNeverSpeed;
}

void VapourTrail::OnapplyToBall(const s64& ball) {
  const s32 n = BallNumber(ball);
  // The choice is recorded even while the setting is off, so a later SetArcadeFXs can start the
  // trail.
  m_states = static_cast<s32>(static_cast<u32>(m_states) | BallBit(n));
  if (m_table) Apply(n, m_table->GetTable().arcadeFxFlags());
}

void VapourTrail::OnremoveFromBall(const s64& ball) {
  const s32 n = BallNumber(ball);
  m_states = static_cast<s32>(static_cast<u32>(m_states) & ~BallBit(n));
  if (m_table) Apply(n, m_table->GetTable().arcadeFxFlags());
}

void VapourTrail::SetArcadeFXs(u32) {
  if (!m_table) return;
  const u32 flags = m_table->GetTable().arcadeFxFlags();
  for (s32 n = 0; n < m_table->GetBalls().count(); ++n) Apply(n, flags);
}

void VapourTrail::Reset() {
  // Cleared first, so that the pass below finds no ball chosen.
  m_states = 0;
  SetArcadeFXs(0);
}
