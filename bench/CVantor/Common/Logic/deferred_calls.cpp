// The table frame's deferred-call pass: a table of 200 deferred calls (a
// third each VOID, INT and FLOAT, every one at its default flags), 10 of
// them called per frame, then the walk with its reset pass; and the same
// table with no calls at all, which leaves only the pass over every object.
// Prints each frame's time against the target (0.1 % of a 60 Hz frame,
// 17 us) and the heap allocations per warm frame (target: none).
#include "Logic/DelayedCall.h"

#include "Engine/VTEngine.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 200;
constexpr int kCallsPerFrame = 10;
constexpr double kTargetMicroseconds = 1e6 / 60.0 * 0.001;

struct Table {
  Table() : engine(kObjects) {
    const char* classes[] = {"DelayedCallVOID", "DelayedCallINT", "DelayedCallFLOAT"};
    for (int i = 0; i < kObjects; ++i) {
      const std::string name = "call" + std::to_string(i);
      const VTStr id = engine.Allocate(name.c_str(), static_cast<u32>(name.size()));
      calls.push_back(static_cast<DelayedCallBase*>(engine.AddObject(Rv::PureString(classes[i % 3]), id, id, true)));
    }
  }

  // One frame: the calls (none when idle), then the walk.
  void frame(bool idle) {
    if (!idle) {
      for (int k = 0; k < kCallsPerFrame; ++k) {
        const int n = next;
        next = (next + 7) % kObjects;
        calls[static_cast<size_t>(n)]->HandleCall(n % 3 == 0 ? nullptr : (n % 3 == 1 ? static_cast<const void*>(&i)
                                                                                        : static_cast<const void*>(&f)));
      }
    }
    DelayedCallBase::ProcessDelayedCalls(&engine);
  }

  VTEngine engine;
  std::vector<DelayedCallBase*> calls;
  int next = 0;
  const s64 i = 5;
  const f32 f = 0.5f;
};

Table& table() {
  static Table* t = new Table();
  return *t;
}

void BM_Frame(benchmark::State& state) {
  const bool idle = state.range(0) != 0;
  Table& t = table();
  t.frame(idle);
  for (auto _ : state) t.frame(idle);
}
BENCHMARK(BM_Frame)->ArgName("idle")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

struct Figures {
  double bestMicroseconds;
  double allocationsPerFrame;
};

// The best mean over batches of frames, and the allocations of warm frames.
Figures measure(bool idle) {
  Table& t = table();
  for (int n = 0; n < 100; ++n) t.frame(idle);
  constexpr int kFrames = 1000;
  double best = 1e30;
  long long allocations = 0;
  const int batches = rvtest::fixedCount(20, 2);
  for (int batch = 0; batch < batches; ++batch) {
    rvtest::AllocationCounter counter;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kFrames; ++n) t.frame(idle);
    const auto end = std::chrono::steady_clock::now();
    allocations += counter.stop();
    best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count() / kFrames);
  }
  return Figures{best, static_cast<double>(allocations) / (double(batches) * kFrames)};
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  for (const bool idle : {false, true}) {
    const Figures f = measure(idle);
    std::printf("%d deferred calls, %s: %.3f us per frame (target: %.1f us, %s), %.4f allocations per frame (target: 0)\n",
                kObjects, idle ? "no calls      " : "10 calls/frame", f.bestMicroseconds, kTargetMicroseconds,
                f.bestMicroseconds <= kTargetMicroseconds ? "met" : "missed", f.allocationsPerFrame);
  }
  return 0;
}
