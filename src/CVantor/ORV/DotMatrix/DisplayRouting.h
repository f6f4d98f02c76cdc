#pragma once
// The routing nodes of the display's two value types: the record that
// events, emitters and forwarders pass (DMI_AND_Data_Ref, Event.h) and the
// pointer to a drawing interface that a DMING's render signal carries
// ("PDMING_Interface", and "PDMING" as the receivers take it; DMING.h).
// A signal has one connection, so table data fans these out, selects and
// diverts them through the engine's own routing templates, instantiated
// here for them; each node behaves as its template's header says:
//
//   ReplicatorDMI_AND_Data_Ref     Replicator (Routing/Replicator.h), 32
//                                  outputs; every output gets its own copy
//                                  of the record, "Signal1" first
//   ReplicatorDMING_Interface      the same over PDMING_Interface, 16
//                                  outputs
//   CaseDMI_AND_Data_Ref, CaseDMING
//                                  Case (Routing/Case.h), 8 outputs and
//                                  slots "case1" .. "case8" at every size
//                                  (2, 4, 8, 16, 24, 32); a case of 8 or
//                                  more raises nothing
//   StateCaseDMI_AND_Data_Ref, StateCaseDMING
//                                  StateCase (Routing/StateCase.h),
//                                  "Signal0" .. "Signal7"; a state folded
//                                  onto an output beyond them raises
//                                  nothing
//   StateDiverterDMI_AND_Data_Ref, StateDiverterDMING
//                                  StateDiverter (Routing/StateSwitch.h),
//                                  "Else", 32 limits
//   StateSwitchDMI_AND_Data_Ref    StateSwitch, "Else", 16 limits; also
//                                  made as "StateSwitchX<n>DMI_AND_Data_Ref"
//   CircularRandomSwitchDMI_AND_DataRef
//                                  CircularRandomSwitch
//                                  (Logic/CircularRandomSwitch.h), sizes 2,
//                                  4, 8, 12, 16, 32
//   GameModeSwitchDMI_AND_Data_Ref, GameModeSwitchDMING
//                                  GameModeSwitch (Engine/GameModeSwitch.h):
//                                  "running" only while resource_owner
//                                  runs; "notRunning" otherwise, also
//                                  without an owner
//   ReportBoxDMI_AND_Data_Ref, ReporterDMI_AND_Data_Ref
//                                  ReportBox / Reporter (Routing/Reporter.h):
//                                  a report leaves on the box's "Report"
//                                  with the box as sender; a reporter
//                                  without a box drops it
//   Cast_DMI_AND_Data_Ref_VOID     (Event.h) "cast" raises "signal"
//
// A state node without a StateHolder passes nothing on: the state cases
// drop such an input as every state case does, and the diverters and the
// switch drop it too rather than take "Else" (StateRoutingWithoutHolder),
// since a record on "Else" would show its event on the interface that the
// table meant to choose by the missing state. Each such node logs the
// first dropped input once.
#include "DotMatrix/DMING.h"
#include "DotMatrix/Event.h"

#include "Logic/CircularRandomSwitch.h"
#include "Routing/Case.h"
#include "Routing/Replicator.h"
#include "Routing/Reporter.h"
#include "Routing/StateCase.h"
#include "Routing/StateSwitch.h"

#include "Engine/GameModeSwitch.h"

#include "rv/Types.h"

template <>
struct ReplicatorOutputs<PDMING_Interface> {
  static constexpr s32 kCount = 16;
};

template <>
struct CaseOutputs<DMI_AND_Data_Ref> {
  static constexpr s32 kCount = 8;
  static constexpr bool kSized = true;
};
template <>
struct CaseOutputs<PDMING> {
  static constexpr s32 kCount = 8;
  static constexpr bool kSized = true;
};

template <>
struct StateCaseOutputs<DMI_AND_Data_Ref> {
  static constexpr s32 kCount = 8;
};
template <>
struct StateCaseOutputs<PDMING> {
  static constexpr s32 kCount = 8;
};

template <>
struct StateRoutingWithoutHolder<DMI_AND_Data_Ref> {
  static constexpr bool kElse = false;
};
template <>
struct StateRoutingWithoutHolder<PDMING> {
  static constexpr bool kElse = false;
};

// The registered name keeps its table spelling ("DataRef").
template <>
struct CircularRandomSwitchName<DMI_AND_Data_Ref> {
  static constexpr const char* kName = "CircularRandomSwitchDMI_AND_DataRef";
};

using ReplicatorDMI_AND_Data_Ref = Replicator<DMI_AND_Data_Ref>;
using ReplicatorDMING_Interface = Replicator<PDMING_Interface>;
using CaseDMI_AND_Data_Ref = Case<DMI_AND_Data_Ref>;
using CaseDMING = Case<PDMING>;
using StateCaseDMI_AND_Data_Ref = StateCase<DMI_AND_Data_Ref>;
using StateCaseDMING = StateCase<PDMING>;
using StateDiverterDMI_AND_Data_Ref = StateDiverter<DMI_AND_Data_Ref>;
using StateDiverterDMING = StateDiverter<PDMING>;
using StateSwitchDMI_AND_Data_Ref = StateSwitch<DMI_AND_Data_Ref>;
using CircularRandomSwitchDMI_AND_DataRef = CircularRandomSwitch<DMI_AND_Data_Ref>;
using GameModeSwitchDMI_AND_Data_Ref = GameModeSwitch<DMI_AND_Data_Ref>;
using GameModeSwitchDMING = GameModeSwitch<PDMING>;
using ReportBoxDMI_AND_Data_Ref = ReportBox<DMI_AND_Data_Ref>;
using ReporterDMI_AND_Data_Ref = Reporter<DMI_AND_Data_Ref>;
// The provider of the reporter's "ReportBox": signature
// "ReportBoxDMI_AND_Data_Ref", definition
// "ObjectSelector(ReportBoxDMI_AND_Data_Ref,True)".
using VTObjectPVPReportBoxDMI_AND_Data_Ref = VTObjectPVPReportBox<DMI_AND_Data_Ref>;
