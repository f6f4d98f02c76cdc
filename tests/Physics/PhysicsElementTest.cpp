// The playfield element bodies other than the flipper: spinner, diverter,
// vari-target, pop bumper, slingshot, animated spring and the pendulum
// constraint; what happens without a direction; and a table of all of
// them, its state stream and its frames without allocation.
#include "Physics/AnimatedSpring.h"
#include "Physics/Bumper.h"
#include "Physics/Diverter.h"
#include "Physics/HalfSlingShot.h"
#include "Physics/PendulumBallConstraint.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSphere.h"
#include "Physics/Spinner.h"
#include "Physics/VariTarget.h"

#include "support/AllocationCounter.h"
#include "support/ElementObjects.h"
#include "support/PhysicsWorld.h"
#include "support/TestStreams.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

using Physics::Ball;
using Physics::Scene;
using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::PhysicsWorld;

namespace {

constexpr float kPi = 3.14159265358979f;

std::string stateOf(Scene& scene) {
  rvtest::StringOutputStream out;
  scene.saveState(out);
  return out.text();
}

bool loadInto(Scene& scene, const std::string& state) {
  Rv::MemoryInputStream in(state.data(), s32(state.size()));
  return scene.eloadState(in);
}

bool finite(const Vector3_float& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Point3_float& p) { return finite(Vector3_float(p)); }

Rv::Matrix_float at(float x, float y, float z) {
  Rv::Matrix_float m;
  m.setTranslation(Point3_float(x, y, z));
  return m;
}

// A flap hanging 5 cm below its hinge, the local x axis.
rvtest::MeshTriangles flapTriangles() {
  const double lo[3] = {-0.02, -0.05, -0.001}, hi[3] = {0.02, 0.0, 0.001};
  return rvtest::boxTriangles(lo, hi);
}

// --- Spinner.

TEST(PhysicsSpinner, ALimitCrossedTheEnabledWayStopsAndBouncesTheFlap) {
  struct Case {
    float limit;
    float speed;       // initial, rad/s
    bool positiveBit;  // else the negative-direction bit
    bool caught;
  };
  const Case cases[] = {
      {0.5f, 10.0f, true, true},     // up through the limit, stopped
      {0.5f, 10.0f, false, false},   // the other direction's bit lets it pass
      {-0.5f, -10.0f, false, true},  // down through it
      {-0.5f, -10.0f, true, false},
  };
  for (const Case& c : cases) {
    PhysicsWorld world({0, -9.81f, 0});
    rvtest::SpinnerObject object;
    rvtest::SpinnerObject::Properties p;
    p.mass = 0.0f;  // no gravity torque
    p.limitAngle[0] = c.limit;
    p.limitBounce[0] = 0.5f;
    Spinner& spinner = object.initializeGeometry(world, flapTriangles(), at(0, 0.06f, 0), p);
    EXPECT_EQ(spinner.m_flags, 0u);  // nothing enabled by the object
    rvtest::SpinnerInterface interface(spinner);
    if (c.positiveBit) {
      interface.enableLimit1(0);
    } else {
      interface.enableLimit0(0);
    }
    spinner.m_angularVelocity = {c.speed, 0, 0};
    bool caught = false;
    for (int step = 0; step < 100 && !caught; ++step) {
      world.scene.step(0.0012f);
      if (spinner.m_angularVelocity.x * c.speed >= 0.0f) continue;
      caught = true;
      // Set just inside the limit, coming back at half the speed.
      const float inside = c.speed > 0.0f ? c.limit - 1e-4f : c.limit + 1e-4f;
      EXPECT_NEAR(spinner.angle(), inside, 2e-6f);
      EXPECT_NEAR(spinner.m_angularVelocity.x, -0.5f * c.speed, 1e-4f);
    }
    EXPECT_EQ(caught, c.caught) << c.limit << " " << c.positiveBit;
    if (!caught) {
      EXPECT_GT(std::fabs(spinner.angle()), 0.6f);
    }
  }
}

TEST(PhysicsSpinner, RevolutionsAreCountedBothWays) {
  for (float speed : {20.0f * kPi, -20.0f * kPi}) {
    PhysicsWorld world({0, -9.81f, 0});
    rvtest::SpinnerObject object;
    rvtest::SpinnerObject::Properties p;
    p.mass = 0.0f;
    Spinner& spinner = object.initializeGeometry(world, flapTriangles(), at(0, 0.06f, 0), p);
    spinner.m_angularVelocity = {speed, 0, 0};
    world.run(0.33f);  // 3.3 turns
    EXPECT_EQ(spinner.m_revolutions, 3) << speed;
    EXPECT_NEAR(spinner.rotation(), speed > 0 ? 0.3f : 0.7f, 0.02f);

    // The object's reset stops it and switches springs and limits off,
    // not the lock; a full reset counts from 0 at the rest pose.
    spinner.m_flags = Spinner::kLocked | Spinner::detentBit(3) | Spinner::positiveLimitBit(7);
    object.reset();
    EXPECT_EQ(spinner.m_flags, Spinner::kLocked);
    EXPECT_EQ(spinner.m_angularVelocity, Vector3_float());
    world.scene.reset(true);
    EXPECT_EQ(spinner.m_revolutions, 0);
    EXPECT_EQ(spinner.m_flags, 0u);
    EXPECT_EQ(spinner.angle(), 0.0f);
  }
}

TEST(PhysicsSpinner, DetentsGravityAndTheLock) {
  PhysicsWorld world({0, -9.81f, 0});
  rvtest::SpinnerObject object;
  rvtest::SpinnerObject::Properties p;
  p.mass = 0.0f;
  p.friction[1] = 30.0f;  // well damped
  p.springAngle[2] = 0.8f;
  p.springStrength[2] = 400.0f;
  p.limitAngle[5] = -1.9e38f;  // undefined: left as it was
  Spinner& spinner = object.initializeGeometry(world, flapTriangles(), at(0, 0.06f, 0), p);
  EXPECT_EQ(spinner.m_detents[2].angle, 0.8f);
  EXPECT_EQ(spinner.m_limits[5].angle, 0.0f);
  rvtest::SpinnerInterface interface(spinner);
  interface.springEnable[2] = true;
  interface.set(true);  // switched on: the stored enables become the bits
  EXPECT_EQ(spinner.m_flags, Spinner::detentBit(2));
  world.run(0.5f);
  EXPECT_NEAR(spinner.angle(), 0.8f, 1e-3f);  // pulled to the detent's angle

  // With mass, gravity hangs the flap back down (below its hinge).
  interface.disableSpring(2);
  spinner.m_mass = 0.02f;
  spinner.m_centerOfMass = 0.025f;
  world.run(0.5f);
  EXPECT_NEAR(spinner.angle(), 0.0f, 0.02f);

  // Locked, it stands, and a ball meets a wall.
  interface.lock();
  spinner.m_angularVelocity = Vector3_float();
  Ball& ball = world.addBall({0, 0.035f, -0.05f}, {0, 0, 1.0f});
  ball.m_gravityMultiplier = 0.0f;
  world.setMaterial(2, 0.5f, 0, 0);
  const float before = spinner.angle();
  world.run(0.1f);
  EXPECT_EQ(spinner.angle(), before);
  EXPECT_NEAR(ball.m_velocity.z, -0.5f, 1e-3f);
}

TEST(PhysicsSpinner, ABallHitKeepsTheAngularMomentumAboutTheAxis) {
  PhysicsWorld world({0, 0, 0});
  world.setMaterial(2, 0.5f, 0, 0);
  rvtest::SpinnerObject object;
  rvtest::SpinnerObject::Properties p;
  p.momentOfInertiaInverse = 2e4f;
  p.contactRegistrationVelocity = 0.5f;
  Spinner& spinner = object.initializeGeometry(world, flapTriangles(), at(0, 0.06f, 0), p);
  Ball& ball = world.addBall({0, 0.03f, -0.05f}, {0, 0, 1.0f});
  // About the hinge (x through y = 0.06): I w + m ((p - hinge) x v).x.
  auto momentum = [&] {
    const Vector3_float r = ball.m_position - Point3_float(0, 0.06f, 0);
    return spinner.m_angularVelocity.x / p.momentOfInertiaInverse + cross(r, ball.m_velocity).x / ball.m_inverseMass;
  };
  const float before = momentum();
  s32 contacts = 0;
  for (int frame = 0; frame < 6; ++frame) {
    world.scene.step(0.01f);
    contacts += spinner.m_contacts.count();
  }
  EXPECT_LT(spinner.m_angularVelocity.x, -1.0f);  // the bottom swung away from the ball
  EXPECT_LT(ball.m_velocity.z, 0.9f);
  EXPECT_NEAR(momentum(), before, 1e-3f * std::fabs(before));
  EXPECT_GT(contacts, 0);
}

// --- Diverter.

TEST(PhysicsDiverter, OneWayStopsAtTheHangingAngle) {
  struct Case {
    bool state0, state1;
    float speed;  // the ball's, along z
    bool wall;
  };
  const Case cases[] = {
      {true, false, 1.0f, true},    // pushing it down through the hanging angle
      {true, false, -1.0f, false},  // the other way it swings
      {false, true, -1.0f, true},
      {false, true, 1.0f, false},
      {false, false, 1.0f, false},
  };
  for (const Case& c : cases) {
    PhysicsWorld world({0, -9.81f, 0});
    world.setMaterial(2, 0.5f, 0, 0);
    rvtest::DiverterObject object;
    rvtest::DiverterObject::Properties p;
    p.state0 = c.state0;
    p.state1 = c.state1;
    Diverter& diverter = object.initializeGeometry(world, flapTriangles(), at(0, 0.06f, 0), p);
    Ball& ball = world.addBall({0, 0.03f, c.speed > 0 ? -0.05f : 0.05f}, {0, 0, c.speed});
    ball.m_gravityMultiplier = 0.0f;
    float widest = 0.0f;
    for (int frame = 0; frame < 8; ++frame) {
      world.scene.step(0.01f);
      widest = std::fmax(widest, std::fabs(diverter.angle()));
    }
    if (c.wall) {
      EXPECT_LT(widest, 1e-5f) << c.state0 << c.state1 << c.speed;
      EXPECT_NEAR(ball.m_velocity.z, -0.5f * c.speed, 1e-3f);  // a static bounce
    } else {
      EXPECT_GT(widest, 0.3f) << c.state0 << c.state1 << c.speed;
      EXPECT_GT(ball.m_velocity.z * c.speed, 0.0f);  // through, slowed
    }
  }
}

TEST(PhysicsDiverter, GravitySwingsItBackAndStopsAtAQuarterTurn) {
  PhysicsWorld world({0, -9.81f, 0});
  rvtest::DiverterObject object;
  rvtest::DiverterObject::Properties p;
  p.friction[1] = 2.0f;
  p.state0 = true;  // swinging back down through the hanging angle stops it there
  Diverter& diverter = object.initializeGeometry(world, flapTriangles(), at(0, 0.06f, 0), p);
  diverter.m_angularVelocity = {8.0f, 0, 0};
  float widest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    world.scene.step(0.01f);
    widest = std::fmax(widest, diverter.angle());
  }
  EXPECT_GT(widest, 0.5f);
  EXPECT_EQ(diverter.angle(), 0.0f);
  EXPECT_EQ(diverter.m_angularVelocity, Vector3_float());

  // Far too fast: stopped a quarter turn up, in the sub-step it got there.
  diverter.m_angularVelocity = {400.0f, 0, 0};
  for (int step = 0; step < 10 && diverter.m_angularVelocity.x != 0.0f; ++step) world.scene.step(0.0012f);
  EXPECT_EQ(diverter.m_angularVelocity, Vector3_float());
  EXPECT_NEAR(diverter.angle(), 1.5698f, 1e-5f);
}

// --- Vari-target.

TEST(PhysicsVariTarget, StaysBackWhileLocked) {
  PhysicsWorld world({0, 0, 0});
  world.setMaterial(2, 0.3f, 0, 0);
  rvtest::VariTargetObject object;
  rvtest::VariTargetObject::Properties p;  // lock 0.1 s, at most 2 cm back
  const double lo[3] = {0.0, -0.02, -0.02}, hi[3] = {0.005, 0.03, 0.02};
  VariTarget& target = object.initializeGeometry(world, rvtest::boxTriangles(lo, hi), at(0.1f, 0, 0), p);
  EXPECT_EQ(target.m_direction, Vector3_float(1, 0, 0));
  Ball& ball = world.addBall({0.05f, 0.0135f, 0}, {1.5f, 0, 0});

  const float dt = 0.005f;
  int hitFrame = -1, lastPush = -1;
  float held = 0.0f;
  for (int frame = 0; frame < 80; ++frame) {
    const float before = target.m_displacement;
    world.scene.step(dt);
    if (target.m_lockTimer > target.m_lockTime - dt) lastPush = frame;  // hit in this frame
    if (hitFrame < 0 && target.m_contacts.count() > 0) hitFrame = frame;
    EXPECT_LE(target.m_displacement, p.maxDistance);
    if (lastPush < 0) continue;
    const float since = float(frame - lastPush) * dt;
    if (since > 0.0f && since < p.lockTime - dt) {
      EXPECT_GE(target.m_displacement, before) << frame;  // never forward while locked
      held = target.m_displacement;
    }
  }
  ASSERT_GE(hitFrame, 0);
  EXPECT_GT(held, 0.005f);
  EXPECT_EQ(target.m_displacement, 0.0f);  // back at rest after the lock ran out
  EXPECT_LT(ball.m_velocity.x, 0.0f);
  EXPECT_EQ(target.translation(), Point3_float(0.1f, 0, 0));
}

// --- Bumper and slingshot.

// A ball against an effector in a single resolver call, with a chosen
// normal speed.
struct Hit {
  Ball ball;
  Physics::Contact contact;
  Hit(Scene& scene, Physics::RigidBodyBase& body, const Point3_float& point, const Vector3_float& normal, float speed) {
    ball.m_position = point - normal * Physics::kBallRadius;
    ball.m_startPosition = ball.m_position;
    ball.m_velocity = normal * speed;
    contact.ball = &ball;
    contact.body = &body;
    contact.point = point;
    contact.normal = normal;
    contact.relativeVelocity = ball.m_velocity;
    contact.normalSpeed = speed;
    contact.squaredDistance = Physics::kBallRadius * Physics::kBallRadius;
    contact.materialIndex = 2;
    contact.material = &scene.material(2);
  }
};

TEST(PhysicsBumper, KicksAtItsTriggerSpeedAndNotBelow) {
  PhysicsWorld world({0, 0, 0});
  world.setMaterial(2, 0.5f, 0, 0);
  rvtest::BumperObject object;
  rvtest::BumperObject::Properties p;  // trigger 0.5 m/s, kick 1 m/s
  Bumper& bumper = object.initializeGeometry(world, rvtest::prismTriangles(0.02, 0.0, 0.03), at(0.2f, 0, 0.1f), p);
  world.scene.step(0.001f);  // registered

  // The trigger speed itself kicks, just below it does not.
  for (float speed : {0.5f, std::nextafter(0.5f, 0.0f)}) {
    bumper.reset();
    Hit hit(world.scene, bumper, {0.18f, 0.0135f, 0.1f}, {1, 0, 0}, speed);
    bumper.m_resolver(bumper, world.scene, hit.contact, 0.001f, 1.0f);
    const bool fired = speed >= 0.5f;
    EXPECT_EQ(bumper.m_fired, fired ? 1 : 0);
    EXPECT_NEAR(hit.ball.m_velocity.x, -0.5f * speed - (fired ? 1.0f : 0.0f), 1e-6f);
    EXPECT_EQ(hit.ball.m_velocity.z, 0.0f);  // no randomness, no turn
  }

  // Through the scene: the kick away from the centre, the fired flag for
  // that frame, the contact recorded above the trigger speed.
  Ball& fast = world.addBall({0.12f, 0.0135f, 0.1f}, {1.0f, 0, 0});
  bool fired = false;
  for (int frame = 0; frame < 10 && !fired; ++frame) {
    world.scene.step(0.01f);
    fired = bumper.m_fired != 0;
  }
  ASSERT_TRUE(fired);
  EXPECT_EQ(bumper.m_contacts.count(), 1);
  EXPECT_NEAR(fast.m_velocity.x, -1.5f, 1e-3f);
  world.scene.step(0.01f);
  EXPECT_EQ(bumper.m_fired, 0);

  // Randomness turns the kick by up to 45 degrees, one draw of the scene's
  // generator per kick.
  bumper.m_randomness = 1.0f;
  bumper.m_kickSpeed = 2.0f;
  Rv::FastRandom expected = world.scene.random();
  const float U = expected.getFloat();
  Hit hit(world.scene, bumper, {0.18f, 0.0135f, 0.1f}, {1, 0, 0}, 1.0f);
  bumper.m_resolver(bumper, world.scene, hit.contact, 0.001f, 1.0f);
  EXPECT_EQ(world.scene.random().state(), expected.state());
  EXPECT_NEAR(hit.ball.m_velocity.z, 2.0f * (2.0f * U - 1.0f), 1e-5f);
  EXPECT_NEAR(hit.ball.m_velocity.x, -0.5f - 2.0f, 1e-5f);
}

TEST(PhysicsSlingShot, KicksFromThePositiveSideOnly) {
  struct Case {
    float lateral;  // where the ball hits along the node's x axis
    float trigger;
    bool fires;
  };
  const Case cases[] = {
      {0.03f, 0.01f, true},  {0.005f, 0.01f, false},  // 1 m/s x 5 mm is below 0.01
      {-0.03f, 0.01f, false}, {-0.03f, 0.0f, false}, {-0.03f, -1.0f, false},
  };
  for (const Case& c : cases) {
    PhysicsWorld world({0, 0, 0});
    world.setMaterial(2, 0.5f, 0, 0);
    rvtest::SlingShotObject object;
    rvtest::SlingShotObject::Properties p;
    p.trigger = c.trigger;
    p.kickPerMetre = 10.0f;
    // The kicking face looks along the node's z axis; the halves sit apart.
    const double lo[3] = {-0.05, 0.0, -0.003}, hi[3] = {0.05, 0.03, 0.0};
    object.initializeGeometry(world, rvtest::boxTriangles(lo, hi), at(0, 0, 0), at(0.5f, 0, 0), p);
    HalfSlingShot& half = *object.halves[0];
    Ball& ball = world.addBall({c.lateral, 0.0135f, 0.05f}, {0, 0, -1.0f});
    ball.m_gravityMultiplier = 0.0f;
    bool fired = false;
    for (int frame = 0; frame < 6; ++frame) {
      world.scene.step(0.01f);
      fired = fired || half.m_fired;
    }
    EXPECT_EQ(fired, c.fires) << c.lateral << " " << c.trigger;
    EXPECT_FALSE(object.halves[1]->m_fired);
    const float kick = c.fires ? 1.0f + 10.0f * c.lateral : 0.0f;
    EXPECT_NEAR(ball.m_velocity.z, 0.5f + kick, 1e-3f) << c.lateral;
  }
}

// --- Animated spring.

// A plunger node pushing along +z; its animation pulls it back 5 cm from
// position 0 (time 0) to position 1 (the end, at 2 s).
struct Plunger : PhysicsWorld {
  rvtest::FakeAnimationPlayer player{2.0f};
  rvtest::AnimatedSpringObject object;
  AnimatedSpring* spring = nullptr;
  Plunger() : PhysicsWorld({0, 0, 0}) {
    Rv::Matrix_float pose;
    pose.setColumn(0, Vector3_float(0, 0, 1));
    pose.setColumn(2, Vector3_float(-1, 0, 0));
    const double lo[3] = {-0.01, 0.0, -0.01}, hi[3] = {0.0, 0.03, 0.01};
    spring = &object.initializeGeometry(*this, rvtest::boxTriangles(lo, hi), pose, player);
    player.addChannel(nodeOf(*spring), {0, 0, 0}, {0, 0, -0.05f});
    scene.postInitialize();
  }
};

TEST(PhysicsAnimatedSpring, ReleaseFallsWithConstantAccelerationAndPushes) {
  Plunger plunger;
  AnimatedSpring& spring = *plunger.spring;
  EXPECT_EQ(spring.m_channel, 0);
  plunger.object.setTargetPosition(1.0f);  // pulled back at once
  EXPECT_EQ(spring.m_position, 1.0f);
  plunger.scene.step(0.0012f);
  EXPECT_NEAR(plunger.nodeOf(spring).translation().z, -0.05f, 1e-7f);
  EXPECT_EQ(spring.m_pushSpeed, 0.0f);

  // Released from rest: 1 = a t^2 / 2 with a = 16.
  plunger.object.setTargetPosition(0.0f);
  const float release = std::sqrt(2.0f / 16.0f);
  EXPECT_NEAR(spring.releaseTime(), release, 1e-6f);
  const float h = 0.0012f;
  float t = 0.0f;
  int arrival = -1;
  for (int step = 0; step < 400 && arrival < 0; ++step) {
    plunger.scene.step(h);
    t += h;
    EXPECT_GE(spring.m_position, 0.0f);
    if (spring.m_position == 0.0f) {
      arrival = step;
      break;
    }
    EXPECT_NEAR(spring.m_position, 1.0f - 8.0f * t * t, 1e-4f);
    EXPECT_NEAR(spring.m_pushSpeed, 4.0f * 4.0f * t, 1e-3f);  // sqrt(a) f t
    // The body pushes along the node's x axis; the animation moves the node.
    EXPECT_NEAR(spring.m_velocity.z, spring.m_pushSpeed, 1e-6f);
    EXPECT_NEAR(plunger.nodeOf(spring).translation().z, -0.05f * spring.m_position, 1e-6f);
    EXPECT_NEAR(spring.translation().z, -0.05f * spring.m_position, 1e-6f);
  }
  // It arrives in the sub-step that holds the release time, keeping the
  // push it reached there, and stops pushing in the next.
  ASSERT_GE(arrival, 0);
  EXPECT_GE(t, release);
  EXPECT_LT(t - h, release);
  EXPECT_NEAR(spring.m_pushSpeed, 16.0f * release, 1e-3f);
  plunger.scene.step(h);
  EXPECT_EQ(spring.m_pushSpeed, 0.0f);
  EXPECT_EQ(spring.m_velocity, Vector3_float());
}

// One step of the fall, bit for bit, with the default acceleration 16 and
// strength 4 and a step of 1/64 s, numbers chosen so that every value is
// exact in float: from rest, n steps leave the spring 1 - n^2/512 down with
// fall speed and push n/4; it arrives when the time to its target,
// dv / a with dv = sqrt(e^2 + 2 a d) - e, is within the step, and then pushes
// for that time only.
TEST(PhysicsAnimatedSpring, OneStepOfTheFallBitForBit) {
  struct Case {
    const char* name;
    float position, fall, push, target;
    float wantPosition, wantFall, wantPush;
  };
  const Case cases[] = {
      {"from rest", 1.0f, 0.0f, 0.0f, 0.0f, 0.998046875f, 0.25f, 0.25f},
      {"second step", 0.998046875f, 0.25f, 0.25f, 0.0f, 0.9921875f, 0.5f, 0.5f},
      {"third step", 0.9921875f, 0.5f, 0.5f, 0.0f, 0.982421875f, 0.75f, 0.75f},
      // d = 1/2048: dv = 1/8, arrives after 1/128 s, pushes 1/8 more.
      {"arrives within the step", 0.5f, 0.0f, 0.0f, 0.49951171875f, 0.49951171875f, 0.0f, 0.125f},
      // d = 1/512: dv = 1/4, arrives at the step's end exactly.
      {"arrives at its end", 0.5f, 0.0f, 0.0f, 0.498046875f, 0.498046875f, 0.0f, 0.25f},
      // Falling at 1/4, d = 5/2048: dv = 3/8 - 1/4, arrives after 1/128 s.
      {"arrives falling", 0.998046875f, 0.25f, 0.25f, 0.99560546875f, 0.99560546875f, 0.0f, 0.375f},
      {"at its target", 0.25f, 0.0f, 0.375f, 0.25f, 0.25f, 0.0f, 0.0f},
      {"above its position", 0.25f, 0.5f, 0.375f, 0.75f, 0.75f, 0.0f, 0.0f},
  };
  const float h = 1.0f / 64.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimatedSpring spring;
    spring.m_position = c.position;
    spring.m_releaseVelocity = c.fall;
    spring.m_pushSpeed = c.push;
    spring.m_targetPosition = c.target;
    spring.process(h);
    EXPECT_EQ(std::bit_cast<u32>(spring.m_position), std::bit_cast<u32>(c.wantPosition)) << spring.m_position;
    EXPECT_EQ(std::bit_cast<u32>(spring.m_releaseVelocity), std::bit_cast<u32>(c.wantFall)) << spring.m_releaseVelocity;
    EXPECT_EQ(std::bit_cast<u32>(spring.m_pushSpeed), std::bit_cast<u32>(c.wantPush)) << spring.m_pushSpeed;
    EXPECT_GE(spring.m_position, c.target);
  }

  // Taking dv itself for the time (dv <= h, then a push of dv k sqrt(a))
  // mixes a speed with a time: the spring would arrive only from closer
  // than h^2 / 2a (1/131072 here); from 1/2048 it would fall 3/2048 past
  // its target (below the clip's start when the target is 0) and snap back
  // a step later. The body takes the time dv / a, which is within h.
  const float a = 16.0f, d = 1.0f / 2048.0f;
  const float dv = std::sqrt(2.0f * a * d);
  EXPECT_GT(dv, h);
  const float fellTo = 0.5f - a * h * h / 2.0f;
  EXPECT_EQ(0.5f - d - fellTo, 3.0f / 2048.0f);
  EXPECT_LE(dv / a, h);
}

TEST(PhysicsAnimatedSpring, RecordIsBigEndian) {
  Plunger plunger;
  AnimatedSpring& spring = *plunger.spring;
  plunger.object.setTargetPosition(0.75f);
  plunger.object.setTargetPosition(0.25f);
  plunger.scene.step(0.05f);  // falling
  ASSERT_GT(spring.m_position, 0.25f);
  const std::string state = stateOf(plunger.scene);
  ASSERT_EQ(state.size(), size_t(81 + 24 + 36 + 4));  // the body record, the spring's, the scene's, its generator's
  auto beAt = [&](size_t i) {
    u32 v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | u8(state[81 + 4 * i + k]);
    return std::bit_cast<float>(v);
  };
  const float fields[6] = {4.0f, 16.0f, 0.25f, spring.m_position, spring.m_pushSpeed, spring.m_releaseVelocity};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(beAt(i), fields[i]) << i;

  Plunger other;
  const int applied = other.player.applyAllCalls;
  ASSERT_TRUE(loadInto(other.scene, state));
  EXPECT_EQ(other.spring->m_position, spring.m_position);
  EXPECT_EQ(other.spring->m_releaseVelocity, spring.m_releaseVelocity);
  // Loading poses the node at the loaded position.
  EXPECT_GT(other.player.applyAllCalls, applied);
  EXPECT_NEAR(other.nodeOf(*other.spring).translation().z, -0.05f * spring.m_position, 1e-7f);
  EXPECT_TRUE(stateOf(other.scene) == state);
}

// --- Pendulum constraint.

TEST(PhysicsPendulum, TheRopeKeepsTheBallWithinItsLengths) {
  rvtest::FakeSceneNode anchor("anchor");
  anchor.setTranslation({0, 0.5f, 0});
  PendulumBallConstraint rope;
  rope.m_anchor = &anchor;
  rope.m_minLength = 0.1f;
  rope.m_maxLength = 0.3f;

  Ball ball;
  ball.m_position = {0.4f, 0.5f, 0};  // too far
  ball.m_velocity = {1, 1, 0};
  ball.m_angularVelocity = {3, 0, 0};
  rope.apply(ball);
  EXPECT_NEAR(ball.m_position.x, 0.3f, 1e-6f);
  EXPECT_EQ(ball.m_velocity, Vector3_float(0, 1, 0));  // the radial part is gone
  EXPECT_EQ(ball.m_angularVelocity, Vector3_float());
  const Vector3_float x = ball.m_orientation.rotate(Vector3_float(1, 0, 0));
  EXPECT_NEAR(x.x, 1.0f, 1e-6f);                            // the ball's x axis along the rope
  EXPECT_NEAR(anchor.matrix().getColumn(2).x, 1.0f, 1e-6f);  // the anchor looks at it
  EXPECT_EQ(anchor.translation(), Point3_float(0, 0.5f, 0));

  ball.m_position = {0, 0.3f, 0};  // within the lengths: kept
  ball.m_velocity = {0.5f, -0.5f, 0};
  rope.apply(ball);
  EXPECT_NEAR(ball.m_position.y, 0.3f, 1e-6f);
  EXPECT_EQ(ball.m_velocity, Vector3_float(0.5f, -0.5f, 0));
  EXPECT_NEAR(anchor.matrix().getColumn(2).y, -1.0f, 1e-6f);

  // Through the scene: a swing under gravity never stretches the rope.
  PhysicsWorld world({0, -9.81f, 0});
  Ball& swinging = world.addBall({0.25f, 0.5f, 0});
  swinging.addConstraint(rope);
  float longest = 0.0f;
  for (int frame = 0; frame < 20; ++frame) {
    world.scene.step(0.01f);
    longest = std::fmax(longest, distance(swinging.m_position, Point3_float(0, 0.5f, 0)));
  }
  EXPECT_LE(longest, 0.3f + 1e-5f);
  EXPECT_LT(swinging.m_position.y, 0.4f);
}

TEST(PhysicsPendulum, ACentreBallHoldsTheOtherAndIsHeldInTurn) {
  Ball centre, ball;
  centre.m_position = {0, 0, 0};
  centre.m_velocity = {-1, 0, 0.5f};
  ball.m_position = {0.4f, 0, 0};
  ball.m_velocity = {1, 0, 0};
  PendulumBallConstraint rope;
  rope.m_centreBall = &centre;
  rope.m_minLength = 0.1f;
  rope.m_maxLength = 0.3f;
  rope.apply(ball);
  EXPECT_NEAR(centre.m_position.x, 0.05f, 1e-6f);  // both about their midpoint
  EXPECT_NEAR(ball.m_position.x, 0.35f, 1e-6f);
  EXPECT_EQ(centre.m_velocity, Vector3_float(0, 0, 0.5f));
  EXPECT_EQ(ball.m_velocity, Vector3_float());
}

// --- Without a direction (each would divide by a zero length).

TEST(PhysicsElementMends, NoDirectionGivesNoNaN) {
  // A flipper node whose z axis has no length: the arm has no axis to
  // turn about, and a ball hitting it keeps finite velocities.
  {
    PhysicsWorld world({0, -9.81f, 0});
    world.setMaterial(2, 0.5f, 0.2f, 0.1f);
    Rv::Matrix_float flat;
    flat.setColumn(2, Vector3_float(0, 0, 0));
    rvtest::FlipperObject flipper;
    const double lo[3] = {0.0, -0.008, -0.03}, hi[3] = {0.07, 0.008, 0.0};
    Arm& arm = flipper.initializeGeometry(world, rvtest::boxTriangles(lo, hi), flat, {});
    EXPECT_EQ(arm.m_axis, Vector3_float());
    flipper.setPower(1.0f);
    Ball& ball = world.addBall({0.035f, 0.0135f, -0.05f}, {0, 0, 1.0f});
    ball.m_gravityMultiplier = 0.0f;
    world.run(0.1f);
    EXPECT_TRUE(finite(ball.m_velocity) && finite(ball.m_position));
    EXPECT_EQ(arm.m_angularVelocity, Vector3_float());
    for (float m : arm.m_matrix.m) EXPECT_TRUE(std::isfinite(m));
  }
  // A vari-target whose x axis has no length cannot move.
  {
    PhysicsWorld world({0, 0, 0});
    world.setMaterial(2, 0.5f, 0, 0);
    Rv::Matrix_float flat = at(0.1f, 0, 0);
    flat.setColumn(0, Vector3_float(0, 0, 0));
    rvtest::VariTargetObject object;
    const double lo[3] = {-0.005, -0.02, -0.02}, hi[3] = {0.0, 0.03, 0.02};
    VariTarget& target = object.initializeGeometry(world, rvtest::boxTriangles(lo, hi), flat, {});
    EXPECT_EQ(target.m_direction, Vector3_float());
    Ball& ball = world.addBall({0.05f, 0.0135f, 0}, {1.0f, 0, 0});
    world.run(0.1f);
    EXPECT_TRUE(finite(ball.m_velocity) && finite(target.translation()));
    EXPECT_EQ(target.translation(), Point3_float(0.1f, 0, 0));
  }
  // A bumper hit straight above its centre has no direction to kick in.
  {
    PhysicsWorld world({0, 0, 0});
    rvtest::BumperObject object;
    Bumper& bumper = object.initializeGeometry(world, rvtest::prismTriangles(0.02, 0.0, 0.03), at(0, 0, 0), {});
    Hit hit(world.scene, bumper, {0, 0.03f, 0}, {0, -1, 0}, 2.0f);
    bumper.m_resolver(bumper, world.scene, hit.contact, 0.001f, 1.0f);
    EXPECT_TRUE(bumper.m_fired);
    EXPECT_TRUE(finite(hit.ball.m_velocity));
    EXPECT_EQ(hit.ball.m_velocity.x, 0.0f);
  }
  // A pendulum ball at its anchor, or at its centre ball: no rope direction.
  {
    rvtest::FakeSceneNode anchor;
    PendulumBallConstraint rope;
    rope.m_anchor = &anchor;
    rope.m_minLength = 0.1f;
    Ball ball;
    ball.m_velocity = {1, 0, 0};
    rope.apply(ball);
    EXPECT_EQ(ball.m_position, Point3_float());
    EXPECT_EQ(ball.m_velocity, Vector3_float(1, 0, 0));
    for (float m : anchor.matrix().m) EXPECT_TRUE(std::isfinite(m));
    Ball centre;
    rope.m_centreBall = &centre;
    rope.apply(ball);
    EXPECT_TRUE(finite(ball.m_position) && finite(centre.m_position));
    EXPECT_EQ(ball.m_velocity, Vector3_float(1, 0, 0));
  }
  // A diverter whose hinge lies along gravity has no hanging direction: its
  // rest pose stands in.
  {
    PhysicsWorld world({-9.81f, 0, 0});
    rvtest::DiverterObject object;
    Diverter& diverter = object.initializeGeometry(world, flapTriangles(), at(0, 0.06f, 0), {});
    diverter.m_angularVelocity = {1, 0, 0};
    world.run(0.05f);
    EXPECT_EQ(diverter.m_gravityFrame.getColumn(1), Vector3_float(0, 1, 0));
    EXPECT_TRUE(std::isfinite(diverter.angle()));
    EXPECT_NEAR(diverter.angle(), 0.05f, 1e-3f);  // no pull either way
  }
}

// --- All of them on one table.

struct ElementTable : PhysicsWorld {
  rvtest::FlipperObject flipper;
  rvtest::SpinnerObject spinner;
  rvtest::DiverterObject diverter;
  rvtest::VariTargetObject target;
  rvtest::BumperObject bumper;
  rvtest::SlingShotObject sling;
  rvtest::FakeAnimationPlayer player{1.0f};
  rvtest::AnimatedSpringObject plunger;
  rvtest::MagnetObject magnet;
  rvtest::WireGateObject gate;
  rvtest::FakeSceneNode magnetNode{"magnet"}, wireNode{"wire"}, sensorNode{"sensor"}, anchor{"anchor"};
  Physics::Sphere sensorSphere{0.02f, 1};
  Physics::Sensor sensor;
  Physics::BallSpline ramp;
  PendulumBallConstraint rope;
  int frame = 0;

  ElementTable() : PhysicsWorld({0.0f, -9.74694f, 1.1105233f}) {
    setMaterial(2, 0.4f, 0.2f, 0.1f);
    addBody(rvtest::floorTriangles(-0.3, -0.6, 0.3, 0.3));
    const double batLo[3] = {0.0, -0.008, 0.001}, batHi[3] = {0.07, 0.008, 0.03};
    Rv::Matrix_float up;
    up.setColumn(1, Vector3_float(0, 0, -1));
    up.setColumn(2, Vector3_float(0, 1, 0));
    up.setTranslation(Point3_float(-0.05f, 0, 0.1f));
    flipper.initializeGeometry(*this, rvtest::boxTriangles(batLo, batHi), up, {});
    rvtest::SpinnerObject::Properties sp;
    sp.friction[0] = 0.5f;
    sp.centerOfMass = 0.02f;
    sp.limitAngle[1] = 1.0f;
    sp.limitBounce[1] = 0.3f;
    spinner.initializeGeometry(*this, flapTriangles(), at(0.1f, 0.06f, -0.1f), sp);
    rvtest::SpinnerInterface(*spinner.body).enableLimit1(1);
    rvtest::DiverterObject::Properties dp;
    dp.state0 = true;
    diverter.initializeGeometry(*this, flapTriangles(), at(-0.1f, 0.06f, -0.1f), dp);
    const double lo[3] = {0.0, 0.0, -0.02}, hi[3] = {0.005, 0.03, 0.02};
    target.initializeGeometry(*this, rvtest::boxTriangles(lo, hi), at(0.2f, 0, -0.2f), {});
    bumper.initializeGeometry(*this, rvtest::prismTriangles(0.02, 0.0, 0.03), at(0.0f, 0, -0.3f), {});
    const double slo[3] = {-0.04, 0.0, -0.003}, shi[3] = {0.04, 0.03, 0.0};
    sling.initializeGeometry(*this, rvtest::boxTriangles(slo, shi), at(-0.15f, 0, 0.2f), at(0.15f, 0, 0.2f), {});
    const double plo[3] = {-0.01, 0.0, -0.01}, phi[3] = {0.01, 0.03, 0.01};
    plunger.initializeGeometry(*this, rvtest::boxTriangles(plo, phi), at(0.25f, 0, 0.25f), player);
    player.addChannel(nodeOf(*plunger.body), {0.25f, 0, 0.25f}, {0.25f, 0, 0.2f});
    magnetNode.setTranslation({-0.2f, 0, -0.4f});
    magnet.initializeGeometry(scene, magnetNode);
    magnet.interfaceOn(0.0005f, 0xFFFFFFFFu);
    wireNode.setTranslation({0.0f, 0.05f, -0.45f});
    gate.initializeGeometry(scene, wireNode, {{-0.03f, -0.04f, 0}, {0, -0.04f, 0}, {0.03f, -0.04f, 0}});
    sensorNode.setTranslation({0.1f, 0.01f, 0.0f});
    sensor.setCollidable(sensorSphere);
    sensor.setNode(&sensorNode);
    scene.add(sensor);
    ramp.addSegment({-0.25f, 0.05f, -0.5f}, {-0.25f, 0.05f, 0.2f});
    ramp.m_node = &anchor;
    scene.add(ramp);
    anchor.setTranslation({0.2f, 0.3f, 0.1f});
    rope.m_anchor = &anchor;
    rope.m_minLength = 0.0f;
    rope.m_maxLength = 0.25f;
    scene.postInitialize();
    for (int i = 0; i < 5; ++i) addBall({-0.2f + 0.1f * float(i), 0.0135f, -0.5f + 0.05f * float(i)}, {0.3f, 0, 0.5f});
    balls[4]->addConstraint(rope);
    balls[4]->m_position = {0.2f, 0.1f, 0.1f};
  }

  // The flipper flips every so often and the plunger is pulled and let go.
  void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
      ++frame;
      flipper.setPower(frame % 40 < 10 ? 1.0f : 0.0f);
      if (frame % 50 == 0) plunger.setTargetPosition(1.0f);
      if (frame % 50 == 20) plunger.setTargetPosition(0.0f);
      scene.preSfx();
      scene.step(1.0f / 60.0f);
      scene.postSfx();
    }
  }
};

TEST(PhysicsElementTable, ResumedRunIsBitIdenticalToAnUninterruptedOne) {
  ElementTable uninterrupted;
  uninterrupted.runFrames(30);
  const std::string middle = stateOf(uninterrupted.scene);
  uninterrupted.runFrames(60);
  const std::string end = stateOf(uninterrupted.scene);

  ElementTable resumed;
  ASSERT_TRUE(loadInto(resumed.scene, middle));
  EXPECT_TRUE(stateOf(resumed.scene) == middle);
  resumed.frame = 30;
  resumed.runFrames(60);
  EXPECT_TRUE(stateOf(resumed.scene) == end);
  EXPECT_TRUE(middle != end);
}

TEST(PhysicsElementTable, AStateLoadedBackKeepsEveryByteWhateverTheGravity) {
  // The spinner's gravity component is recomputed when the gravity
  // changes; loading back the gravity the scene has (even a NaN one) is no
  // change.
  ElementTable table;
  table.runFrames(5);
  table.scene.setGravity({std::nanf(""), -9.8f, 1.0f});
  table.runFrames(1);
  const std::string state = stateOf(table.scene);
  ASSERT_TRUE(loadInto(table.scene, state));
  EXPECT_TRUE(stateOf(table.scene) == state);
}

TEST(PhysicsElementTable, FramesAllocateNothing) {
  ElementTable table;
  table.runFrames(2);  // applies the registrations
  rvtest::AllocationCounter counter;
  table.runFrames(120);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_GT(table.player.channelCalls, 0);
}

}  // namespace
