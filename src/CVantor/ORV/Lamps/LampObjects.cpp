// The lamp unit's registration order: the programs, the list base, the
// lamp handlers and the global lamp switch, then the lamp, the light
// controllers and the lamp list.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(LampObjects, "LampFx", "Flash", "RunningLight_idx", "RunningLight_radial",
                              "RunningLight_linear", "LampListBase", "LampHandler", "LampHandlerX1", "LampHandlerX2",
                              "LampHandlerX4", "LampHandlerX8", "GlobalLampOnOffHandler", "VTLight",
                              "VTLightControllerBase", "SingleLightController", "LampList", "VTLightController",
                              "ProcessableLightControllerForBetterFXs");
