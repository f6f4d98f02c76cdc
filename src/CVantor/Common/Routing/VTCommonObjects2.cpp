// The routing and array classes in the order in which they register with
// the engine (VTTypeInitializer runs the registrations in this order at
// every engine construction). Each row is a registered class; the
// comments hold the places of classes that are not built yet, which go in
// where they stand.
#include "Routing/AssertBox.h"
#include "Routing/Case.h"
#include "Routing/Collector.h"
#include "Routing/ConstSwitch.h"
#include "Routing/DiverterX.h"
#include "Routing/Replicator.h"
#include "Routing/StartSignal.h"
#include "Routing/Switch.h"

VT_REGISTRATION_ORDER(CommonObjects2,
                      // VariableInterfaceInt, VariableInterfaceFloat, VariableInterface
                      ReplicatorVOID, ReplicatorBOOL, ReplicatorINT, ReplicatorFLOAT, ReplicatorSTRING,
                      StartSignal,
                      // ArrayBase, ArrayINT, ArrayFLOAT, ArraySTRING,
                      // StateArrayBase, StateArrayINT, StateArrayFLOAT, StateArraySTRING
                      Collector, DiverterX,
                      CaseBase, CaseVOID, CaseINT, CaseFLOAT, CaseSTRING,
                      AssertBoxBase, AssertBoxVOID, AssertBoxINT, AssertBoxFLOAT, AssertBoxSTRING,
                      // StateCaseBase, StateCaseVOID, StateCaseINT, StateCaseFLOAT, StateCaseSTRING,
                      ConstSwitchINT, ConstSwitchFLOAT, ConstDiverterVOID, ConstDiverterINT,
                      // StateDiverterBase, StateDiverterVOID, StateDiverterINT, StateDiverterFLOAT,
                      // StateDiverterSTRING, StateDiverterInt,
                      // StateSwitchBase, StateSwitchVOID, StateSwitchINT, StateSwitchFLOAT,
                      // StateSwitchSTRING, StateSwitchInt,
                      SwitchBase, SwitchVOID, SwitchInt, SwitchFloat, SwitchString, SwitchINT,
                      SwitchFLOAT, SwitchSTRING
);
