/*
 * Sets the shadow height of one ball, found by number at each call, from a node and table resolved
 * during initialization.
 */
#include "Ball/ShadowBox.h"

#include "Ball/VTBall.h"
#include "Engine/VTGeometryPVP.h"

VT_REGISTER(ShadowBox, "ShadowBox") {
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  r.Slot("setShadowLevel", &Self::OnsetShadowLevel);
  r.Slot("resetShadowLevel", &Self::OnresetShadowLevel);
}

void ShadowBox::OnsetShadowLevel(const s64& ball) {
  Physics::Ball* b = m_table ? m_table->FindPhysicsBall(ball) : nullptr;
  // The height is read once, so a node that moves later does not take the shadow plane along.
  if (b && m_node) b->m_shadowHeight = m_node->worldMatrix().getTranslation().y;
}

void ShadowBox::OnresetShadowLevel(const s64& ball) {
  VTBall* b = m_table ? m_table->FindBall(ball) : nullptr;
  // The default level belongs to the VTBall, whose physics ball can be null and is tested
  // separately.
  if (!b || !b->GetPhysicsBall() || b->GetDefaultShadowLevel().isEmpty()) return;
  b->GetPhysicsBall()->m_shadowHeight = b->GetDefaultShadowHeight();
}
