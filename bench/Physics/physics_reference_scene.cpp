// The physics reference scene: a wavy floor of 20,000 triangles inside four
// walls, tilted by 6.5 degrees, with four balls rolling about. Google
// Benchmark reports the cost of a frame of ten sub-steps; the fixed run of
// 100,000 sub-steps (120 s of play) behind it prints the mean cost of one
// sub-step and how many balls stayed inside the walls.
//
//   bench_physics_reference_scene [--cell=0.01] [google benchmark flags]
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"

#include "lib/CollisionMeshWriter.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWidth = 0.52;
constexpr double kLength = 1.04;
constexpr int kQuads = 100;
constexpr float kSubStep = 0.0012f;
constexpr int kSubStepsPerFrame = 10;
constexpr float kFrame = kSubStep * kSubStepsPerFrame;
constexpr int kSubSteps = 100000;

// The collision grid's cell edge (m); --cell= sets another.
double g_cellSize = 0.01;

double height(double x, double z) { return 0.002 * std::sin(2 * kPi * x / 0.1) * std::sin(2 * kPi * z / 0.1); }

void addTriangle(std::vector<RvTools::CollisionTriangle>& out, const double (&a)[3], const double (&b)[3],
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

std::vector<RvTools::CollisionTriangle> referenceTriangles() {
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

struct ReferenceScene {
  Physics::Mesh mesh;
  Physics::RigidBody floor;
  Physics::Ball balls[4];
  Physics::Scene scene;

  ReferenceScene() {
    RvTools::CollisionMeshOptions options;
    options.cellSize = g_cellSize;
    RvTools::CollisionMeshStats stats;
    std::vector<u8> bytes;
    std::string error;
    if (!RvTools::writeCollisionMesh(referenceTriangles(), options, bytes, error, &stats)) {
      std::fprintf(stderr, "collision mesh: %s\n", error.c_str());
      std::exit(1);
    }
    Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
    mesh.load(in);

    const double tilt = 6.5 * kPi / 180.0;
    scene.setGravity({0.0f, static_cast<float>(-9.81 * std::cos(tilt)), static_cast<float>(9.81 * std::sin(tilt))});
    scene.setSubStep(kSubStep);
    Physics::MaterialProperties& material = scene.material(2);
    material.restitution = 0.3f;
    material.staticFriction = 0.2f;
    material.kineticFriction = 0.2f;
    floor.setCollidable(mesh);
    scene.add(floor);
    for (int n = 0; n < 4; ++n) {
      Physics::Ball& ball = balls[n];
      ball.setRadius(0.0135f);
      ball.setMass(80.0f);
      ball.m_position = {0.1f + 0.1f * n, 0.02f, 0.1f + 0.05f * n};
      ball.m_velocity = {0.5f - 0.3f * n, 0.0f, -1.5f};
      scene.add(ball);
    }
  }

  int ballsInside() const {
    int inside = 0;
    for (const Physics::Ball& ball : balls) {
      const Rv::Point3_float& p = ball.m_position;
      if (p.x > 0.0f && p.x < kWidth && p.z > 0.0f && p.z < kLength && p.y > -0.01f && p.y < 0.04f) ++inside;
    }
    return inside;
  }
};

void BM_ReferenceSceneFrameOfTenSubSteps(benchmark::State& state) {
  ReferenceScene reference;
  for (auto _ : state) reference.scene.step(kFrame);
  state.SetItemsProcessed(state.iterations() * kSubStepsPerFrame);
  state.counters["balls_inside"] = reference.ballsInside();
}
BENCHMARK(BM_ReferenceSceneFrameOfTenSubSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cell=", 7) == 0) {
      g_cellSize = std::atof(argv[i] + 7);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (Physics::Scene::subStepCount(kFrame, kSubStep) != kSubStepsPerFrame) {
    std::fprintf(stderr, "a frame is not %d sub-steps\n", kSubStepsPerFrame);
    return 1;
  }
  ReferenceScene reference;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kSubSteps / kSubStepsPerFrame; ++frame) reference.scene.step(kFrame);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / kSubSteps;
  std::printf("triangles: %d, grid cell: %g m\n", reference.mesh.triangleCount(), g_cellSize);
  std::printf("ns per sub-step: %.0f\n", ns);
  std::printf("balls inside: %d of 4\n", reference.ballsInside());
  return reference.ballsInside() == 4 ? 0 : 1;
}
