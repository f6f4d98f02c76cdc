// Volume sensors, wire gates, point magnets, guide splines and the ball
// constraint calls, through the scene's frame.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/BallSpline.h"
#include "Physics/PointMagnet.h"
#include "Physics/PhysicsSphere.h"

#include "support/PhysicsDoubles.h"
#include "support/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Physics::Ball;
using Physics::Scene;
using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::PhysicsWorld;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sphere sensor at a point, registered the way the table host does.
struct SphereSensorAt {
  Physics::Sphere sphere;
  rvtest::FakeSceneNode node{"sensor"};
  Physics::Sensor sensor;
  SphereSensorAt(Scene& scene, const Point3_float& at, float radius) : sphere(radius, 1) {
    node.setTranslation(at);
    sensor.setCollidable(sphere);
    sensor.setNode(&node);
    scene.add(sensor);
  }
};

struct Bits {
  u32 inside, entered, leaved;
  bool operator==(const Bits&) const = default;
};
Bits bitsOf(const Physics::SensorBase& s) { return {s.inside(), s.entered(), s.leaved()}; }
std::ostream& operator<<(std::ostream& o, const Bits& b) {
  return o << "inside " << b.inside << " entered " << b.entered << " leaved " << b.leaved;
}

TEST(PhysicsSensor, BitsDescribeFramesNotSubSteps) {
  PhysicsWorld world({0, 0, 0});
  const float dt = 0.012f;
  const s32 n = Scene::subStepCount(dt, world.scene.subStep());
  const float h = dt / float(n);
  // A small fast ball meets a small sensor in the fifth sub-step only: it
  // moves 4 h (about 4.8 mm) a sub-step and the two reach 2 mm.
  Ball& fast = world.addBall({-0.05f, 0, 0}, {4.0f, 0, 0}, 0.001f);
  SphereSensorAt brief(world.scene, {-0.05f + 5.0f * h * 4.0f, 0, 0}, 0.001f);
  // A resting ball inside a large sensor.
  Ball& resting = world.addBall({0, 1, 0});
  SphereSensorAt large(world.scene, {0.01f, 1, 0}, 0.05f);

  const u32 a = fast.m_bit, b = resting.m_bit;
  const Bits briefFrames[] = {{a, a, 0}, {0, 0, a}, {0, 0, 0}};
  const Bits largeFrames[] = {{b, b, 0}, {b, 0, 0}, {0, 0, b}};
  for (int frame = 0; frame < 3; ++frame) {
    if (frame == 2) resting.m_position = {0.5f, 1, 0};
    world.scene.step(dt);
    EXPECT_EQ(bitsOf(brief.sensor), briefFrames[frame]) << "frame " << frame;
    EXPECT_EQ(bitsOf(large.sensor), largeFrames[frame]) << "frame " << frame;
  }
  // A full reset forgets the previous frame.
  world.scene.reset(true);
  EXPECT_EQ(bitsOf(large.sensor), (Bits{0, 0, 0}));
}

TEST(PhysicsSensor, MeshSensorsNeedATouchingTriangle) {
  PhysicsWorld world({0, 0, 0});
  auto mesh = rvtest::makeMesh(rvtest::floorTriangles(-0.05, -0.05, 0.05, 0.05, 0.0, 1));
  rvtest::FakeSceneNode node("meshSensor");
  Rv::Matrix_float pose;
  pose.rotateZ_float(0.3f);  // tilted: the test runs in the sensor's frame
  pose.setTranslation(Point3_float(0.2f, 0.1f, 0.0f));
  node.setWorldMatrix(pose);
  Physics::Sensor sensor;
  sensor.setCollidable(*mesh);
  sensor.setNode(&node);
  world.scene.add(sensor);
  auto at = [&](float x, float y, float z) { return pose.transformPoint(Point3_float(x, y, z)); };
  Ball& touching = world.addBall(at(0.01f, 0.012f, 0.0f));
  Ball& above = world.addBall(at(-0.02f, 0.02f, 0.02f));  // within the bounds, off the plane
  Ball& below = world.addBall(at(0.03f, -0.01f, -0.03f));
  world.scene.step(0.005f);
  EXPECT_EQ(sensor.inside(), touching.m_bit | below.m_bit);
  EXPECT_EQ(sensor.inside() & above.m_bit, 0u);
  EXPECT_EQ(world.scene.meshSensors().count(), 1);
}

// The wire of the gate tests: a bar 4 cm below the hinge axis, across x.
struct WireGate {
  rvtest::FakeSceneNode node{"wire"};
  Physics::WireSensor wire;
  WireGate(Scene& scene, s32 steps, bool reportWhileDeflected) {
    Rv::Matrix_float pose;
    pose.setTranslation(Point3_float(0.1f, 0.05f, 0.2f));
    node.setWorldMatrix(pose);
    wire.m_stepCount = steps;
    wire.m_reportWhileDeflected = reportWhileDeflected ? 1 : 0;
    wire.m_a = {-0.03f, -0.04f, 0.0f};
    wire.m_b = {0.0f, -0.04f, 0.0f};
    wire.m_c = {0.03f, -0.04f, 0.0f};
    wire.setTransformable(node);
    scene.add(wire);
  }
  Point3_float world(float x, float y, float z) const { return wire.m_matrix.transformPoint(Point3_float(x, y, z)); }
};

TEST(PhysicsWireSensor, DeflectionStepsAndReports) {
  // The first step at which the swung bar clears a ball 5 mm in front of
  // it, from the geometry: the bar at (y, z) = -0.04 (cos a, sin a).
  s32 expected = 0;
  for (s32 k = 1; k < 38 && expected == 0; ++k) {
    const double a = k * kPi / 76.0;
    if (std::hypot(-0.04 + 0.04 * std::cos(a), -0.005 + 0.04 * std::sin(a)) > 0.0135) expected = k;
  }
  ASSERT_EQ(expected, 12);

  for (bool report : {true, false}) {
    PhysicsWorld world({0, 0, 0});
    WireGate gate(world.scene, Physics::WireSensor::kMaxSteps, report);
    const Rv::Matrix_float bound = gate.wire.m_matrix;
    Ball& pushing = world.addBall(gate.world(0.0f, -0.04f, -0.005f));
    Ball& away = world.addBall(gate.world(0.0f, 0.1f, 0.0f));  // never near the wire
    world.scene.step(0.005f);
    EXPECT_EQ(gate.wire.m_step, expected);
    // While deflected, every ball tested counts when the gate reports so.
    EXPECT_EQ(gate.wire.inside(), pushing.m_bit | (report ? away.m_bit : 0u)) << report;
    const float angle = float(expected) * 0.0413367f;
    const Vector3_float y = gate.node.matrix().getColumn(1);
    EXPECT_NEAR(y.y, std::cos(angle), 1e-6f);
    EXPECT_NEAR(y.z, std::sin(angle), 1e-6f);
    EXPECT_EQ(gate.node.translation(), bound.getTranslation());

    // Recomputed every frame: with the ball gone the wire hangs again.
    pushing.m_position = gate.world(0.0f, 0.3f, 0.0f);
    world.scene.step(0.005f);
    EXPECT_EQ(gate.wire.m_step, 0);
    EXPECT_EQ(gate.wire.leaved(), pushing.m_bit | (report ? away.m_bit : 0u));
    EXPECT_EQ(gate.node.matrix(), bound);
  }
}

TEST(PhysicsWireSensor, OneStepReportsButDoesNotSwing) {
  PhysicsWorld world({0, 0, 0});
  WireGate gate(world.scene, 1, true);
  const Rv::Matrix_float bound = gate.wire.m_matrix;
  Ball& pushing = world.addBall(gate.world(0.0f, -0.04f, -0.005f));
  world.addBall(gate.world(0.0f, 0.1f, 0.0f));
  world.scene.step(0.005f);
  EXPECT_EQ(gate.wire.inside(), pushing.m_bit);
  EXPECT_EQ(gate.wire.m_step, 0);
  EXPECT_EQ(gate.node.matrix(), bound);
}

// --- Point magnet.

struct MagnetAt {
  rvtest::FakeSceneNode node{"magnet"};
  Physics::PointMagnet magnet;
  MagnetAt(Scene& scene, const Point3_float& at, float strength) {
    node.setTranslation(at);
    magnet.m_node = &node;
    magnet.m_strength = strength;
    scene.add(magnet);
  }
};

TEST(PhysicsMagnet, InverseSquarePull) {
  PhysicsWorld world({0, 0, 0});
  world.scene.setSubStep(0.01f);
  const float S = 0.002f, h = 0.01f;
  MagnetAt magnet(world.scene, {0, 0, 0}, S);
  // Single sub-steps of h: the pull is the only force, and moves the ball
  // by S P h^2 / q with P = 0.5.
  struct Case {
    Point3_float at;
    float q;  // the squared distance the pull divides by
  };
  const Case cases[] = {{{0.1f, 0, 0}, 0.01f}, {{0, 0.2f, 0}, 0.04f}, {{0, 0, -0.0005f}, 1e-6f} /* floored */};
  for (const Case& c : cases) {
    Ball& ball = world.addBall(c.at);
    const Vector3_float u = (Point3_float() - c.at).getNormalized();
    world.scene.step(h);
    const Vector3_float dv = ball.m_velocity;
    const Vector3_float dp = ball.m_position - c.at;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(dv[i], S * h / c.q * u[i], 1e-6f * S * h / c.q) << i;
      EXPECT_NEAR(dp[i], S * 0.5f * h * h / c.q * u[i], 3e-8f + 1e-3f * S * h * h / c.q) << i;
    }
    ball.m_active = 0;  // out of the way of the next case
  }
  // Twice the distance, a quarter of the pull.
  EXPECT_NEAR(world.balls[0]->m_velocity.length() / world.balls[1]->m_velocity.length(), 4.0f, 1e-4f);
}

TEST(PhysicsMagnet, NoPullWithoutStrengthMaskOrDirection) {
  PhysicsWorld world({0, 0, 0});
  MagnetAt weak(world.scene, {0, 0, 0}, 1e-15f);
  Ball& near = world.addBall({0.01f, 0, 0});
  Ball& centred = world.addBall({0.5f, 0.5f, 0.5f});
  MagnetAt atCentre(world.scene, {0.5f, 0.5f, 0.5f}, 1.0f);
  Ball& unmasked = world.addBall({0.6f, 0.5f, 0.5f});
  atCentre.magnet.m_ballMask = centred.m_bit;
  world.run(0.05f);
  EXPECT_EQ(near.m_position, Point3_float(0.01f, 0, 0));
  EXPECT_EQ(near.m_velocity, Vector3_float());
  // Exactly at the centre there is no direction to pull in: no NaN.
  EXPECT_EQ(centred.m_position, Point3_float(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(centred.m_velocity, Vector3_float());
  EXPECT_EQ(unmasked.m_velocity, Vector3_float());
}

// --- Guide splines.

struct SplineOf {
  rvtest::FakeSceneNode node{"ramp"};
  Physics::BallSpline spline;
  SplineOf(Scene& scene, const std::vector<Point3_float>& points, s32 material = 5) {
    for (size_t i = 1; i < points.size(); ++i) spline.addSegment(points[i - 1], points[i]);
    spline.m_material = material;
    spline.m_node = &node;
    scene.add(spline);
  }
};

TEST(PhysicsSpline, SegmentsFromPolylinePoints) {
  Physics::BallSpline spline;
  spline.addSegment({0, 0, 0}, {0.3f, 0.4f, 0});
  spline.addSegment({0.3f, 0.4f, 0}, {0.3f, 0.4f, 0});  // coincident: no direction instead of NaN
  ASSERT_EQ(spline.m_segments.count(), 2);
  EXPECT_EQ(spline.m_segments[0].start, Point3_float(0, 0, 0));
  EXPECT_NEAR(spline.m_segments[0].length, 0.5f, 1e-7f);
  EXPECT_NEAR(spline.m_segments[0].direction.x, 0.6f, 1e-7f);
  EXPECT_NEAR(spline.m_segments[0].direction.y, 0.8f, 1e-7f);
  EXPECT_EQ(spline.m_segments[1].direction, Vector3_float());
  EXPECT_EQ(spline.m_segments[1].length, 0.0f);
}

TEST(PhysicsSpline, EndBounceUsesTheEndMaterial) {
  // In many placements of the polyline: the spline is applied twice per
  // sub-step, and the second time the ball, put on the end point, may lie a
  // rounding error beyond it; it must not be bounced out again.
  for (int placement = 0; placement < 40; ++placement) {
    PhysicsWorld world({0, -9.81f, 0});
    world.setMaterial(5, 0.5f, 0, 0);
    SplineOf ramp(world.scene, {{0, 0.1f, 0}, {0.1f, 0.1f, 0}, {0.2f, 0.1f, 0.01f * float(placement)}});
    Rv::Matrix_float pose;
    pose.rotateY_float(0.1f * float(placement));
    pose.rotateX_float(0.07f * float(placement));
    pose.setTranslation(Point3_float(0.3f, 0.0f, -0.2f));
    ramp.node.setWorldMatrix(pose);
    const Physics::BallSpline::Segment& last = ramp.spline.m_segments[1];
    const Point3_float end = pose.transformPoint(last.start + last.direction * last.length);
    const Vector3_float along = pose.transformVector(last.direction);
    Ball& ball = world.addBall(end - along * 0.001f, along * 2.0f);
    ball.setSpline(&ramp.spline);
    const float h = 0.001f;
    world.scene.step(h);  // one sub-step runs past the end
    EXPECT_NEAR(distance(ball.m_position, end), 0.0f, 1e-6f) << placement;
    // Back with half the speed, plus the sub-step's gravity along the line.
    const Vector3_float expected = along * (-1.0f + h * dot(along, world.scene.gravity()));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ball.m_velocity[i], expected[i], 1e-5f) << placement;
    if (placement > 0) continue;
    // Rolling about the horizontal axis across the motion.
    EXPECT_NEAR(ball.m_angularVelocity.length(), 1.0f / ball.m_radius, 1e-2f);
    EXPECT_NEAR(dot(ball.m_angularVelocity, ball.m_velocity), 0.0f, 1e-4f);
    EXPECT_EQ(ball.m_angularVelocity.y, 0.0f);
    // And the ball comes back along the polyline.
    world.run(0.05f);
    EXPECT_NEAR(distance(ball.m_position, pose.transformPoint(Point3_float(0.15f, 0.1f, 0))), 0.0f, 1e-3f);
  }
}

TEST(PhysicsSpline, SpeedCarriesOverACornerAndPastSegmentsWithoutDirection) {
  for (bool withCoincidentPoint : {false, true}) {
    PhysicsWorld world({0, 0, 0});
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    const Point3_float corner(0.1f, 0, 0);
    const Point3_float end = corner + Vector3_float(c, 0, s) * 0.2f;
    std::vector<Point3_float> points = {{0, 0, 0}, corner, end};
    if (withCoincidentPoint) points.insert(points.begin() + 1, corner);
    SplineOf ramp(world.scene, points);
    Ball& ball = world.addBall({0.09f, 0, 0}, {1.0f, 0, 0});
    ball.setSpline(&ramp.spline);
    world.run(0.02f);  // 1 cm to the corner, then 1 cm beyond
    // Along the new segment, with the speed's share along it.
    EXPECT_NEAR(ball.m_velocity.length(), c, 1e-3f) << withCoincidentPoint;
    EXPECT_NEAR(ball.m_velocity.z / ball.m_velocity.x, s / c, 1e-4f);
    const Vector3_float offset = ball.m_position - corner;
    EXPECT_NEAR(cross(offset, Vector3_float(c, 0, s)).length(), 0.0f, 1e-6f);
    EXPECT_GT(dot(offset, Vector3_float(c, 0, s)), 0.005f);
  }
}

TEST(PhysicsSpline, SplineOfOnlyCoincidentPointsLeavesTheBallAlone) {
  PhysicsWorld world({0, 0, 0});
  SplineOf point(world.scene, {{0, 0, 0}, {0, 0, 0}});
  Ball& ball = world.addBall({0.01f, 0, 0}, {0.5f, 0, 0});
  ball.setSpline(&point.spline);
  world.run(0.02f);
  EXPECT_TRUE(std::isfinite(ball.m_position.x));
  EXPECT_EQ(ball.m_velocity, Vector3_float(0.5f, 0, 0));
}

TEST(PhysicsSpline, AttachedBallsMeetNoBodiesButSensorsAndBalls) {
  PhysicsWorld world({0, 0, 0});
  Physics::RigidBody* floor = world.addBody(rvtest::floorTriangles(-0.5, -0.5, 0.5, 0.5));
  floor->m_contactThreshold = -1.0f;  // records every contact
  // The polyline runs 1.5 mm deep in the floor; the other ball rests on it.
  SplineOf ramp(world.scene, {{-0.1f, 0.012f, 0}, {0.3f, 0.012f, 0}});
  SphereSensorAt sensor(world.scene, {0.1f, 0.012f, 0}, 0.01f);
  Ball& guided = world.addBall({-0.05f, 0.012f, 0}, {2.0f, 0, 0});
  guided.setSpline(&ramp.spline);
  Ball& other = world.addBall({0.15f, 0.0135f, 0.0f});
  u32 seen = 0;
  s32 floorContacts = 0;
  for (int i = 0; i < 10; ++i) {
    world.scene.step(0.01f);
    seen |= sensor.sensor.inside();
    for (const Physics::Contact& contact : floor->m_contacts) floorContacts += contact.ball == &guided ? 1 : 0;
  }
  EXPECT_EQ(floorContacts, 0);
  EXPECT_TRUE(seen & guided.m_bit);
  EXPECT_GT(other.m_velocity.x, 0.5f);  // knocked on by the guided ball
}

// --- Constraints.

TEST(PhysicsConstraint, AppliedTwiceEverySubStepAndActualizedOncePerFrame) {
  PhysicsWorld world({0, 0, 0});
  Ball& ball = world.addBall({0, 0, 0});
  rvtest::RecordingConstraint first, second;
  rvtest::RecordingConstraint more[3];
  EXPECT_TRUE(ball.addConstraint(first));
  EXPECT_TRUE(ball.addConstraint(second));
  EXPECT_TRUE(ball.addConstraint(more[0]));
  EXPECT_TRUE(ball.addConstraint(more[1]));
  EXPECT_FALSE(ball.addConstraint(more[2]));  // four places
  ball.removeConstraint(more[0]);
  ball.removeConstraint(more[1]);
  EXPECT_EQ(ball.m_constraintCount, 2);
  EXPECT_EQ(ball.m_constraints[1], &second);

  const float dt = 0.01f;
  const s32 n = Scene::subStepCount(dt, world.scene.subStep());
  world.scene.step(dt);
  EXPECT_EQ(first.applyCalls, 2 * n);
  EXPECT_EQ(second.applyCalls, 2 * n);
  EXPECT_EQ(first.actualizeCalls, 1);
  EXPECT_EQ(more[0].applyCalls, 0);

  ball.m_active = 0;  // an inactive ball's constraints rest
  world.scene.step(dt);
  EXPECT_EQ(first.applyCalls, 2 * n);
  EXPECT_EQ(first.actualizeCalls, 1);
}

}  // namespace
