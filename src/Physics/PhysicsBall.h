#pragma once
// Physics::Ball: the physical state of one steel ball (position,
// orientation, velocities, mass properties), its per-frame contact and sound
// bookkeeping, and the scene nodes and particle emitters it drives.
//
// The scene integrates a ball once per sub-step with update(), starting from
// the start-of-step position and orientation; every contact resolver that
// changes the velocity calls update() again, so the ball is re-integrated
// from the same start with the corrected velocity. Gravity enters the stored
// velocity once per sub-step (scene phase 7); update() adds it to the
// position only.
//
// The fields are the step loop's data and are read and written directly by
// the scene, the contact resolvers and the engine's ball objects.
#include "Physics/PhysicsContact.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsSceneNode.h"
#include "Physics/PhysicsSound.h"

#include "rv/DynamicArray.h"
#include "rv/FenceArray.h"
#include "rv/InputStream.h"
#include "rv/Matrix3x4.h"
#include "rv/OutputStream.h"
#include "rv/PureString.h"
#include "rv/Quaternion.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Physics {

class BallConstraint;
class BallSpline;
class RigidBodyBase;
class Scene;

// q advanced by the angular velocity w over h: normalise(q + h/2 (0, w) q).
Rv::Quaternion_float rotate(const Rv::Quaternion_float& q, const Rv::Vector3_float& w, float h);

class Ball {
 public:
  static constexpr s32 kMaxConstraints = 4;
  static constexpr s32 kSpeedEmitterSlots = 32;
  static constexpr s32 kMaterialEmitterSlots = 32;
  static constexpr s32 kBallPairEmitterSlots = 4;
  // The only speed limit of the system (m/s); it also bounds the broad phase.
  static constexpr float kMaxSpeed = 4.0f;

  // A sphere sensor near the ball in this frame (see the scene's broad phase).
  struct SphereSensor {
    Rv::Point3_float centre;
    float radiusSumSquared = 0.0f;  // (ball radius + sensor radius)^2
    u32* bits = nullptr;            // the sensor's current bits
  };
  // A mesh sensor near the ball in this frame.
  struct MeshSensor {
    Rv::Point3_float centre;
    float radiusSumSquared = 0.0f;
    u32* bits = nullptr;
    // The inverse of the sensor node's world matrix, made once per frame.
    const Rv::Matrix3x4c_float* inverse = nullptr;
    Mesh::Grid grid;
  };
  // A particle emitter and the speed above which it runs.
  struct EmitterSlot {
    ParticleEmitter* emitter = nullptr;
    float threshold = 0.0001f;
  };

  Ball();
  virtual ~Ball();
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;

  // Sets the radius and the inverse inertia factor 1 / (0.4 r^2).
  void setRadius(float radius);
  // Sets the inverse mass from a mass in grams.
  void setMass(float grams);

  // One integration step from the start-of-step values: clamps the stored
  // velocity to 4 m/s, then position = start + (velocity + g h gravity
  // multiplier) h and orientation = rotate(start orientation, angular
  // velocity, h). The orientation is only noted (the angular velocity and
  // h of this call) and made by settleOrientation(): a sub-step calls
  // update() once per resolved contact, and only the last call's
  // orientation is ever read.
  void update(float h, const Rv::Vector3_float& g);
  // Makes the orientation the last update() noted, if any. The scene
  // settles every ball at the end of a sub-step (phase A), before a
  // constraint reads the orientation and before a new sub-step starts.
  void settleOrientation() {
    if (!m_orientationPending) return;
    m_orientation = rotate(m_startOrientation, m_pendingSpin, m_pendingStep);
    m_orientationPending = false;
  }
  // Scales a velocity by the polynomial deceleration s' = s - h (c0 + c1 s +
  // c2 s^2); below 1e-8 it becomes 0. Returns the new speed.
  static float decelerate(Rv::Vector3_float& velocity, const float (&c)[3], float h);

  // Writes the state to the nodes: the model node's translation and
  // rotation, the shadow on its plane, the particle node, the constraints.
  // While the ball rests (both speeds below their thresholds) the displayed
  // orientation is kept and the orientation is set back to it.
  void actualize();
  // Places the particle node only.
  void actualizeForParticleSystem();

  // Attaches the guide spline, or with null detaches it.
  void setSpline(BallSpline* spline) { m_spline = spline; }
  // Keeps an attached ball on its spline (scene phases 4 and A).
  void applySpline_(const Rv::Vector3_float& additionalPosition, const MaterialProperties* materials);

  // The index of the speed-emitter slot whose emitter's node has this
  // name; the occupied slots are compared in order, 32 when none matches.
  s32 particleIndex(const Rv::PureString& name) const;
  // Restarts every occupied speed emitter.
  void resetParticleSystems();
  // Appends a constraint; false when all four places are taken.
  bool addConstraint(BallConstraint& constraint);
  // Removes a constraint, keeping the order of the rest.
  void removeConstraint(BallConstraint& constraint);

  // The ball record of the physics state stream. Loading checks the spline
  // index and the ball contacts against the scene and refuses a mismatch
  // through the stream's error handler (corrupt data).
  void loadState(Scene& scene, Rv::InputStream& stream);
  void saveState(const Scene& scene, Rv::OutputStream& stream) const;

  // --- State, in the order of the ball record where it has one.
  Rv::Point3_float m_position;
  u32 m_bit = 0;  // 1 << index for the first 32 balls of the scene, else 0
  SceneNode* m_modelNode = nullptr;
  SceneNode* m_shadowNode = nullptr;
  SceneNode* m_particleNode = nullptr;
  Rv::Quaternion_float m_orientation;
  Rv::Vector3_float m_velocity;
  Rv::Vector3_float m_angularVelocity;  // world frame

  // Candidates of the frame and near bodies of the sub-step; sized by the
  // scene when its registrations change.
  Rv::FenceArray<RigidBodyBase*> m_nearBodies;
  Rv::FenceArray<RigidBodyBase*> m_bodyCandidates;
  Rv::FenceArray<SphereSensor> m_sphereSensors;
  Rv::FenceArray<MeshSensor> m_meshSensors;

  float m_radius = 0.0f;
  float m_inverseInertiaFactor = 0.0f;  // mass / moment of inertia
  float m_inverseMass = 1000.0f / 80.0f;  // 1/kg
  float m_linearDeceleration[3] = {0.0f, 0.0f, 0.0f};
  float m_angularDeceleration[3] = {0.0f, 0.0f, 0.0f};
  float m_restSpeedThreshold = 0.0002f;  // squared speed
  float m_restSpinThreshold = 0.6f;      // squared angular speed
  float m_gravityMultiplier = 1.0f;
  u8 m_active = 1;
  u8 m_captured = 0;
  // How many balls this ball stands for in the game's count of balls in
  // play (1 for an ordinary ball).
  u8 m_ballCount = 1;
  BallSpline* m_spline = nullptr;

  Rv::Point3_float m_startPosition;
  Rv::Quaternion_float m_startOrientation;
  // The angular velocity and step of the last update() whose orientation
  // is not made yet (see settleOrientation()).
  Rv::Vector3_float m_pendingSpin;
  float m_pendingStep = 0.0f;
  bool m_orientationPending = false;
  // The orientation last shown on the model node.
  Rv::Quaternion_float m_displayedOrientation;

  // Per frame: the largest normal approach speed of a body contact and the
  // ball-ball contacts (at most one per other ball).
  float m_largestImpactSpeed = 0.0f;
  Rv::DynamicArray<BallContact> m_ballContacts;

  // The loudest hit of the frame.
  Sfx m_hitSample = kNoSfx;
  float m_hitVolume = 0.0f;
  Rv::Point3_float m_hitPosition;

  s32 m_ballMaterial = 0;  // 0-3, the row of the scene's ball-pair table
  float m_restitutionMultiplier = 1.0f;

  // Rolling sound: the sample chosen in this frame, its priority, volume
  // and pitch; the hold counter (sub-steps it outlives its contact); the
  // playing voice and the sample it plays.
  Sfx m_rollingSample = kNoSfx;
  float m_rollingPriority = 0.0f;
  float m_rollingVolume = 0.0f;
  float m_rollingPitch = 0.0f;
  s32 m_rollingHoldCounter = 0;
  SoundVoice* m_rollingVoice = nullptr;
  Sfx m_rollingVoiceSample = kNoSfx;

  // Set while the ball takes part in the contact passes of a sub-step.
  u8 m_contactFlag = 0;
  float m_shadowHeight = 0.0f;

  BallConstraint* m_constraints[kMaxConstraints] = {};
  s32 m_constraintCount = 0;

  // Speed emitters run while the ball is faster than their threshold; the
  // first empty slot ends the list.
  EmitterSlot m_speedEmitters[kSpeedEmitterSlots];
  // Contact particles per body material and per other ball's material.
  EmitterSlot m_materialEmitters[kMaterialEmitterSlots];
  EmitterSlot m_ballPairEmitters[kBallPairEmitterSlots];
  // Impact particles on a sudden speed drop (threshold: the drop), A for
  // impacts against the motion, B for hits from behind.
  EmitterSlot m_impactEmitterA;
  EmitterSlot m_impactEmitterB;
};

}  // namespace Physics
