/*
 * Measures from a ball's position to a node's world translation; both slots ask Find first, so the
 * 0 that the getters return for a missing ball or node is not raised as a distance.
 */
#include "Ball/DistanceMeter.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTGeometryPVP.h"

#include <cmath>

VT_REGISTER(DistanceMeter, "DistanceMeter") {
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  r.Slot("getDistance", &Self::OngetDistance);
  r.Slot("getDistanceSquared", &Self::OngetDistanceSquared);
  VT_SIG(distance);
  VT_SIG(distanceSquared);
}

void DistanceMeter::InitializeGeometry() { m_node = TableNode(m_engine, m_geometry); }

Physics::Ball* DistanceMeter::Find(s64 ball) {
  TableServices* table = TableServices::Of(m_engine);
  // The node is tested here as well, so a non-null result lets GetDistanceSquared dereference
  // m_node.
  return table && m_node ? table->FindPhysicsBall(ball) : nullptr;
}

f32 DistanceMeter::GetDistanceSquared(s64 ball) {
  Physics::Ball* b = Find(ball);
  // An offset of (3, 0, 4) gives 25 here and 5 from GetDistance.
  return b ? (m_node->worldMatrix().getTranslation() - b->m_position).lengthSquared() : 0.0f;
}

f32 DistanceMeter::GetDistance(s64 ball) { return std::sqrt(GetDistanceSquared(ball)); }

void DistanceMeter::OngetDistance(const s64& ball) {
  if (Find(ball)) Raise(distance, GetDistance(ball));
}

void DistanceMeter::OngetDistanceSquared(const s64& ball) {
  if (Find(ball)) Raise(distanceSquared, GetDistanceSquared(ball));
}
