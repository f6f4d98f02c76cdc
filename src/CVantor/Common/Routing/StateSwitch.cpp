#include "Routing/StateSwitch.h"

#include "Routing/RoutingLog.h"

#include <cmath>

void StateRouting::ReportNoHolder(const VTTarget& object, bool& reported, bool toElse) {
  if (reported) return;
  reported = true;
  log_routing.write(Rv::logWarning, "%n %n: no state holder (\"StateHolder\"); its inputs %n",
                    object.GetDesc()->name, object.GetName(),
                    Rv::PureString(toElse ? "leave on \"Else\"" : "are dropped"));
}

VT_REGISTER(StateSwitchBase, "StateSwitchBase") { RegisterLimits(r); }

void StateSwitchBase::CallSignal(s32, const void*) {}
void StateSwitchBase::CallElse(const void*) {}

void StateSwitchBase::HandleInput(const void* data, bool elseWithoutHolder) {
  if (!m_StateHolder) {
    StateRouting::ReportNoHolder(*this, m_reportedNoHolder, elseWithoutHolder);
    if (elseWithoutHolder) CallElse(data);
    return;
  }
  const f32 state = m_StateHolder->GetStateF();
  const s32 n = GetVariantSize() < kLimits ? static_cast<s32>(GetVariantSize()) : kLimits;
  for (s32 i = n - 1; i >= 0; --i) {
    const f32 limit = m_limit[i];
    if (limit == StateRouting::kNoLimit) continue;  // only the exact default is unset
    if (state < limit || std::isnan(state) || std::isnan(limit)) continue;
    CallSignal(i, data);
    return;
  }
  CallElse(data);
}

VT_REGISTER(StateDiverterBase, "StateDiverterBase") { RegisterLimits(r); }

void StateDiverterBase::CallSignalSignals(s32, const void*) {}
void StateDiverterBase::CallElseSignal(const void*) {}

void StateDiverterBase::HandleInput(const void* data, bool elseWithoutHolder) {
  if (!m_StateHolder) {
    StateRouting::ReportNoHolder(*this, m_reportedNoHolder, elseWithoutHolder);
    if (elseWithoutHolder) CallElseSignal(data);
    return;
  }
  const f32 state = m_StateHolder->GetStateF();
  const s32 n = GetVariantSize() < kLimits ? static_cast<s32>(GetVariantSize()) : kLimits;
  for (s32 i = n - 1; i >= 0; --i) {
    const f32 limit = m_limit[i];
    if (limit < 0.0f || std::isnan(limit)) continue;  // -0 stays: it matches a state of 0
    if (state == limit) {
      CallSignalSignals(i, data);
      return;
    }
  }
  CallElseSignal(data);
}

// StateSwitchVOID ... StateSwitchSTRING, StateDiverterVOID ...
// StateDiverterSTRING (each instantiation registers its member) and the
// two aliases (they stand in VTCommonObjects2.cpp's order).
template class StateSwitch<VTVoid>;
template class StateSwitch<s64>;
template class StateSwitch<f32>;
template class StateSwitch<VTUcs2>;
template class StateDiverter<VTVoid>;
template class StateDiverter<s64>;
template class StateDiverter<f32>;
template class StateDiverter<VTUcs2>;
template class Alias<StateSwitchINT>;
template class Alias<StateDiverterINT>;
