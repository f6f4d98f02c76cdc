// The selection, delay and task classes in the order in which they register
// with the engine (VTTypeInitializer runs the registrations in this order at
// every engine construction). Each row is a registered class; the comments
// hold the places of classes that are not built yet (among them the math
// classes, report boxes, reporters and far senders and receivers of other
// libraries), which go in where they stand.
#include "Logic/BooleanField.h"
#include "Logic/BooleanFieldBase.h"
#include "Logic/CircularRandomSwitch.h"
#include "Logic/DelayedCall.h"

VT_REGISTRATION_ORDER(CommonObjects3,
                      CircularRandomSwitchBase, CircularRandomSwitchVOID, CircularRandomSwitchINT,
                      BooleanFieldBase,
                      // SemiAutomaticCircularSwitchControllOverABooleanField,
                      BooleanField, BooleanFieldPassiveInterface,
                      // SetupArrayFromSwitchForPravix, WeightedChoice,
                      // DelayerBase, DelayerVOID, DelayerINT, DelayerFLOAT,
                      // BaseMathINT, BaseMathFLOAT, ConstMathINT, ConstMathFLOAT, MathINT, MathFLOAT,
                      DelayedCallBase, DelayedCallVOID, DelayedCallINT, DelayedCallFLOAT
                      // ReportBoxVOID, ReportBoxBOOL, ReportBoxINT, ReportBoxFLOAT, ReportBoxSTRING,
                      // ReporterVOID, ReporterBOOL, ReporterINT, ReporterFLOAT, ReporterSTRING,
                      // FarSendBase, FarSendVOID, FarSendBOOL, FarSendINT, FarSendFLOAT, FarSendSTRING,
                      // FarReceiverBase, FarReceiverVOID, FarReceiverBOOL, FarReceiverINT,
                      // FarReceiverFLOAT, FarReceiverSTRING,
                      // TaskBase, TaskManager, TaskManagerInterface, Task, TaskPausable,
                      // TaskUnInterruptable
);
