/*
 * Each Apply appends one entry to both vectors, so applies[i] and controllers[i] describe the same
 * call.
 */
#include "FxProbe.h"

#include "Table/Light.h"

VT_REGISTER(FxProbe, "FxProbe") {}

void FxProbe::Apply(Table::SimpleLightController* controller, bool keep) {
  applies.push_back(keep);
  controllers.push_back(controller);
  controller->setRunningLight_idx(m_onTime, m_offTime, Count(), m_isOnAtBegin, 0.0f, keep);
}
