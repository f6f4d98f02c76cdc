#pragma once
// The physics reference scene, shared by the benchmarks that run it (header
// only, no test framework): a wavy floor of 20,000 triangles of
// material 2 inside four walls, x from 0 to 0.52 and z from 0 to 1.04, and
// four balls with their start positions and velocities. Gravity is 9.81
// m/s^2 tilted 6.5 degrees towards +z; restitution 0.3 and friction 0.2.
#include "lib/CollisionMeshWriter.h"
#include "lib/ModelWriter.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"

#include "rv/Loadable.h"
#include "rv/MemoryInputStream.h"
#include "rv/Vector3.h"

#include <cmath>
#include <string>
#include <vector>

namespace referencescene {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWidth = 0.52;
constexpr double kLength = 1.04;
constexpr int kQuads = 100;
constexpr int kBalls = 4;
constexpr float kBallRadius = 0.0135f;
constexpr float kBallMass = 80.0f;  // grams
constexpr float kRestitution = 0.3f;
constexpr float kFriction = 0.2f;

inline double height(double x, double z) {
  return 0.002 * std::sin(2 * kPi * x / 0.1) * std::sin(2 * kPi * z / 0.1);
}

inline void addTriangle(std::vector<RvTools::CollisionTriangle>& out, const double (&a)[3], const double (&b)[3],
                        const double (&c)[3]) {
  RvTools::CollisionTriangle t;
  for (int i = 0; i < 3; ++i) {
    t.v[0][i] = a[i];
    t.v[1][i] = b[i];
    t.v[2][i] = c[i];
  }
  t.material = 2;
  out.push_back(t);
}

inline std::vector<RvTools::CollisionTriangle> triangles() {
  std::vector<RvTools::CollisionTriangle> t;
  for (int i = 0; i < kQuads; ++i) {
    for (int j = 0; j < kQuads; ++j) {
      const double x0 = kWidth * i / kQuads, x1 = kWidth * (i + 1) / kQuads;
      const double z0 = kLength * j / kQuads, z1 = kLength * (j + 1) / kQuads;
      const double a[3] = {x0, height(x0, z0), z0}, b[3] = {x1, height(x1, z0), z0};
      const double c[3] = {x1, height(x1, z1), z1}, d[3] = {x0, height(x0, z1), z1};
      addTriangle(t, a, c, b);
      addTriangle(t, a, d, c);
    }
  }
  // The walls stand on y = -0.01 and are 0.05 high.
  auto wall = [&](double xa, double za, double xb, double zb) {
    const double a[3] = {xa, -0.01, za}, b[3] = {xb, -0.01, zb}, c[3] = {xb, 0.04, zb}, d[3] = {xa, 0.04, za};
    addTriangle(t, a, b, c);
    addTriangle(t, a, c, d);
  };
  wall(0, 0, kWidth, 0);
  wall(kWidth, 0, kWidth, kLength);
  wall(kWidth, kLength, 0, kLength);
  wall(0, kLength, 0, 0);
  return t;
}

// The triangles' collision mesh with the grid cell of 0.01 m, written once
// for the program (the tables and scenes of a benchmark share it); false,
// with the writer's error, when it was refused.
inline bool collisionMesh(std::vector<u8>& out, std::string& error) {
  static std::string refused;
  static const std::vector<u8> mesh = [] {
    RvTools::CollisionMeshOptions options;
    options.cellSize = 0.01;
    std::vector<u8> bytes;
    if (!RvTools::writeCollisionMesh(triangles(), options, bytes, refused)) bytes.clear();
    return bytes;
  }();
  error = refused;
  out = mesh;
  return !mesh.empty();
}

inline Rv::Vector3_float gravity() {
  const double tilt = 6.5 * kPi / 180.0;
  return {0.0f, static_cast<float>(-9.81 * std::cos(tilt)), static_cast<float>(9.81 * std::sin(tilt))};
}

// Ball n (0 to 3) at the start.
inline Rv::Point3_float startPosition(int n) { return {0.1f + 0.1f * n, 0.02f, 0.1f + 0.05f * n}; }
inline Rv::Vector3_float startVelocity(int n) { return {0.5f - 0.3f * n, 0.0f, -1.5f}; }

// The floor's material (2) in the scene: its restitution and friction.
inline void setFloorMaterial(Physics::Scene& scene) {
  Physics::MaterialProperties& material = scene.material(2);
  material.restitution = kRestitution;
  material.staticFriction = kFriction;
  material.kineticFriction = kFriction;
}

// A ball's radius and mass; then ball n's start position and velocity.
inline void setUpBall(Physics::Ball& ball) {
  ball.setRadius(kBallRadius);
  ball.setMass(kBallMass);
}
inline void startBall(Physics::Ball& ball, int n) {
  ball.m_position = startPosition(n);
  ball.m_velocity = startVelocity(n);
}

// The table's models in the benchmarks on this scene: the model file of
// modelpack text whose meshes all read the OBJ text obj; collision, when
// given, becomes the collision state of the root's first child (the
// playfield's floor). False, with the error, when the text or the writing
// is refused.
inline bool modelFile(const std::string& text, const std::string& obj, const std::vector<u8>* collision,
                      std::vector<u8>& bytes, std::string& error) {
  RvTools::ModelDescription model;
  auto read = [&](const std::string&, std::string& out) {
    out = obj;
    return true;
  };
  if (!RvTools::parseModelText(text, read, model, error)) return false;
  if (collision) model.root.children[0].state = *collision;
  return RvTools::writeModel(model, bytes, error);
}

// Loads a model file into the model; false, with the error, when it does
// not load.
inline bool loadModel(Rv::Loadable& model, const std::vector<u8>& bytes, std::string& error) {
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  if (model.loadableLoad(Rv::PureString("bench.rvm"), in, nullptr)) return true;
  error = "a model did not load";
  return false;
}

// Whether a point lies inside the walls.
inline bool inside(const Rv::Point3_float& p) {
  return p.x > 0.0f && p.x < kWidth && p.z > 0.0f && p.z < kLength && p.y > -0.01f && p.y < 0.04f;
}

}  // namespace referencescene
