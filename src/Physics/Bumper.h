#pragma once
// Bumper: the body of a pop bumper. A ball that hits it at its trigger
// speed or faster is kicked away from its centre, horizontally and turned
// by a random amount, and the bumper is marked as fired for the frame.
#include "Physics/PhysicsBody.h"

#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"

class Bumper : public Physics::Effector {
 public:
  Bumper();

  // Zero velocities, not fired.
  void initialize();

  // The body record, then the fired flag (u8).
  void loadState(Physics::Scene& scene, Rv::InputStream& stream) override;
  void saveState(const Physics::Scene& scene, Rv::OutputStream& stream) const override;

  // Every frame: not fired.
  void reset() override;

  static void resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& contact, float h,
                             float k);

  float m_triggerSpeed = 0.0f;  // "velocity"
  float m_kickSpeed = 0.0f;     // "strength"
  float m_randomness = 0.0f;    // "randomness"
  u8 m_fired = 0;
};
