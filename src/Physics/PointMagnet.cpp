/*
 * Moves and accelerates one ball towards the magnet's node for one sub-step; a negative strength
 * pushes it away.
 */
#include "Physics/PointMagnet.h"

#include "Physics/PhysicsBall.h"

#include "rv/Matrix.h"

#include <cmath>

namespace Physics {

using Rv::Point3_float;
using Rv::Vector3_float;

void PointMagnet::update(float h, Ball& ball) const {
  if (std::fabs(m_strength) < 1e-14f || !m_node) return;
  const Point3_float centre = m_node->worldMatrix().getTranslation();
  const Vector3_float d = centre - ball.m_position;
  const float lengthSquared = d.lengthSquared();
  // No pull at the centre itself, where there is no direction.
  if (!(lengthSquared > 0.0f)) return;
  // The floor of 1e-6 stops the pull from growing without bound within 0.001 of the centre.
  const float q = lengthSquared > 1e-6f ? lengthSquared : 1e-6f;
  const Vector3_float u = d / std::sqrt(lengthSquared);
  ball.m_position += u * (m_strength * m_positionFactor * h * h / q);
  ball.m_velocity += u * (m_strength * h / q);
}

}  // namespace Physics
