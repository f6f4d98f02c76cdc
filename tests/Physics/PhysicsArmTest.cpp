// The flipper arm: its swing, its contacts as a wall and as a moving bat,
// and its state record.
#include "Physics/Arm.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"

#include "support/ElementObjects.h"
#include "support/PhysicsWorld.h"
#include "support/TestStreams.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using Physics::Ball;
using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::FlipperObject;
using rvtest::PhysicsWorld;

namespace {

const Vector3_float kTableGravity(0.0f, -9.74694f, 1.1105233f);

// The flipper node: its z axis points up (the arm turns about it), its x
// axis along the bat, whose face looks up the playfield (-z).
Rv::Matrix_float flipperPose() {
  Rv::Matrix_float pose;
  pose.setColumn(1, Vector3_float(0, 0, -1));
  pose.setColumn(2, Vector3_float(0, 1, 0));
  return pose;
}

// A bat 7 cm long and 1.6 cm thick from its pivot at the node's origin,
// standing on the floor.
rvtest::MeshTriangles batTriangles() {
  const double lo[3] = {0.0, -0.008, 0.001}, hi[3] = {0.07, 0.008, 0.03};
  return rvtest::boxTriangles(lo, hi, 3);
}

// A tilted floor and a left flipper at the origin.
struct FlipperTable : PhysicsWorld {
  FlipperObject flipper;
  Arm* arm = nullptr;
  explicit FlipperTable(const Vector3_float& gravity = kTableGravity, const FlipperObject::Properties& p = {})
      : PhysicsWorld(gravity) {
    setMaterial(2, 0.2f, 0.3f, 0.2f);
    setMaterial(3, 0.5f, 0.2f, 0.1f);
    addBody(rvtest::floorTriangles(-0.3, -0.5, 0.3, 0.3));
    arm = &flipper.initializeGeometry(*this, batTriangles(), flipperPose(), p);
  }
  // A ball resting on the floor.
  Ball& addRollingBall(float x, float z, const Vector3_float& velocity) {
    Ball& ball = addBall({x, Physics::kBallRadius, z}, velocity);
    ball.m_angularVelocity = Vector3_float(velocity.z, 0, -velocity.x) / Physics::kBallRadius;
    return ball;
  }
};

TEST(PhysicsArm, ATapSwingsAllTheWayUpAndBack) {
  FlipperTable table;
  Arm& arm = *table.arm;
  EXPECT_EQ(arm.m_axis, Vector3_float(0, 1, 0));
  EXPECT_FLOAT_EQ(arm.m_inverseInertia[3], 4000.0f);  // yy only
  EXPECT_EQ(arm.m_inverseInertia[0], 0.0f);

  table.flipper.setPower(1.0f);
  table.scene.step(1.0f / 60.0f);
  table.flipper.setPower(0.0f);  // released after one frame
  EXPECT_TRUE(arm.m_powered);
  // Then frames of one sub-step, to see the top.
  float highest = 0.0f;
  int stepsAtTop = 0;
  for (int step = 0; step < 250; ++step) {
    table.scene.step(0.0012f);
    highest = std::fmax(highest, arm.m_angle);
    if (arm.m_angle != arm.m_maxAngle) continue;
    ++stepsAtTop;
    EXPECT_FALSE(arm.m_powered);  // the power went off at the top
    // The node shows the swing: its x axis turned up the playfield.
    const Vector3_float x = table.nodeOf(arm).matrix().getColumn(0);
    EXPECT_NEAR(x.x, std::cos(0.9f), 1e-5f);
    EXPECT_NEAR(x.z, -std::sin(0.9f), 1e-5f);
  }
  EXPECT_EQ(highest, 0.9f);
  EXPECT_EQ(stepsAtTop, 1);  // nothing holds it up there
  EXPECT_EQ(arm.m_angle, 0.0f);  // back down within 0.3 s
  EXPECT_EQ(arm.m_angularSpeed, 0.0f);
  EXPECT_NEAR(table.nodeOf(arm).matrix().getColumn(0).x, 1.0f, 1e-6f);
}

TEST(PhysicsArm, HeldAtTheTopItIsAWall) {
  // The same shot at the held arm and at a fixed body of the arm's pose.
  FlipperTable held(Vector3_float(0, -9.81f, 0));
  held.flipper.setPower(1.0f);
  held.run(0.1f);
  const Arm& arm = *held.arm;
  ASSERT_EQ(arm.m_angle, arm.m_maxAngle);
  Rv::Matrix_float top;
  arm.m_matrix.getMatrix(top);

  PhysicsWorld fixed(Vector3_float(0, -9.81f, 0));
  fixed.setMaterial(2, 0.2f, 0.3f, 0.2f);
  fixed.setMaterial(3, 0.5f, 0.2f, 0.1f);
  fixed.addBody(rvtest::floorTriangles(-0.3, -0.5, 0.3, 0.3));
  fixed.addBody(batTriangles(), top);

  // Straight at the middle of the bat's face.
  const Vector3_float face = top.getColumn(1);  // the face's outward normal
  const Point3_float aim = top.transformPoint(Point3_float(0.035f, 0.008f, 0.0f)) + face * 0.04f;
  Ball& a = held.addBall({aim.x, Physics::kBallRadius, aim.z}, face * -1.0f);
  Ball& b = fixed.addBall({aim.x, Physics::kBallRadius, aim.z}, face * -1.0f);
  held.run(0.1f);
  fixed.run(0.1f);
  EXPECT_EQ(arm.m_angle, arm.m_maxAngle);
  EXPECT_EQ(arm.m_angularSpeed, 0.0f);
  EXPECT_TRUE(arm.m_held && arm.m_powered);
  EXPECT_GT(dot(a.m_velocity, face), 0.3f);  // it came back
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.m_position[i], b.m_position[i], 1e-6f) << i;
    EXPECT_NEAR(a.m_velocity[i], b.m_velocity[i], 1e-5f) << i;
  }
}

TEST(PhysicsArm, AtRestAHitFromAboveMeetsAWall) {
  FlipperTable resting;
  resting.run(0.02f);  // the arm settles into its pose at angle 0
  Rv::Matrix_float pose;
  resting.arm->m_matrix.getMatrix(pose);
  PhysicsWorld fixed(kTableGravity);
  fixed.setMaterial(2, 0.2f, 0.3f, 0.2f);
  fixed.setMaterial(3, 0.5f, 0.2f, 0.1f);
  fixed.addBody(rvtest::floorTriangles(-0.3, -0.5, 0.3, 0.3));
  fixed.addBody(batTriangles(), pose);

  // A ball rolling down the playfield onto the bat's face, which would
  // turn the arm below its rest angle.
  Ball& a = resting.addRollingBall(0.05f, -0.1f, {0, 0, 0.8f});
  Ball& b = fixed.addBall(a.m_position, a.m_velocity);
  b.m_angularVelocity = a.m_angularVelocity;
  float lowest = 0.0f;
  for (int frame = 0; frame < 18; ++frame) {
    resting.scene.step(1.0f / 60.0f);
    fixed.scene.step(1.0f / 60.0f);
    lowest = std::fmin(lowest, a.m_velocity.z);
    EXPECT_EQ(resting.arm->m_angle, 0.0f);
  }
  EXPECT_LT(lowest, -0.2f);  // it bounced off the bat
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.m_position[i], b.m_position[i], 1e-5f) << i;
    EXPECT_NEAR(a.m_velocity[i], b.m_velocity[i], 1e-4f) << i;
  }
}

TEST(PhysicsArm, APoweredArmShootsTheBallBackUpThePlayfield) {
  FlipperTable table;
  Ball& ball = table.addRollingBall(0.045f, -0.12f, {0, 0, 0.6f});
  float incoming = 0.0f, fastest = 0.0f;
  Vector3_float shot, face;
  for (int frame = 0; frame < 16; ++frame) {
    if (incoming == 0.0f && ball.m_position.z > -0.055f) {
      incoming = ball.m_velocity.length();
      table.flipper.setPower(1.0f);
    }
    table.scene.step(1.0f / 60.0f);
    if (incoming > 0.0f && ball.m_velocity.length() > fastest) {
      fastest = ball.m_velocity.length();
      shot = ball.m_velocity;
      face = table.arm->m_matrix.getColumn(1);  // the bat face's outward normal
    }
  }
  ASSERT_GT(incoming, 0.6f);
  EXPECT_GT(fastest, 2.0f * incoming);
  // Off the face of the raised bat, up the playfield.
  EXPECT_GT(dot(shot / fastest, face), 0.95f);
  EXPECT_LT(shot.z, -0.5f * fastest);
  EXPECT_LT(ball.m_position.z, -0.1f);
  EXPECT_EQ(table.arm->m_angle, table.arm->m_maxAngle);
}

TEST(PhysicsArm, StateRecordRoundTrip) {
  // The arm alone: its body record, then its own fields.
  {
    FlipperTable table(kTableGravity);
    table.flipper.setPower(1.0f);
    table.scene.step(0.01f);
    Arm& arm = *table.arm;
    ASSERT_GT(arm.m_angle, 0.0f);
    ASSERT_LT(arm.m_angle, arm.m_maxAngle);
    arm.m_reserved[0] = 7;
    arm.m_reserved[1] = 9;
    arm.m_powerFactor = 1.25f;
    rvtest::StringOutputStream out;
    table.scene.saveState(out);
    const std::string& bytes = out.text();
    // The floor's and the arm's body records, the arm's 20 bytes, the
    // scene's 36 and its generator's 4.
    ASSERT_EQ(bytes.size(), size_t(81 + 81 + 20 + 36 + 4));
    const char* record = bytes.data() + 81 + 81;
    auto f32At = [](const char* p) {
      u32 v = 0;
      for (int i = 0; i < 4; ++i) v |= u32(u8(p[i])) << (8 * i);
      return std::bit_cast<float>(v);
    };
    EXPECT_EQ(f32At(record), arm.m_angularSpeed);
    EXPECT_EQ(f32At(record + 4), arm.m_angle);
    EXPECT_EQ(std::string(record + 8, 4), std::string("\x01\x07\x09\x01", 4));  // held, reserved, powered
    EXPECT_EQ(f32At(record + 12), 1.25f);
    EXPECT_EQ(std::bit_cast<u32>(f32At(record + 16)), arm.m_random.state());

    FlipperTable other(kTableGravity);
    Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
    ASSERT_TRUE(other.scene.eloadState(in));
    EXPECT_EQ(other.arm->m_angle, arm.m_angle);
    EXPECT_EQ(other.arm->m_reserved[1], 9);
    EXPECT_EQ(other.arm->m_powerFactor, 1.25f);
    EXPECT_EQ(other.arm->m_random.state(), arm.m_random.state());
    EXPECT_EQ(other.arm->m_angularVelocity, arm.m_angularVelocity);
    rvtest::StringOutputStream again;
    other.scene.saveState(again);
    EXPECT_TRUE(again.text() == bytes);
  }

  // A resumed shot runs on exactly as the uninterrupted one.
  auto shot = [](FlipperTable& table) -> Ball& {
    return table.addRollingBall(0.045f, -0.07f, {0, 0, 0.6f});
  };
  FlipperTable uninterrupted;
  shot(uninterrupted);
  uninterrupted.flipper.setPower(1.0f);
  uninterrupted.run(0.05f);
  rvtest::StringOutputStream middle;
  uninterrupted.scene.saveState(middle);
  uninterrupted.run(0.1f);
  rvtest::StringOutputStream end;
  uninterrupted.scene.saveState(end);

  FlipperTable resumed;
  shot(resumed);
  Rv::MemoryInputStream in(middle.text().data(), s32(middle.text().size()));
  ASSERT_TRUE(resumed.scene.eloadState(in));
  resumed.flipper.power = 1.0f;
  resumed.run(0.1f);
  rvtest::StringOutputStream resumedEnd;
  resumed.scene.saveState(resumedEnd);
  EXPECT_TRUE(resumedEnd.text() == end.text());
  EXPECT_FALSE(middle.text() == end.text());
}

// An arm whose power and inertia are randomised draws from its own
// generator at every sub-step at rest and every contact: a game restored
// into a fresh table (whose generator has drawn nothing yet) plays on as
// the stored one would have, because the state carries the generator.
TEST(PhysicsArm, ARandomisedArmResumesAsItWouldHaveGoneOn) {
  const auto randomise = [](FlipperTable& table) {
    table.arm->m_accelerationUpRandomness = 0.3f;
    table.arm->m_momentOfInertiaInverseRandomness = 0.2f;
  };
  FlipperTable uninterrupted;
  randomise(uninterrupted);
  uninterrupted.run(0.2f);  // at rest: a draw every sub-step
  uninterrupted.addRollingBall(0.045f, -0.07f, {0, 0, 0.6f});
  rvtest::StringOutputStream middle;
  uninterrupted.scene.saveState(middle);
  uninterrupted.flipper.setPower(1.0f);
  uninterrupted.run(0.15f);
  rvtest::StringOutputStream end;
  uninterrupted.scene.saveState(end);

  FlipperTable resumed;
  randomise(resumed);
  resumed.addRollingBall(0.045f, -0.07f, {0, 0, 0.6f});
  Rv::MemoryInputStream in(middle.text().data(), s32(middle.text().size()));
  ASSERT_TRUE(resumed.scene.eloadState(in));
  resumed.flipper.setPower(1.0f);
  resumed.run(0.15f);
  rvtest::StringOutputStream resumedEnd;
  resumed.scene.saveState(resumedEnd);
  EXPECT_EQ(resumed.arm->m_powerFactor, uninterrupted.arm->m_powerFactor);
  EXPECT_TRUE(resumedEnd.text() == end.text());
}

}  // namespace
