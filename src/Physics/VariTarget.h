#pragma once
// VariTarget: a target that slides back along its local x axis against a
// spring when a ball hits it, and stays back while its lock timer runs
// after each hit.
#include "Physics/PhysicsBody.h"

#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

class VariTarget : public Physics::ResponsiveRigidBody {
 public:
  VariTarget();

  // Rest position = the present translation, direction = the unit local x
  // axis (none for an axis of zero length: the target cannot move);
  // displacement and speed 0, lock timer -1.
  void initialize();

  // The body record, then the spring constant and the inverse mass,
  // maximum displacement, lock time, displacement, previous displacement,
  // speed and lock timer (f32 each).
  void loadState(Physics::Scene& scene, Rv::InputStream& stream) override;
  void saveState(const Physics::Scene& scene, Rv::OutputStream& stream) const override;

  // The target has no frame-level behaviour: it is placed by process().
  void reset() override;
  void restart() override;
  void updateVelocitiesAccordingToTransformable(float dt) override;
  void setMatrixAccordingToTransformable() override;
  void process(float h) override;

  static void resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& contact, float h,
                             float k);

  Rv::Point3_float m_restPosition;
  Rv::Vector3_float m_direction;  // unit, world frame
  float m_strength = 0.0f;        // spring constant, "strength"
  float m_friction[3] = {0.0f, 0.0f, 0.0f};  // "friction0" - "friction2"
  float m_maxSpeed = 1e10f;
  float m_inverseMass = 0.0f;    // along the direction, "massInverse"
  float m_maxDistance = 1e20f;   // "maxDistance"
  float m_lockTime = 0.0f;       // "lockTime"
  float m_displacement = 0.0f;
  float m_previousDisplacement = 0.0f;
  float m_speed = 0.0f;
  float m_lockTimer = -1.0f;
};
