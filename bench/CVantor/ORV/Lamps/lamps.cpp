// The lamps' frame: 150 lamps under 30 running lights on lists of 5 to 30
// lamps and the All controller (support/LampScene.h), one frame at 1/60 s,
// the engine's light-controller queue and the host's lamps and
// controllers; and a lamp choosing its controller again among 1 to 20
// controllers; a lamp handler's "setLevel" over 64 lamps with its change
// effect, and the table reset of the lamps (ResetAll over five 16-lamp
// handlers and the rest, then InitAllCtrl2, 200 lamps). The fixed run
// behind Google Benchmark's prints each one's share of a 60 Hz frame
// (target: at most 0.5 %) and their heap allocations (none are allowed).
//
//   bench_lamps [google benchmark flags]
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/LampScene.h"

#include "Table/Light.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A table the builder made; the program ends with the builder's message
// when it could not.
rvtest::LampTable* madeBy(bool (*build)(rvtest::LampTable&, std::string&)) {
  auto* made = new rvtest::LampTable();
  std::string error;
  if (!build(*made, error)) {
    std::fprintf(stderr, "lamps: %s\n", error.c_str());
    std::exit(1);
  }
  return made;
}

rvtest::LampTable& table() {
  static rvtest::LampTable* t = madeBy(lampscene::build);
  return *t;
}

rvtest::LampTable& handlerTable() {
  static rvtest::LampTable* t = madeBy(lampscene::buildHandlers);
  return *t;
}

// "setLevel" between 20 and 44 of 64 lamps, each call changing 24 lamps
// and starting the change effect; false when the handler refused it.
struct Leveller {
  VTTarget* handler = handlerTable().FindObjectByID(Rv::PureString("Level"));
  bool up = false;
  bool operator()() {
    const s64 level = (up = !up) ? 44 : 20;
    return rvtest::LampTable::call(handler, "setLevel", &level);
  }
};

void BM_SetLevel(benchmark::State& state) {
  Leveller level;
  if (!level()) {
    state.SkipWithError("the handler has no setLevel");
    return;
  }
  for (auto _ : state) level();
}
BENCHMARK(BM_SetLevel)->Unit(benchmark::kMicrosecond);

void BM_LampReset(benchmark::State& state) {
  rvtest::LampTable& t = handlerTable();
  for (auto _ : state) t.registry.ResetAll();
}
BENCHMARK(BM_LampReset)->Unit(benchmark::kMicrosecond);

void BM_LampFrame(benchmark::State& state) {
  rvtest::LampTable& t = table();
  for (auto _ : state) t.frame(kFrame);
}
BENCHMARK(BM_LampFrame)->Unit(benchmark::kMicrosecond);

// One lamp under n controllers of distinct priorities, every one active.
struct Choice {
  Table::Light1 lamp;
  std::vector<std::unique_ptr<Table::SimpleLightController>> controllers;
  explicit Choice(int n) {
    for (int i = 0; i < n; ++i) {
      controllers.push_back(std::make_unique<Table::SimpleLightController>());
      Table::SimpleLightController& c = *controllers.back();
      c.lights.add(&lamp);
      c.initialize();
      c.priority = (i * 7) % n;
      c.setFlashing(0, 0.1f, 0.1f, -1, true, 0.0f, true);
    }
  }
};

void BM_ControllerChoice(benchmark::State& state) {
  Choice c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    c.lamp.setDirty();
    benchmark::DoNotOptimize(c.lamp.currentController());
  }
}
BENCHMARK(BM_ControllerChoice)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kNanosecond);

void fixedRun() {
  rvtest::LampTable& t = table();
  for (int i = 0; i < 60; ++i) t.frame(kFrame);
  rvtest::AllocationCounter counter;
  const double frameNs = rvtest::meanNs(600, [&] { t.frame(kFrame); });
  const s64 allocations = counter.stop();
  const double budgetNs = 1e9 / 60.0;
  std::printf("lamp frame (150 lamps, 30 controllers) %.2f us: %.3f %% of a 60 Hz frame (target <= 0.5 %%)\n",
              frameNs / 1000, 100.0 * frameNs / budgetNs);
  std::printf("heap allocations in 600 lamp frames: %lld (target 0)\n", static_cast<long long>(allocations));
  Leveller level;
  rvtest::benchRequire(level(), "the handler has no setLevel");
  handlerTable().frame(kFrame);
  rvtest::AllocationCounter handlerCounter;
  const double levelNs = rvtest::meanNs(2000, level);
  const double resetNs = rvtest::meanNs(2000, [] { handlerTable().registry.ResetAll(); });
  const s64 handlerAllocations = handlerCounter.stop();
  std::printf("setLevel over 64 lamps with its change effect %.2f us: %.3f %% of a 60 Hz frame (target <= 0.5 %%)\n",
              levelNs / 1000, 100.0 * levelNs / budgetNs);
  std::printf("lamp reset (ResetAll, five 16-lamp handlers, InitAllCtrl2, 200 lamps) %.2f us: %.3f %% of a 60 Hz "
              "frame (target <= 0.5 %%)\n",
              resetNs / 1000, 100.0 * resetNs / budgetNs);
  std::printf("heap allocations in 2000 setLevel calls and 2000 resets: %lld (target 0)\n",
              static_cast<long long>(handlerAllocations));
  for (int n : {1, 20}) {
    Choice c(n);
    const double choiceNs = rvtest::meanNs(100000, [&] {
      c.lamp.setDirty();
      benchmark::DoNotOptimize(c.lamp.currentController());
    });
    std::printf("controller choice among %d: %.1f ns (%.5f %% of a 60 Hz frame)\n", n, choiceNs,
                100.0 * choiceNs / budgetNs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  fixedRun();
  return 0;
}
