/*
 * Advances a physics simulation of balls against registered bodies, sensors and magnets, and saves
 * or restores its state. Registration fills one list per kind and sets dirty flags; makeClean
 * later derives the combined body list, the per-ball candidate lists and the shared contact pool
 * from them. A frame goes through step, which resets, narrows down what a ball may reach, then
 * repeats short sub-steps of moving, resolving contacts, applying forces and testing sensors.
 * Sounds are handled around that: preSfx clears the balls' picks and postSfx plays what was picked
 * since.
 */
#include "Physics/PhysicsScene.h"

#include "Physics/BallConstraint.h"
#include "Physics/PhysicsStateIo.h"

#include "rv/ArrayOutputStream.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/Unreachable.h"

#include <cmath>
#include <cstring>

namespace Physics {

using Rv::Matrix3x4c_float;
using Rv::Matrix_float;
using Rv::Point3_float;
using Rv::Vector3_float;

Rv::Log log_physics(Rv::log, "physics", 1);

namespace {

// The longest frame the contact lists are sized for when the registrations
// are applied; a longer frame sizes them anew before its first sub-step.
constexpr float kPlannedFrame = 1.0f / 30.0f;

// Linear search by address. The caller must pass a registered object, because there is no "not
// found" result: a miss ends in Rv::unreachable.
template <class T>
s32 indexIn(const Rv::DynamicArray<T*>& list, const void* object) {
  for (s32 i = 0; i < list.count(); ++i) {
    if (list[i] == object) return i;
  }
  Rv::unreachable("physics object is not registered");
}

}  // namespace

// Gives the materials their own index and sets up 0 and 1 for good: setMaterial refuses indices
// below 2, so the restitution of -1 set here is not overwritten by it.
Scene::Scene() {
  for (s32 k = 0; k < kMaterialCount; ++k) m_materials[k].index = k;
  // No physics and sensor materials never bounce.
  m_materials[0].restitution = -1.0f;
  m_materials[1].restitution = -1.0f;
}

Scene::~Scene() = default;

// --- Registration.

void Scene::add(Ball& ball) {
  const s32 index = m_balls.count();
  // The bit identifies the ball in magnet masks and sensor bits: ball 0 gets 1, ball 5 gets 32.
  // Shifting a 32-bit value by 32 or more is undefined, so from the 33rd ball on the bit is 0;
  // such a ball matches no magnet mask and leaves no mark in a sensor.
  ball.m_bit = index < 32 ? (1u << index) : 0u;
  m_balls.add(&ball);
  m_dirty |= kBallsChanged;
}

// Decides whether a body may be registered and logs the reason when it may not. Triangle materials
// must lie in 2 to kMaterialCount - 1, so that they can serve as indices into the material table;
// kind is used for the log text alone.
bool Scene::acceptsBody(const RigidBodyBase& body, const char* kind) const {
  const Collidable* shape = body.m_shape;
  if (!shape) {
    log_physics.write(Rv::logWarning, "%n without a shape is not registered", kind);
    return false;
  }
  if (shape->hasNoPhysicsOrSensorMaterial()) {
    log_physics.write(Rv::logWarning, "%n not registered: its mesh has a triangle of material 0 or 1", kind);
    return false;
  }
  // A shape that is not a sphere is taken to be a Mesh, which is what makes the cast valid. A new
  // kind of Collidable would need its own branch here and in coarseProcess.
  if (!shape->isSphere()) {
    const Mesh& mesh = static_cast<const Mesh&>(*shape);
    for (s32 i = 0; i < mesh.triangleCount(); ++i) {
      if (mesh.triangle(i).material >= kMaterialCount) {
        log_physics.write(Rv::logWarning, "%n not registered: its mesh has a triangle of material %n", kind,
                          mesh.triangle(i).material);
        return false;
      }
    }
  }
  return true;
}

// Shared tail of the body registrations. A newcomer is handed the current offsets because the
// setters push them just to bodies already listed. Both flags are set so that makeClean rebuilds
// the combined body list as well as the triangle caches.
void Scene::addBody(RigidBodyBase& body) {
  body.m_additionalPosition = m_additionalPosition;
  body.m_additionalVelocity = m_additionalVelocity;
  m_dirty |= kBallsChanged | kBodiesChanged;
}

bool Scene::add(RigidBody& body) {
  if (!acceptsBody(body, "rigid body")) return false;
  m_rigidBodies.add(&body);
  addBody(body);
  return true;
}

bool Scene::remove(RigidBody& body) {
  const s32 i = m_rigidBodies.indexOf(&body);
  if (i < 0) return false;
  m_rigidBodies.removeAt(i);
  // The contact list points into a slice of the scene's pool, which the next resize replaces.
  // Detaching it leaves the removed body with an empty list of capacity 0 instead of a pointer
  // into memory it no longer has a claim on.
  body.m_contacts.m_items = nullptr;
  body.m_contacts.m_count = 0;
  body.m_contacts.m_capacity = 0;
  // The derived lists follow at the next makeClean; until then nothing may
  // reach the body through them (the balls may be gone already while a
  // table is torn down, so they are not touched here).
  const s32 j = m_allBodies.indexOf(&body);
  // The index is negative when the body was registered after the last makeClean and so has not
  // reached the combined list yet.
  if (j >= 0) m_allBodies.removeAt(j);
  m_dirty |= kBallsChanged | kBodiesChanged;
  clearTriangleCaches();
  return true;
}

bool Scene::add(ProcessableRigidBody& body) {
  if (!acceptsBody(body, "processable body")) return false;
  m_processableBodies.add(&body);
  addBody(body);
  return true;
}

bool Scene::add(ResponsiveRigidBody& body) {
  if (!acceptsBody(body, "responsive body")) return false;
  m_responsiveBodies.add(&body);
  addBody(body);
  // Scene::setGravity tells the responsive bodies about changes alone, so a body that joins later
  // has to be given the current value here.
  body.setGravity(m_gravity);
  return true;
}

// Effectors skip acceptsBody, so one may arrive without a shape. That is why coarseProcess reads a
// null shape as a bounding radius of 0.
void Scene::add(Effector& effector) {
  m_effectors.add(&effector);
  addBody(effector);
}

void Scene::add(Sensor& sensor) {
  if (sensor.m_shape && sensor.m_shape->isSphere()) {
    m_sphereSensors.add(&sensor);
  } else {
    // A sensor without a shape lands in this list too; coarseProcess passes over it before it
    // would need a mesh.
    m_meshSensors.add(&sensor);
  }
  sensor.m_previousBits = 0;
  sensor.m_currentBits = 0;
  m_dirty |= kSensorsChanged;
}

// No dirty flag is set because makeClean derives nothing from the wire sensors: processA walks
// their list directly.
void Scene::add(WireSensor& sensor) {
  m_wireSensors.add(&sensor);
  sensor.m_previousBits = 0;
  sensor.m_currentBits = 0;
  sensor.m_step = 0;
  sensor.m_additionalPosition = m_additionalPosition;
}

void Scene::add(PointMagnet& magnet) { m_pointMagnets.add(&magnet); }

void Scene::add(BallSpline& spline) { m_ballSplines.add(&spline); }

s32 Scene::indexOf(const Ball& ball) const { return indexIn(m_balls, &ball); }

// Looks in the combined list, which makeClean builds. A body registered since the last makeClean
// is not in it and would end in Rv::unreachable, so bring the scene up to date before asking.
s32 Scene::indexOf(const RigidBodyBase& body) const {
  for (s32 i = 0; i < m_allBodies.count(); ++i) {
    if (m_allBodies[i] == &body) return i;
  }
  Rv::unreachable("physics body is not registered");
}

s32 Scene::indexOf(const BallSpline& spline) const { return indexIn(m_ballSplines, &spline); }

// --- Parameters.

void Scene::setGravity(const Vector3_float& gravity) {
  // Compared bit for bit: a NaN is no change from itself, so a state loaded
  // back into the scene that saved it leaves the bodies' gravity-derived
  // state (a spinner's gravity component) as it was saved.
  if (std::memcmp(&gravity, &m_gravity, sizeof gravity) == 0) return;
  m_gravity = gravity;
  for (ResponsiveRigidBody* body : m_responsiveBodies) body->setGravity(gravity);
}

// Bodies and wire sensors hold their own copy of the offset, so a change is pushed to them. The
// source lists are walked rather than m_allBodies, which may lack bodies registered since the last
// makeClean.
void Scene::setAdditionalPosition(const Vector3_float& position) {
  m_additionalPosition = position;
  for (RigidBodyBase* body : m_rigidBodies) body->m_additionalPosition = position;
  for (RigidBodyBase* body : m_processableBodies) body->m_additionalPosition = position;
  for (RigidBodyBase* body : m_responsiveBodies) body->m_additionalPosition = position;
  for (RigidBodyBase* body : m_effectors) body->m_additionalPosition = position;
  for (WireSensor* sensor : m_wireSensors) sensor->m_additionalPosition = position;
}

void Scene::setAdditionalVelocity(const Vector3_float& velocity) {
  m_additionalVelocity = velocity;
  for (RigidBodyBase* body : m_rigidBodies) body->m_additionalVelocity = velocity;
  for (RigidBodyBase* body : m_processableBodies) body->m_additionalVelocity = velocity;
  for (RigidBodyBase* body : m_responsiveBodies) body->m_additionalVelocity = velocity;
  for (RigidBodyBase* body : m_effectors) body->m_additionalVelocity = velocity;
}

void Scene::setSubStep(float subStep) {
  // NaN is tested first because it fails both range comparisons and would otherwise be stored by
  // the last branch. Other values are clamped to kMinSubStep..kMaxSubStep, infinities included.
  if (std::isnan(subStep)) {
    m_subStep = kDefaultSubStep;
  } else if (subStep < kMinSubStep) {
    m_subStep = kMinSubStep;
  } else if (subStep > kMaxSubStep) {
    m_subStep = kMaxSubStep;
  } else {
    m_subStep = subStep;
  }
}

// The counts are upper limits, since a pass that reports nothing left to do ends its stage early.
// Zero or a negative count switches a stage off, and contactRoomFor counts it as zero.
void Scene::setIterationCounts(s32 snapping, s32 blunt, s32 separation) {
  m_snappingIterations = snapping;
  m_bluntIterations = blunt;
  m_separationIterations = separation;
}

void Scene::setMaterial(s32 i, const MaterialDescription& d) {
  if (i < 2 || i >= kMaterialCount) return;
  MaterialProperties& m = m_materials[i];
  m.restitution = d.restitution;
  m.staticFriction = d.staticFriction;
  m.kineticFriction = d.kineticFriction;
  // Hit sounds are appended to those the material already has, up to kMaxHitSamples; the result of
  // addHitSample is ignored, so further ones are dropped silently.
  for (Sfx sound : d.contactSounds) {
    if (sound != kNoSfx) m.addHitSample(sound);
  }
  m.setHitVelocityRange(d.sfxMinVelocity, d.sfxMaxVelocity);
  m.hitMinVolume = d.sfxMinVolume;
  // Without a rolling sound in the description the rolling values stay as they were.
  if (d.rollingSfx != kNoSfx) {
    m.rollingSample = d.rollingSfx;
    m.rollingVelocityDotNormalMax = d.rollingVelocityDotNormalMax;
    m.rollingMinVelocity = d.rollingMinVelocity;
    m.rollingVolumeDelta = d.rollingVolumeDelta;
    m.rollingMaxVolume = d.rollingMaxVolume;
    m.rollingPitchOffset = d.rollingPitchOffset;
    m.rollingPitchMultiplier = d.rollingPitchMultiplier;
    m.rollingContactNormalYMax = d.rollingContactNormalYMax;
    m.setRollingDecayCounter(d.rollingDecayCounter);
  }
}

void MaterialProperties::setHitVelocityRange(float minimum, float maximum) {
  hitMinVelocity = minimum;
  hitMaxVelocity = maximum;
  // Stored as a reciprocal so that a speed can be scaled into the range by a multiplication: 0.5
  // to 2.5 gives 0.5. Limits that practically coincide give 0 instead of a division by zero.
  hitInverseRange = std::fabs(maximum - minimum) <= 1e-10f ? 0.0f : 1.0f / (maximum - minimum);
}

bool MaterialProperties::addHitSample(Sfx sample) {
  if (hitSampleCount >= kMaxHitSamples) return false;
  hitSamples[hitSampleCount++] = sample;
  return true;
}

// Rounds to the nearest integer and saturates, since converting a float outside the s32 range is
// undefined. NaN, the one value unequal to itself, becomes 0. The constant 2147483647.0f is stored
// as 2^31, so the largest float that reaches the plain cast is 2147483520.
void MaterialProperties::setRollingDecayCounter(float counter) {
  const float rounded = std::nearbyint(counter);
  if (!(rounded == rounded)) {
    rollingDecayCounter = 0;
  } else if (rounded >= 2147483647.0f) {
    rollingDecayCounter = 0x7FFFFFFF;
  } else if (rounded <= -2147483648.0f) {
    rollingDecayCounter = static_cast<s32>(0x80000000u);
  } else {
    rollingDecayCounter = static_cast<s32>(rounded);
  }
}

void Scene::addBallSfx(s32 i, s32 j, Sfx sound) {
  if (i < 0 || i >= kBallMaterialCount || j < 0 || j >= kBallMaterialCount) return;
  auto addTo = [sound](BallPair& pair) {
    if (pair.soundCount < kMaxBallPairSounds) pair.sounds[pair.soundCount++] = sound;
  };
  addTo(ballPair(i, j));
  // The pair is stored under both orders, so that a lookup need not sort its indices. For equal
  // indices both orders are the same entry, and a second call would add the sound twice.
  if (i != j) addTo(ballPair(j, i));
}

void Scene::removeBallSfx(s32 i, s32 j, Sfx sound) {
  if (i < 0 || i >= kBallMaterialCount || j < 0 || j >= kBallMaterialCount) return;
  // Removes the first match and closes the gap, keeping the order of the rest. A sound that was
  // added twice stays once.
  auto removeFrom = [sound](BallPair& pair) {
    for (s32 k = 0; k < pair.soundCount; ++k) {
      if (pair.sounds[k] != sound) continue;
      for (s32 m = k + 1; m < pair.soundCount; ++m) pair.sounds[m - 1] = pair.sounds[m];
      --pair.soundCount;
      return;
    }
  };
  removeFrom(ballPair(i, j));
  if (i != j) removeFrom(ballPair(j, i));
}

// --- The frame.

s32 Scene::subStepCount(float dt, float subStep) {
  // Returns 0 for a frame that is too short, NaN or infinite, or for a useless sub-step; step then
  // does nothing. The comparisons are negated so that NaN fails them. Otherwise the quotient is
  // rounded up to keep sub-steps no longer than asked, within the tolerance below: 0.0167 s at
  // 0.001 s gives 17 sub-steps of about 0.00098 s.
  if (!(dt > 1e-30f) || !std::isfinite(dt) || !(subStep > 0.0f)) return 0;
  // A quotient a rounding error above a whole number (0.05 / 0.0001 gives
  // 500.00003) does not add a sub-step.
  const float n = std::ceil(dt / subStep * (1.0f - 1e-5f));
  // The limit is checked before the cast, and in negated form, so that an infinite quotient also
  // ends here. At the limit the sub-steps become longer than subStep.
  if (!(n < static_cast<float>(kMaxSubStepsPerFrame))) return kMaxSubStepsPerFrame;
  // A quotient so small that it underflows to 0 still gets one sub-step.
  return n < 1.0f ? 1 : static_cast<s32>(n);
}

// The number of contacts one ball may leave on one body in a frame, taking one per resolution
// pass. With 2 snapping passes, 3 blunt passes and 20 sub-steps that is 100. Separation passes are
// not counted.
s32 Scene::contactRoomFor(s32 subSteps) const {
  const s32 passes = (m_snappingIterations > 0 ? m_snappingIterations : 0) +
                     (m_bluntIterations > 0 ? m_bluntIterations : 0);
  // Beyond this (frames of many tenths of a second, or very many passes)
  // the lists are not sized ahead: such a frame may grow them.
  constexpr s64 kMostRoom = 1024;
  const s64 room = s64(passes) * subSteps;
  return static_cast<s32>(room < kMostRoom ? room : kMostRoom);
}

void Scene::reserveContacts(s32 subSteps) {
  const s32 room = contactRoomFor(subSteps);
  if (room > m_contactRoomPerBall) sizeContactPool(room);
}

// Cuts one pool into equal slices, one per body in the order of m_allBodies, and moves the
// recorded contacts over. With room 40 per ball, 3 balls and 50 bodies a slice holds 120 contacts,
// the pool 6000, and body 2 starts at 240. Sizes are computed in 64 bits and checked before they
// are narrowed. Pointers to contacts held elsewhere do not survive this call.
void Scene::sizeContactPool(s32 roomPerBall) {
  const s64 perBody = s64(roomPerBall) * m_balls.count();
  const s64 total = perBody * m_allBodies.count();
  if (total > 0x7FFFFFFF / static_cast<s64>(sizeof(Contact))) Rv::unreachable("contact pool too large");
  Rv::FenceArray<Contact> pool;
  pool.allocate(static_cast<s32>(total));
  for (s32 i = 0; i < m_allBodies.count(); ++i) {
    ContactList& list = m_allBodies[i]->m_contacts;
    Contact* const slice = pool.items() + perBody * i;
    // Room only grows, so whatever a body holds fits its new slice.
    for (s32 k = 0; k < list.m_count && k < perBody; ++k) new (slice + k) Contact(list.m_items[k]);
    if (list.m_count > perBody) list.m_count = static_cast<s32>(perBody);
    list.m_items = slice;
    list.m_capacity = static_cast<s32>(perBody);
  }
  // Has to follow the copying above, because until here the lists' old items still live in the
  // pool being replaced.
  m_contactPool = std::move(pool);
  m_contactRoomPerBall = roomPerBall;
}

// Records a contact and enlarges the pool when the body's slice is full. Growing moves the slices
// of all bodies, so do not keep a pointer to a contact across this call.
void Scene::addContact(RigidBodyBase& body, const Contact& contact) {
  if (body.m_contacts.add(contact)) return;
  // Full: twice the room, until it fits (a body of the scene always gets a
  // slice; one the scene does not hold keeps none and records nothing).
  makeClean();
  s32 room = m_contactRoomPerBall > 0 ? m_contactRoomPerBall : 1;
  // Without balls a slice stays empty whatever the room, so the loop would not end by itself; the
  // upper bound keeps the doubling within s32. A capacity still 0 after sizing means that the body
  // is not in m_allBodies.
  while (body.m_contacts.m_count >= body.m_contacts.m_capacity && m_balls.count() > 0 && room < 0x40000000) {
    room *= 2;
    sizeContactPool(room);
    if (body.m_contacts.m_capacity == 0) return;
  }
  body.m_contacts.add(contact);
}

s32 Scene::step(float dt, StepObserver* observer) {
  const s32 n = subStepCount(dt, m_subStep);
  if (n == 0) return 0;
  // Equal sub-steps that add up to dt, so no remainder is carried over to the next frame.
  const float h = dt / static_cast<float>(n);
  StepPoint point{StepPhase::kNodeVelocities, -1, n, dt, h};
  auto enter = [&](StepPhase phase) {
    if (!observer) return;
    point.phase = phase;
    observer->onPhase(point);
  };

  enter(StepPhase::kNodeVelocities);
  updateRigidBodyVelocitiesAccordingToTransformables(dt);
  enter(StepPhase::kReset);
  // Must precede the sizing and the broad phase: its makeClean brings m_allBodies up to date, and
  // it fills the active and colliding ball lists and the sensor caches that coarseProcess reads.
  reset(false);
  // A ball resolves at most one contact per resolution pass, so no body
  // records more than balls x passes x sub-steps contacts in the frame: with
  // room for that, nothing grows inside a sub-step.
  reserveContacts(n);
  enter(StepPhase::kBroadPhase);
  coarseProcess(dt);
  // The order matters. Bodies move before balls, so that process5 picks near bodies from the
  // positions both have reached; forces act between the two resolution stages; sensors come last,
  // when separation has finished moving the balls.
  for (s32 i = 0; i < n; ++i) {
    point.subStep = i;
    enter(StepPhase::kMoveBodies);
    process0(h);
    enter(StepPhase::kMoveEffectors);
    process1(h);
    enter(StepPhase::kResponsiveBodies);
    process2(h);
    enter(StepPhase::kProcessableBodies);
    process3(h);
    enter(StepPhase::kBalls);
    process4(h);
    enter(StepPhase::kNearBodies);
    process5(h);
    enter(StepPhase::kSnapping);
    process6(h);
    enter(StepPhase::kForces);
    process7(h);
    enter(StepPhase::kBlunt);
    process8(h);
    enter(StepPhase::kSeparation);
    process9(h);
    enter(StepPhase::kSensors);
    processA(h);
  }
  // Phases outside the sub-step loop report -1, as those before it did.
  point.subStep = -1;
  enter(StepPhase::kBodiesToNodes);
  updateRigidBodiesAccordingToTransformables();
  enter(StepPhase::kActualize);
  actualize();
  enter(StepPhase::kDone);
  return n;
}

void Scene::postInitialize() {
  for (ProcessableRigidBody* body : m_processableBodies) body->postInitialize();
}

// Applies pending registrations to what is derived from them, and is cheap to call when nothing is
// pending. It replaces storage that the balls' lists and the contact lists use.
void Scene::makeClean() {
  if (m_dirty == 0) return;
  if (m_dirty & kBodiesChanged) {
    m_allBodies.removeAll();
    m_allBodies.reserve(m_rigidBodies.count() + m_processableBodies.count() + m_responsiveBodies.count() +
                        m_effectors.count());
    // This order fixes a body's index, its slice of the contact pool and its place in the saved
    // state, so changing it makes earlier saved states unreadable.
    for (RigidBodyBase* body : m_rigidBodies) m_allBodies.add(body);
    for (RigidBodyBase* body : m_processableBodies) m_allBodies.add(body);
    for (RigidBodyBase* body : m_responsiveBodies) m_allBodies.add(body);
    for (RigidBodyBase* body : m_effectors) m_allBodies.add(body);
  }
  const s32 ballCount = m_balls.count();
  const s32 bodyCount = m_allBodies.count();
  // Every per-ball list is sized for all bodies and sensors, whichever
  // registration changed.
  for (Ball* ball : m_balls) {
    // A candidate list holds a body at most once and the near list is a subset of it, so room for
    // bodyCount entries is enough for both.
    ball->m_nearBodies.allocate(bodyCount);
    ball->m_bodyCandidates.allocate(bodyCount);
    ball->m_sphereSensors.allocate(m_sphereSensors.count());
    ball->m_meshSensors.allocate(m_meshSensors.count());
    ball->m_ballContacts.reserve(ballCount);
  }
  // The slices are cut anew even when the room is unchanged, since their size depends on the ball
  // count and their number on the body count. Taking the larger value keeps room gained in earlier
  // long frames.
  const s32 planned = contactRoomFor(subStepCount(kPlannedFrame, m_subStep));
  sizeContactPool(planned > m_contactRoomPerBall ? planned : m_contactRoomPerBall);
  if (m_dirty & kBodiesChanged) m_bodyBounds.allocate(bodyCount);
  if (m_dirty & kBallsChanged) {
    m_collidingBalls.allocate(ballCount);
    m_activeBalls.allocate(ballCount);
    m_triangleCaches.allocate(ballCount * kCacheSlotsPerBall);
    for (s32 i = 0; i < ballCount * kCacheSlotsPerBall; ++i) m_triangleCaches.add();
  }
  if (m_dirty & kSensorsChanged) {
    m_sphereSensorCache.allocate(m_sphereSensors.count());
    m_meshSensorCache.allocate(m_meshSensors.count());
  }
  m_dirty = 0;
}

// Prepares a frame: empties contacts, moves the sensor bits on and rebuilds the working lists.
// With full it also puts moving state back to rest. Disabled bodies are passed over, so they keep
// their contacts and velocities.
void Scene::reset(bool full) {
  if (full) {
    for (RigidBodyBase* body : m_rigidBodies) {
      if (!body->m_enabled) continue;
      body->m_velocity = Vector3_float();
      body->m_angularVelocity = Vector3_float();
    }
    for (RigidBodyBase* body : m_effectors) {
      if (!body->m_enabled) continue;
      body->m_velocity = Vector3_float();
      body->m_angularVelocity = Vector3_float();
    }
    for (Ball* ball : m_balls) {
      ball->resetParticleSystems();
      ball->setSpline(nullptr);
      ball->m_gravityMultiplier = 1.0f;
    }
  }
  for (Ball* ball : m_balls) {
    ball->m_largestImpactSpeed = 0.0f;
    ball->m_ballContacts.removeAll();
  }
  for (RigidBodyBase* body : m_rigidBodies) {
    if (body->m_enabled) body->m_contacts.removeAll();
  }
  for (RigidBodyBase* body : m_effectors) {
    if (body->m_enabled) body->m_contacts.removeAll();
  }
  for (ProcessableRigidBody* body : m_processableBodies) {
    if (!body->m_enabled) continue;
    body->m_contacts.removeAll();
    body->reset();
  }
  for (ResponsiveRigidBody* body : m_responsiveBodies) {
    if (!body->m_enabled) continue;
    body->m_contacts.removeAll();
    body->reset();
    if (full) body->restart();
  }
  for (Sensor* sensor : m_sphereSensors) {
    // Keeping last frame's bits beside the new ones lets entering and leaving be told apart: a bit
    // set now but not before is a ball that has come in. A full reset clears both, so no ball
    // appears to leave.
    sensor->m_previousBits = full ? 0 : sensor->m_currentBits;
    sensor->m_currentBits = 0;
  }
  for (Sensor* sensor : m_meshSensors) {
    sensor->m_previousBits = full ? 0 : sensor->m_currentBits;
    sensor->m_currentBits = 0;
  }
  for (WireSensor* sensor : m_wireSensors) {
    sensor->m_previousBits = full ? 0 : sensor->m_currentBits;
    sensor->m_currentBits = 0;
    sensor->m_step = 0;
  }
  for (Effector* effector : m_effectors) {
    if (effector->m_enabled) effector->reset();
  }
  // Placed before the filling below, because makeClean reallocates the arrays that are filled
  // there.
  makeClean();
  clearTriangleCaches();

  // Sensor positions for the frame, and the mesh sensors' inverse matrices.
  while (m_sphereSensorCache.count() < m_sphereSensors.count()) m_sphereSensorCache.add();
  while (m_meshSensorCache.count() < m_meshSensors.count()) m_meshSensorCache.add();
  for (s32 i = 0; i < m_sphereSensors.count(); ++i) {
    const Sensor& sensor = *m_sphereSensors[i];
    SensorCache& entry = m_sphereSensorCache[i];
    entry.centre = sensor.m_node ? sensor.m_node->worldMatrix().getTranslation() : Point3_float();
    entry.radius = sensor.m_shape ? sensor.m_shape->boundingRadius() : 0.0f;
  }
  for (s32 i = 0; i < m_meshSensors.count(); ++i) {
    const Sensor& sensor = *m_meshSensors[i];
    SensorCache& entry = m_meshSensorCache[i];
    const Matrix3x4c_float matrix = sensor.m_node ? Matrix3x4c_float(sensor.m_node->worldMatrix()) : Matrix3x4c_float();
    entry.centre = matrix.getTranslation();
    entry.radius = sensor.m_shape ? sensor.m_shape->boundingRadius() : 0.0f;
    // The inverse is kept while the matrix stays bit for bit the same, so a sensor at rest costs
    // one comparison per frame. The inverted flag covers a new entry, whose matrix might match by
    // chance.
    if (!entry.inverted || std::memcmp(entry.matrix.m, matrix.m, sizeof matrix.m) != 0) {
      entry.matrix = matrix;
      matrix.getOrthogonalInverse(entry.inverse);
      entry.inverted = true;
    }
  }

  m_activeBalls.removeAll();
  m_collidingBalls.removeAll();
  for (Ball* ball : m_balls) {
    if (!ball->m_active) continue;
    m_activeBalls.add(ball);
    // A ball on a spline stays active for forces and sensors but is left out of the tests against
    // bodies.
    if (!ball->m_spline) m_collidingBalls.add(ball);
  }
}

// Collects, once per frame, what a ball could reach before the frame ends, so that the sub-steps
// look at short lists. At 1/60 s the allowance for travel is about 0.067 m. Needs the lists and
// caches that reset has just filled.
void Scene::coarseProcess(float dt) {
  // 4 m/s is the speed limit, so no ball gets farther than 4 dt this frame.
  const float travel = Ball::kMaxSpeed * dt;
  // The enabled bodies' bounds, read once for all balls.
  m_bodyBounds.removeAll();
  for (RigidBodyBase* body : m_allBodies) {
    if (!body->m_enabled) continue;
    BodyBound& bound = m_bodyBounds.add();
    bound.centre = body->translation();
    bound.radius = body->m_shape ? body->m_shape->boundingRadius() : 0.0f;
    bound.body = body;
  }
  for (Ball* ball : m_collidingBalls) {
    ball->m_bodyCandidates.removeAll();
    // Body translations do not contain the additional position. Taking it off the ball once saves
    // adding it to every body.
    const Point3_float p = ball->m_position - m_additionalPosition;
    for (const BodyBound& bound : m_bodyBounds) {
      const float reach = ball->m_radius + bound.radius + travel;
      // Clearly out of reach without the square root; near the limit the
      // distance decides.
      const float far = reach * 1.001f + 1e-6f;
      if (distanceSquared(bound.centre, p) > far * far) continue;
      if (distance(bound.centre, p) < reach) ball->m_bodyCandidates.add(bound.body);
    }
  }
  for (Ball* ball : m_activeBalls) {
    // Sensors do not shake: the position without the additional position.
    const Point3_float p = ball->m_position;
    ball->m_sphereSensors.removeAll();
    ball->m_meshSensors.removeAll();
    for (s32 i = 0; i < m_sphereSensors.count(); ++i) {
      const SensorCache& cache = m_sphereSensorCache[i];
      if (!(distance(cache.centre, p) < travel + ball->m_radius + cache.radius)) continue;
      Ball::SphereSensor& candidate = ball->m_sphereSensors.add();
      candidate.centre = cache.centre;
      const float sum = ball->m_radius + cache.radius;
      candidate.radiusSumSquared = sum * sum;
      // Points straight at the sensor's own mask, so testSensors can mark a hit without looking
      // the sensor up again.
      candidate.bits = &m_sphereSensors[i]->m_currentBits;
    }
    for (s32 i = 0; i < m_meshSensors.count(); ++i) {
      const SensorCache& cache = m_meshSensorCache[i];
      if (!(distance(cache.centre, p) < travel + ball->m_radius + cache.radius)) continue;
      const Sensor& sensor = *m_meshSensors[i];
      if (!sensor.m_shape || sensor.m_shape->isSphere()) continue;
      Ball::MeshSensor& candidate = ball->m_meshSensors.add();
      candidate.centre = cache.centre;
      const float sum = ball->m_radius + cache.radius;
      candidate.radiusSumSquared = sum * sum;
      candidate.bits = &m_meshSensors[i]->m_currentBits;
      // Points into m_meshSensorCache, so the cache must not be reallocated between here and the
      // last sub-step of the frame.
      candidate.inverse = &cache.inverse;
      candidate.grid = static_cast<const Mesh&>(*sensor.m_shape).grid();
    }
  }
}

void Scene::process0(float h) {
  for (RigidBodyBase* body : m_rigidBodies) {
    if (body->m_enabled) body->updateMatrixAccordingToTransformable_(h);
  }
}

void Scene::process1(float h) {
  for (RigidBodyBase* body : m_effectors) {
    if (body->m_enabled) body->updateMatrixAccordingToTransformable_(h);
  }
}

void Scene::process2(float h) {
  for (ResponsiveRigidBody* body : m_responsiveBodies) {
    if (body->m_enabled) body->process(h);
  }
}

void Scene::process3(float h) {
  for (ProcessableRigidBody* body : m_processableBodies) {
    if (body->m_enabled) body->process(h);
  }
}

void Scene::processBall(Ball& ball, float h) {
  ball.settleOrientation();
  // The pose before the move is kept as the start of this sub-step, so it must be taken ahead of
  // update.
  ball.m_startPosition = ball.m_position;
  ball.m_startOrientation = ball.m_orientation;
  ball.update(h, m_gravity);
  ball.actualizeForParticleSystem();
  Ball::decelerate(ball.m_angularVelocity, ball.m_angularDeceleration, h);
  const float speed = Ball::decelerate(ball.m_velocity, ball.m_linearDeceleration, h);
  for (Ball::EmitterSlot& slot : ball.m_speedEmitters) {
    // Slots are filled from the front, so the first empty one ends the list.
    if (!slot.emitter) break;
    if (!(speed > slot.threshold)) continue;
    SceneNode& node = slot.emitter->node();
    const bool hidden = node.isHidden();
    // The node is shown while its emitter runs and then put back as it was, so a hidden node can
    // still emit.
    node.setHidden(false);
    slot.emitter->process(h, node.worldMatrix());
    node.setHidden(hidden);
  }
  if (ball.m_spline) ball.applySpline_(m_additionalPosition, m_materials);
  if (ball.m_constraintCount > 0) ball.settleOrientation();
  for (s32 i = 0; i < ball.m_constraintCount; ++i) ball.m_constraints[i]->apply(ball);
  ball.m_contactFlag = 1;
  // process5 refills this list for colliding balls alone, so a ball on a spline goes through the
  // sub-step with an empty one.
  ball.m_nearBodies.removeAll();
}

void Scene::process4(float h) {
  for (Ball* ball : m_balls) {
    if (ball->m_active) {
      processBall(*ball, h);
    } else {
      ball->m_contactFlag = 0;
    }
  }
}

void Scene::process5(float) {
  for (Ball* ball : m_collidingBalls) {
    const Point3_float p = ball->m_position - m_additionalPosition;
    for (RigidBodyBase* body : ball->m_bodyCandidates) {
      // m_outerBound is compared with a squared distance, so it has to hold a squared length.
      if (distanceSquared(body->translation(), p) < body->m_outerBound) ball->m_nearBodies.add(body);
    }
  }
}

// The two resolution stages differ in the last argument to doIteration: 1.0f here, before the
// forces, and 0.0f in process8, after them. A pass that returns false ends the stage.
void Scene::process6(float h) {
  for (s32 i = 0; i < m_snappingIterations; ++i) {
    if (!doIteration(h, 1.0f)) break;
  }
}

// Changes velocities without moving the balls. Gravity adds g times h, scaled by the ball's
// multiplier: 9.81 over 0.001 s adds 0.00981 m/s. The contact flag is raised again ahead of the
// blunt passes.
void Scene::process7(float h) {
  for (Ball* ball : m_activeBalls) {
    for (const PointMagnet* magnet : m_pointMagnets) {
      if (magnet->m_ballMask & ball->m_bit) magnet->update(h, *ball);
    }
    ball->m_velocity += m_gravity * (h * ball->m_gravityMultiplier);
    ball->m_contactFlag = 1;
  }
}

void Scene::process8(float h) {
  for (s32 i = 0; i < m_bluntIterations; ++i) {
    if (!doIteration(h, 0.0f)) break;
  }
}

void Scene::process9(float) {
  for (s32 i = 0; i < m_separationIterations; ++i) {
    if (!doSeparationIteration()) break;
  }
}

// Sets the ball's bit in the sensors it touches. Bits are not cleared here, so a touch in one
// sub-step counts for the whole frame, and a mesh sensor already marked is not tested again.
void Scene::testSensors(Ball& ball) const {
  const Point3_float& p = ball.m_position;
  for (const Ball::SphereSensor& sensor : ball.m_sphereSensors) {
    if (distanceSquared(p, sensor.centre) < sensor.radiusSumSquared) *sensor.bits |= ball.m_bit;
  }
  for (const Ball::MeshSensor& sensor : ball.m_meshSensors) {
    if (*sensor.bits & ball.m_bit) continue;
    if (!(distanceSquared(p, sensor.centre) < sensor.radiusSumSquared)) continue;
    // The triangles are in the mesh's own frame, so the ball's centre is brought there. Its radius
    // is used as it is, which requires an inverse that preserves lengths.
    const Point3_float L = sensor.inverse->transformPoint(p);
    const u16* run = sensor.grid.findCell(L);
    if (!run) continue;
    // Entry 0 is the count, so the indices run from 1 up to and including it: a run of 2, 7, 9
    // tests triangles 7 and 9.
    for (s32 k = 1; k <= run[0]; ++k) {
      if (sensor.grid.triangles[run[k]].hasContact(L, ball.m_radius)) {
        *sensor.bits |= ball.m_bit;
        break;
      }
    }
  }
}

void Scene::processA(float) {
  for (Ball* ball : m_balls) {
    ball->settleOrientation();
    if (!ball->m_active) {
      ball->m_rollingHoldCounter = 0;
      continue;
    }
    // Counts sub-steps, not frames, for as long as no rolling sound is picked. postSfx lets a
    // rolling voice go on until this reaches 0.
    if (ball->m_rollingSample == kNoSfx && ball->m_rollingHoldCounter > 0) --ball->m_rollingHoldCounter;
    // Spline and constraints were applied in process4, but contacts and separation may have moved
    // the ball since, so they are applied again before the sensors look at it.
    if (ball->m_spline) ball->applySpline_(m_additionalPosition, m_materials);
    for (s32 i = 0; i < ball->m_constraintCount; ++i) ball->m_constraints[i]->apply(*ball);
    testSensors(*ball);
  }
  for (WireSensor* sensor : m_wireSensors) {
    for (Ball* ball : m_activeBalls) {
      // Once a ball has triggered the wire in this frame, update is not called for it again until
      // reset clears the bits.
      if (sensor->m_currentBits & ball->m_bit) continue;
      if (sensor->update(*ball)) sensor->m_currentBits |= ball->m_bit;
    }
  }
}

void Scene::updateRigidBodyVelocitiesAccordingToTransformables(float dt) {
  for (RigidBodyBase* body : m_rigidBodies) {
    if (body->m_enabled) body->updateVelocitiesAccordingToTransformable_(dt);
  }
  for (RigidBodyBase* body : m_effectors) {
    if (body->m_enabled) body->updateVelocitiesAccordingToTransformable_(dt);
  }
  for (ResponsiveRigidBody* body : m_responsiveBodies) {
    if (body->m_enabled) body->updateVelocitiesAccordingToTransformable(dt);
  }
}

void Scene::updateRigidBodiesAccordingToTransformables() {
  for (RigidBodyBase* body : m_rigidBodies) {
    if (body->m_enabled) body->setMatrixAccordingToTransformable_();
  }
  for (RigidBodyBase* body : m_effectors) {
    if (body->m_enabled) body->setMatrixAccordingToTransformable_();
  }
  for (ResponsiveRigidBody* body : m_responsiveBodies) {
    if (body->m_enabled) body->setMatrixAccordingToTransformable();
  }
}

void Scene::actualize() {
  for (Ball* ball : m_balls) ball->actualize();
  for (ProcessableRigidBody* body : m_processableBodies) {
    if (body->m_enabled) body->actualize();
  }
  for (ResponsiveRigidBody* body : m_responsiveBodies) {
    // The qualified name calls the base version directly, even if the responsive body overrides
    // actualize.
    if (body->m_enabled) body->RigidBodyBase::actualize();
  }
  for (WireSensor* sensor : m_wireSensors) sensor->actualize();
}

// --- Sounds.

void Scene::preSfx() {
  // Clears the picks that postSfx plays, so it belongs before the steps whose sounds are wanted.
  // The rolling voice itself is left running for postSfx to continue or stop.
  for (Ball* ball : m_balls) {
    if (!ball->m_active) continue;
    ball->m_hitSample = kNoSfx;
    ball->m_hitVolume = 0.0f;
    ball->m_rollingSample = kNoSfx;
    ball->m_rollingPriority = 0.0f;
    ball->m_rollingVolume = 0.0f;
  }
}

void Scene::postSfx() {
  for (Ball* ball : m_balls) {
    if (ball->m_active && ball->m_hitSample != kNoSfx && m_soundOutput) {
      // A hit is played once and needs no further control, so its voice is released as soon as it
      // has started.
      if (SoundVoice* voice = m_soundOutput->play(ball->m_hitSample, ball->m_hitVolume, false, ball->m_hitPosition))
        voice->release();
    }
    if (ball->m_active && ball->m_rollingSample != kNoSfx) {
      // A new voice is needed when none is running or the sample has changed. It starts at volume
      // 0 and is brought to its level by setTargetVolume below, while an unchanged sample just
      // gets new volume and pitch.
      if (!ball->m_rollingVoice || ball->m_rollingVoiceSample != ball->m_rollingSample) {
        if (ball->m_rollingVoice) {
          ball->m_rollingVoice->stop();
          ball->m_rollingVoice->release();
        }
        ball->m_rollingVoice =
            m_soundOutput ? m_soundOutput->play(ball->m_rollingSample, 0.0f, true, ball->m_position) : nullptr;
        ball->m_rollingVoiceSample = ball->m_rollingVoice ? ball->m_rollingSample : kNoSfx;
      }
      if (ball->m_rollingVoice) {
        ball->m_rollingVoice->setTargetVolume(ball->m_rollingVolume, 25.0f, false);
        ball->m_rollingVoice->setPitch(ball->m_rollingPitch);
      }
      continue;
    }
    // Bridges short gaps in rolling: with a counter of 30 the voice survives 30 sub-steps without
    // a rolling sound. An inactive ball gets no such grace and is silenced at once.
    if (ball->m_active && ball->m_rollingHoldCounter > 0) continue;
    if (ball->m_rollingVoice) {
      ball->m_rollingVoice->stop();
      ball->m_rollingVoice->release();
      ball->m_rollingVoice = nullptr;
      ball->m_rollingVoiceSample = kNoSfx;
    }
  }
}

// --- State stream.

void Scene::saveState(Rv::OutputStream& out) {
  using namespace StateIo;
  // The bodies are written in the order of m_allBodies, so pending registrations must be applied
  // first.
  makeClean();
  for (const Ball* ball : m_balls) ball->saveState(*this, out);
  for (const RigidBodyBase* body : m_allBodies) body->saveState(*this, out);
  for (const Sensor* sensor : m_sphereSensors) sensor->saveState(out);
  for (const Sensor* sensor : m_meshSensors) sensor->saveState(out);
  for (const WireSensor* sensor : m_wireSensors) sensor->saveState(out);
  for (const PointMagnet* magnet : m_pointMagnets) {
    writeFloat(out, magnet->m_strength);
    writeU32(out, magnet->m_ballMask);
  }
  writeTuple(out, m_gravity);
  writeTuple(out, m_additionalPosition);
  writeTuple(out, m_additionalVelocity);
  // The generator's state: a restored scene draws the bumper and
  // slingshot kicks, contact inertias and hit sounds that the stored one
  // would have drawn next.
  writeU32(out, m_random.state());
}

// Reads exactly the sequence that saveState writes. No object counts are stored at this level, so
// the scene must have the same objects registered in the same order. A change to either method has
// to be mirrored in the other.
void Scene::loadState(Rv::InputStream& in) {
  using namespace StateIo;
  makeClean();
  for (Ball* ball : m_balls) ball->loadState(*this, in);
  for (RigidBodyBase* body : m_allBodies) body->loadState(*this, in);
  for (Sensor* sensor : m_sphereSensors) sensor->loadState(in);
  for (Sensor* sensor : m_meshSensors) sensor->loadState(in);
  for (WireSensor* sensor : m_wireSensors) sensor->loadState(in);
  for (PointMagnet* magnet : m_pointMagnets) {
    magnet->m_strength = in.fread_le_float();
    magnet->m_ballMask = in.fread_le_u32();
  }
  // The closing values are read together before one of them is applied, so a stream that breaks
  // off among them leaves gravity, offsets and generator as they were.
  const Vector3_float gravity = readVector(in);
  const Vector3_float position = readVector(in);
  const Vector3_float velocity = readVector(in);
  const u32 random = in.fread_le_u32();
  setGravity(gravity);
  setAdditionalPosition(position);
  setAdditionalVelocity(velocity);
  m_random.setState(random);
}

// Loads a state or leaves the scene with its previous one, returning false in that case. loadState
// overwrites objects as it reads, so a failure halfway has to be undone from a copy.
bool Scene::eloadState(Rv::InputStream& in) {
  // The current state, put back when the new one is refused.
  Rv::ByteArrayOutputStream kept;
  saveState(kept);
  Rv::InputStreamErrorHandler* const handler = in.errorHandler();
  // The throwing handler turns a read error into an Rv::LoadError that can be caught here. The
  // caller's handler is put back on success and on refusal.
  in.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    loadState(in);
  } catch (const Rv::LoadError& error) {
    in.setErrorHandler(handler);
    log_physics.write(Rv::logWarning, "physics state refused: %n", error.what());
    // The copy was written by this scene with the same registrations, so it matches what loadState
    // expects.
    Rv::MemoryInputStream restore(kept.bytes().items(), kept.bytes().count());
    loadState(restore);
    return false;
  }
  in.setErrorHandler(handler);
  return true;
}

}  // namespace Physics
