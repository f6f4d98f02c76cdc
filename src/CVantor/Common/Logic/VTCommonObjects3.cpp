// The selection, delay, arithmetic, report, far-signal and task classes in
// the order in which they register with the engine (VTTypeInitializer runs
// the registrations in this order at every engine construction). The
// classes register themselves in their own files and are named here only,
// a class by its C++ name, a family member by its registered name: the
// math classes live in the value objects' library, the report boxes,
// reporters and far senders and receivers in the routing library, and the
// type initializer places whichever of these classes a program links: a
// name that nothing in the program goes by is passed over.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(CommonObjects3,
                              "CircularRandomSwitchBase", "CircularRandomSwitchVOID", "CircularRandomSwitchINT",
                              "BooleanFieldBase",
                              "SemiAutomaticCircularSwitchControllOverABooleanField",
                              "BooleanField", "BooleanFieldPassiveInterface",
                              "SetupArrayFromSwitchForPravix", "WeightedChoice",
                              "DelayerBase", "DelayerVOID", "DelayerINT", "DelayerFLOAT",
                              "BaseMathINT", "BaseMathFLOAT", "ConstMathINT", "ConstMathFLOAT", "MathINT",
                              "MathFLOAT",
                              "DelayedCallBase", "DelayedCallVOID", "DelayedCallINT", "DelayedCallFLOAT",
                              "ReportBoxVOID", "ReportBoxBOOL", "ReportBoxINT", "ReportBoxFLOAT",
                              "ReportBoxSTRING",
                              "ReporterVOID", "ReporterBOOL", "ReporterINT", "ReporterFLOAT", "ReporterSTRING",
                              "FarSendBase", "FarSendVOID", "FarSendBOOL", "FarSendINT", "FarSendFLOAT",
                              "FarSendSTRING",
                              "FarReceiverBase", "FarReceiverVOID", "FarReceiverBOOL", "FarReceiverINT",
                              "FarReceiverFLOAT", "FarReceiverSTRING",
                              "TaskBase", "TaskManager", "TaskManagerInterface", "Task", "TaskPausable",
                              "TaskUnInterruptable");
