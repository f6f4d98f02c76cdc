// Contacts and their resolution against analytic results, and the rules of
// the narrow phase.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsContact.h"
#include "Physics/PhysicsScene.h"

#include "support/PhysicsDoubles.h"
#include "support/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Physics::Ball;
using Physics::Scene;
using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::PhysicsWorld;

namespace {

constexpr float kR = Physics::kBallRadius;
constexpr float kG = 9.81f;

TEST(PhysicsContact, MulSInvInvertsASymmetricMatrix) {
  const float S[6] = {4, 1, 0.5f, 3, -0.25f, 2};
  const Vector3_float v(1, -2, 3);
  float x[3];
  Physics::mulSInv(x, S, v);
  EXPECT_NEAR(S[0] * x[0] + S[1] * x[1] + S[2] * x[2], v.x, 1e-5f);
  EXPECT_NEAR(S[1] * x[0] + S[3] * x[1] + S[4] * x[2], v.y, 1e-5f);
  EXPECT_NEAR(S[2] * x[0] + S[4] * x[1] + S[5] * x[2], v.z, 1e-5f);
}

TEST(PhysicsContact, BallAtRestOnAFlatFloorStaysPutForTenSeconds) {
  PhysicsWorld world;
  world.setMaterial(2, 0.5f, 0.3f, 0.2f);
  ASSERT_TRUE(world.addBody(rvtest::floorTriangles(0, 0, 1, 1)));
  const Point3_float start(0.4f, kR, 0.6f);
  Ball& ball = world.addBall(start);
  float worst = 0.0f;
  for (int frame = 0; frame < 1000; ++frame) {  // 10 s, 9 sub-steps a frame
    world.scene.step(0.01f);
    worst = std::max(worst, (ball.m_position - start).length());
  }
  EXPECT_LT(worst, 1e-6f);
  EXPECT_EQ(ball.m_position.x, start.x);
  EXPECT_EQ(ball.m_position.z, start.z);
  EXPECT_LT(ball.m_velocity.length(), 1e-6f);
  EXPECT_EQ(ball.m_angularVelocity, Vector3_float());
}

// Successive apex heights above the resting height shrink by e^2.
TEST(PhysicsContact, BounceHeightsScaleWithTheSquareOfTheRestitution) {
  for (float e : {0.5f, 0.7f, 0.9f}) {
    PhysicsWorld world;
    world.setMaterial(2, e, 0.0f, 0.0f);
    ASSERT_TRUE(world.addBody(rvtest::floorTriangles(0, 0, 1, 1)));
    const float drop = 0.2f;
    Ball& ball = world.addBall({0.5f, kR + drop, 0.5f});
    std::vector<float> apexes;
    float previous = ball.m_position.y;
    bool rising = false;
    for (int frame = 0; frame < 3000 && apexes.size() < 2; ++frame) {
      world.scene.step(0.001f);
      const float y = ball.m_position.y;
      if (rising && y < previous) apexes.push_back(previous - kR);
      rising = y > previous;
      previous = y;
    }
    ASSERT_EQ(apexes.size(), 2u) << e;
    // Within 3%: the impact falls between sub-steps.
    EXPECT_NEAR(apexes[0] / drop, e * e, 0.03f * e * e) << e;
    EXPECT_NEAR(apexes[1] / apexes[0], e * e, 0.03f * e * e) << e;
  }
}

TEST(PhysicsContact, BallRollsDownAnInclineWithFiveSeventhsGSinTheta) {
  const float theta = 10.0f * 3.14159265f / 180.0f;
  PhysicsWorld world;
  world.setMaterial(2, 0.0f, 0.5f, 0.5f);  // well above (2/7) tan(theta)
  // The plane y = -z tan(theta), descending towards +z.
  rvtest::MeshTriangles incline;
  const double t = std::tan(double(theta));
  const double a[3] = {0, 0, 0}, b[3] = {0, -t * 2, 2}, c[3] = {1, -t * 2, 2}, d[3] = {1, 0, 0};
  rvtest::addQuad(incline, a, b, c, d);
  ASSERT_TRUE(world.addBody(incline));
  const float z0 = 0.1f;
  Ball& ball = world.addBall({0.5f, float(-z0 * t) + kR / std::cos(theta), z0});
  const Vector3_float down(0, -std::sin(theta), std::cos(theta));
  world.run(0.6f);
  const float expected = 5.0f / 7.0f * kG * std::sin(theta) * 0.6f;
  EXPECT_NEAR(dot(ball.m_velocity, down), expected, 0.01f * expected);
  EXPECT_NEAR(ball.m_velocity.x, 0.0f, 1e-5f);
  // Rolling: the contact point does not slide.
  const Vector3_float normal(0, std::cos(theta), std::sin(theta));
  const Vector3_float slip = ball.m_velocity + cross(ball.m_angularVelocity, normal * -kR);
  EXPECT_LT(slip.length(), 0.01f * expected);
}

TEST(PhysicsContact, ASlidingBallDeceleratesByTheKineticFriction) {
  const float mu = 0.1f;
  PhysicsWorld world;
  world.setMaterial(2, 0.0f, mu, mu);
  ASSERT_TRUE(world.addBody(rvtest::floorTriangles(0, 0, 2, 1)));
  Ball& ball = world.addBall({0.2f, kR, 0.5f}, {2.0f, 0, 0});
  // Sliding ends when the spin catches up, after 2 v0 / (7 mu g) = 0.58 s.
  world.run(0.3f);
  const float expected = 2.0f - mu * kG * 0.3f;
  EXPECT_NEAR(ball.m_velocity.x, expected, 0.01f * (2.0f - expected));
  EXPECT_NEAR(ball.m_velocity.z, 0.0f, 1e-6f);
  // Friction spins the ball up about -z: omega = (5/2) mu g t / r.
  EXPECT_NEAR(-ball.m_angularVelocity.z, 2.5f * mu * kG * 0.3f / kR, 0.02f * 2.5f * mu * kG * 0.3f / kR);
}

TEST(PhysicsContact, EqualMassHeadOnCollisionWithFullRestitutionExchangesVelocities) {
  PhysicsWorld world({0, 0, 0});
  world.scene.ballPair(0, 0).restitution = 1.0f;
  Ball& a = world.addBall({0, 0, 0}, {1.5f, 0, 0});
  Ball& b = world.addBall({0.1f, 0, 0}, {-0.5f, 0, 0});
  world.run(0.1f);
  EXPECT_NEAR(a.m_velocity.x, -0.5f, 1e-6f);
  EXPECT_NEAR(b.m_velocity.x, 1.5f, 1e-6f);
  EXPECT_FLOAT_EQ(a.m_velocity.x + b.m_velocity.x, 1.0f);
  EXPECT_EQ(a.m_velocity.y, 0.0f);
  // They touched and parted: the two ended apart, each recorded the other.
  EXPECT_GT(b.m_position.x - a.m_position.x, 2 * kR);

  // Unequal masses with e = 1 conserve momentum and energy.
  PhysicsWorld unequal({0, 0, 0});
  unequal.scene.ballPair(0, 0).restitution = 1.0f;
  Ball& light = unequal.addBall({0, 0, 0}, {1.0f, 0, 0}, kR, 40.0f);
  Ball& heavy = unequal.addBall({0.1f, 0, 0}, {}, kR, 120.0f);
  unequal.run(0.2f);
  EXPECT_NEAR(40.0f * light.m_velocity.x + 120.0f * heavy.m_velocity.x, 40.0f, 1e-4f);
  EXPECT_NEAR(light.m_velocity.x, -0.5f, 1e-5f);
  EXPECT_NEAR(heavy.m_velocity.x, 0.5f, 1e-5f);
}

TEST(PhysicsContact, BallContactsAreRecordedOncePerPair) {
  PhysicsWorld world({0, 0, 0});
  Ball& a = world.addBall({0, 0, 0}, {1.0f, 0, 0});
  Ball& b = world.addBall({2 * kR + 0.001f, 0, 0});
  world.scene.step(0.01f);
  ASSERT_EQ(a.m_ballContacts.count(), 1);
  ASSERT_EQ(b.m_ballContacts.count(), 1);
  EXPECT_EQ(a.m_ballContacts[0].other, &b);
  EXPECT_EQ(b.m_ballContacts[0].other, &a);
  EXPECT_FLOAT_EQ(a.m_ballContacts[0].approachSpeed, 1.0f);
  EXPECT_EQ(a.m_ballContacts[0].normal, Vector3_float(1, 0, 0));
  world.scene.step(0.01f);  // a new frame forgets them
  EXPECT_EQ(a.m_ballContacts.count(), 0);
}

// A paddle: a wall following its node, which moves at V along +x.
TEST(PhysicsContact, AMovingKinematicPaddleTransfersItsVelocity) {
  struct Case {
    float restitution;
    float expected;  // the ball's speed: (1 + e) V
  };
  for (const Case& c : {Case{0.0f, 1.0f}, Case{0.5f, 1.5f}}) {
    PhysicsWorld world({0, 0, 0});
    world.setMaterial(2, c.restitution, 0.0f, 0.0f);
    rvtest::MeshTriangles wall;  // the plane x = 0, facing +x
    const double a[3] = {0, -0.1, -0.1}, b[3] = {0, 0.1, -0.1}, cc[3] = {0, 0.1, 0.1}, d[3] = {0, -0.1, 0.1};
    rvtest::addQuad(wall, a, b, cc, d);
    Physics::RigidBody* paddle = world.addBody(wall);
    ASSERT_TRUE(paddle);
    rvtest::FakeSceneNode& node = *world.nodes.back();
    Ball& ball = world.addBall({0.05f, 0, 0});
    const float V = 1.0f, dt = 0.01f;
    for (int frame = 1; frame <= 30; ++frame) {
      node.setTranslation({V * dt * float(frame), 0, 0});
      world.scene.step(dt);
    }
    EXPECT_NEAR(paddle->m_velocity.x, V, 1e-5f);
    EXPECT_NEAR(ball.m_velocity.x, c.expected, 0.005f) << c.restitution;
    EXPECT_NEAR(ball.m_velocity.y, 0.0f, 1e-5f);
    EXPECT_GE(ball.m_position.x - node.translation().x, kR - 1e-4f);
  }
}

TEST(PhysicsContact, RotatingBodyVelocitiesFollowTheNode) {
  PhysicsWorld world({0, 0, 0});
  Physics::RigidBody* body = world.addBody(rvtest::floorTriangles(-0.5, -0.5, 0.5, 0.5));
  ASSERT_TRUE(body);
  rvtest::FakeSceneNode& node = *world.nodes.back();
  struct Case {
    float angle;  // per frame about y
    float dt;
  };
  for (const Case& c : {Case{0.01f, 0.01f}, Case{0.5f, 0.02f}}) {
    Rv::Matrix_float pose = node.matrix();
    pose.rotateY_float(c.angle);
    pose.setTranslation(node.translation() + Vector3_float(0.01f, 0, 0));
    node.setWorldMatrix(pose);
    world.scene.step(c.dt);
    EXPECT_NEAR(body->m_angularVelocity.y, c.angle / c.dt, 1e-3f * c.angle / c.dt);
    EXPECT_NEAR(body->m_angularVelocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(body->m_velocity.x, 0.01f / c.dt, 1e-4f);
    // The sub-steps carried the body to its node, which the frame end
    // then copies exactly.
    EXPECT_EQ(Rv::Matrix3x4c_float(pose), body->m_matrix);
  }
  // Not following its node: velocities stay as set.
  body->m_followsNode = 0;
  body->m_velocity = {0.0f, 0.0f, 2.0f};
  world.scene.step(0.01f);
  EXPECT_EQ(body->m_velocity, Vector3_float(0.0f, 0.0f, 2.0f));
}

// Two equally deep candidates: the one found first is kept, bodies in
// near-body order and triangles in run order.
TEST(PhysicsContact, EqualDepthContactsKeepTheFirstFound) {
  PhysicsWorld world;
  world.scene.material(3).restitution = 0.5f;
  rvtest::MeshTriangles doubled = rvtest::floorTriangles(0, 0, 1, 1, 0.0, 3);
  rvtest::MeshTriangles second = rvtest::floorTriangles(0, 0, 1, 1, 0.0, 2);
  doubled.insert(doubled.end(), second.begin(), second.end());  // same planes, material 2 after 3
  Physics::RigidBody* first = world.addBody(doubled);
  Physics::RigidBody* twin = world.addBody(second);
  ASSERT_TRUE(first && twin);
  world.addBall({0.3f, kR - 0.001f, 0.3f}, {0, -0.5f, 0});

  Scene& scene = world.scene;
  scene.reset(false);
  scene.coarseProcess(0.01f);
  scene.process4(0.001f);
  scene.process5(0.001f);
  Physics::BallContact bc;
  Physics::Contact c;
  scene.getDeepestContact(0, bc, c);
  EXPECT_EQ(c.body, first);
  EXPECT_EQ(c.materialIndex, 3);
  EXPECT_EQ(c.normal, Vector3_float(0, -1, 0));
  EXPECT_GT(c.normalSpeed, 0.0f);
  EXPECT_EQ(bc.other, nullptr);

  // A strictly deeper body later in the order wins.
  twin->m_matrix.setTranslation({0, 0.0005f, 0});
  scene.getDeepestContact(0, bc, c);
  EXPECT_EQ(c.body, twin);
  EXPECT_EQ(c.materialIndex, 2);
}

TEST(PhysicsContact, AnApproachingBallContactNeedsToBeDeeperThanABody) {
  PhysicsWorld world({0, 0, 0});
  ASSERT_TRUE(world.addBody(rvtest::floorTriangles(0, 0, 1, 1)));
  world.addBall({0.5f, kR - 0.002f, 0.5f}, {0, -0.1f, 0});
  Ball& above = world.addBall({0.5f, 3 * kR - 0.003f, 0.5f}, {0, -0.5f, 0});
  (void)above;
  Scene& scene = world.scene;
  scene.reset(false);
  scene.coarseProcess(0.01f);
  scene.process4(0.0001f);
  scene.process5(0.0001f);
  Physics::BallContact bc;
  Physics::Contact c;
  // The lower ball: the floor is 0.0115 away, the upper ball's surface
  // 2r - 0.001 - r = 0.0125: the floor is deeper and wins.
  scene.getDeepestContact(0, bc, c);
  EXPECT_NE(c.body, nullptr);
  // The upper ball sees only later balls: none.
  scene.getDeepestContact(1, bc, c);
  EXPECT_EQ(c.body, nullptr);
  EXPECT_EQ(bc.other, nullptr);
}

TEST(PhysicsContact, HitAndRollingSounds) {
  PhysicsWorld world;
  rvtest::RecordingSoundOutput sounds;
  world.scene.setSoundOutput(&sounds);
  Physics::MaterialProperties& m = world.scene.material(2);
  m.restitution = 0.0f;
  m.staticFriction = 0.3f;
  m.kineticFriction = 0.3f;
  m.setHitVelocityRange(0.2f, 2.2f);
  m.hitMinVolume = 0.1f;
  m.addHitSample(41);
  m.rollingSample = 50;
  m.rollingVelocityDotNormalMax = 0.1f;
  m.rollingMinVelocity = 0.05f;
  m.rollingVolumeDelta = 2.0f;
  m.rollingMaxVolume = 0.8f;
  m.rollingPitchOffset = -1.0f;
  m.rollingPitchMultiplier = 0.5f;
  m.rollingContactNormalYMax = 0.0f;  // floor contacts have n.y = -1
  m.rollingDecayCounter = 5;
  ASSERT_TRUE(world.addBody(rvtest::floorTriangles(0, 0, 1, 1)));
  Ball& ball = world.addBall({0.2f, kR + 0.0005f, 0.5f}, {0.3f, -1.2f, 0});

  auto frame = [&] {
    world.scene.preSfx();
    world.scene.step(0.01f);
    world.scene.postSfx();
  };
  frame();
  // The impact at about 1.2 m/s: one hit at (u - 0.2) / 2 + 0.1, and the
  // ball rolls on: a rolling voice starts silent and fades in.
  ASSERT_GE(sounds.voiceCount, 2);
  const auto& hit = sounds.voice(0);
  EXPECT_EQ(hit.sample, 41);
  EXPECT_FALSE(hit.loop);
  EXPECT_TRUE(hit.released);
  EXPECT_NEAR(hit.volume, (ball.m_largestImpactSpeed - 0.2f) / 2.0f + 0.1f, 1e-6f);
  EXPECT_NEAR(ball.m_largestImpactSpeed, 1.2f, 0.05f);
  EXPECT_NEAR(hit.position.y, 0.0f, 1e-6f);
  const auto& rolling = sounds.voice(1);
  EXPECT_EQ(rolling.sample, 50);
  EXPECT_TRUE(rolling.loop);
  EXPECT_EQ(rolling.volume, 0.0f);
  EXPECT_EQ(rolling.fadeRate, 25.0f);
  EXPECT_FALSE(rolling.stopAtTarget);
  EXPECT_GT(rolling.targetVolume, 0.0f);
  EXPECT_LE(rolling.targetVolume, 0.8f);
  EXPECT_LE(rolling.pitch, 0.0f);

  // Still rolling: the same voice is kept and no hit plays.
  frame();
  EXPECT_EQ(sounds.voiceCount, 2);
  EXPECT_FALSE(rolling.stopped);

  // Lifted off the floor: the hold counter runs out within the frame and
  // the voice is stopped and released.
  ball.m_position = {0.5f, 0.5f, 0.5f};
  ball.m_velocity = {};
  world.scene.setGravity({0, 0, 0});
  frame();
  EXPECT_TRUE(rolling.stopped);
  EXPECT_TRUE(rolling.released);
  EXPECT_EQ(ball.m_rollingVoice, nullptr);
}

TEST(PhysicsContact, BallPairHitGoesToTheQuieterBallAndTheLaterOnATie) {
  PhysicsWorld world({0, 0, 0});
  Scene::BallPair& pair = world.scene.ballPair(0, 1);
  world.scene.addBallSfx(0, 1, 77);
  pair.hitMinVelocity = 0.5f;
  pair.hitMaxVelocity = 2.5f;
  pair.hitMinVolume = 0.05f;
  world.scene.ballPair(1, 0) = pair;
  Ball& a = world.addBall({0, 0, 0}, {1.5f, 0, 0});
  Ball& b = world.addBall({2 * kR + 0.001f, 0, 0});
  b.m_ballMaterial = 1;
  world.scene.preSfx();
  world.scene.step(0.01f);
  EXPECT_EQ(a.m_hitSample, Physics::kNoSfx);
  EXPECT_EQ(b.m_hitSample, 77);
  EXPECT_FLOAT_EQ(b.m_hitVolume, (1.5f - 0.5f) / 2.0f + 0.05f);
  EXPECT_NEAR(b.m_hitPosition.x, 2 * kR + 0.001f, 0.005f);  // where B was at the hit
}

TEST(PhysicsContact, ContactAndImpactParticles) {
  PhysicsWorld world({0, 0, 0});
  world.setMaterial(2, 0.5f, 0.0f, 0.0f);
  rvtest::MeshTriangles wall;  // the plane x = 0.1, facing -x
  const double a[3] = {0.1, -0.1, -0.1}, b[3] = {0.1, -0.1, 0.1}, c[3] = {0.1, 0.1, 0.1}, d[3] = {0.1, 0.1, -0.1};
  rvtest::addQuad(wall, a, b, c, d);
  ASSERT_TRUE(world.addBody(wall));
  Ball& ball = world.addBall({0.05f, 0, 0}, {2.0f, 0, 0});
  rvtest::FakeParticleEmitter sparks, dent, behind;
  ball.m_materialEmitters[2] = {&sparks, 1.0f};
  ball.m_impactEmitterA = {&dent, 0.5f};
  ball.m_impactEmitterB = {&behind, 0.5f};
  sparks.fakeNode().setHidden(true);
  dent.fakeNode().setHidden(true);
  world.scene.step(0.05f);
  // One impact at 2 m/s: the contact particles run once along the impact,
  // unhidden during the call; the speed drop restarts emitter A at the
  // contact point (the motion is across gravity, here none).
  EXPECT_EQ(sparks.processCalls, 1);
  EXPECT_FALSE(sparks.hiddenDuringProcess);
  EXPECT_TRUE(sparks.fakeNode().isHidden());
  EXPECT_EQ(sparks.lastFrame.getColumn(2), Vector3_float(1, 0, 0));
  EXPECT_NEAR(sparks.lastFrame.getTranslation().x, 0.1f, 1e-6f);
  EXPECT_EQ(dent.resets, 1);
  EXPECT_FALSE(dent.fakeNode().isHidden());
  EXPECT_NEAR(dent.fakeNode().translation().x, 0.1f, 1e-6f);
  EXPECT_EQ(behind.resets, 0);
  EXPECT_NEAR(ball.m_velocity.x, -1.0f, 1e-5f);
}

}  // namespace
