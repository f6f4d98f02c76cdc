// The table host's frame on the physics reference scene: the floor and
// walls are the collision mesh of a playfield node read through the table's
// model loader, four balls take copies of a ball model, and sixteen nodes
// are attached to the balls (each ball in all four modes). Google Benchmark
// reports PlayTable::process at 1/60 s and at 0.05 s (two halves of 0.025 s,
// 21 sub-steps each, as the frame loop runs a long frame); the fixed runs
// behind them print the cost of a frame, its sub-steps, the share of the
// host's own work beside the physics step, and the heap allocations of the
// frames (none are allowed).
//
//   bench_table_host [google benchmark flags]
#include "Table/PlayTable.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/MaterialDoubles.h"
#include "support/ReferenceScene.h"
#include "support/TimedTablePhysics.h"

#include "lib/CollisionMeshWriter.h"

#include "rv/LoadRepository.h"
#include "rv/TypeInfo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void fail(const std::string& what) {
  std::fprintf(stderr, "table_host: %s\n", what.c_str());
  std::exit(1);
}

// A model file of the text (see referencescene::modelFile), loaded into the
// model; the program stops when either fails.
void load(Rv::Loadable& model, const std::string& text, const std::string& obj,
          const std::vector<u8>* collision = nullptr) {
  std::vector<u8> bytes;
  std::string error;
  if (!referencescene::modelFile(text, obj, collision, bytes, error)) fail(error);
  if (!referencescene::loadModel(model, bytes, error)) fail(error);
}

struct Bench {
  Table::TableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  Physics::Ball balls[referencescene::kBalls];
  rvtest::TimedTablePhysics physics;

  Bench() {
    rvtest::registerTestMaterial();
    Rv::TypeInfo::update();
    std::vector<u8> mesh;
    std::string error;
    if (!referencescene::collisionMesh(mesh, error)) fail(error);
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl m\nf 1 2 3\n";
    load(table.playfield(),
         "material m raw 0x5FF0 data 00000000\n"
         "node root {\n  node floor {\n    mesh f.obj\n  }\n"
         "  node a0 {\n  }\n  node a1 {\n  }\n  node a2 {\n  }\n  node a3 {\n  }\n}\n",
         obj, &mesh);
    Rv::LoadRepository loads;
    load(table.addModelRepository(loads, "ball.rvm")[0], "node ball {\n  node shadow {\n  }\n}\n", obj);
    table.scene().setGravity(referencescene::gravity());
    referencescene::setFloorMaterial(table.scene());
    for (int n = 0; n < referencescene::kBalls; ++n) {
      referencescene::setUpBall(balls[n]);
      table.add(Rv::PureString("ball.rvm"), balls[n]);
      referencescene::startBall(balls[n], n);
    }
    table.initialize();
    if (table.staticBodies().count() != 1) fail("the floor is no static body");
    const char* nodes[] = {"a0", "a1", "a2", "a3"};
    for (int i = 0; i < 16; ++i) {
      if (!table.attachToBall(i % 4, nodes[i / 4], i % 4, 0.5f)) fail("an attachment was refused");
    }
    if (table.loadFailed()) fail(std::string(table.loadFailure().data(), size_t(table.loadFailure().length())));
    table.setStepObserver(&physics);
  }

  // One frame as the frame loop runs it: whole, or in two halves above
  // 0.025 s.
  void frame(float dt) {
    const int halves = dt > 0.025f ? 2 : 1;
    for (int i = 0; i < halves; ++i) {
      const float h = dt / float(halves);
      table.preProcess(h);
      const bool stepped = table.process(h, 1.0f);
      table.postProcess(stepped, h);
    }
  }

  int ballsInside() const {
    int inside = 0;
    for (const Physics::Ball& ball : balls) inside += referencescene::inside(ball.m_position);
    return inside;
  }
};

void BM_TableFrame(benchmark::State& state, float dt) {
  Bench bench;
  bench.frame(dt);
  for (auto _ : state) bench.frame(dt);
  state.counters["balls_inside"] = bench.ballsInside();
}
BENCHMARK_CAPTURE(BM_TableFrame, dt_1_60, 1.0f / 60.0f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TableFrame, dt_0_05, 0.05f)->Unit(benchmark::kMicrosecond);

// A fixed run of 20 s of play (2 s in smoke mode): the figures.
bool report(float dt) {
  Bench bench;
  bench.frame(dt);  // warm
  bench.physics.physicsNs = 0;
  bench.physics.subSteps = 0;
  const int frames = int((rvtest::benchSmoke() ? 2.0f : 20.0f) / dt);
  rvtest::AllocationCounter counter;
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    if (i % 120 == 0) bench.table.nudge(0.005f, 0.0f);
    bench.frame(dt);
  }
  const double total = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  const s64 allocations = counter.stop();
  // The host's own work is what the physics step leaves.
  rvtest::benchRequire(bench.physics.subSteps > 0, "the host's frames ran no physics step");
  const double host = total - bench.physics.physicsNs;
  const double perFrame = total / frames;
  std::printf("dt %.4f s: %.0f ns per frame, %.1f sub-steps per frame, physics step %.0f ns, host work %.0f ns "
              "(%.3f of the physics step), %.3f of a 60 Hz frame, allocations %lld, balls inside %d of 4\n",
              dt, perFrame, double(bench.physics.subSteps) / frames, bench.physics.physicsNs / frames,
              host / frames, host / bench.physics.physicsNs, perFrame / (1e9 / 60.0),
              static_cast<long long>(allocations), bench.ballsInside());
  return allocations == 0 && host <= 0.1 * bench.physics.physicsNs && perFrame <= 1e9 / 60.0 / 8.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  const bool a = report(1.0f / 60.0f);
  const bool b = report(0.05f);
  std::printf("targets (host <= 0.1 x physics, frame <= 1/8 of 60 Hz, no allocation): %s\n",
              a && b ? "met" : "missed");
  return rvtest::targetsStatus(a && b);
}
