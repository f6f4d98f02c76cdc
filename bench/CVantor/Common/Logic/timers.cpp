// One pass of the timers' queue over a table's timers: 300 timers, of which
// 50 are armed, staggered so that 5 fire in every frame, each with one
// callback that arms it again (10 frames ahead). Prints the time of one pass
// against 0.2 % of a 60 Hz frame (33 us) and the heap allocations per frame
// once warm (target: 0).
#include "Logic/Timer.h"
#include "Logic/VTAlarmable.h"

#include "Engine/VTEngine.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// --- Heap accounting.

// --- The callback: arms the timer that called it again.

class BenchRearmer : public VTTarget, public VTAlarmable {
  VT_TARGET(BenchRearmer, VTTarget)
  void Alarmed(Timer* timer) override {
    ++fired;
    timer->OnsetAlarmDelta(delay);
  }
  f32 delay = 0.0f;
  long long fired = 0;
};

VT_REGISTER(BenchRearmer, "BenchRearmer") { r.Implements<VTAlarmable>(VTAlarmable::kInterfaceName); }

namespace {

constexpr int kTimers = 300;
constexpr int kArmed = 50;
constexpr int kPeriod = 10;  // frames between two alarms of one timer
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr int kGameFrames = 6000;

struct Table {
  VTEngine engine{1000};
  std::vector<BenchRearmer*> rearmers;
  std::vector<Timer*> armed;
  int frames = 0;

  Table() {
    std::vector<Timer*> timers;
    for (int i = 0; i < kTimers; ++i) {
      const std::string name = "timer" + std::to_string(i);
      const VTStr id = engine.Allocate(name.c_str(), static_cast<u32>(name.size()));
      timers.push_back(static_cast<Timer*>(engine.AddObject("Timer", id, id, false)));
    }
    for (int i = 0; i < kArmed; ++i) {
      const std::string name = "rearmer" + std::to_string(i);
      const VTStr id = engine.Allocate(name.c_str(), static_cast<u32>(name.size()));
      rearmers.push_back(static_cast<BenchRearmer*>(engine.AddObject("BenchRearmer", id, id, false)));
    }
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
    // Every sixth timer is armed, with one callback.
    for (int i = 0; i < kArmed; ++i) {
      Timer* timer = timers[static_cast<std::size_t>(i * (kTimers / kArmed))];
      BenchRearmer* rearmer = rearmers[static_cast<std::size_t>(i)];
      rearmer->delay = (static_cast<f32>(kPeriod) - 0.5f) * kFrame;
      timer->AddCallback(rearmer);
      armed.push_back(timer);
    }
    restart();
  }

  // A new game: engine time 0, the armed timers staggered (each alarm half
  // a frame before the pass that fires it, so 5 fire in every frame), and a
  // few frames to warm up. A game stays short of 100 s, as the engine time
  // is a float that loses frame precision over hours.
  void restart() {
    engine.Reset();
    for (std::size_t i = 0; i < armed.size(); ++i) {
      armed[i]->OnsetAlarmDelta((static_cast<f32>(static_cast<int>(i) % kPeriod) + 0.5f) * kFrame);
    }
    for (int f = 0; f < 4 * kPeriod; ++f) frame();
    frames = 0;
  }

  void frame() {
    engine.SetTime(engine.GetTime() + kFrame);
    engine.ProcessQueue(kVTProcessTimers, kFrame);
    ++frames;
  }

  long long fired() const {
    long long n = 0;
    for (const BenchRearmer* r : rearmers) n += r->fired;
    return n;
  }
};

Table& table() {
  static Table* t = new Table();
  return *t;
}

void BM_TimersPass(benchmark::State& state) {
  Table& t = table();
  for (auto _ : state) {
    if (t.frames == kGameFrames) {
      state.PauseTiming();
      t.restart();
      state.ResumeTiming();
    }
    t.frame();
  }
}
BENCHMARK(BM_TimersPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Table& t = table();
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  const int frames = rvtest::fixedCount(kGameFrames - 100, 500);
  t.restart();
  const long long firedBefore = t.fired();
  rvtest::AllocationCounter counter;
  double bestUs = 1e30;
  for (int run = 0; run < frames / 100; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < 100; ++f) t.frame();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    bestUs = std::min(bestUs, us / 100.0);
  }
  const long long allocations = counter.stop();
  // The pass measured is one that fires alarms.
  rvtest::benchRequire(t.fired() > firedBefore, "no alarm fired");
  std::printf("%d timers, %d armed, %.2f alarms per frame\n", kTimers, kArmed,
              static_cast<double>(t.fired() - firedBefore) / frames);
  std::printf("timers' queue pass %8.3f us (target: 33 us, 0.2 %% of a 60 Hz frame)\n", bestUs);
  std::printf("heap allocations per frame once warm: %.3f (target: 0)\n", static_cast<double>(allocations) / frames);
  return 0;
}
