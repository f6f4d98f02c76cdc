/*
 * Gives collision shapes an empty default state record and derives from a bounding radius the
 * squared bounds that a body copies when binding a shape.
 */
#include "Physics/PhysicsCollidable.h"

namespace Physics {

Collidable::~Collidable() = default;

void Collidable::loadState(Rv::InputStream&) {}

void Collidable::saveState(Rv::OutputStream&) const {}

void Collidable::setBoundingRadius(float radius) {
  m_boundingRadius = radius;
  const float nearReach = radius + kBallRadius;
  const float outerReach = radius + 2.0f * kBallRadius;
  m_nearBound = nearReach * nearReach;
  m_outerBound = outerReach * outerReach;
}

}  // namespace Physics
