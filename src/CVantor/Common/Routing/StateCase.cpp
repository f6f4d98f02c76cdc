/*
 * Registers the base that folds a holder's state onto an output number, and instantiates the typed
 * selectors that raise that output.
 */
#include "Routing/StateCase.h"

#include "Routing/RoutingLog.h"

#include "Engine/VTBasicPVP.h"

VT_REGISTER(StateCaseBase, "StateCaseBase") {
  r.SetMaxSize(kMaxOutputs);
  VT_PROP(StateHolder, kVTSaved);
  // With size 4, state 7 folds to output 3; when this is set, outOfRange is raised instead.
  VT_PROP(RangeCheck, kVTSaved);
  VT_PROP(onlyWarningInRangeCheck, kVTSaved);
  VT_SIG(outOfRange);
}

void StateCaseBase::DropWithoutHolder() {
  // The flag is never cleared, so later drops by the same object stay silent.
  if (m_droppedInput) return;
  m_droppedInput = true;
  log_routing.write(Rv::logWarning, "%n %n: no state holder (\"StateHolder\"); its inputs are dropped",
                    GetDesc()->name, GetName());
}

// StateCaseVOID ... StateCaseSTRING (each instantiation registers its
// member; they stand in VTCommonObjects2.cpp's order).
template class StateCase<VTVoid>;
template class StateCase<s64>;
template class StateCase<f32>;
template class StateCase<VTUcs2>;
