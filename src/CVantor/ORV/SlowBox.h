#pragma once
// SlowBox ("SlowBox"): six deceleration coefficients that its slot gives to
// a ball. In each physics sub-step of length h a ball's speed s becomes
// s - h (c0 + c1 s + c2 s^2) (0 below the physics' threshold), its angular
// speed likewise with the angular coefficients. A ball names one SlowBox
// as its default profile, whose linear coefficients every reset of the
// ball applies again.
#include "VTObjectPVP.h"
#include "VTRegistration.h"
#include "VTTarget.h"

#include "rv/Types.h"

class SlowBox : public VTTarget {
  VT_TARGET(SlowBox, VTTarget)

  f32* Getv0() { return &m_linear[0]; }
  void Setv0(const f32& v) { m_linear[0] = v; }
  f32* Getv1() { return &m_linear[1]; }
  void Setv1(const f32& v) { m_linear[1] = v; }
  f32* Getv2() { return &m_linear[2]; }
  void Setv2(const f32& v) { m_linear[2] = v; }
  f32* Getangular_v0() { return &m_angular[0]; }
  void Setangular_v0(const f32& v) { m_angular[0] = v; }
  f32* Getangular_v1() { return &m_angular[1]; }
  void Setangular_v1(const f32& v) { m_angular[1] = v; }
  f32* Getangular_v2() { return &m_angular[2]; }
  void Setangular_v2(const f32& v) { m_angular[2] = v; }

  // Ball n takes both sets of coefficients; nothing for a number that
  // names no ball.
  void Onsetup(const s64& ball);

  const f32 (&GetLinear() const)[3] { return m_linear; }
  const f32 (&GetAngular() const)[3] { return m_angular; }

 private:
  f32 m_linear[3] = {};   // c0, c1, c2
  f32 m_angular[3] = {};  // the same for the angular speed
};

// References to SlowBox objects.
VT_OBJECT_PVP(VTObjectPVPSlowBox, SlowBox, "SlowBox");
