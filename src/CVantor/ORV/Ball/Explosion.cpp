/*
 * Adds an outward velocity to the balls near a node, in one pass over the table's balls.
 */
#include "Ball/Explosion.h"
#include "Ball/TableServicesInterface.h"

#include "Ball/BallPlacement.h"
#include "Ball/VTBall.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

#include <cmath>

VT_REGISTER(Explosion, "Explosion") {
  VT_PROP_AS(Geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(MaxZ_distance, kVTSaved);
  VT_PROP(Power, kVTSaved);
  VT_PROP(Radius, kVTSaved);
  r.Slot("explode", &Self::Onexplode);
}

void Explosion::Onexplode() {
  if (!m_table || !m_node) return;
  for (VTBall* ball : m_table->GetBalls()) {
    Physics::Ball* b = ball ? ball->GetPhysicsBall() : nullptr;
    if (!b) continue;
    const Rv::Vector3_float d = b->m_position - NodePosition(*m_node);
    const f32 r = d.length();
    // r > 0 keeps the division by r below defined; the negated test also skips a ball whose
    // distance is NaN.
    if (!(r > 0.0f && r < m_Radius && std::fabs(d.z) < m_MaxZ_distance)) continue;
    // With Radius 1, Power 2 and r 0.25 the ball gains a speed of 1.5.
    b->m_velocity += d / r * ((m_Radius - r) * m_Power);
    LaunchVibration(*m_table);
  }
}
