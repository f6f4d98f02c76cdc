// The physics reference scene: a wavy floor of 20,000 triangles inside four
// walls, tilted by 6.5 degrees, with four balls rolling about. Google
// Benchmark reports the cost of a frame of ten sub-steps; the fixed run of
// 100,000 sub-steps (120 s of play) behind it prints the mean cost of one
// sub-step and how many balls stayed inside the walls (in smoke mode a run
// of 2,000 sub-steps).
//
//   bench_physics_reference_scene [--cell=0.01] [google benchmark flags]
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"

#include "support/BenchmarkRates.h"
#include "support/ReferenceScene.h"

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

constexpr float kSubStep = 0.0012f;
constexpr int kSubStepsPerFrame = 10;
constexpr float kFrame = kSubStep * kSubStepsPerFrame;
const int kSubSteps = rvtest::fixedCount(100000, 2000);

// The collision grid's cell edge (m); --cell= sets another.
double g_cellSize = 0.01;

struct ReferenceScene {
  Physics::Mesh mesh;
  Physics::RigidBody floor;
  Physics::Ball balls[4];
  Physics::Scene scene;

  ReferenceScene() {
    // The mesh is written once (the cell size is set before).
    static const std::vector<u8> bytes = [] {
      RvTools::CollisionMeshOptions options;
      options.cellSize = g_cellSize;
      std::vector<u8> written;
      std::string error;
      if (!RvTools::writeCollisionMesh(referencescene::triangles(), options, written, error))
        rvtest::benchFail("collision mesh: " + error);
      return written;
    }();
    Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
    mesh.load(in);

    scene.setGravity(referencescene::gravity());
    scene.setSubStep(kSubStep);
    referencescene::setFloorMaterial(scene);
    floor.setCollidable(mesh);
    scene.add(floor);
    for (int n = 0; n < 4; ++n) {
      Physics::Ball& ball = balls[n];
      referencescene::setUpBall(ball);
      referencescene::startBall(ball, n);
      scene.add(ball);
    }
  }

  int ballsInside() const {
    int inside = 0;
    for (const Physics::Ball& ball : balls) {
      if (referencescene::inside(ball.m_position)) ++inside;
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
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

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
  rvtest::benchRequire(reference.ballsInside() == 4, "a ball left the walls");
  return 0;
}
