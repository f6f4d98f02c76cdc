/*
 * Owns one kinematic body on a table-model node and switches it between following that node and
 * moving at a velocity set by the slot.
 */
#include "Ball/RawVelocityController.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

VT_REGISTER(RawVelocityController, "RawVelocityController") {
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(maxVelocity, kVTSaved);
  r.Slot("setVelocity", &Self::OnsetVelocity);
  r.Slot("reset", &Self::Reset);
}

void RawVelocityController::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  // A repeated call keeps the existing body; a second one would leak the first.
  if (!table || m_body) return;
  m_body = new Collider();
  table->GetTable().add(m_geometry, *m_body);
  m_body->m_contactThreshold = 0.0f;
}

void RawVelocityController::DestroyGeometry() {
  delete m_body;
  // Null makes the slots return early and lets a later InitializeGeometry build a new body.
  m_body = nullptr;
}

void RawVelocityController::Reset() {
  if (!m_body) return;
  m_body->m_velocity = Rv::Vector3_float();
  m_body->m_followsNode = 1;
}

void RawVelocityController::OnsetVelocity(const f32& f) {
  if (!m_body) return;
  // A body that still followed its node would have the velocity set below replaced by one derived
  // from the node's motion.
  m_body->m_followsNode = 0;
  m_body->m_velocity = m_body->m_matrix.getColumn(0).getNormalized() * (f * m_maxVelocity);
}
