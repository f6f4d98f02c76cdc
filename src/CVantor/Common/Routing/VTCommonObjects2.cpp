// The routing and array classes in the order in which they register with
// the engine (VTTypeInitializer runs the registrations in this order at
// every engine construction). The classes register themselves in their own
// files and are named here only, a class by its C++ name (CaseBase
// registers as "Case"), a family member by its registered name. A class
// that a program does not link is passed over.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(CommonObjects2,
                              "VariableInterfaceInt", "VariableInterfaceFloat", "VariableInterface",
                              "ReplicatorVOID", "ReplicatorBOOL", "ReplicatorINT", "ReplicatorFLOAT",
                              "ReplicatorSTRING",
                              "StartSignal",
                              "ArrayBase", "ArrayINT", "ArrayFLOAT", "ArraySTRING",
                              "StateArrayBase", "StateArrayINT", "StateArrayFLOAT", "StateArraySTRING",
                              "Collector", "DiverterX",
                              "CaseBase", "CaseVOID", "CaseINT", "CaseFLOAT", "CaseSTRING",
                              "AssertBoxBase", "AssertBoxVOID", "AssertBoxINT", "AssertBoxFLOAT",
                              "AssertBoxSTRING",
                              "StateCaseBase", "StateCaseVOID", "StateCaseINT", "StateCaseFLOAT",
                              "StateCaseSTRING",
                              "ConstSwitchINT", "ConstSwitchFLOAT", "ConstDiverterVOID", "ConstDiverterINT",
                              "StateDiverterBase", "StateDiverterVOID", "StateDiverterINT", "StateDiverterFLOAT",
                              "StateDiverterSTRING", "StateDiverterInt",
                              "StateSwitchBase", "StateSwitchVOID", "StateSwitchINT", "StateSwitchFLOAT",
                              "StateSwitchSTRING", "StateSwitchInt",
                              "SwitchBase", "SwitchVOID", "SwitchInt", "SwitchFloat", "SwitchString",
                              "SwitchINT", "SwitchFLOAT", "SwitchSTRING");
