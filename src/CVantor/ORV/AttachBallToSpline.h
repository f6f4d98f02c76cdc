#pragma once
// AttachBallToSpline ("AttachBallToSpline"): puts a ball on one of the
// table's ball splines ("attach") and takes it off again ("detach"); with
// setCaptured the ball is captured first, and released first on detach.
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"

#include "rv/Types.h"

class AttachBallToSpline : public VTTarget {
  VT_TARGET(AttachBallToSpline, VTTarget)

  VTStr* Getspline() { return &m_spline; }
  void Setspline(const VTStr& v) { m_spline = v; }
  bool* GetsetCaptured() { return &m_setCaptured; }
  void SetsetCaptured(const bool& v) { m_setCaptured = v; }

  void Onattach(const s64& ball);
  void Ondetach(const s64& ball);

 private:
  VTStr m_spline;
  bool m_setCaptured = false;
};
