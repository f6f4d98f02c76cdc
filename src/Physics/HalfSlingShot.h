#pragma once
// HalfSlingShot: one of the two kicking faces of a slingshot. A ball that
// hits the face on the positive side of its node's x axis hard enough is
// kicked along the node's z axis, the harder the farther out it hit, and
// the half is marked as fired for the frame.
#include "Physics/PhysicsBody.h"

#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"

class HalfSlingShot : public Physics::Effector {
 public:
  HalfSlingShot();

  // Zero velocities, not fired.
  void initialize();

  // The body record, then the fired flag (u8).
  void loadState(Physics::Scene& scene, Rv::InputStream& stream) override;
  void saveState(const Physics::Scene& scene, Rv::OutputStream& stream) const override;

  // Every frame: not fired.
  void reset() override;

  static void resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& contact, float h,
                             float k);

  // A contact fires when its normal speed times its lateral position
  // reaches this.
  float m_trigger = 0.0f;
  float m_baseKick = 0.0f;      // kick speed (m/s)
  float m_kickPerMetre = 0.0f;  // added per metre of lateral position
  float m_randomness = 0.0f;
  u8 m_fired = 0;
};
