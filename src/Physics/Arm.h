#pragma once
// Arm: the body of a flipper, a bat that turns about one axis through its
// node's origin between its rest angle 0 and its maximum angle.
//
// While powered the coil drives the arm up; at the top the power goes off
// unless the button is held, so a short tap swings the arm all the way up
// and a held button keeps it there. Held at the top the arm is a wall;
// otherwise a ball and the arm exchange momentum about the axis. The
// flipper object writes the tuning fields before initialize() and drives
// m_held and m_powered (it never clears m_powered itself).
#include "Physics/PhysicsBody.h"

#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/Quaternion.h"
#include "rv/Random.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

class Arm : public Physics::ResponsiveRigidBody {
 public:
  Arm();

  // Zero velocities; the rest orientation from the node's world rotation
  // (the body's matrix without a node), the axis its world z axis, the rest
  // translation the node's local translation; the inverse inertia tensor;
  // angle, speed and flags 0, power factor 1.
  void initialize();

  // The body record, then angular speed, angle, the four flags (held
  // first, powered last), the power factor and the generator's state (u32;
  // without it a restored arm would draw other power factors than the
  // stored one, and a resumed game would play on differently).
  void loadState(Physics::Scene& scene, Rv::InputStream& stream) override;
  void saveState(const Physics::Scene& scene, Rv::OutputStream& stream) const override;

  // Every frame: clears the reserved flags and puts the node back at the
  // rest translation.
  void reset() override;
  // Full reset: at rest, all flags clear.
  void restart() override;
  // The arm rides on its node's translation only.
  void updateVelocitiesAccordingToTransformable(float dt) override;
  void setMatrixAccordingToTransformable() override;
  // One sub-step of the swing.
  void process(float h) override;

  static void resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& contact, float h,
                             float k);

  Rv::Quaternion_float m_restOrientation;
  Rv::Vector3_float m_axis{0.0f, 1.0f, 0.0f};  // unit, world frame
  float m_maxAngle = 0.0f;                     // "angle"
  float m_accelerationUp = 0.0f;               // "accelerationUp"
  float m_accelerationUpRandomness = 0.0f;     // "accelerationUpRandomness"
  float m_accelerationUpDelta = 0.0f;          // "accelerationUpDelta"
  float m_accelerationDown = 0.0f;             // "accelerationDown"
  float m_velocityMax = 0.0f;                  // "velocityMax"
  float m_momentOfInertiaInverse = 1.0f;       // "MomentOfInertiaInverse"
  float m_momentOfInertiaInverseRandomness = 0.0f;  // "MomentOfInertiaInverseRandomness"
  float m_angularSpeed = 0.0f;  // about the axis (rad/s)
  // The arm's own generator: the power factor and the per-contact inertia.
  Rv::FastRandom m_random;
  float m_startAngle = 0.0f;  // the angle at the start of the sub-step
  float m_angle = 0.0f;       // 0 at rest, m_maxAngle fully up
  float m_powerFactor = 1.0f;
  u8 m_held = 0;  // the button is down
  // Carried by the state record and cleared every frame; nothing else
  // reads or writes them.
  u8 m_reserved[2] = {0, 0};
  u8 m_powered = 0;  // the coil drives the arm
  // Inverse moment x axis axis^T as (xx, xy, xz, yy, yz, zz).
  float m_inverseInertia[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  Rv::Point3_float m_restTranslation;

 private:
  // Rotation = quaternion(axis, angle) x rest orientation; marks the node.
  void setRotationFromAngle();
};
