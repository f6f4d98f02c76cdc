#include "Physics/PendulumBallConstraint.h"

#include "rv/Matrix3x4.h"

#include <cmath>

using Physics::Ball;
using Rv::Matrix3x4c_float;
using Rv::Point3_float;
using Rv::Vector3_float;

namespace {

// v made perpendicular to the unit n and normalised; some perpendicular of
// n when too little of v is left.
Vector3_float perpendicularTo(const Vector3_float& n, const Vector3_float& v) {
  Vector3_float p = v - n * dot(n, v);
  if (p.length() < 1e-5f) p = n.getAPerpendicular();
  p.normalize();
  return p;
}

// The direction and length from a to b; false when there is no direction
// (the points coincide, or the length is no finite number).
bool rope(const Point3_float& a, const Point3_float& b, Vector3_float& n, float& length) {
  n = b - a;
  length = n.normalize();
  return length > 0.0f && std::isfinite(length);
}

}  // namespace

void PendulumBallConstraint::apply(Ball& ball) {
  if (m_centreBall) {
    applyToCentreBall(ball);
  } else if (m_anchor) {
    applyToAnchor(ball);
  }
}

void PendulumBallConstraint::applyToAnchor(Ball& ball) {
  const Point3_float c = m_anchor->worldMatrix().getTranslation();
  Vector3_float n;
  float L;
  if (!rope(c, ball.m_position, n, L)) return;

  // The ball's frame: x along the rope, y its previous y axis across it.
  const Vector3_float y = perpendicularTo(n, ball.m_orientation.rotate(Vector3_float(0.0f, 1.0f, 0.0f)));
  Matrix3x4c_float frame;
  frame.setColumn(0, n);
  frame.setColumn(1, y);
  frame.setColumn(2, cross(n, y));
  frame.get3x3(ball.m_orientation);
  ball.m_orientation.normalize();

  const float bound = L < m_minLength ? m_minLength : L > m_maxLength ? m_maxLength : L;
  if (bound != L) {
    ball.m_velocity -= n * dot(n, ball.m_velocity);
    L = bound;
  }
  ball.m_position = c + n * L;
  ball.m_angularVelocity = Vector3_float();

  // The anchor points its z axis at the ball.
  Rv::Matrix_float local = m_anchor->localMatrix();
  const Vector3_float ay = perpendicularTo(n, local.getColumn(1));
  local.setColumn(0, cross(ay, n));
  local.setColumn(1, ay);
  local.setColumn(2, n);
  m_anchor->setLocalMatrix(local);
}

void PendulumBallConstraint::applyToCentreBall(Ball& ball) {
  Ball& centre = *m_centreBall;
  Vector3_float n;
  float L;
  if (!rope(centre.m_position, ball.m_position, n, L)) return;
  const float bound = L < m_minLength ? m_minLength : L > m_maxLength ? m_maxLength : L;
  if (bound == L) return;
  // Both balls move apart (or together) about their midpoint and lose
  // their motion along the rope.
  const Point3_float middle = centre.m_position + n * (0.5f * L);
  ball.m_position = middle + n * (0.5f * bound);
  centre.m_position = middle - n * (0.5f * bound);
  ball.m_velocity -= n * dot(n, ball.m_velocity);
  centre.m_velocity -= n * dot(n, centre.m_velocity);
  ball.m_angularVelocity = Vector3_float();
  centre.m_angularVelocity = Vector3_float();
}

void PendulumBallConstraint::actualize(Ball&) {}
