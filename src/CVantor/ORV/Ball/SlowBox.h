#pragma once
// SlowBox ("SlowBox"): six deceleration coefficients that its slot gives to
// a ball. In each physics sub-step of length h a ball's speed s becomes
// s - h (c0 + c1 s + c2 s^2) (0 below the physics' threshold), its angular
// speed likewise with the angular coefficients. A ball names one SlowBox
// as its default profile, whose linear coefficients every reset of the
// ball applies again.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

#include <array>

class SlowBox : public VTTarget {
  VT_TARGET(SlowBox, VTTarget)
  // c0, c1, c2 of the speed, then of the angular speed.
  VT_FIELD(f32, v0, 0.0f)
  VT_FIELD(f32, v1, 0.0f)
  VT_FIELD(f32, v2, 0.0f)
  VT_FIELD(f32, angular_v0, 0.0f)
  VT_FIELD(f32, angular_v1, 0.0f)
  VT_FIELD(f32, angular_v2, 0.025f)

  // Ball n takes both sets of coefficients; nothing for a number that
  // names no ball.
  void Onsetup(const s64& ball);

  std::array<f32, 3> GetLinear() const { return {m_v0, m_v1, m_v2}; }
  std::array<f32, 3> GetAngular() const { return {m_angular_v0, m_angular_v1, m_angular_v2}; }
};

// References to SlowBox objects.
VT_OBJECT_PVP(VTObjectPVPSlowBox, SlowBox, "SlowBox");
