/*
 * Answers a speed request for a ball by raising a signal within the same call, either with the
 * length of its velocity or with its part along a node's axis. When the ball is not found, no
 * signal comes.
 */
#include "BallSpeedInformers.h"

#include "TableServices.h"
#include "VTBasicPVP.h"

VT_REGISTER(BallInformator, "BallInformator") {
  r.Slot("getSpeed", &Self::OngetSpeed, "Rv::s64");
  r.Signal("ballSpeed", "float");
}

VT_REGISTER(DirectionalSpeed, "DirectionalSpeed") {
  VT_PROPERTY(geometry, VTStringPVP, 2);
  r.Slot("getSpeed", &Self::OngetSpeed, "Rv::s64");
  r.Signal("speed", "float");
}

void BallInformator::OngetSpeed(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  Physics::Ball* b = table ? table->FindPhysicsBall(ball) : nullptr;
  if (!b) return;
  const f32 speed = b->m_velocity.length();
  RaiseSignal(kBallSpeed, &speed);
}

void DirectionalSpeed::PostInitialize() {
  TableServices* table = TableServices::Of(m_engine);
  m_node = table ? table->GetSpaceByName(m_geometry) : nullptr;
}

void DirectionalSpeed::OngetSpeed(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  Physics::Ball* b = table ? table->FindPhysicsBall(ball) : nullptr;
  if (!b || !m_node) return;
  // The result is signed: a velocity of (3, 0, 4) along (1, 0, 0) gives 3, and the reverse
  // direction gives -3.
  const f32 speed = dot(b->m_velocity, m_node->worldMatrix().getColumn(0));
  RaiseSignal(kSpeed, &speed);
}
