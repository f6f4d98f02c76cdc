// The generated full table (tests/support/PhysicsFullTable.h) and the
// benchmarks' reference scene, run for many frames: balls stay on the
// table, every contact of every sub-step matches what the recorded fixture
// holds, and frames allocate nothing.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"

#include "support/AllocationCounter.h"
#include "support/PhysicsFullTable.h"
#include "support/PhysicsMeshes.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- A digest of everything a frame resolved.

// FNV-1a over bytes, 64 bits.
struct Digest {
  u64 value = 0xcbf29ce484222325ull;
  void add(const std::string& bytes) {
    for (unsigned char c : bytes) {
      value ^= c;
      value *= 0x100000001b3ull;
    }
  }
};

// Every body records every contact it resolves (a threshold below any
// normal speed), so the state saved at the end of a frame holds each
// sub-step's contacts in the order they were resolved (ball, body, point,
// normal, relative velocity, normal speed, depth, material), beside the
// balls' and bodies' motion. The digest runs over those states frame by
// frame.
void recordEveryContact(Physics::Scene& scene) {
  scene.makeClean();  // the all-bodies list
  ASSERT_GT(scene.allBodies().count(), 0);
  for (Physics::RigidBodyBase* body : scene.allBodies()) body->m_contactThreshold = -1.0f;
}

void addFrame(Digest& digest, Physics::Scene& scene) {
  rvtest::StringOutputStream out;
  scene.saveState(out);
  // The generator's state, stored last since the digests were recorded,
  // is left out: the digests keep checking the motion and contacts.
  const std::string& text = out.text();
  digest.add(text.substr(0, text.size() >= 4 ? text.size() - 4 : 0));
}

std::string hex(u64 v) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// The fixture: one "name hash" line per scene, recorded from the physics
// before its hot loops were laid out anew; every change since keeps it.
std::map<std::string, std::string> fixture() {
  std::ifstream in(std::string(RV_SOURCE_DIR) + "/tests/fixtures/physics/substep_contacts.txt");
  std::map<std::string, std::string> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, hash;
    if (words >> name >> hash) entries[name] = hash;
  }
  return entries;
}

// --- The benchmarks' reference scene: a wavy floor of 20,000 triangles in
// four walls, tilted by 6.5 degrees, four balls.
struct ReferenceScene {
  std::unique_ptr<Physics::Mesh> mesh;
  Physics::RigidBody floor;
  Physics::Ball balls[4];
  Physics::Scene scene;

  ReferenceScene() {
    auto height = [](double x, double z) {
      return 0.002 * std::sin(2 * kPi * x / 0.1) * std::sin(2 * kPi * z / 0.1);
    };
    rvtest::MeshTriangles t;
    auto add = [&t](const double (&a)[3], const double (&b)[3], const double (&c)[3]) {
      RvTools::CollisionTriangle triangle;
      for (int i = 0; i < 3; ++i) {
        triangle.v[0][i] = a[i];
        triangle.v[1][i] = b[i];
        triangle.v[2][i] = c[i];
      }
      t.push_back(triangle);
    };
    for (int i = 0; i < 100; ++i) {
      for (int j = 0; j < 100; ++j) {
        const double x0 = 0.52 * i / 100, x1 = 0.52 * (i + 1) / 100, z0 = 1.04 * j / 100, z1 = 1.04 * (j + 1) / 100;
        const double a[3] = {x0, height(x0, z0), z0}, b[3] = {x1, height(x1, z0), z0};
        const double c[3] = {x1, height(x1, z1), z1}, d[3] = {x0, height(x0, z1), z1};
        add(a, c, b);
        add(a, d, c);
      }
    }
    auto wall = [&](double xa, double za, double xb, double zb) {
      const double a[3] = {xa, -0.01, za}, b[3] = {xb, -0.01, zb}, c[3] = {xb, 0.04, zb}, d[3] = {xa, 0.04, za};
      add(a, b, c);
      add(a, c, d);
    };
    wall(0, 0, 0.52, 0);
    wall(0.52, 0, 0.52, 1.04);
    wall(0.52, 1.04, 0, 1.04);
    wall(0, 1.04, 0, 0);
    mesh = rvtest::makeMesh(t, 0.01);
    const double tilt = 6.5 * kPi / 180.0;
    scene.setGravity({0.0f, static_cast<float>(-9.81 * std::cos(tilt)), static_cast<float>(9.81 * std::sin(tilt))});
    scene.setSubStep(0.0012f);
    Physics::MaterialProperties& material = scene.material(2);
    material.restitution = 0.3f;
    material.staticFriction = 0.2f;
    material.kineticFriction = 0.2f;
    floor.setCollidable(*mesh);
    scene.add(floor);
    for (int n = 0; n < 4; ++n) {
      balls[n].setRadius(0.0135f);
      balls[n].setMass(80.0f);
      balls[n].m_position = {0.1f + 0.1f * n, 0.02f, 0.1f + 0.05f * n};
      balls[n].m_velocity = {0.5f - 0.3f * n, 0.0f, -1.5f};
      scene.add(balls[n]);
    }
  }
};

TEST(PhysicsFullTable, EveryContactOfEverySubStepIsWhatItWas) {
  const std::map<std::string, std::string> expected = fixture();
  std::map<std::string, std::string> actual;
  {
    rvtest::FullTable table;
    recordEveryContact(table.scene);
    Digest digest;
    for (int frame = 0; frame < 600; ++frame) {  // 10 s, 8400 sub-steps
      table.frame();
      addFrame(digest, table.scene);
    }
    EXPECT_EQ(table.ballsInside(), 6);
    actual["full-table"] = hex(digest.value);
  }
  {
    ReferenceScene reference;
    recordEveryContact(reference.scene);
    Digest digest;
    for (int frame = 0; frame < 1000; ++frame) {  // 12 s, 10000 sub-steps
      reference.scene.step(0.012f);
      addFrame(digest, reference.scene);
    }
    actual["reference-scene"] = hex(digest.value);
  }
  for (const auto& [name, hash] : actual) {
    const auto found = expected.find(name);
    EXPECT_EQ(found == expected.end() ? std::string("(none)") : found->second, hash) << "fixture line of " << name;
  }
}

TEST(PhysicsFullTable, EveryBallStaysOnTheTableForAMinute) {
  rvtest::FullTable table;
  EXPECT_EQ(table.bodyCount(), 60);
  EXPECT_EQ(table.playfieldTriangles(), 100000);
  EXPECT_EQ(table.scene.sphereSensors().count() + table.scene.meshSensors().count(), 40);
  int worst = 6;
  // The flippers keep the balls going: in the second half minute they
  // still pass many of the sensors.
  std::vector<bool> touched(table.sensors.size(), false);
  for (int frame = 0; frame < 3600; ++frame) {
    table.frame();
    worst = std::min(worst, int(table.ballsInside()));
    for (size_t k = 0; frame >= 1800 && k < table.sensors.size(); ++k)
      touched[k] = touched[k] || table.sensors[k]->inside() != 0;
  }
  EXPECT_EQ(worst, 6);
  EXPECT_GE(std::count(touched.begin(), touched.end(), true), 10);
}

TEST(PhysicsFullTable, FramesAllocateNothingWithBallsOnMovingBodiesInMagnetsOnSplinesAndInSensors) {
  rvtest::FullTable table;
  Physics::Ball& onFlipper = *table.balls[0];
  Physics::Ball& inMagnet = *table.balls[1];
  Physics::Ball& onSpline = *table.balls[2];
  Physics::Ball& crossing = *table.balls[3];
  Physics::Sensor& patch = *table.sensors[30];
  ASSERT_EQ(table.scene.meshSensors()[0], &patch);
  // Every body records every contact, the most a frame can leave.
  recordEveryContact(table.scene);
  // Applies the registrations; the flippers are down by the end.
  for (int i = 0; i < 16; ++i) table.frame();

  // Just above the flippers' tips, where it rolls down and lies while they
  // flip.
  onFlipper.m_position = {0.26f, 0.0136f, 0.93f};
  onFlipper.m_velocity = {};
  // Over the first magnet, which stands under the playfield.
  inMagnet.m_position = {0.125f, 0.0136f, 0.35f};
  inMagnet.m_velocity = {};
  // At the start of a ramp's guide spline, carried along it.
  onSpline.m_position = {0.07f, 0.045f, 0.32f};
  onSpline.m_velocity = {0.0f, 0.1f, -1.2f};
  onSpline.setSpline(&table.splines[0]);
  // Rolling over the first mesh sensor's patch.
  crossing.m_position = {0.06f, 0.0136f, 0.47f};
  crossing.m_velocity = {0.0f, 0.0f, 0.6f};

  int flipperContacts = 0, magnetFrames = 0;
  u32 patchSaw = 0;
  rvtest::AllocationCounter counter;
  for (int frame = 0; frame < 30; ++frame) {  // a flip at 0.5 s
    table.frame();
    for (const Physics::RigidBody* flipper : table.flippers) {
      for (const Physics::Contact& c : flipper->m_contacts) flipperContacts += c.ball == &onFlipper;
    }
    patchSaw |= patch.inside();
    magnetFrames += inMagnet.m_position.z > 0.34f && inMagnet.m_position.z < 0.36f;
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_GT(flipperContacts, 0);
  EXPECT_TRUE(patchSaw & crossing.m_bit);
  EXPECT_TRUE(onSpline.m_spline == &table.splines[0]);
  EXPECT_GT(magnetFrames, 0);
}

}  // namespace
