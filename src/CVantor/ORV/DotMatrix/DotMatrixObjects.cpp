// The display's engine classes, in the order in which they register with
// the engine. Each registers itself in its own file and is named here
// only.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(DotMatrixObjects,
                              "Cast_DMI_AND_Data_Ref_VOID", "DMInterfaceBase", "DotmatrixMessageClip", "VTFont",
                              "MessageBase", "DotmatrixAnimation", "ScrolledMessage", "Message", "Event",
                              "TimerBase", "VideoTimer", "SimpleTimer", "EndlessTimer", "MsgBase", "Msg",
                              "ScrolledMsg", "DMInterface", "ReplicatorDMI_AND_Data_Ref", "CaseDMI_AND_Data_Ref",
                              "StateDiverterDMI_AND_Data_Ref", "GameModeSwitchDMI_AND_Data_Ref",
                              "CircularRandomSwitchDMI_AND_DataRef", "ReportBoxDMI_AND_Data_Ref",
                              "ReporterDMI_AND_Data_Ref", "StateSwitchDMI_AND_Data_Ref",
                              "StateCaseDMI_AND_Data_Ref", "DotMatrixClearer", "DotMatrix", "ScoreingForwarder",
                              "EventEmiter", "EventEmiterInterface", "EventEmiterNG", "DMING_Interface", "DMING",
                              "ReplicatorDMING_Interface", "CaseDMING", "StateCaseDMING", "StateDiverterDMING",
                              "GameModeSwitchDMING", "InitialsConsole", "DMING_Text", "DMING_Animation",
                              "DotmatrixAnimationManualController");
