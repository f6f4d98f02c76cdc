// The scene's frame arithmetic, registrations and per-frame bookkeeping,
// and the ball's own integration.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/PhysicsSphere.h"

#include "support/PhysicsDoubles.h"
#include "support/PhysicsWorld.h"

#include "rv/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Physics::Ball;
using Physics::Scene;
using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::PhysicsWorld;

namespace {

// Checks a ball simulation at three levels: static arithmetic such as the sub-step count and the
// deceleration, a lone ball integrated by hand, and whole frames run through a scene. Frame tests
// add balls and sensors to a world, step it, then read velocities, bits and call counts back from
// the same objects. A frame is cut into sub-steps, so many expected values are a per-sub-step
// effect times their number. Registration tests clean or reset the scene before they read its body
// lists.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(PhysicsStep, SubStepCountsOfFrameTimes) {
  struct Case {
    float dt;
    s32 n;
  };
  // Counts round up: 0.025 / 0.0012 is 20.8 and gives 21, 0.01 / 0.0012 is 8.3 and gives 9. Tiny
  // times still get one sub-step down to a cutoff between 1e-20 and 1e-30. NaN and infinity give
  // none, while a huge finite time is capped.
  const Case cases[] = {
      {0.025f, 21}, {0.01f, 9},    {0.0012f, 1}, {0.0005f, 1},  {1e-20f, 1},  {1e-30f, 0},
      {0.0f, 0},    {-0.01f, 0},   {kNaN, 0},    {kInf, 0},     {1e30f, Scene::kMaxSubStepsPerFrame},
  };
  for (const Case& c : cases) EXPECT_EQ(Scene::subStepCount(c.dt, Scene::kDefaultSubStep), c.n) << c.dt;
  // Rounding up means the frame is divided evenly by its count, so 21 sub-steps of about 1.19 ms
  // fill 25 ms with no shorter one left at the end.
  EXPECT_NEAR(0.025f / 21.0f, 0.00119f, 5e-6f);
  // A quotient a rounding error above a whole number adds no sub-step
  // (0.05 / 0.0001 is 500.00003 in floats); a real remainder does.
  EXPECT_EQ(Scene::subStepCount(0.05f, 0.0001f), 500);
  EXPECT_EQ(Scene::subStepCount(0.0012f, 0.0001f), 12);
  // The quotient is 1.083, a real remainder, so a second sub-step is needed.
  EXPECT_EQ(Scene::subStepCount(0.0013f, 0.0012f), 2);
  // A zero sub-step length has to yield no sub-steps, not the cap that an infinite quotient might
  // suggest.
  EXPECT_EQ(Scene::subStepCount(0.01f, 0.0f), 0);
}

TEST(PhysicsStep, SubStepFromDataIsClampedToASaneRange) {
  Scene scene;
  EXPECT_EQ(scene.subStep(), 0.0012f);
  struct Case {
    float given, kept;
  };
  // Zero, negative and tiny values go to the minimum, and large ones to the maximum. NaN has no
  // place in that order, so it falls back to the default.
  const Case cases[] = {{0.002f, 0.002f},
                        {0.0f, Scene::kMinSubStep},
                        {-0.001f, Scene::kMinSubStep},
                        {-kInf, Scene::kMinSubStep},
                        {1e-30f, Scene::kMinSubStep},
                        {kNaN, Scene::kDefaultSubStep},
                        {kInf, Scene::kMaxSubStep},
                        {5.0f, Scene::kMaxSubStep}};
  for (const Case& c : cases) {
    scene.setSubStep(c.given);
    EXPECT_EQ(scene.subStep(), c.kept) << c.given;
    // Every frame time the host passes on gives a bounded count.
    EXPECT_LE(Scene::subStepCount(0.05f, scene.subStep()), 500);
  }
}

TEST(PhysicsStep, FramesWithoutTimeRunNothingAndShortFramesOneSubStep) {
  PhysicsWorld world;
  Ball& ball = world.addBall({0, 1, 0});
  world.scene.step(1e-30f);
  world.scene.step(0.0f);
  world.scene.step(kNaN);
  // Exact equality also catches a NaN that leaked into the state, because NaN compares unequal to
  // everything.
  EXPECT_EQ(ball.m_position, Point3_float(0, 1, 0));
  EXPECT_EQ(ball.m_velocity, Vector3_float());

  // One sub-step of the whole frame: gravity enters once, over 0.0005 s.
  world.scene.step(0.0005f);
  EXPECT_FLOAT_EQ(ball.m_velocity.y, -9.81f * 0.0005f);
}

TEST(PhysicsBall, UpdateClampsTheSpeedToFourMetresPerSecond) {
  Ball ball;
  ball.m_velocity = {5.0f, 0.0f, 0.0f};
  ball.update(0.001f, {});
  EXPECT_EQ(ball.m_velocity, Vector3_float(4.0f, 0.0f, 0.0f));
  // The position moves with the clamped speed: 4 m/s over 0.001 s is 0.004 m, where the unclamped
  // 5 m/s would give 0.005 m.
  EXPECT_EQ(ball.m_position, Point3_float(0.004f, 0.0f, 0.0f));

  ball.m_velocity = {0.0f, -4.0f, 0.0f};  // 4 m/s itself is kept
  ball.update(0.001f, {});
  EXPECT_EQ(ball.m_velocity, Vector3_float(0.0f, -4.0f, 0.0f));

  ball.m_velocity = {3.0f, 4.0f, 12.0f};  // 13 m/s in no axis direction
  ball.update(0.001f, {});
  EXPECT_NEAR(ball.m_velocity.length(), 4.0f, 1e-6f);
  // The clamp scales the whole vector by 4/13, so the direction survives: x to z stays 3/12.
  // Clamping each axis separately would leave 3 to 4 instead.
  EXPECT_NEAR(ball.m_velocity.x / ball.m_velocity.z, 0.25f, 1e-6f);
}

TEST(PhysicsBall, UpdatePutsGravityIntoThePositionOnly) {
  Ball ball;
  // The new position is computed from the start position, not from the previous m_position, which
  // this test leaves unset.
  ball.m_startPosition = {1, 2, 3};
  ball.m_velocity = {1, 0, 0};
  ball.m_gravityMultiplier = 2.0f;
  ball.update(0.01f, {0, -10, 0});
  // The velocity must stay as it was, since the scene's sub-step adds gravity to it separately;
  // adding it here too would count it twice.
  EXPECT_EQ(ball.m_velocity, Vector3_float(1, 0, 0));
  EXPECT_FLOAT_EQ(ball.m_position.x, 1.01f);
  // The gravity term is g times multiplier times h squared, without a factor of one half: 10 * 2 *
  // 0.0001 = 0.002.
  EXPECT_FLOAT_EQ(ball.m_position.y, 2.0f - 0.002f);
  EXPECT_FLOAT_EQ(ball.m_position.z, 3.0f);
}

TEST(PhysicsBall, RotateFollowsTheAngularVelocity) {
  // One step is the first-order quaternion update, normalised.
  const Rv::Quaternion_float q0(0.1f, 0.2f, 0.3f, 0.9f);
  const Rv::Quaternion_float one = Physics::rotate(q0.getNormalized(), {1, 2, 3}, 0.01f);
  // The factor 0.005 is half of the 0.01 s step. The angular velocity stands on the left of the
  // product; quaternion products do not commute, so the order matters.
  const Rv::Quaternion_float expected =
      (q0.getNormalized() + Rv::Quaternion_float(1, 2, 3, 0) * q0.getNormalized() * 0.005f).getNormalized();
  EXPECT_NEAR(one.x, expected.x, 1e-6f);
  EXPECT_NEAR(one.y, expected.y, 1e-6f);
  EXPECT_NEAR(one.z, expected.z, 1e-6f);
  EXPECT_NEAR(one.w, expected.w, 1e-6f);

  // Many small steps turn by the integrated angle: 1 rad about z.
  Rv::Quaternion_float q;
  // 1000 steps of 0.001 s at 1 rad/s make 1 rad. A quaternion holds half the angle, hence the sine
  // and cosine of 0.5 below.
  for (int i = 0; i < 1000; ++i) q = Physics::rotate(q, {0, 0, 1}, 0.001f);
  EXPECT_NEAR(q.z, std::sin(0.5f), 1e-4f);
  EXPECT_NEAR(q.w, std::cos(0.5f), 1e-4f);
}

// The deceleration is the system's own polynomial in the speed, applied
// once per sub-step: s' = s - h (c0 + c1 s + c2 s^2), not a friction law.
TEST(PhysicsBall, DecelerationPolynomial) {
  const float none[3] = {0, 0, 0};
  Vector3_float v(0.3f, -0.4f, 1.2f);
  // With zero coefficients the returned speed is the plain length, 1.3, and the vector must come
  // back bit for bit, without a rescale that could round it.
  EXPECT_EQ(Ball::decelerate(v, none, 0.0012f), v.length());
  EXPECT_EQ(v, Vector3_float(0.3f, -0.4f, 1.2f));

  const float c[3] = {0.1f, 0.2f, 0.3f};
  v = {0.0f, 0.0f, 2.0f};
  // At speed 2 the terms are 0.1, 0.2 * 2 = 0.4 and 0.3 * 4 = 1.2. Their sum 1.7 times 0.01 s
  // takes off 0.017, leaving 1.983.
  EXPECT_FLOAT_EQ(Ball::decelerate(v, c, 0.01f), 2.0f - 0.01f * (0.1f + 0.4f + 1.2f));
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 1.983f);

  // A slow ball stops exactly once s - h c0 drops below 1e-8.
  const float stop[3] = {1.0f, 0.0f, 0.0f};
  v = {0.001f, 0.0f, 0.0f};
  // Here 0.001 - 0.0012 is negative. Without the stop, scaling to that speed would send the ball
  // backwards.
  EXPECT_EQ(Ball::decelerate(v, stop, 0.0012f), 0.0f);
  EXPECT_EQ(v, Vector3_float());

  // Through the scene, without contacts: c0 alone is a constant
  // deceleration of c0 per second, c1 alone a decay by (1 - c1 h) per
  // sub-step.
  PhysicsWorld world({0, 0, 0});
  // The three balls start 1 m apart in y and keep their heights without gravity, so they cannot
  // touch and each shows one coefficient alone.
  Ball& linear = world.addBall({0, 0, 0}, {2.0f, 0, 0});
  linear.m_linearDeceleration[0] = 0.5f;
  Ball& decay = world.addBall({0, 1, 0}, {0, 0, 2.0f});
  decay.m_linearDeceleration[1] = 1.0f;
  Ball& spin = world.addBall({0, 2, 0});
  spin.m_angularVelocity = {0, 10.0f, 0};
  spin.m_angularDeceleration[0] = 4.0f;
  world.run(1.0f, 0.012f);  // 83 frames of 10 sub-steps
  // Only whole frames run, so the elapsed time is 0.996 s rather than the 1 s asked for. The
  // linear ball should end near 2 - 0.498 = 1.502 m/s.
  const float t = 83 * 0.012f;
  EXPECT_NEAR(linear.m_velocity.x, 2.0f - 0.5f * t, 1e-4f);
  EXPECT_NEAR(decay.m_velocity.z, 2.0f * std::pow(1.0f - 0.0012f, 830.0f), 1e-4f);
  EXPECT_NEAR(spin.m_angularVelocity.y, 10.0f - 4.0f * t, 1e-3f);
}

TEST(PhysicsBall, ActualizeDrivesTheNodesAndFreezesTheOrientationAtRest) {
  rvtest::FakeSceneNode model("ball"), shadow("shadow"), particles("center");
  Ball ball;
  ball.m_modelNode = &model;
  ball.m_shadowNode = &shadow;
  ball.m_particleNode = &particles;
  ball.m_shadowHeight = 0.01f;
  ball.m_position = {0.1f, 0.2f, 0.3f};
  ball.m_velocity = {1, 0, 0};
  const Rv::Quaternion_float turned(0, 0, std::sin(0.25f), std::cos(0.25f));
  ball.m_orientation = turned;
  ball.actualize();
  EXPECT_EQ(model.translation(), ball.m_position);
  Rv::Quaternion_float shown;
  model.matrix().setRotationTo(shown);
  EXPECT_NEAR(shown.z, turned.z, 1e-6f);
  // The shadow follows the ball in x and z but takes its height from m_shadowHeight.
  EXPECT_EQ(shadow.translation(), Point3_float(0.1f, 0.01f, 0.3f));
  EXPECT_EQ(shadow.matrix().getColumn(1), Vector3_float(0, 0, -1));
  EXPECT_FALSE(shadow.isHidden());
  EXPECT_EQ(particles.translation(), ball.m_position);

  // At rest (both speeds below their thresholds) small spins do not turn
  // the displayed ball, and the orientation goes back to the shown one.
  ball.m_velocity = {0.01f, 0, 0};
  ball.m_angularVelocity = {0.5f, 0, 0};
  ball.m_orientation = Rv::Quaternion_float(std::sin(0.4f), 0, 0, std::cos(0.4f));
  ball.m_position = {0.1f, 0.005f, 0.3f};  // below the shadow plane
  ball.actualize();
  // The turn of 0.8 rad about x made while at rest is thrown away, and the orientation returns to
  // the 0.5 rad about z shown before.
  EXPECT_EQ(ball.m_orientation, turned);
  model.matrix().setRotationTo(shown);
  EXPECT_NEAR(shown.z, turned.z, 1e-6f);
  EXPECT_TRUE(shadow.isHidden());
  // One change in two calls: the first call left the visible shadow alone, and only the second,
  // with the ball at 0.005 under the plane at 0.01, switched it.
  EXPECT_EQ(shadow.visibilityChanges, 1);
}

TEST(PhysicsBall, SpeedEmittersAndParticleIndex) {
  rvtest::FakeParticleEmitter sparks("sparks"), trail("trail"), late("late");
  PhysicsWorld world({0, 0, 0});
  Ball& ball = world.addBall({0, 0, 0}, {1.0f, 0, 0});
  ball.m_speedEmitters[0] = {&sparks, 0.5f};
  ball.m_speedEmitters[1] = {&trail, 2.0f};
  // Its threshold of 0 would let it run at 1 m/s, so only the empty slot 2 before it keeps it out,
  // both here and in the name lookup.
  ball.m_speedEmitters[3] = {&late, 0.0f};  // behind the first empty slot
  sparks.fakeNode().setHidden(true);
  world.scene.step(0.012f);
  // The 0.012 s frame has 10 sub-steps, and the emitter runs in each because the ball's 1 m/s
  // exceeds 0.5. The hidden node is shown during processing and hidden again afterwards.
  EXPECT_EQ(sparks.processCalls, 10);
  EXPECT_FALSE(sparks.hiddenDuringProcess);
  EXPECT_TRUE(sparks.fakeNode().isHidden());
  EXPECT_FLOAT_EQ(sparks.lastDt, 0.0012f);
  EXPECT_EQ(trail.processCalls, 0);
  EXPECT_EQ(late.processCalls, 0);

  EXPECT_EQ(ball.particleIndex("trail"), 1);
  // The slot count doubles as the "not found" result, so callers must check it before using the
  // index.
  EXPECT_EQ(ball.particleIndex("late"), Ball::kSpeedEmitterSlots);
  EXPECT_EQ(ball.particleIndex("none"), Ball::kSpeedEmitterSlots);

  world.scene.reset(true);
  EXPECT_EQ(sparks.resets, 1);
  // A full reset also reaches the emitter that was too slow to be processed.
  EXPECT_EQ(trail.resets, 1);
}

// --- Registration.

class CapturingSink : public Rv::LogSink {
 public:
  void receive(const Rv::LogEvent& event) override { text += std::string(event.text.data(), size_t(event.text.length())) + "\n"; }
  std::string text;
};

TEST(PhysicsScene, BodiesWithNoPhysicsOrSensorTrianglesAreNotRegistered) {
  Rv::Log::update();
  CapturingSink sink;
  Physics::log_physics.addSink(&sink);

  struct Case {
    u8 otherMaterial;
    bool registered;
    const char* logged;
  };
  const Case cases[] = {
      {2, true, ""}, {31, true, ""}, {0, false, "material 0 or 1"}, {1, false, "material 0 or 1"}, {32, false, "material 32"}};
  for (const Case& c : cases) {
    sink.text.clear();
    PhysicsWorld world;
    rvtest::MeshTriangles triangles = rvtest::floorTriangles(0, 0, 1, 1);
    // A single bad triangle is enough to refuse the whole body.
    triangles[1].material = c.otherMaterial;  // one triangle of the two
    EXPECT_EQ(world.addBody(triangles) != nullptr, c.registered) << int(c.otherMaterial);
    world.scene.makeClean();
    EXPECT_EQ(world.scene.allBodies().count(), c.registered ? 1 : 0);
    // An empty expected text is found in any string, so for registered bodies this check proves
    // nothing; the emptiness check below does that.
    EXPECT_NE(sink.text.find(c.logged), std::string::npos) << sink.text;
    if (c.registered) {
      EXPECT_TRUE(sink.text.empty()) << sink.text;
    }
  }
  // The sink is a local object, so it is detached before it is destroyed and the global log keeps
  // no pointer to it.
  Physics::log_physics.setSink(0, nullptr);
}

TEST(PhysicsScene, BodyOrderIsRigidProcessableResponsiveEffector) {
  auto mesh = rvtest::makeMesh(rvtest::floorTriangles(0, 0, 1, 1));
  Physics::RigidBody rigid;
  Physics::ProcessableRigidBody processable;
  Physics::ResponsiveRigidBody responsive;
  Physics::Effector effector;
  for (Physics::RigidBodyBase* body : {static_cast<Physics::RigidBodyBase*>(&rigid),
                                       static_cast<Physics::RigidBodyBase*>(&processable),
                                       static_cast<Physics::RigidBodyBase*>(&responsive),
                                       static_cast<Physics::RigidBodyBase*>(&effector)})
    body->setCollidable(*mesh);
  Scene scene;
  scene.setAdditionalPosition({0.1f, 0, 0});
  // Bodies are added in the reverse of the expected order, so mere insertion order cannot pass.
  scene.add(effector);
  scene.add(responsive);
  scene.add(processable);
  scene.add(rigid);
  EXPECT_EQ(scene.dirtyFlags(), Scene::kBallsChanged | Scene::kBodiesChanged);
  scene.reset(false);
  EXPECT_EQ(scene.dirtyFlags(), 0u);
  EXPECT_EQ(scene.indexOf(rigid), 0);
  EXPECT_EQ(scene.indexOf(processable), 1);
  EXPECT_EQ(scene.indexOf(responsive), 2);
  EXPECT_EQ(scene.indexOf(effector), 3);
  EXPECT_EQ(effector.m_additionalPosition, Vector3_float(0.1f, 0, 0));
}

TEST(PhysicsScene, TheThirtyThirdBallHasNoBitButStillCollides) {
  PhysicsWorld world({0, 0, 0});
  for (int i = 0; i < 32; ++i) world.addBall({float(i), 5.0f, 0});
  for (int i = 0; i < 32; ++i) EXPECT_EQ(world.balls[size_t(i)]->m_bit, 1u << i);

  // Ball 32 runs into ball 33 (both without a bit) inside a sphere sensor.
  Ball& b32 = world.addBall({0, 0, 0}, {1.0f, 0, 0});
  Ball& b33 = world.addBall({0.05f, 0, 0});
  EXPECT_EQ(b32.m_bit, 0u);
  EXPECT_EQ(b33.m_bit, 0u);
  // Full restitution between equal balls swaps their velocities: the moving ball stops and the
  // resting one leaves with 1 m/s.
  world.scene.ballPair(0, 0).restitution = 1.0f;
  Physics::Sphere sphere(0.5f, 1);
  rvtest::FakeSceneNode node;
  Physics::Sensor sensor;
  sensor.setCollidable(sphere);
  sensor.setNode(&node);
  world.scene.add(sensor);
  world.run(0.1f);
  EXPECT_NEAR(b32.m_velocity.x, 0.0f, 1e-6f);
  EXPECT_NEAR(b33.m_velocity.x, 1.0f, 1e-6f);
  // Both balls are within the 0.5 m sphere, yet they have no bit to set, so the sensor cannot
  // report them.
  EXPECT_EQ(sensor.inside(), 0u);
}

TEST(PhysicsScene, SphereSensorBitsPerFrame) {
  PhysicsWorld world({0, 0, 0});
  Ball& ball = world.addBall({-0.15f, 0, 0}, {2.0f, 0, 0});
  Physics::Sphere sphere(0.02f, 1);
  rvtest::FakeSceneNode node;
  Physics::Sensor sensor;
  sensor.setCollidable(sphere);
  sensor.setNode(&node);
  world.scene.add(sensor);
  // Frames of 0.05 s: the ball moves 0.1 m a frame and crosses the sensor
  // (reach 0.0335 either side) within one frame's sub-steps.
  u32 entered = 0, leaved = 0;
  int insideFrames = 0;
  for (int i = 0; i < 4; ++i) {
    world.scene.step(0.05f);
    // Each step replaces the sensor's bits, so they are gathered over the frames. The ball ends
    // its frames at x = -0.05, 0.05, 0.15 and 0.25, so it enters in the second and is reported as
    // gone in the third.
    entered |= sensor.entered();
    leaved |= sensor.leaved();
    insideFrames += sensor.inside() ? 1 : 0;
  }
  EXPECT_EQ(entered, ball.m_bit);
  EXPECT_EQ(leaved, ball.m_bit);
  EXPECT_EQ(insideFrames, 1);
}

TEST(PhysicsScene, BallPairSoundsAreKeptSymmetric) {
  Scene scene;
  scene.addBallSfx(0, 2, 7);
  scene.addBallSfx(2, 0, 8);
  scene.addBallSfx(1, 1, 9);
  scene.addBallSfx(4, 0, 10);  // no such material: ignored
  EXPECT_EQ(scene.ballPair(0, 2).soundCount, 2);
  EXPECT_EQ(scene.ballPair(2, 0).sounds[1], 8);
  // On the diagonal the pair is its own mirror, so the sound must be stored once, not twice.
  EXPECT_EQ(scene.ballPair(1, 1).soundCount, 1);
  scene.removeBallSfx(0, 2, 7);
  EXPECT_EQ(scene.ballPair(2, 0).soundCount, 1);
  // Removing sound 7 moves 8 down to the first place, so the list keeps no gap.
  EXPECT_EQ(scene.ballPair(0, 2).sounds[0], 8);
  for (int i = 0; i < 20; ++i) scene.addBallSfx(3, 3, i);
  EXPECT_EQ(scene.ballPair(3, 3).soundCount, Scene::kMaxBallPairSounds);
  EXPECT_EQ(scene.ballPair(1, 2).restitution, 0.9f);
}

TEST(PhysicsScene, MaterialSlotsAndTheirUpload) {
  Scene scene;
  EXPECT_EQ(scene.material(7).index, 7);
  EXPECT_EQ(scene.material(0).restitution, -1.0f);
  EXPECT_EQ(scene.material(1).restitution, -1.0f);
  EXPECT_EQ(scene.material(1).staticFriction, 0.0f);
  EXPECT_EQ(scene.material(5).hitMinVelocity, 1000.0f);
  EXPECT_EQ(scene.material(5).rollingSample, Physics::kNoSfx);

  Physics::MaterialDescription d;
  d.restitution = 0.6f;
  d.staticFriction = 0.3f;
  d.kineticFriction = 0.2f;
  d.contactSounds[0] = 11;
  d.contactSounds[2] = 13;  // B unset: A and C are appended
  d.sfxMinVelocity = 0.5f;
  d.sfxMaxVelocity = 2.5f;
  d.rollingSfx = 20;
  d.rollingDecayCounter = 6.5f;
  scene.setMaterial(3, d);
  const Physics::MaterialProperties& m = scene.material(3);
  EXPECT_EQ(m.hitSampleCount, 2);
  // The third sound lands at index 1, so sample positions need not match the positions in the
  // description.
  EXPECT_EQ(m.hitSamples[1], 13);
  // The inverse of 2.5 - 0.5 is 0.5.
  EXPECT_FLOAT_EQ(m.hitInverseRange, 0.5f);
  EXPECT_EQ(m.rollingSample, 20);
  EXPECT_EQ(m.rollingDecayCounter, 6);  // to nearest, ties to even
  // With equal minimum and maximum the range is zero, and the inverse is stored as 0 instead of
  // dividing by it.
  d.sfxMaxVelocity = 0.5f;
  scene.setMaterial(4, d);
  EXPECT_EQ(scene.material(4).hitInverseRange, 0.0f);
  scene.setMaterial(0, d);  // the fixed slots are not uploaded
  EXPECT_EQ(scene.material(0).restitution, -1.0f);
}

}  // namespace
