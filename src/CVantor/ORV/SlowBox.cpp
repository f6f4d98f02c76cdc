/*
 * Registers the deceleration coefficients and copies them into the ball named by the setup slot.
 * The ball receives values, not a link to this object, so a later change here reaches it only when
 * they are applied again.
 */
#include "SlowBox.h"

#include "TableServices.h"
#include "VTBasicPVP.h"

VT_REGISTER(SlowBox, "SlowBox") {
  VT_PROPERTY(v0, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(v1, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(v2, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(angular_v0, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(angular_v1, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(angular_v2, VTFloatPVP, 2, 0.025f);
  r.Slot("setup", &Self::Onsetup, "Rv::s64");
}

void SlowBox::Onsetup(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  Physics::Ball* b = table ? table->FindPhysicsBall(ball) : nullptr;
  if (!b) return;
  for (int i = 0; i < 3; ++i) {
    b->m_linearDeceleration[i] = m_linear[i];
    b->m_angularDeceleration[i] = m_angular[i];
  }
}
