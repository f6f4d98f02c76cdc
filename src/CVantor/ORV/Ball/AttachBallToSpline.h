#pragma once
// AttachBallToSpline ("AttachBallToSpline"): puts a ball on one of the
// table's ball splines ("attach") and takes it off again ("detach"); with
// setCaptured the ball is captured first, and released first on detach.
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class AttachBallToSpline : public VTTarget {
  VT_TARGET(AttachBallToSpline, VTTarget)
  VT_FIELD(VTStr, spline)
  VT_FIELD(bool, setCaptured, false)

  void Onattach(const s64& ball);
  void Ondetach(const s64& ball);
};
