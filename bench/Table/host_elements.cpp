// The table host's elements beside the physics: 200 lamps under 20
// running lights, 10 toys and 50 animation players (support/
// HostElementScene.h), one frame at 1/60 s; in the same run the physics
// reference scene's frame at 1/60 s (14 sub-steps), so that the printed
// share of the elements' frame in the physics frame (target: at most 0.1)
// compares like with like; and the table state's save and load. The fixed
// run behind Google Benchmark's prints the figures and the heap
// allocations of 600 element frames (none are allowed).
//
//   bench_host_elements [google benchmark flags]
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/HostElementScene.h"
#include "support/ReferenceScene.h"

#include "rv/ArrayOutputStream.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"

#include "lib/CollisionMeshWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void fail(const std::string& what) {
  std::fprintf(stderr, "host_elements: %s\n", what.c_str());
  std::exit(1);
}

struct Physicsscene {
  Physics::Mesh mesh;
  Physics::RigidBody floor;
  Physics::Ball balls[referencescene::kBalls];
  Physics::Scene scene;
  Physicsscene() {
    std::vector<u8> bytes;
    std::string error;
    if (!referencescene::collisionMesh(bytes, error)) fail(error);
    Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
    mesh.load(in);
    scene.setGravity(referencescene::gravity());
    scene.setSubStep(0.0012f);
    referencescene::setFloorMaterial(scene);
    floor.setCollidable(mesh);
    scene.add(floor);
    for (int n = 0; n < referencescene::kBalls; ++n) {
      referencescene::setUpBall(balls[n]);
      referencescene::startBall(balls[n], n);
      scene.add(balls[n]);
    }
  }
};

// The elements' part of the host's frame, in the host's order: players,
// lamps and controllers, then toys.
void elementFrame(hostelements::Scene& s) {
  for (s32 i = 0; i < s.table.animationPlayerCount(); ++i) s.table.animationPlayer(i).process(kFrame);
  for (Table::Processable* p : s.table.lamps()) p->process(kFrame);
  for (Table::Toy* toy : s.table.toys()) toy->process(kFrame);
}

hostelements::Scene& elements() {
  static hostelements::Scene* scene = [] {
    auto* s = new hostelements::Scene;
    std::string error;
    if (!s->build(error)) fail(error);
    return s;
  }();
  return *scene;
}

void BM_ElementsFrame(benchmark::State& state) {
  hostelements::Scene& s = elements();
  for (auto _ : state) elementFrame(s);
}
BENCHMARK(BM_ElementsFrame)->Unit(benchmark::kMicrosecond);

void BM_ReferencePhysicsFrame(benchmark::State& state) {
  Physicsscene p;
  for (auto _ : state) p.scene.step(kFrame);
}
BENCHMARK(BM_ReferencePhysicsFrame)->Unit(benchmark::kMicrosecond);

void BM_StateSave(benchmark::State& state) {
  hostelements::Scene& s = elements();
  for (auto _ : state) {
    Rv::ByteArrayOutputStream out;
    s.table.getState(out);
    benchmark::DoNotOptimize(out.bytes().items());
  }
}
BENCHMARK(BM_StateSave)->Unit(benchmark::kMicrosecond);

void BM_StateLoad(benchmark::State& state) {
  hostelements::Scene& s = elements();
  Rv::ByteArrayOutputStream out;
  s.table.getState(out);
  for (auto _ : state) {
    Rv::MemoryInputStream in(out.bytes().items(), out.bytes().count());
    if (!s.table.loadState(in, Table::kTableStateVersion)) fail("the state was refused");
  }
}
BENCHMARK(BM_StateLoad)->Unit(benchmark::kMicrosecond);

void fixedRun() {
  hostelements::Scene& s = elements();
  Physicsscene p;
  for (int i = 0; i < 60; ++i) {
    elementFrame(s);
    p.scene.step(kFrame);
  }
  rvtest::AllocationCounter counter;
  const double elementNs = rvtest::meanNs(600, [&] { elementFrame(s); });
  const s64 allocations = counter.stop();
  const double physicsNs = rvtest::meanNs(600, [&] { p.scene.step(kFrame); });
  std::printf("elements frame %.1f us, reference physics frame %.1f us: elements / physics = %.3f (target <= 0.1)\n",
              elementNs / 1000, physicsNs / 1000, elementNs / physicsNs);
  std::printf("heap allocations in 600 element frames: %lld (target 0)\n", static_cast<long long>(allocations));
  Rv::ByteArrayOutputStream out;
  const double saveNs = rvtest::meanNs(200, [&] {
    out.clear();
    s.table.getState(out);
  });
  bool loaded = true;
  const double loadNs = rvtest::meanNs(200, [&] {
    Rv::MemoryInputStream in(out.bytes().items(), out.bytes().count());
    loaded = s.table.loadState(in, Table::kTableStateVersion) && loaded;
  });
  if (!loaded) fail("the state was refused");
  std::printf("table state %zu bytes: save %.1f us, load %.1f us\n", size_t(out.bytes().count()), saveNs / 1000, loadNs / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  fixedRun();
  return 0;
}
