#pragma once
// A stand-in of the camera manager ("CameraManager") with the operations
// the table engine runs: its frame answers true (the table may go on), it
// follows no balls and its start does nothing. Replaced by the camera
// subsystem's class of the same name.
#include "Ball/TableFrameServices.h"
#include "Ball/TableServices.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

class CameraManager : public VTTarget, public CameraFrameServices, public CameraServices {
  VT_TARGET(CameraManager, VTTarget)

  bool Process() override { return true; }
  void ProcessBallMoving() override {}
  void Start() override {}
};
