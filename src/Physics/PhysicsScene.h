#pragma once
// Physics::Scene: the physics world of one table.
//
// The scene owns nothing: balls, bodies, sensors, magnets and splines are
// owned by the table host and the engine objects, which register them and
// keep them alive as long as the scene. Once per frame the host advances the
// scene by the frame time:
//
//   scene.preSfx();                 // before the engine objects run
//   scene.setGravity(...); scene.setAdditionalVelocity(...);
//   scene.setAdditionalPosition(...);
//   scene.step(dt);                 // the physics frame below
//   scene.postSfx();                // after the engine objects ran
//
// step(dt) runs the frame's phases (Physics/PhysicsStep.h): node
// velocities -> reset -> broad phase -> n sub-steps of process0 ...
// processA -> bodies back to their nodes -> actualize, n from subStepCount.
// Within a sub-step: bodies move (0-3), balls integrate (4), near bodies
// (5), snapping contact passes with restitution (6), magnets and gravity
// into the velocities (7), blunt passes without restitution (8),
// separation passes (9), sensors (A). The table host's frame and the
// benchmarks run this one step; an observer sees each phase begin.
//
// Nothing is allocated in a frame once the registrations have been applied
// (makeClean, run by the first reset): the per-ball lists are sized there,
// and so is the one contact pool of the scene, with a slice per body that
// holds every contact the balls can resolve against it in a frame of up to
// 1/30 s (a ball resolves at most one contact per resolution pass: balls x
// passes x sub-steps). A longer frame, or more passes, sizes the pool anew
// before its first sub-step, once for good.
#include "Physics/BallSpline.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsContact.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/PhysicsSound.h"
#include "Physics/PhysicsStep.h"
#include "Physics/PointMagnet.h"

#include "rv/DynamicArray.h"
#include "rv/FenceArray.h"
#include "rv/InputStream.h"
#include "rv/Log.h"
#include "rv/OutputStream.h"
#include "rv/Random.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Physics {

// The physics log channel ("physics", under the root).
extern Rv::Log log_physics;

class Scene {
 public:
  static constexpr s32 kMaterialCount = 32;
  static constexpr s32 kBallMaterialCount = 4;
  static constexpr s32 kMaxBallPairSounds = 16;
  static constexpr float kDefaultSubStep = 0.0012f;
  // The range setSubStep keeps a sub-step in.
  static constexpr float kMinSubStep = 0.0001f;
  static constexpr float kMaxSubStep = 0.01f;
  // No frame runs more sub-steps than this, whatever its time.
  static constexpr s32 kMaxSubStepsPerFrame = 10000;

  // Dirty flags.
  static constexpr u32 kBallsChanged = 1;
  static constexpr u32 kBodiesChanged = 2;
  static constexpr u32 kSensorsChanged = 4;

  // One ordered pair of ball materials.
  struct BallPair {
    float restitution = 0.9f;
    float hitMinVelocity = 0.0f;
    float hitMaxVelocity = 1.0f;
    float hitMinVolume = 0.0f;
    Sfx sounds[kMaxBallPairSounds] = {};
    s32 soundCount = 0;
  };

  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- Registration (the caller keeps ownership; only kinematic bodies
  // can be removed again).
  // Gives the ball its bit (0 from the 33rd ball on) and appends it.
  void add(Ball& ball);
  // Bodies whose mesh has a triangle of material 0 or 1, or of a material
  // beyond the 32 slots, and bodies without a shape are not registered (a
  // warning is logged); false then.
  bool add(RigidBody& body);
  // A kinematic body leaves the scene (before its owner frees it): its
  // recorded contacts are dropped and no list of the scene refers to it
  // any more (the per-ball lists are sized anew at the next step). Not
  // during a step. False when the scene does not hold it.
  bool remove(RigidBody& body);
  bool add(ProcessableRigidBody& body);
  bool add(ResponsiveRigidBody& body);
  void add(Effector& effector);
  void add(Sensor& sensor);
  void add(WireSensor& sensor);
  void add(PointMagnet& magnet);
  void add(BallSpline& spline);

  // Linear searches; the object must be registered.
  s32 indexOf(const Ball& ball) const;
  s32 indexOf(const RigidBodyBase& body) const;  // in the all-bodies order
  s32 indexOf(const BallSpline& spline) const;

  // --- Parameters.
  void setGravity(const Rv::Vector3_float& gravity);
  const Rv::Vector3_float& gravity() const { return m_gravity; }
  // The table shake, copied into every body, effector and wire sensor.
  void setAdditionalPosition(const Rv::Vector3_float& position);
  void setAdditionalVelocity(const Rv::Vector3_float& velocity);
  const Rv::Vector3_float& additionalPosition() const { return m_additionalPosition; }
  const Rv::Vector3_float& additionalVelocity() const { return m_additionalVelocity; }
  // The sub-step; a value outside [kMinSubStep, kMaxSubStep] is clamped to
  // it and NaN gives the default.
  void setSubStep(float subStep);
  float subStep() const { return m_subStep; }
  void setIterationCounts(s32 snapping, s32 blunt, s32 separation);
  s32 snappingIterations() const { return m_snappingIterations; }
  s32 bluntIterations() const { return m_bluntIterations; }
  s32 separationIterations() const { return m_separationIterations; }

  // Material slot i (0-31) and the ball-pair entry (i, j) (0-3 each).
  MaterialProperties& material(s32 i) { return m_materials[i]; }
  const MaterialProperties& material(s32 i) const { return m_materials[i]; }
  const MaterialProperties* materials() const { return m_materials; }
  // Fills slot i (2-31; others are ignored) from a material description.
  void setMaterial(s32 i, const MaterialDescription& description);
  BallPair& ballPair(s32 i, s32 j) { return m_ballPairs[i + kBallMaterialCount * j]; }
  const BallPair& ballPair(s32 i, s32 j) const { return m_ballPairs[i + kBallMaterialCount * j]; }
  // Add a sound to, or remove it from, the entries (i, j) and (j, i).
  // Indices outside 0-3 and additions beyond 16 sounds are ignored.
  void addBallSfx(s32 i, s32 j, Sfx sound);
  void removeBallSfx(s32 i, s32 j, Sfx sound);

  // The narrow phase keeps short lists of the triangles near each ball
  // (on by default); off, every query scans the ball's whole grid cell.
  // Both give the same contacts.
  void setTriangleCaches(bool on) { m_useTriangleCaches = on; }

  // The audio manager the sounds are played through (none: silent).
  void setSoundOutput(SoundOutput* output) { m_soundOutput = output; }
  Rv::FastRandom& random() { return m_random; }

  // --- The frame.
  // How many sub-steps a frame of dt runs: none for dt <= 1e-30 or not a
  // finite number (or a sub-step that is not positive); otherwise
  // ceil(dt / subStep), a quotient a rounding error above a whole number
  // taken as that number (0.05 / 0.0001 gives 500.00003: 500), at least 1
  // and at most kMaxSubStepsPerFrame.
  static s32 subStepCount(float dt, float subStep);
  // One physics frame of dt (the host's frame without the sounds), its
  // phases told to the observer (none: nothing is told). Returns the
  // sub-steps it ran; nothing runs when subStepCount gives none.
  s32 step(float dt, StepObserver* observer = nullptr);

  void postInitialize();
  void makeClean();
  // Sizes the contact lists for a frame of that many sub-steps, so that
  // nothing grows inside them: step does it before its first sub-step.
  void reserveContacts(s32 subSteps);
  void reset(bool full);
  void coarseProcess(float dt);
  void process0(float h);
  void process1(float h);
  void process2(float h);
  void process3(float h);
  void process4(float h);
  void process5(float h);
  void process6(float h);
  void process7(float h);
  void process8(float h);
  void process9(float h);
  void processA(float h);
  void updateRigidBodyVelocitiesAccordingToTransformables(float dt);
  void updateRigidBodiesAccordingToTransformables();
  void actualize();
  void preSfx();
  void postSfx();

  // --- Contacts (see PhysicsSolver.cpp).
  // The single deepest contact of ball i: a body contact in c (c.body set)
  // or else a ball contact in bc (bc.other set).
  void getDeepestContact(s32 i, BallContact& bc, Contact& c);
  // One resolution pass; whether any contact was resolved.
  bool doIteration(float h, float k);
  // One separation pass; whether any ball moved.
  bool doSeparationIteration();
  // Appends a contact to a registered body's recorded contacts. When the
  // body's slice of the contact pool is full (never inside a frame's
  // sub-steps, see step) the pool is sized anew with twice the room.
  void addContact(RigidBodyBase& body, const Contact& contact);

  // --- State stream. Both first apply the registrations (makeClean).
  void saveState(Rv::OutputStream& stream);
  // Reads the state; data that does not match the scene (counts, indices)
  // or ends early goes to the stream's error handler, which does not
  // return; the scene may then be partly loaded.
  void loadState(Rv::InputStream& stream);
  // The same, reporting failure: the stream gets the throwing error handler
  // for the load, and a refused state leaves the scene as it was.
  bool eloadState(Rv::InputStream& stream);

  // --- Registrations and derived lists.
  const Rv::DynamicArray<Ball*>& balls() const { return m_balls; }
  const Rv::DynamicArray<RigidBodyBase*>& allBodies() const { return m_allBodies; }
  const Rv::DynamicArray<Sensor*>& sphereSensors() const { return m_sphereSensors; }
  const Rv::DynamicArray<Sensor*>& meshSensors() const { return m_meshSensors; }
  const Rv::DynamicArray<WireSensor*>& wireSensors() const { return m_wireSensors; }
  const Rv::DynamicArray<PointMagnet*>& pointMagnets() const { return m_pointMagnets; }
  const Rv::DynamicArray<BallSpline*>& ballSplines() const { return m_ballSplines; }
  u32 dirtyFlags() const { return m_dirty; }

 private:
  void resolveBallContact(Ball& a, const BallContact& bc, float h, float k);
  void processBall(Ball& ball, float h);
  void testSensors(Ball& ball) const;
  bool acceptsBody(const RigidBodyBase& body, const char* kind) const;
  // Recorded contacts one ball can leave on one body in a frame of the
  // given sub-steps, and the lists sized for it.
  s32 contactRoomFor(s32 subSteps) const;
  // Gives every body a slice of a new pool with room for the given number
  // of contacts per ball, its recorded contacts copied over.
  void sizeContactPool(s32 roomPerBall);
  Rv::FenceArray<Contact> m_contactPool;  // raw slots, sliced by the bodies
  void addBody(RigidBodyBase& body);

  MaterialProperties m_materials[kMaterialCount];
  BallPair m_ballPairs[kBallMaterialCount * kBallMaterialCount];
  Rv::Vector3_float m_gravity;
  Rv::Vector3_float m_additionalPosition;
  Rv::Vector3_float m_additionalVelocity;

  Rv::DynamicArray<Ball*> m_balls;
  Rv::DynamicArray<RigidBody*> m_rigidBodies;
  Rv::DynamicArray<ProcessableRigidBody*> m_processableBodies;
  Rv::DynamicArray<ResponsiveRigidBody*> m_responsiveBodies;
  Rv::DynamicArray<Effector*> m_effectors;
  Rv::DynamicArray<Sensor*> m_sphereSensors;
  Rv::DynamicArray<Sensor*> m_meshSensors;
  Rv::DynamicArray<WireSensor*> m_wireSensors;
  Rv::DynamicArray<PointMagnet*> m_pointMagnets;
  Rv::DynamicArray<BallSpline*> m_ballSplines;
  // Rigid, processable, responsive bodies and effectors, in that order.
  Rv::DynamicArray<RigidBodyBase*> m_allBodies;

  // Per sensor: world position of its node and its shape's bounding radius;
  // for a mesh sensor also its node's world matrix and that matrix's
  // inverse, inverted again only when the matrix changed.
  struct SensorCache {
    Rv::Point3_float centre;
    float radius = 0.0f;
    bool inverted = false;
    Rv::Matrix3x4c_float matrix;
    Rv::Matrix3x4c_float inverse;
  };
  Rv::FenceArray<SensorCache> m_sphereSensorCache;
  Rv::FenceArray<SensorCache> m_meshSensorCache;
  // Per enabled body, in the all-bodies order: where it is and how far its
  // shape reaches, refreshed once per frame for the broad phase.
  struct BodyBound {
    Rv::Point3_float centre;
    float radius = 0.0f;
    RigidBodyBase* body = nullptr;
  };
  Rv::FenceArray<BodyBound> m_bodyBounds;
  // Active balls not on a spline, and all active balls.
  Rv::FenceArray<Ball*> m_collidingBalls;
  Rv::FenceArray<Ball*> m_activeBalls;

  // The narrow phase's short lists: per ball and near body, the triangles
  // of the ball's cell that may touch it while it stays within kCacheMargin
  // of the point the list was made at (body-local). A query from within
  // the margin in the same cell tests only those, in run order, and finds
  // exactly what the whole run gives. Cleared every frame.
  static constexpr s32 kCacheSlotsPerBall = 4;
  static constexpr s32 kCacheTriangles = 128;
  static constexpr float kCacheMargin = 0.0001f;
  struct TriangleCache {
    const RigidBodyBase* body = nullptr;
    const u16* run = nullptr;
    Rv::Point3_float centre;
    float radius = 0.0f;  // the ball's radius it was made for
    s32 count = 0;
    u16 triangles[kCacheTriangles];
  };
  Rv::FenceArray<TriangleCache> m_triangleCaches;
  bool m_useTriangleCaches = true;
  void clearTriangleCaches();
  TriangleCache* triangleCache(s32 ball, const RigidBodyBase& body, const u16* run, const Rv::Point3_float& L);

  u32 m_dirty = 0;
  s32 m_snappingIterations = 3;
  s32 m_bluntIterations = 3;
  s32 m_separationIterations = 3;
  s32 m_contactRoomPerBall = 0;
  float m_subStep = kDefaultSubStep;
  Rv::FastRandom m_random;
  SoundOutput* m_soundOutput = nullptr;
};

}  // namespace Physics
