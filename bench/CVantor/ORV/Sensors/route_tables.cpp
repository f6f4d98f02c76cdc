// Building the route table of a multi-position toy at table load:
// Solution::SetupSolution for 150 states and 150 clip slots (slot i from
// state i to a random state, clips of 0.1 to 2 s). Prints the best time of
// one build against the target (one 60 Hz frame, 16.7 ms).
#include "Sensors/MechanicsResolver.h"
#include "Sensors/MechanicsRoutes.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr s32 kStates = 150;
constexpr s32 kSlots = 150;
constexpr double kTargetMilliseconds = 1000.0 / 60.0;

// A resolver over the generated slots, whose clip times are given here in
// place of a mechanism's.
class GeneratedResolver : public SemiAbstractResolver_ {
 public:
  GeneratedResolver() {
    std::mt19937 random(150);
    for (s32 i = 0; i < kSlots; ++i) {
      Setpossibility_START_state(i, i % kStates);
      Setpossibility_END_state(i, static_cast<s64>(random() % kStates));
      m_times.push_back(0.1f + 1.9f * static_cast<f32>(random() % 1000) / 1000.0f);
    }
  }
  f32 ClipLength(s32 i) override { return i >= 0 && i < kSlots ? m_times[static_cast<size_t>(i)] : 0.0f; }

 private:
  std::vector<f32> m_times;
};

GeneratedResolver& resolver() {
  static GeneratedResolver r;
  return r;
}

void BM_SetupSolution(benchmark::State& state) {
  Solution solution;
  for (auto _ : state) {
    solution.SetupSolution(resolver(), kStates, kSlots);
    benchmark::DoNotOptimize(solution.GetSolution(0, kStates - 1));
  }
}
BENCHMARK(BM_SetupSolution)->Unit(benchmark::kMillisecond);

double bestMilliseconds(s32& routes) {
  Solution solution;
  double best = 1e30;
  for (int n = 0; n < rvtest::fixedCount(20, 2); ++n) {
    const auto start = std::chrono::steady_clock::now();
    solution.SetupSolution(resolver(), kStates, kSlots);
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  routes = 0;
  for (s32 a = 0; a < kStates; ++a) {
    for (s32 b = 0; b < kStates; ++b) routes += solution.GetSolution(a, b) >= 0 ? 1 : 0;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  s32 routes = 0;
  const double ms = bestMilliseconds(routes);
  std::printf("route table of %d states and %d slots (%d routes): %.3f ms per build (target: %.1f ms, %s)\n", kStates,
              kSlots, routes, ms, kTargetMilliseconds, ms <= kTargetMilliseconds ? "met" : "missed");
  return 0;
}
