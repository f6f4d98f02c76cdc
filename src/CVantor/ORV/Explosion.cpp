/*
 * Pushes nearby balls away from a table node when its slot is called; table and node are looked up
 * during loading, and without either the slot does nothing.
 */
#include "Explosion.h"

#include "BallPlacement.h"
#include "VTBall.h"
#include "VTBasicPVP.h"
#include "VTGeometryPVP.h"

#include <cmath>

VT_REGISTER(Explosion, "Explosion") {
  VT_PROPERTY(Geometry, VTGeometryPVPTable, 2);
  VT_PROPERTY(MaxZ_distance, VTFloatPVP, 2, 999.0f);
  VT_PROPERTY(Power, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Radius, VTFloatPVP, 2, 1.0f);
  r.Slot("explode", &Self::SlotHandlerexplode, "VTVoid");
}

void Explosion::PreInitialize() { m_table = TableServices::Of(m_engine); }

void Explosion::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  m_node = table ? table->GetSpaceByName(m_geometry) : nullptr;
}

void Explosion::Onexplode() {
  if (!m_table || !m_node) return;
  for (VTBall* ball : m_table->GetBalls()) {
    Physics::Ball* b = ball ? ball->GetPhysicsBall() : nullptr;
    if (!b) continue;
    const Rv::Vector3_float d = b->m_position - NodePosition(*m_node);
    const f32 r = d.length();
    // The r > 0 test also guards the division below. With Radius 2 and Power 3, a ball at distance
    // 0.5 gains (2 - 0.5) x 3 = 4.5 of speed along d / r.
    if (!(r > 0.0f && r < m_radius && std::fabs(d.z) < m_maxZDistance)) continue;
    b->m_velocity += d / r * ((m_radius - r) * m_power);
    LaunchVibration(*m_table);
  }
}
