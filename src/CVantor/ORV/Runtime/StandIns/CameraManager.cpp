/*
 * Registers the camera manager by name, without properties, slots or signals.
 */
#include "Runtime/StandIns/CameraManager.h"

VT_REGISTER(CameraManager, "CameraManager") {}
