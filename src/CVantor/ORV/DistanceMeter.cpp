/*
 * Measures how far a ball is from one node of the table model and raises the result as a signal.
 * InitializeGeometry looks the node up by name and has to run before a query can answer; both
 * slots then go through Find.
 */
#include "DistanceMeter.h"

#include "TableServices.h"
#include "VTBasicPVP.h"
#include "VTGeometryPVP.h"

#include <cmath>

VT_REGISTER(DistanceMeter, "DistanceMeter") {
  VT_PROPERTY(geometry, VTGeometryPVPTable, 2);
  r.Slot("getDistance", &Self::OngetDistance, "Rv::s64");
  r.Slot("getDistanceSquared", &Self::OngetDistanceSquared, "Rv::s64");
  r.Signal("distance", "float");
  r.Signal("distanceSquared", "float");
}

void DistanceMeter::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  m_node = table ? table->GetSpaceByName(m_geometry) : nullptr;
}

Physics::Ball* DistanceMeter::Find(s64 ball) {
  TableServices* table = TableServices::Of(m_engine);
  return table && m_node ? table->FindPhysicsBall(ball) : nullptr;
}

f32 DistanceMeter::GetDistanceSquared(s64 ball) {
  Physics::Ball* b = Find(ball);
  // Zero means either no ball or a ball exactly at the node, so callers that must tell these apart
  // ask Find first.
  return b ? (m_node->worldMatrix().getTranslation() - b->m_position).lengthSquared() : 0.0f;
}

f32 DistanceMeter::GetDistance(s64 ball) { return std::sqrt(GetDistanceSquared(ball)); }

void DistanceMeter::OngetDistance(const s64& ball) {
  // Without this test an unknown ball would be reported at distance 0.
  if (!Find(ball)) return;
  const f32 d = GetDistance(ball);
  RaiseSignal(kDistance, &d);
}

void DistanceMeter::OngetDistanceSquared(const s64& ball) {
  if (!Find(ball)) return;
  const f32 d = GetDistanceSquared(ball);
  RaiseSignal(kDistanceSquared, &d);
}
