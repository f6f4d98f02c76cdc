// The physics of a whole generated table (tests/support/PhysicsFullTable.h):
// a 100k-triangle playfield with ramps, 60 bodies (the playfield's meshes
// among them; 2 flipping flippers, 8 moving), 40 sensors, 2 magnets, 6
// balls, run in 60 Hz frames of 14
// sub-steps. Google Benchmark reports the cost of one frame; the fixed runs
// behind it print the mean cost of one sub-step, how many balls stayed on
// the table, and how the cost grows with the playfield's triangles (25k,
// 100k, 400k) and with the balls (1, 4, 16).
//
//   bench_physics_full_table [--seconds=60] [google benchmark flags]
//
// In smoke mode the fixed runs are of one simulated second (a third for
// each scaling), without the largest playfield.
#include "support/PhysicsFullTable.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSubStepsPerFrame = 14;
double g_seconds = rvtest::benchSmoke() ? 1.0 : 60.0;

void BM_FullTableFrame(benchmark::State& state) {
  rvtest::FullTable table;
  for (auto _ : state) table.frame();
  state.SetItemsProcessed(state.iterations() * kSubStepsPerFrame);
  state.counters["balls_inside"] = table.ballsInside();
}
BENCHMARK(BM_FullTableFrame)->Unit(benchmark::kMicrosecond);

struct Run {
  double nsPerSubStep;
  s32 inside;
  s32 balls;
  s32 triangles;
  s32 bodies;
};

// Simulated seconds of the table; a second of warm-up first.
Run run(const rvtest::FullTableOptions& options, double seconds) {
  rvtest::FullTable table(options);
  for (int i = 0; i < 60; ++i) table.frame();
  const int frames = static_cast<int>(seconds * 60.0 + 0.5);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) table.frame();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return {std::chrono::duration<double, std::nano>(elapsed).count() / (double(frames) * kSubStepsPerFrame),
          table.ballsInside(), options.balls, table.playfieldTriangles(), table.bodyCount()};
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
      g_seconds = std::atof(argv[i] + 10);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  if (Physics::Scene::subStepCount(rvtest::FullTable::kFrame, Physics::Scene::kDefaultSubStep) != kSubStepsPerFrame) {
    std::fprintf(stderr, "a frame is not %d sub-steps\n", kSubStepsPerFrame);
    return 1;
  }
  bool allInside = true;
  const Run main = run({}, g_seconds);
  allInside = allInside && main.inside == main.balls;
  std::printf("table: %d playfield triangles, %d bodies, 40 sensors, 2 magnets, %d balls\n",
              main.triangles, main.bodies, main.balls);
  std::printf("ns per sub-step: %.0f\n", main.nsPerSubStep);
  std::printf("frame (14 sub-steps): %.1f us of 16667 (budget 833)\n", main.nsPerSubStep * kSubStepsPerFrame / 1000.0);
  std::printf("balls inside: %d of %d\n", main.inside, main.balls);

  // Scaling, over a third of the time each.
  const double seconds = g_seconds / 3.0;
  for (s32 triangles : {25000, 100000, 400000}) {
    if (rvtest::benchSmoke() && triangles > 100000) continue;
    rvtest::FullTableOptions options;
    options.triangles = triangles;
    const Run r = run(options, seconds);
    allInside = allInside && r.inside == r.balls;
    std::printf("scaling triangles: %7d triangles, %2d balls: %6.0f ns per sub-step, balls inside %d of %d\n",
                r.triangles, r.balls, r.nsPerSubStep, r.inside, r.balls);
  }
  for (s32 balls : {1, 4, 16}) {
    rvtest::FullTableOptions options;
    options.balls = balls;
    const Run r = run(options, seconds);
    allInside = allInside && r.inside == r.balls;
    std::printf("scaling balls:     %7d triangles, %2d balls: %6.0f ns per sub-step (%5.0f per ball), balls inside %d of %d\n",
                r.triangles, r.balls, r.nsPerSubStep, r.nsPerSubStep / r.balls, r.inside, r.balls);
  }
  rvtest::benchRequire(allInside, "a ball left the table");
  return 0;
}
