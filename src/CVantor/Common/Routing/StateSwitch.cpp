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

VT_REGISTER(StateSwitchBase, "StateSwitchBase") {
  r.SetMaxSize(kLimits);
  VT_PROP(StateHolder, kVTNotSaved);
  r.PropertiesFrom(1, "limit_", kLimits, &Self::Getlimit_, &Self::Setlimit_, VT_PROVIDER(VTFloatPVP), kVTNotSaved,
                   StateRouting::kNoLimit);
}

s32 StateSwitchBase::Route(bool elseWithoutHolder) {
  if (!m_StateHolder) {
    StateRouting::ReportNoHolder(*this, m_reportedNoHolder, elseWithoutHolder);
    return elseWithoutHolder ? StateRouting::kToElse : StateRouting::kNowhere;
  }
  const f32 state = m_StateHolder->GetStateF();
  const s32 n = GetVariantSize() < kLimits ? static_cast<s32>(GetVariantSize()) : kLimits;
  for (s32 i = n - 1; i >= 0; --i) {
    const f32 limit = m_limit[i];
    if (limit == StateRouting::kNoLimit) continue;  // only the exact default is unset
    if (state < limit || std::isnan(state) || std::isnan(limit)) continue;
    return i;
  }
  return StateRouting::kToElse;
}

VT_REGISTER(StateDiverterBase, "StateDiverterBase") {
  r.SetMaxSize(kLimits);
  VT_PROP(StateHolder, kVTNotSaved);
  r.PropertiesFrom(1, "limit_", kLimits, &Self::Getlimit_, &Self::Setlimit_, VT_PROVIDER(VTFloatPVP), kVTNotSaved,
                   StateRouting::kNoLimit);
}

s32 StateDiverterBase::Route(bool elseWithoutHolder) {
  if (!m_StateHolder) {
    StateRouting::ReportNoHolder(*this, m_reportedNoHolder, elseWithoutHolder);
    return elseWithoutHolder ? StateRouting::kToElse : StateRouting::kNowhere;
  }
  const f32 state = m_StateHolder->GetStateF();
  const s32 n = GetVariantSize() < kLimits ? static_cast<s32>(GetVariantSize()) : kLimits;
  for (s32 i = n - 1; i >= 0; --i) {
    const f32 limit = m_limit[i];
    if (limit < 0.0f || std::isnan(limit)) continue;  // -0 stays: it matches a state of 0
    if (state == limit) return i;
  }
  return StateRouting::kToElse;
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
