#pragma once
// PendulumBallConstraint: ties a ball on a rope of bounded length to an
// anchor node, or to another ball (the centre ball, used instead of the
// node when set). One constraint serves every ball attached to it.
//
// Tied to a node, the ball's orientation follows the rope, it does not
// spin, and the anchor node is turned to point its z axis at the ball so a
// drawn rope follows it. A ball exactly at the anchor (or at the centre
// ball) has no rope direction and is left as it is.
#include "Physics/BallConstraint.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSceneNode.h"

class PendulumBallConstraint : public Physics::BallConstraint {
 public:
  void apply(Physics::Ball& ball) override;
  void actualize(Physics::Ball& ball) override;

  Physics::SceneNode* m_anchor = nullptr;
  Physics::Ball* m_centreBall = nullptr;
  float m_minLength = 1.0f;  // "minLength"
  float m_maxLength = 1.0f;  // "maxLength"

 private:
  void applyToAnchor(Physics::Ball& ball);
  void applyToCentreBall(Physics::Ball& ball);
};
