#pragma once
// Diverter: a flap hanging on a hinge (its local x axis) that gravity pulls
// back to its hanging angle, with drag, a quarter-turn stop either way and
// two optional one-way stops at the hanging angle.
//
// Angles are measured in the gravity frame: x the hinge, y straight up
// across the hinge (against the part of gravity perpendicular to it), z
// completing the frame. "State0" stops the flap when it swings down (to
// negative angles) through the hanging angle, "State1" when it swings up.
#include "Physics/PhysicsBody.h"

#include "rv/InputStream.h"
#include "rv/Matrix3x4.h"
#include "rv/OutputStream.h"
#include "rv/Quaternion.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

class Diverter : public Physics::ResponsiveRigidBody {
 public:
  Diverter();

  // Takes the present pose as the rest pose (and the node's local
  // translation as the rest translation), builds the gravity frame;
  // velocities 0. The stop flags are kept.
  void initialize();

  // The flap's angle from the hanging angle, in (-pi, pi].
  float angle() const;

  // The body record, then the two stop flags (u8 each).
  void loadState(Physics::Scene& scene, Rv::InputStream& stream) override;
  void saveState(const Physics::Scene& scene, Rv::OutputStream& stream) const override;

  // Also rebuilds the gravity frame.
  void setGravity(const Rv::Vector3_float& gravity) override;
  // Every frame: the node back at the rest translation.
  void reset() override;
  // Full reset: the rest pose.
  void restart() override;
  // The flap rides on its node's translation only.
  void updateVelocitiesAccordingToTransformable(float dt) override;
  void setMatrixAccordingToTransformable() override;
  void process(float h) override;

  static void resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& contact, float h,
                             float k);

  float m_mass = 0.0f;                    // kg
  float m_momentOfInertiaInverse = 0.0f;  // "MomentOfInertiaInverse"
  float m_centerOfMass = 0.0f;            // "CenterOfMass", along the local y axis
  float m_friction[3] = {0.0f, 0.0f, 0.0f};  // "friction0" - "friction2"
  // The hanging pose's rotation (its translation is not used). Without a
  // part of gravity across the hinge it is the rest pose's rotation.
  Rv::Matrix3x4c_float m_gravityFrame;
  Rv::Matrix3x4c_float m_restMatrix;
  Rv::Quaternion_float m_startOrientation;  // at the start of the sub-step
  u8 m_stops[2] = {0, 0};                   // "State0", "State1"
  Rv::Point3_float m_restTranslation;

 private:
  void rebuildGravityFrame();
  float startAngle() const;
  // Angular velocity s x axis; the flap turned from the start-of-step
  // orientation over h with its axis column kept; marks the node.
  void turn(float s, float h);
  // The quarter-turn and one-way stops after a turn from angle0; whether
  // one caught the flap.
  bool applyStops(float angle0);
};
