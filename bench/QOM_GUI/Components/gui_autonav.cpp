// The automatic navigation's neighbour search: one direction press over a
// screen of 64 components (an 8 x 8 grid of buttons in GUI space on a 450 x
// 800 portrait display), from each component in turn and in each of the
// four directions. "allocs" counts the heap allocations of the timed loop
// (target 0); the last lines print the time of one press as a fraction of
// a 60 Hz frame (target at most 0.001).
#include "Game/DisplayManager.h"
#include "QOM_GUI/Components/QOMAutoNavInterface.h"

#include "support/AllocationCounter.h"
#include "support/AutoNavItems.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 8;

struct Screen {
  Screen() {
    displayManager.onDisplayResized(450, 800);
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        items.push_back(std::make_unique<rvtest::AutoNavRect>(-0.875f + 0.25f * float(column),
                                                              0.875f - 0.25f * float(row), 0.2f, 0.15f));
        items.back()->AddTo(list);
      }
    }
  }
  std::vector<std::unique_ptr<rvtest::AutoNavRect>> items;
  tQOMAutoNavList list;
};

void BM_AutoNavPress(benchmark::State& state) {
  static Screen screen;
  const Rv::Vector2_float directions[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  size_t press = 0;
  rvtest::AllocationCounter counter;
  for (auto _ : state) {
    rvtest::AutoNavRect& from = *screen.items[(press / 4) % screen.items.size()];
    benchmark::DoNotOptimize(from.DoNavigation(screen.list, directions[press % 4]));
    ++press;
  }
  state.counters["allocs"] = double(counter.stop());
}
BENCHMARK(BM_AutoNavPress)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameNs = 1e9 / 60.0;
  std::printf("neighbour search over %d components: %.7f of a 60 Hz frame per press, %.0f allocations\n",
              kSide * kSide, reporter.time("BM_AutoNavPress") / kFrameNs,
              reporter.counter("BM_AutoNavPress", "allocs"));
  std::printf("target: at most 0.001 of a frame, no allocation\n");
  return 0;
}
