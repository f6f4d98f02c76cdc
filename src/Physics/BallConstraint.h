#pragma once
// Physics::BallConstraint: the interface of the per-ball constraints a ball
// holds (at most Ball::kMaxConstraints).
namespace Physics {

class Ball;

// A per-ball constraint, applied every sub-step after the ball's
// integration and again in the sensor phase.
class BallConstraint {
 public:
  virtual ~BallConstraint();
  virtual void apply(Ball& ball) = 0;
  virtual void actualize(Ball& ball) = 0;
};

}  // namespace Physics
