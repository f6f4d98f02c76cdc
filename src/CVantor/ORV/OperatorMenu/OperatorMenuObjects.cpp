// The operator menu's classes in the order in which they register with the
// engine. They register themselves in their own files and are named here
// only (a family member by its registered name); a class that a program
// does not link is passed over. "GUIParent" is the menu nodes' base.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(OperatorMenuObjects,
                              "CaseFOCUS", "VersionCheckerNG_Focus", "Cast_Focus_VOID", "GUIDebugGate",
                              "GUIParent", "GUIElement", "OperatorMenu", "GUIEntry", "GUIMessage", "GUIQuestion",
                              "GUIMenu", "GUIItemFolder", "GUISoundTester", "GUIDotmatrixAnimTester",
                              "GUIFlasherTester", "GUILightTester", "GUIFolderElement",
                              "Booking", "BookingINT", "BookingString", "BookingTIME", "BookingAverage",
                              "BookingPercent", "BookingInterface_INT", "BookingInterface_String",
                              "BookingInterface_Time", "Setting", "FreeSetting", "SettingsHandler", "PreSetter",
                              "ReplicatorFocus");
