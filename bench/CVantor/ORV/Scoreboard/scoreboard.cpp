// The score board's award with its one-minute log: 1,000 awards per second
// of game time for ten simulated minutes. Prints the cost of an award in
// the first simulated second (an empty log) and in the last one (a full
// log of 60,000 entries), their ratio (the target is at most 2), and the
// heap allocations of the awards once the log has grown (none are
// allowed). Google Benchmark then reports an award on a full log.
//
//   bench_scoreboard [google benchmark flags]
#include "Scoreboard/ScoreBoard.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include "Engine/VTEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 1000;        // awards per second of game time
constexpr int kSeconds = 600;      // ten minutes
constexpr int kWindowSeconds = 61;  // the log has grown to its size by then

ScoreBoard* addBoard(VTEngine& engine) {
  auto* board = dynamic_cast<ScoreBoard*>(
      engine.AddObject(VTStr::Ref("ScoreBoard"), VTStr::Ref("board"), VTStr::Ref("board"), true));
  if (!board) {
    std::fprintf(stderr, "scoreboard: no ScoreBoard class\n");
    std::exit(1);
  }
  return board;
}

struct Run {
  double firstNs = 0;  // per award, first simulated second
  double lastNs = 0;   // per award, last simulated second
  s64 allocations = 0;  // after the log has grown
  s32 logCount = 0;
};

Run simulate() {
  VTEngine engine(64);
  ScoreBoard* board = addBoard(engine);
  engine.SetTime(0.0f);
  board->StartScoreLog();
  Run run;
  rvtest::AllocationCounter* counter = nullptr;
  for (int second = 0; second < kSeconds; ++second) {
    if (second == kWindowSeconds) counter = new rvtest::AllocationCounter();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kRate; ++i) {
      engine.SetTime(f32(second) + f32(i) / f32(kRate));
      benchmark::DoNotOptimize(board->AddScore(u64(100 + (i & 7)), nullptr, false));
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kRate;
    if (second == 0) run.firstNs = ns;
    if (second == kSeconds - 1) run.lastNs = ns;
  }
  run.allocations = counter ? counter->stop() : 0;
  delete counter;
  run.logCount = board->GetScoreList()->count();
  return run;
}

void BM_AwardOnAFullLog(benchmark::State& state) {
  VTEngine engine(64);
  ScoreBoard* board = addBoard(engine);
  board->StartScoreLog();
  f32 now = 0.0f;
  for (int i = 0; i < kRate * kWindowSeconds; ++i) {
    engine.SetTime(now = f32(i) / f32(kRate));
    board->AddScore(100, nullptr, false);
  }
  int i = 0;
  for (auto _ : state) {
    // Time runs on by 1 ms an award, as in play (wrapping the float's
    // precision is far off for the loop counts benchmarks use).
    engine.SetTime(now + f32(++i) / f32(kRate));
    benchmark::DoNotOptimize(board->AddScore(100, nullptr, false));
  }
}
BENCHMARK(BM_AwardOnAFullLog);

}  // namespace

int main(int argc, char** argv) {
  // The best of three runs for each figure (one in smoke mode).
  Run best = simulate();
  for (int k = 0; k < rvtest::fixedCount(2, 0); ++k) {
    const Run r = simulate();
    best.firstNs = std::min(best.firstNs, r.firstNs);
    best.lastNs = std::min(best.lastNs, r.lastNs);
    best.allocations = std::max(best.allocations, r.allocations);
  }
  std::printf("scoreboard: award at the start (empty log): %.1f ns\n", best.firstNs);
  std::printf("scoreboard: award at the end (log of %d entries): %.1f ns\n", best.logCount, best.lastNs);
  std::printf("scoreboard: end / start: %.2f (target <= 2)\n", best.lastNs / best.firstNs);
  std::printf("scoreboard: heap allocations after the log has grown: %lld (target 0)\n",
              static_cast<long long>(best.allocations));
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  return rvtest::targetsStatus(best.allocations == 0);
}
