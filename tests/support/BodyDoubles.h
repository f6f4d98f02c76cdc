#pragma once
// What the physics step leaves for the table objects to read, set by a
// test without a step (or after one, to stage a frame):
// - FakeSensor: a sensor whose inside, entered and left ball sets are set
//   directly (bit n for ball n), each on its own;
// - setContacts: a body's recorded contacts of the frame (the body must be
//   in the scene, and the scene hold a ball, for its contact slice), with
//   contactOf building one;
// - setHit, setAngle, setDepth, setHoldTimer: the hit flag of a pop bumper
//   or a slingshot half, the swing angle of a flipper, the depth and the
//   hold timer of a vari-target, written to every field the bodies keep
//   them in.
// None allocates once the scene's contact pool has room.
#include "Physics/Arm.h"
#include "Physics/Bumper.h"
#include "Physics/HalfSlingShot.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsContact.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/VariTarget.h"

#include "rv/Types.h"

#include <initializer_list>

namespace rvtest {

class FakeSensor : public Physics::SensorBase {
 public:
  u32 entered() const override { return enteredBalls; }
  u32 leaved() const override { return leftBalls; }
  u32 inside() const override { return insideBalls; }

  u32 insideBalls = 0;
  u32 enteredBalls = 0;
  u32 leftBalls = 0;
};

// A contact of the ball with the body: its normal speed (the velocity the
// contact signals carry) and the squared distance from the ball's centre
// to the body.
inline Physics::Contact contactOf(Physics::Ball& ball, Physics::RigidBodyBase& body, float velocity,
                                  float squaredDistance = 0.0f) {
  Physics::Contact c;
  c.ball = &ball;
  c.body = &body;
  c.point = ball.m_position;
  c.normal = Rv::Vector3_float(0.0f, -1.0f, 0.0f);
  c.relativeVelocity = c.normal * velocity;
  c.normalSpeed = velocity;
  c.squaredDistance = squaredDistance;
  return c;
}

// The body's contacts of the frame: exactly these, in this order.
inline void setContacts(Physics::Scene& scene, Physics::RigidBodyBase& body,
                        std::initializer_list<Physics::Contact> contacts) {
  body.m_contacts.removeAll();
  for (const Physics::Contact& c : contacts) scene.addContact(body, c);
}

inline void setHit(Bumper& bumper, bool hit) { bumper.m_fired = hit ? 1 : 0; }
inline void setHit(HalfSlingShot& half, bool hit) { half.m_fired = hit ? 1 : 0; }

// The angle the flipper is at, as at the start of a sub-step (the static
// wall at the up stop reads the start angle).
inline void setAngle(Arm& arm, float angle) {
  arm.m_angle = angle;
  arm.m_startAngle = angle;
}

inline void setDepth(VariTarget& target, float depth) {
  target.m_displacement = depth;
  target.m_previousDisplacement = depth;
}

inline void setHoldTimer(VariTarget& target, float seconds) { target.m_lockTimer = seconds; }

}  // namespace rvtest
