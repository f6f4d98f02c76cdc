/*
 * Gives the state switches and diverters their shared missing-holder warning, and instantiates
 * both templates for four value types, which registers each typed class.
 */
#include "Routing/StateSwitch.h"

#include "Routing/RoutingLog.h"

void StateRouting::ReportNoHolder(const VTTarget& object, bool& reported, bool toElse) {
  // The caller owns the flag, and it is set before the write. Nothing here clears it, so an object
  // that gains a holder and loses it again logs no second line.
  if (reported) return;
  reported = true;
  log_routing.write(Rv::logWarning, "%n %n: no state holder (\"StateHolder\"); its inputs %n",
                    object.GetDesc()->name, object.GetName(),
                    Rv::PureString(toElse ? "leave on \"Else\"" : "are dropped"));
}

VT_REGISTER(StateSwitchBase, "StateSwitchBase") { RegisterRouting(r); }

VT_REGISTER(StateDiverterBase, "StateDiverterBase") { RegisterRouting(r); }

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
