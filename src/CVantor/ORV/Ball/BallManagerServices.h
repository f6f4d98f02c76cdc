#pragma once

class VTBall;

// The ball manager (`BallManager`): the balls waiting for their
// registration with the physics.
class BallManagerServices {
 public:
  // Appends the ball to the waiting queue.
  virtual void QueueBall(VTBall& ball) = 0;
  // While a queued ball has the next ball number (0 at first): registers it
  // with the physics (VTBall::RegisterBall), removes it from the queue
  // (the others keep their order) and counts the next number on. Balls
  // thus reach the physics strictly in number order.
  virtual void RegisterBalls() = 0;

 protected:
  ~BallManagerServices() = default;
};
