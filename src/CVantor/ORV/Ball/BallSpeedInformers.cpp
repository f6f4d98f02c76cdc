/*
 * Both slots look the ball up anew on each call, so no ball pointer is kept between calls;
 * DirectionalSpeed keeps its node, resolved once in PostInitialize.
 */
#include "Ball/BallSpeedInformers.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"

VT_REGISTER(BallInformator, "BallInformator") {
  r.Slot("getSpeed", &Self::OngetSpeed);
  VT_SIG(ballSpeed);
}

VT_REGISTER(DirectionalSpeed, "DirectionalSpeed") {
  VT_PROP(geometry, kVTSaved);
  r.Slot("getSpeed", &Self::OngetSpeed);
  VT_SIG(speed);
}

void BallInformator::OngetSpeed(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  if (Physics::Ball* b = table ? table->FindPhysicsBall(ball) : nullptr) Raise(ballSpeed, b->m_velocity.length());
}

void DirectionalSpeed::PostInitialize() { m_node = TableNode(m_engine, m_geometry); }

void DirectionalSpeed::OngetSpeed(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  Physics::Ball* b = table ? table->FindPhysicsBall(ball) : nullptr;
  // The answer is signed, negative for a ball moving against the axis: velocity (3, 0, 4) with
  // column 0 at (2, 0, 0) gives 6.
  if (b && m_node) Raise(speed, dot(b->m_velocity, m_node->worldMatrix().getColumn(0)));
}
