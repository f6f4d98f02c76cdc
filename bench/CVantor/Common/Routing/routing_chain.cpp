// One frame of routing: ten chains of 100 routing objects (replicator ->
// diverter -> collector -> replicator ..., each object delivering once, the
// last into an assertion box) and one replicator fanning out to 32 boxes,
// built from a text skeleton. Prints the time per delivery, the frame
// total against a 60 Hz frame (target: within 0.5 %, 83 us) and the heap
// allocations per frame (target: 0).
//
// The chains are 100 long because deliveries nest: an object's signal runs
// the whole chain behind it before it returns, and the engine drops
// deliveries nested deeper than VTConnector::kMaxNesting.
#include "Engine/VTConnector.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"

#include "rv/MemoryInputStream.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kChains = 10;
constexpr int kLength = 100;
constexpr int kFanOut = 32;
// The heads' inputs, every link, the chains' sinks, the fan-out's input
// and its outputs.
constexpr int kDeliveries = kChains * (kLength + 1) + 1 + kFanOut;

std::string id(int chain, int k) { return "o" + std::to_string(chain) + "_" + std::to_string(k); }

std::string skeleton() {
  std::string text =
      "def build():\n    setupTypeTable([\n        \"ReplicatorINT\",\n        \"DiverterX16\",\n"
      "        \"CollectorX16\",\n        \"AssertBoxINT\",\n    ])\n    bd = Bench\n";
  const char* const signals[] = {"Signal1", "Value_3", "Output"};
  const char* const slots[] = {"input", "select", "Select_03", "input"};
  for (int c = 0; c < kChains; ++c) {
    for (int k = 0; k < kLength; ++k) text += "    " + id(c, k) + " = obj(" + std::to_string(k % 3) + ", \"" + id(c, k) + "\")\n";
    text += "    s" + std::to_string(c) + " = obj(3, \"s" + std::to_string(c) + "\")\n";
    for (int k = 0; k < kLength; ++k) {
      const bool last = k + 1 == kLength;
      const std::string next = last ? "s" + std::to_string(c) : id(c, k + 1);
      text += "    " + id(c, k) + ".connect(\"" + signals[k % 3] + "\", " + next + ", \"" +
              slots[last ? 3 : (k + 1) % 3] + "\")\n";
    }
  }
  text += "    f = obj(0, \"f\")\n";
  for (int i = 1; i <= kFanOut; ++i) {
    text += "    f" + std::to_string(i) + " = obj(3, \"f" + std::to_string(i) + "\")\n";
    text += "    f.connect(\"Signal" + std::to_string(i) + "\", f" + std::to_string(i) + ", \"input\")\n";
  }
  return text + "    return bd\n";
}

void BM_RoutingFrame(benchmark::State& state) {
  VTEngine engine(2048);
  const std::string text = skeleton();
  Rv::MemoryInputStream in(text.data(), static_cast<s32>(text.size()));
  if (!engine.ParseTxt(in, true) || engine.GetConnectorCount() != kChains * kLength + kFanOut) {
    state.SkipWithError("the skeleton did not load");
    return;
  }
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  std::vector<VTConnector> inputs;
  for (int c = 0; c < kChains; ++c) {
    inputs.push_back(VTConnector{engine.FindObjectByShortID(Rv::PureString(id(c, 0).c_str())), 0, 0});
  }
  inputs.push_back(VTConnector{engine.FindObjectByShortID("f"), 0, 0});
  const s64 value = 3;
  rvtest::AllocationCounter counter;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const VTConnector& input : inputs) input._Call(nullptr, &value);
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double allocations = static_cast<double>(counter.stop());
  const double frames = static_cast<double>(state.iterations());
  if (frames == 0) return;
  const double frame = seconds / frames;
  state.counters["deliveries"] = kDeliveries;
  state.counters["ns_per_delivery"] = frame * 1e9 / kDeliveries;
  state.counters["frame_us"] = frame * 1e6;
  state.counters["pct_of_60Hz_frame"] = frame * 60.0 * 100.0;
  state.counters["allocs_per_frame"] = allocations / frames;
}
BENCHMARK(BM_RoutingFrame);

}  // namespace

int main(int argc, char** argv) { return rvtest::runBenchmarks(argc, argv) ? 0 : 1; }
