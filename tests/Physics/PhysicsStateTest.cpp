// The physics state stream (round trips, resumed runs, refused states) and
// the frame's freedom from heap allocation.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/BallSpline.h"
#include "Physics/PointMagnet.h"
#include "Physics/PhysicsSphere.h"

#include "support/AllocationCounter.h"
#include "support/LoadErrors.h"
#include "support/PhysicsDoubles.h"
#include "support/PhysicsWorld.h"
#include "support/TestStreams.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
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

void putS32(std::string& state, size_t at, s32 v) {
  for (int i = 0; i < 4; ++i) state[at + size_t(i)] = char(u32(v) >> (8 * i));
}

// A small table: a wavy floor with walls (which records its contacts), a
// paddle sweeping over it, a sphere sensor, a mesh sensor, a wire gate, a
// magnet and a guide spline, and four balls rolling about.
struct Table : PhysicsWorld {
  Physics::RigidBody* floor = nullptr;
  Physics::RigidBody* paddle = nullptr;
  rvtest::FakeSceneNode* paddleNode = nullptr;
  rvtest::FakeSceneNode sensorNode{"sensor"}, meshSensorNode{"meshSensor"}, wireNode{"wire"}, magnetNode{"magnet"};
  rvtest::FakeSceneNode splineNode{"spline"};
  Physics::Sphere sphere{0.03f, 1};
  std::unique_ptr<Physics::Mesh> sensorMesh;
  Physics::Sensor sphereSensor, meshSensor;
  Physics::WireSensor wire;
  Physics::PointMagnet magnet;
  Physics::BallSpline spline;
  s32 frame = 0;
  // Paddle and ball-ball contacts met so far.
  s32 paddleContacts = 0;
  s32 ballContacts = 0;

  Table() : PhysicsWorld({0.0f, -9.81f * std::cos(0.1134f), 9.81f * std::sin(0.1134f)}) {
    setMaterial(2, 0.3f, 0.2f, 0.2f);
    setMaterial(3, 0.6f, 0.1f, 0.1f);
    rvtest::MeshTriangles t;
    const int n = 16;
    const double w = 0.52, l = 1.04;
    auto h = [](double x, double z) { return 0.002 * std::sin(2 * kPi * x / 0.1) * std::sin(2 * kPi * z / 0.1); };
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const double x0 = w * i / n, x1 = w * (i + 1) / n, z0 = l * j / n, z1 = l * (j + 1) / n;
        const double a[3] = {x0, h(x0, z0), z0}, b[3] = {x0, h(x0, z1), z1}, c[3] = {x1, h(x1, z1), z1},
                     d[3] = {x1, h(x1, z0), z0};
        rvtest::addQuad(t, a, b, c, d);
      }
    }
    auto wall = [&](double xa, double za, double xb, double zb) {
      const double a[3] = {xa, -0.01, za}, b[3] = {xb, -0.01, zb}, c[3] = {xb, 0.04, zb}, d[3] = {xa, 0.04, za};
      rvtest::addQuad(t, a, b, c, d);
    };
    wall(0, 0, w, 0);
    wall(w, 0, w, l);
    wall(w, l, 0, l);
    wall(0, l, 0, 0);
    floor = addBody(t);
    floor->m_contactThreshold = 0.2f;

    rvtest::MeshTriangles block;  // a 12 cm wide vertical plate, material 3
    const double a[3] = {-0.06, -0.01, 0}, b[3] = {0.06, -0.01, 0}, c[3] = {0.06, 0.04, 0}, d[3] = {-0.06, 0.04, 0};
    rvtest::addQuad(block, a, b, c, d, 3);
    paddle = addBody(block);
    paddle->m_contactThreshold = -1.0f;  // records every contact
    paddleNode = nodes.back().get();
    movePaddle();

    sensorNode.setTranslation({0.3f, 0.01f, 0.5f});
    sphereSensor.setCollidable(sphere);
    sphereSensor.setNode(&sensorNode);
    scene.add(sphereSensor);
    sensorMesh = rvtest::makeMesh(rvtest::floorTriangles(-0.1, -0.1, 0.1, 0.1, 0.0, 1));
    meshSensorNode.setTranslation({0.15f, 0.0f, 0.8f});
    meshSensor.setCollidable(*sensorMesh);
    meshSensor.setNode(&meshSensorNode);
    scene.add(meshSensor);
    wireNode.setTranslation({0.4f, 0.0f, 0.3f});
    wire.setTransformable(wireNode);
    wire.m_a = {-0.05f, 0.0f, 0.0f};
    wire.m_b = {0.0f, 0.005f, 0.0f};
    wire.m_c = {0.05f, 0.0f, 0.0f};
    scene.add(wire);
    magnetNode.setTranslation({0.26f, 0.0f, 0.9f});
    magnet.m_node = &magnetNode;
    magnet.m_strength = 0.0005f;
    scene.add(magnet);
    spline.m_node = &splineNode;
    spline.m_segments.add({{0, 0, 0}, {1, 0, 0}, 0.1f});
    scene.add(spline);

    for (int i = 0; i < 4; ++i)
      addBall({0.1f + 0.1f * i, 0.02f, 0.1f + 0.05f * i}, {0.5f - 0.3f * i, 0.0f, 1.5f});
  }

  // The paddle sweeps along x near the top, a function of the frame.
  void movePaddle() {
    paddleNode->setTranslation({0.26f + 0.2f * std::sin(0.05f * float(frame)), 0.0f, 0.55f});
  }

  void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
      ++frame;
      movePaddle();
      scene.preSfx();
      scene.step(1.0f / 60.0f);
      scene.postSfx();
      paddleContacts += paddle->m_contacts.count();
      for (auto& ball : balls) ballContacts += ball->m_ballContacts.count();
    }
  }
};

TEST(PhysicsState, ResumedRunIsBitIdenticalToAnUninterruptedOne) {
  Table uninterrupted;
  uninterrupted.runFrames(8);
  const std::string middle = stateOf(uninterrupted.scene);
  uninterrupted.runFrames(200);
  const std::string end = stateOf(uninterrupted.scene);

  Table resumed;
  ASSERT_TRUE(loadInto(resumed.scene, middle));
  EXPECT_TRUE(stateOf(resumed.scene) == middle);  // the round trip keeps every byte
  resumed.frame = 8;
  resumed.runFrames(200);
  EXPECT_TRUE(stateOf(resumed.scene) == end);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::memcmp(&resumed.balls[i]->m_position, &uninterrupted.balls[i]->m_position, 12), 0) << i;
    EXPECT_EQ(resumed.balls[i]->m_orientation, uninterrupted.balls[i]->m_orientation) << i;
  }
  // The resumed part of the run met the paddle and other balls.
  EXPECT_GT(resumed.paddleContacts, 0);
  EXPECT_GT(resumed.ballContacts, 0);
  EXPECT_TRUE(middle != end);
}

TEST(PhysicsState, TheScenesGeneratorTravelsWithTheState) {
  // The bumpers' and slingshots' kicks and the hit sounds draw from the
  // scene's generator: a restored scene draws what the stored one would
  // have drawn next, whatever its own generator held.
  Table stored;
  stored.scene.random().setState(0x5EED1234u);
  stored.runFrames(8);
  static_cast<void>(stored.scene.random().next());
  const std::string state = stateOf(stored.scene);
  Table restored;
  restored.scene.random().setState(77u);
  ASSERT_TRUE(loadInto(restored.scene, state));
  EXPECT_EQ(restored.scene.random().state(), stored.scene.random().state());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(restored.scene.random().getFloat(), stored.scene.random().getFloat()) << i;
}

TEST(PhysicsState, FramesAllocateNothingOnceTheSceneIsBuilt) {
  Table table;
  rvtest::RecordingSoundOutput sounds;
  table.scene.setSoundOutput(&sounds);
  Physics::MaterialProperties& m = table.scene.material(2);
  m.setHitVelocityRange(0.1f, 1.0f);
  m.addHitSample(3);
  rvtest::FakeParticleEmitter sparks, trail;
  for (auto& ball : table.balls) {
    ball->m_materialEmitters[2] = {&sparks, 0.1f};
    ball->m_speedEmitters[0] = {&trail, 0.2f};
  }
  table.runFrames(1);  // applies the registrations

  rvtest::AllocationCounter counter;
  table.runFrames(300);
  const s64 allocations = counter.stop();
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(sparks.processCalls, 0);
  EXPECT_GT(trail.processCalls, 0);
  EXPECT_GT(sounds.voiceCount, 0);
}

TEST(PhysicsState, TheCounterSeesAllocations) {
  rvtest::AllocationCounter counter;
  auto p = std::make_unique<int>(3);
  EXPECT_EQ(counter.stop(), 1);
}

// --- Refused states.

struct Refusals : testing::Test {
  Table table;
  std::string state;
  size_t bodyRecord = 0;  // offset of the floor's record
  size_t wireRecord = 0;  // offset of the wire sensor's record

  void SetUp() override {
    table.runFrames(40);
    table.floor->m_contactThreshold = -1.0f;  // record every contact
    table.runFrames(1);
    ASSERT_GT(table.floor->m_contacts.count(), 0);
    state = stateOf(table.scene);
    for (auto& ball : table.balls) {
      rvtest::StringOutputStream out;
      ball->saveState(table.scene, out);
      bodyRecord += out.text().size();
    }
    rvtest::StringOutputStream bodies;
    for (Physics::RigidBodyBase* body : table.scene.allBodies()) body->saveState(table.scene, bodies);
    // Behind the volume sensors: the sphere's radius and two bit sets each.
    wireRecord = bodyRecord + bodies.text().size() + 12 + 8;
  }

  // The state with the changes is refused and the scene keeps its state.
  void expectRefused(const std::string& changed, const char* what) {
    EXPECT_FALSE(loadInto(table.scene, changed)) << what;
    EXPECT_TRUE(stateOf(table.scene) == state) << what;
  }
};

TEST_F(Refusals, WellFormedStatesLoad) {
  ASSERT_TRUE(loadInto(table.scene, state));
  EXPECT_TRUE(stateOf(table.scene) == state);
}

TEST_F(Refusals, TruncatedStates) {
  for (size_t n = 0; n < state.size(); n += 1 + n / 7) expectRefused(state.substr(0, n), "truncated");
}

TEST_F(Refusals, CountsAndIndicesThatDoNotMatchTheScene) {
  const size_t splineIndex = 52 + 16 + 1;
  const size_t ballContacts = 52 + 16 + 2 + 12 + 24;
  const size_t bodyContacts = bodyRecord + 48 + 12 + 12 + 4 + 1;
  const size_t contact = bodyContacts + 4;
  struct Patch {
    const char* what;
    size_t at;
    s32 value;
    bool byte;
  };
  const Patch patches[] = {
      {"spline index beyond the splines", splineIndex, 1, true},
      {"spline index 254", splineIndex, 254, true},
      {"negative ball contact count", ballContacts, -1, false},
      {"ball contacts with more balls than there are", ballContacts, 4, false},
      {"negative body contact count", bodyContacts, -1, false},
      {"huge body contact count", bodyContacts, 0x7FFFFFFF, false},
      {"contact ball index", contact, 4, false},
      {"negative contact ball index", contact, -1, false},
      {"contact body index", contact + 4, 2, false},
      {"contact material", contact + 52, 32, false},
      {"negative contact material", contact + 52, -2, false},
      {"wire deflection step", wireRecord + 8, Physics::WireSensor::kMaxSteps + 1, false},
      {"negative wire deflection step", wireRecord + 8, -1, false},
  };
  for (const Patch& p : patches) {
    std::string changed = state;
    if (p.byte) {
      changed[p.at] = char(p.value);
    } else {
      putS32(changed, p.at, p.value);
    }
    expectRefused(changed, p.what);
  }
  // A ball contact naming the ball itself.
  Ball& first = *table.balls[0];
  Physics::BallContact self;
  self.other = &first;
  first.m_ballContacts.add(self);
  const std::string withSelf = stateOf(table.scene);
  first.m_ballContacts.removeAll();
  state = stateOf(table.scene);
  expectRefused(withSelf, "ball contact with itself");
}

TEST_F(Refusals, ThePlainLoadHandsTheMismatchToTheErrorHandler) {
  std::string changed = state;
  putS32(changed, bodyRecord + 48 + 12 + 12 + 4 + 1 + 4, 9);  // a contact's ball index
  Rv::MemoryInputStream in(changed.data(), s32(changed.size()));
  const Rv::SysError error = rvtest::loadErrorOf(in, [&] { table.scene.loadState(in); });
  EXPECT_EQ(error.code(), Rv::SysError::CorruptData);
}

}  // namespace

namespace {

// The narrow phase's short lists change nothing: with and without them a
// run ends in the same state, byte for byte.
TEST(PhysicsState, TriangleCachesGiveTheContactsOfTheWholeCell) {
  Table cached, scanned;
  scanned.scene.setTriangleCaches(false);
  for (int i = 0; i < 12; ++i) {
    cached.runFrames(10);
    scanned.runFrames(10);
    ASSERT_TRUE(stateOf(cached.scene) == stateOf(scanned.scene)) << "frame " << cached.frame;
  }
}

}  // namespace
