// The camera classes, in the order in which they register with the engine.
// Each registers itself in its own file and is named here only.
#include "Engine/VTRegistration.h"

VT_REGISTRATION_ORDER_BY_NAME(CameraObjects, "VTCamera", "CameraInterface", "CameraManager", "CameraManagerNG",
                              "BallTrackingCamera", "SixaxisCamera", "BallCameraInterface", "DebugCamera",
                              "SimpleFixedCameraInterface", "PIP_Camera", "BallTracking", "PIPConfig");
