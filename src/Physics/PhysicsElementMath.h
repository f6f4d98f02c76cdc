#pragma once
// Small pieces of arithmetic shared by the playfield element bodies: angles
// of a flap about its hinge, and the ball's share of a contact's effective
// inverse mass.
#include "Physics/PhysicsBall.h"

#include "rv/Matrix3x4.h"
#include "rv/Vector3.h"

#include <cmath>

namespace Physics::ElementMath {

inline constexpr float kPi = 3.14159265358979f;

// The angle of frame G about the common x axis, measured from frame F:
// atan2(G.y . F.z, G.y . F.y) with the y and z columns of the frames.
inline float angleAboutX(const Rv::Matrix3x4c_float& F, const Rv::Matrix3x4c_float& G) {
  const Rv::Vector3_float gy = G.getColumn(1);
  return std::atan2(dot(gy, F.getColumn(2)), dot(gy, F.getColumn(1)));
}

// The rotation of F turned about its own x axis by the angle; the
// translation is not touched.
inline void setTurnedAboutX(Rv::Matrix3x4c_float& out, const Rv::Matrix3x4c_float& F, float angle) {
  Rv::Matrix3x4c_float turned = F;
  turned.rotateX(angle);
  for (int i = 0; i < 9; ++i) out.m[i] = turned.m[i];
}

// An angle brought into (-pi, pi] by at most one correction of 2 pi.
inline float wrap(float angle) {
  if (angle > kPi) return angle - 2.0f * kPi;
  if (angle <= -kPi) return angle + 2.0f * kPi;
  return angle;
}

// The ball's part of n.K n for a contact point at r from its centre (K the
// inverse effective mass matrix): 1/m + (iota/m)(|r|^2 - (r.n)^2).
inline float ballNormalTerm(const Ball& ball, const Rv::Vector3_float& r, const Rv::Vector3_float& n) {
  const float rn = dot(r, n);
  return ball.m_inverseMass * (1.0f + ball.m_inverseInertiaFactor * (r.lengthSquared() - rn * rn));
}

// The ball takes the impulse P at r from its centre: v += P/m and
// w += (iota/m)(r x P).
inline void applyImpulse(Ball& ball, const Rv::Vector3_float& r, const Rv::Vector3_float& P) {
  ball.m_velocity += P * ball.m_inverseMass;
  ball.m_angularVelocity += cross(r, P) * (ball.m_inverseInertiaFactor * ball.m_inverseMass);
}

// The signed speed of a rotation about the axis: |w| with the sign of its
// component along the axis.
inline float signedSpeed(const Rv::Vector3_float& angularVelocity, const Rv::Vector3_float& axis) {
  const float speed = angularVelocity.length();
  return dot(angularVelocity, axis) < 0.0f ? -speed : speed;
}

}  // namespace Physics::ElementMath
