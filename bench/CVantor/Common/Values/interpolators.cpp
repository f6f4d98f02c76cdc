// One pass of the interpolators' queue (4) over 1,000 moving interpolators
// of one kind, each raising "position" into a connected sink: the plain
// Interpolator and the InterpolatorNG over each metric. Prints the time per
// interpolator, the pass against 1 % of a 60 Hz frame (167 us for 1,000)
// and the heap allocations per pass (target: 0).
#include "Values/Interpolator.h"

#include "Engine/VTEngine.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/MemoryInputStream.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

// The sink: adds up what arrives.
class BenchFloatSink : public VTTarget {
  VT_TARGET(BenchFloatSink, VTTarget)
  void Oninput(const f32& value) { sum += value; }
  double sum = 0.0;
};

VT_REGISTER(BenchFloatSink, "BenchFloatSink") { r.Slot("input", &Self::Oninput); }

namespace {

constexpr int kCount = 1000;
constexpr f32 kFrame = 1.0f / 60.0f;
// Frames before the interpolators are sent back to their start (none
// arrives before: the goals lie at least 0.3 away at 0.0001 per frame).
constexpr int kRun = 2500;

struct Kind {
  const char* name;
  const char* cls;
  const char* metric;  // null for the plain interpolator
};

const Kind kKinds[] = {
    {"Interpolator", "Interpolator", nullptr},        {"NG_Linear", "InterpolatorNG", "Linear"},
    {"NG_LinearElastic", "InterpolatorNG", "LinearElastic"}, {"NG_Circular", "InterpolatorNG", "Circular"},
    {"NG_CircularCW", "InterpolatorNG", "CircularCW"}, {"NG_CircularCCW", "InterpolatorNG", "CircularCCW"},
};

std::string skeleton(const Kind& kind) {
  std::string text = std::string("def build():\n    setupTypeTable([\n        \"") + kind.cls +
                     "\",\n        \"BenchFloatSink\",\n    ])\n    bd = Bench\n    sink = obj(1, \"sink\")\n";
  for (int i = 0; i < kCount; ++i) {
    const std::string id = "i" + std::to_string(i);
    text += "    " + id + " = obj(0, \"" + id + "\")\n";
    text += "    " + id + ".startingDeltaPerFrame = 0.0001\n";
    text += "    " + id + ".startingPosition = 0.05\n";
    if (kind.metric) text += "    " + id + ".Metric = \"" + kind.metric + "\"\n";
    text += "    " + id + ".connect(\"position\", sink, \"input\")\n";
  }
  return text + "    return bd\n";
}

struct Table {
  VTEngine engine{4096};
  std::vector<VTTarget*> objects;
  bool plain = false;
  bool ok = false;
  int frames = 0;

  explicit Table(const Kind& kind) : plain(kind.metric == nullptr) {
    const std::string text = skeleton(kind);
    Rv::MemoryInputStream in(text.data(), static_cast<s32>(text.size()));
    if (!engine.ParseTxt(in, true)) return;
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
    for (int i = 0; i < kCount; ++i) {
      const std::string id = "i" + std::to_string(i);
      objects.push_back(engine.FindObjectByShortID(Rv::PureString(id.c_str())));
    }
    ok = true;
    restart();
  }

  // Back to the start, every object on its way to its goal.
  void restart() {
    engine.Reset();
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const f32 goal = 0.35f + 0.5f * static_cast<f32>(i) / kCount;
      if (plain) {
        static_cast<Interpolator*>(objects[i])->OnsetGoal(goal);
      } else {
        static_cast<InterpolatorNG*>(objects[i])->OnsetGoal(goal);
      }
    }
    frames = 0;
  }

  void pass() {
    engine.ProcessQueue(kVTProcessInterpolators, kFrame);
    ++frames;
  }
};

void BM_InterpolatorsPass(benchmark::State& state) {
  const Kind& kind = kKinds[state.range(0)];
  state.SetLabel(kind.name);
  Table t(kind);
  if (!t.ok) {
    state.SkipWithError("the skeleton did not load");
    return;
  }
  for (int f = 0; f < 10; ++f) t.pass();
  rvtest::AllocationCounter counter;
  double seconds = 0.0;
  long long passes = 0;
  // A restart (a table reset: new metric instances) is no pass.
  s64 restartAllocations = 0;
  for (auto _ : state) {
    if (t.frames >= kRun) {
      state.PauseTiming();
      const s64 before = counter.count();
      t.restart();
      restartAllocations += counter.count() - before;
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    t.pass();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++passes;
  }
  const double allocations = static_cast<double>(counter.stop() - restartAllocations);
  if (passes == 0) return;
  const double pass = seconds / static_cast<double>(passes);
  state.counters["ns_per_interpolator"] = pass * 1e9 / kCount;
  state.counters["pass_us"] = pass * 1e6;
  state.counters["pct_of_60Hz_frame"] = pass * 60.0 * 100.0;
  state.counters["allocs_per_pass"] = allocations / static_cast<double>(passes);
}
BENCHMARK(BM_InterpolatorsPass)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return rvtest::runBenchmarks(argc, argv) ? 0 : 1; }
