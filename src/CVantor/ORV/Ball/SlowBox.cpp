/*
 * Copies the six coefficients into a ball when the slot runs, so a later property change does not
 * reach that ball by itself.
 */
#include "Ball/SlowBox.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"

VT_REGISTER(SlowBox, "SlowBox") {
  VT_PROP(v0, kVTSaved);
  VT_PROP(v1, kVTSaved);
  VT_PROP(v2, kVTSaved);
  VT_PROP(angular_v0, kVTSaved);
  VT_PROP(angular_v1, kVTSaved);
  VT_PROP(angular_v2, kVTSaved);
  r.Slot("setup", &Self::Onsetup);
}

void SlowBox::Onsetup(const s64& ball) {
  TableServices* table = TableServices::Of(m_engine);
  Physics::Ball* b = table ? table->FindPhysicsBall(ball) : nullptr;
  if (!b) return;
  const std::array<f32, 3> linear = GetLinear(), angular = GetAngular();
  for (int i = 0; i < 3; ++i) {
    // Index i is the power of the speed it multiplies: linear (0.5, 0.1, 0) at speed 2 gives a
    // deceleration of 0.7.
    b->m_linearDeceleration[i] = linear[i];
    b->m_angularDeceleration[i] = angular[i];
  }
}
