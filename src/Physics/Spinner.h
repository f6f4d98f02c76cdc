#pragma once
// Spinner: a flap turning freely about its local x axis, with gravity
// torque, drag, up to 8 detents (springs towards an angle) and up to 8
// limits (stops at an angle, each for crossings in one or both
// directions), a lock, and a count of revolutions.
//
// The spinner object gives the body its parameters and the values of its
// defined detents and limits; only the spinner's resource interface sets
// the flag bits at run time.
#include "Physics/PhysicsBody.h"

#include "rv/InputStream.h"
#include "rv/Matrix3x4.h"
#include "rv/OutputStream.h"
#include "rv/Quaternion.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

class Spinner : public Physics::ResponsiveRigidBody {
 public:
  static constexpr s32 kMaxDetents = 8;
  static constexpr s32 kMaxLimits = 8;
  // Flag bits: detent n, limit n for crossings in the negative and in the
  // positive direction, the lock.
  static constexpr u32 detentBit(s32 n) { return 1u << n; }
  static constexpr u32 negativeLimitBit(s32 n) { return 1u << (8 + 2 * n); }
  static constexpr u32 positiveLimitBit(s32 n) { return 1u << (9 + 2 * n); }
  static constexpr u32 kDetentBits = 0x000000FFu;
  static constexpr u32 kLimitBits = 0x00FFFF00u;
  static constexpr u32 kLocked = 1u << 24;

  struct Detent {
    float angle = 0.0f;      // "SpringAngle_" n
    float stiffness = 0.0f;  // "SpringStrength_" n
  };
  struct Limit {
    float angle = 0.0f;   // "LimitAngle_" n
    float bounce = 0.0f;  // "LimitBounce_" n
    float sine = 0.0f;
    float cosine = 1.0f;
  };

  Spinner();

  // Takes the node's pose (the body's own without a node) as the rest
  // pose, and the node's local translation as the rest translation;
  // velocities and the revolution counter 0.
  void initialize();
  // Detent or limit n (0-7; others are ignored); a limit also keeps the
  // sine and cosine of its angle.
  void setDetent(s32 n, float angle, float stiffness);
  void setLimit(s32 n, float angle, float bounce);

  // The flap's angle about its axis from the rest pose, in (-pi, pi], and
  // the same in turns, in [0, 1).
  float angle() const;
  float rotation() const;

  // The body record, then the previous gravity component (f32), the
  // revolution counter (s32) and the flags (u32).
  void loadState(Physics::Scene& scene, Rv::InputStream& stream) override;
  void saveState(const Physics::Scene& scene, Rv::OutputStream& stream) const override;

  // Also the gravity component along the rest z axis.
  void setGravity(const Rv::Vector3_float& gravity) override;
  // Every frame: the node back at the rest translation.
  void reset() override;
  // Full reset: counter 0, the rest pose, all flags clear.
  void restart() override;
  // The flap rides on its node's translation only.
  void updateVelocitiesAccordingToTransformable(float dt) override;
  void setMatrixAccordingToTransformable() override;
  void process(float h) override;

  static void resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& contact, float h,
                             float k);

  float m_mass = 0.0f;                    // kg ("mass" / 1000)
  float m_momentOfInertiaInverse = 0.0f;  // "MomentOfInertiaInverse"
  float m_centerOfMass = 0.0f;            // "CenterOfMass", along the local y axis
  float m_friction[3] = {0.0f, 0.0f, 0.0f};  // "friction0" - "friction2"
  // Gravity along the flap's local z axis in the previous sub-step.
  float m_previousGravity = 0.0f;
  s32 m_revolutions = 0;
  Rv::Matrix3x4c_float m_restMatrix;
  Rv::Quaternion_float m_startOrientation;  // at the start of the sub-step
  Detent m_detents[kMaxDetents];
  Limit m_limits[kMaxLimits];
  u32 m_flags = 0;
  Rv::Point3_float m_restTranslation;

 private:
  // Detents at the angle, then drag, on the signed speed s.
  void updateVelocity(float& s, float h, float angle) const;
  // Angular velocity s x axis; the flap turned from the start-of-step
  // orientation over h with its axis column kept; marks the node.
  void turn(float s, float h);
  // Stops the flap at the limits it crossed since the previous angle.
  void applyLimits(float previousAngle);
  float startAngle() const;
};
