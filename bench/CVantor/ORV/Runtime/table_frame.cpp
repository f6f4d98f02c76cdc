// The table's frame without rendering: the engine's PreProcess, the host's
// PlayTable::process (the physics step of the reference scene with four
// balls) and the engine's PostProcess, on a generated table of 500 load
// objects over the queues the frame runs (support/TableFrameBench.h), at
// dt 1/60 s. Google Benchmark reports the whole frame; the fixed run
// behind it prints the microseconds of the engine and of the host per
// frame, the physics step among the host's, the engine's cost per queue and
// the heap allocations of the frames, and checks the targets: the engine at
// most half the physics step, the whole frame at most 1/16 of a 60 Hz
// frame, no allocation.
//
//   bench_table_frame [google benchmark flags]
#include "support/TableFrameBench.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/TimedTablePhysics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kProbes = 500;
constexpr float kDt = 1.0f / 60.0f;

struct Run {
  std::string error;
  tableframe::Bench bench{kProbes, error};
  rvtest::TimedTablePhysics physics;

  Run() {
    if (!error.empty()) {
      std::fprintf(stderr, "table_frame: %s\n", error.c_str());
      std::exit(1);
    }
    bench.table->GetHost()->setStepObserver(&physics);
    bench.frame(kDt);  // the first frame starts the game
  }
};

void BM_TableFrame(benchmark::State& state) {
  Run run;
  for (auto _ : state) run.bench.frame(kDt);
  state.counters["balls_inside"] = run.bench.ballsInside();
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond);

bool report() {
  Run run;
  VTTable& table = *run.bench.table;
  Table::PlayTable& host = *table.GetHost();
  const int frames = rvtest::fixedCount(1200, 120);
  run.physics.physicsNs = 0;
  double engineNs = 0;
  double hostNs = 0;
  rvtest::AllocationCounter counter;
  for (int i = 0; i < frames; ++i) {
    const auto a = Clock::now();
    table.PreProcess(kDt);
    const auto b = Clock::now();
    const bool stepped = host.process(kDt, table.GetTimeScale());
    const auto c = Clock::now();
    table.PostProcess(kDt, stepped);
    const auto d = Clock::now();
    engineNs += std::chrono::duration<double, std::nano>((b - a) + (d - c)).count();
    hostNs += std::chrono::duration<double, std::nano>(c - b).count();
  }
  const s64 allocations = counter.stop();
  // The engine's share is taken against the physics step the host ran.
  rvtest::benchRequire(run.physics.physicsNs > 0, "the host's frames ran no physics step");
  const double engineUs = engineNs / frames / 1000.0;
  const double hostUs = hostNs / frames / 1000.0;
  const double physicsUs = run.physics.physicsNs / frames / 1000.0;
  const double frameUs = engineUs + hostUs;
  std::printf("table frame, %d load objects, 4 balls, dt 1/60 s: engine %.2f us, host %.2f us (physics step %.2f us), "
              "frame %.2f us = %.4f of a 60 Hz frame; engine / physics step %.3f; allocations %lld; balls inside %d of 4\n",
              kProbes, engineUs, hostUs, physicsUs, frameUs, frameUs / (1e6 / 60.0), engineUs / physicsUs,
              static_cast<long long>(allocations), run.bench.ballsInside());

  // Each queue's pass alone, as the frame runs it.
  std::printf("engine cost per queue:");
  for (s32 queue : tableframe::kFrameQueues) {
    const double us = rvtest::meanNs(rvtest::fixedCount(2000, 100), [&] { table.ProcessQueue(queue, kDt); }) / 1000.0;
    std::printf(" q%d %.3f us", queue, us);
  }
  std::printf("\n");
  const bool met = allocations == 0 && engineUs <= 0.5 * physicsUs && frameUs <= 1e6 / 60.0 / 16.0;
  std::printf("targets (engine <= 0.5 x physics step, frame <= 1/16 of 60 Hz, no allocation): %s\n",
              met ? "met" : "missed");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  return rvtest::targetsStatus(report());
}
