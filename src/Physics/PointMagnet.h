#pragma once
// Physics::PointMagnet: pulls the balls of its mask towards its node every
// sub-step (scene phase 7).
#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

namespace Physics {

class Ball;

// Pulls balls towards its node, inverse-square in the distance.
class PointMagnet {
 public:
  // One sub-step of pull on one ball.
  void update(float h, Ball& ball) const;

  SceneNode* m_node = nullptr;
  float m_strength = 0.0f;
  float m_positionFactor = 0.5f;
  u32 m_ballMask = 0xFFFFFFFFu;
};

}  // namespace Physics
