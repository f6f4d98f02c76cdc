// Saving and loading engine state: a generated engine of 10,000 objects
// (lamps with properties of the basic kinds, references and numbered
// members, half of them holding non-default values, a third of them
// processing), saved with its instance hash into a buffer and loaded back
// with the hash checked (the instance hash is computed once and kept); and
// the engine hash alone. Prints each time, the
// saved size, and the save + load time against one SHA-256 pass over the
// saved bytes (target: at most 5x).
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTypeRegistry.h"

#include "rv/Sha256.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The lamp class is outside the anonymous namespace: the provider lookup
// of VT_OBJECT_PVP is a declaration that an internal name would leave
// unused.
class StateLamp;
VT_OBJECT_PVP(StateLampPVP, StateLamp, "StateLamp");

class StateLamp : public VTProcessableTarget {
  VT_TARGET(StateLamp, VTProcessableTarget)
  VT_FIELD(f32, Speed, 1.0f)
  VT_FIELD(f32, Phase)
  VT_FIELD(s32, Count)
  VT_FIELD(s64, Score)
  VT_FIELD(bool, On)
  VT_FIELD(VTStr, Label)
  VT_FIELD(VTUcs2, Text)
  VT_FIELD(StateLamp*, Next)
  VT_FIELDS(f32, Gain, 4)

  void Process(f32 dt) override { m_Phase += dt; }
};

VT_REGISTER(StateLamp, "StateLamp") {
  VT_PROP(processEnabled, kVTSaved);
  VT_PROP(originalProcessEnabled, kVTSavedState);
  VT_PROP(Speed, kVTSaved);
  VT_PROP(Phase, kVTSavedState);
  VT_PROP(Count, kVTSaved);
  VT_PROP(Score, kVTSavedState);
  VT_PROP(On, kVTSaved);
  VT_PROP(Label, kVTNotSaved);
  VT_PROP(Text, kVTSaved);
  VT_PROP(Next, kVTSaved);
  VT_PROPS(Gain, kVTSaved);
  r.SetMultiSizes(4);
  r.Queue(kVTProcessTimers);
}

namespace {

constexpr int kObjects = 10000;

// The engine, built once and run a little so that its state is mixed.
VTEngine& table() {
  static VTEngine* engine = [] {
    auto* e = new VTEngine(kObjects);
    e->SetSaveVersion(16);
    std::vector<StateLamp*> lamps;
    for (int i = 0; i < kObjects; ++i) {
      const std::string name = "lamp" + std::to_string(i);
      VTStr id = e->Allocate(name.c_str(), static_cast<u32>(name.size()));
      lamps.push_back(static_cast<StateLamp*>(e->AddObject("StateLamp", id, id, false)));
      if (i % 3 == 0) lamps.back()->SetprocessEnabled(true);
    }
    e->PreInitialize();
    e->Initialize();
    e->PostInitialize();
    e->Reset();
    for (int i = 0; i < kObjects; i += 2) {
      StateLamp* l = lamps[static_cast<std::size_t>(i)];
      l->SetSpeed(0.5f + static_cast<f32>(i % 7));
      l->SetCount(i);
      l->SetScore(static_cast<s64>(i) * 1000);
      l->SetOn(true);
      l->GetText()->Set(("Lamp " + std::to_string(i)).c_str());
      l->SetNext(lamps[static_cast<std::size_t>((i + 1) % kObjects)]);
      l->SetGain(i % 4, 0.25f);
    }
    for (int frame = 0; frame < 3; ++frame) e->ProcessQueue(kVTProcessTimers, 1.0f / 60.0f);
    return e;
  }();
  return *engine;
}

std::vector<u8>& buffer() {
  static std::vector<u8> bytes(4 << 20);
  return bytes;
}

u32 save() {
  DataBufferIOHandler out(buffer().data(), static_cast<int>(buffer().size()));
  if (!table().Save(out, true)) {
    std::fprintf(stderr, "bench_engine_state: the state does not fit\n");
    std::abort();
  }
  return out.GetPosition();
}

void load(u32 size) {
  DataBufferIOHandler in(buffer().data(), static_cast<int>(size));
  if (!table().Load(in, true, true)) {
    std::fprintf(stderr, "bench_engine_state: the state did not load\n");
    std::abort();
  }
}

void sha(u32 size) {
  Rv::Sha256 sha;
  sha.add(buffer().data(), static_cast<int>(size));
  u32 value[8];
  sha.getValue(value);
  benchmark::DoNotOptimize(value);
}

void BM_Save(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(save());
}
void BM_Load(benchmark::State& state) {
  const u32 size = save();
  for (auto _ : state) load(size);
}
void BM_EngineHash(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(table().GetEngineHash().GetValue()[0]);
}
void BM_Sha256OfTheSave(benchmark::State& state) {
  const u32 size = save();
  for (auto _ : state) sha(size);
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * size);
}

BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineHash)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sha256OfTheSave)->Unit(benchmark::kMicrosecond);

// The best of several runs, in milliseconds.
template <class F>
double best(F&& f) {
  double ms = 1e30;
  for (int i = 0; i < rvtest::fixedCount(15, 2); ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    ms = std::min(ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const u32 size = save();
  std::printf("engine: %d objects, classes registered: %d, saved state %u bytes (%.1f KiB)\n", kObjects,
              VTTarget::GetRegistry().GetCount(), size, size / 1024.0);
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  const double saveMs = best([] { save(); });
  const double loadMs = best([size] { load(size); });
  const double engineHashMs = best([] { benchmark::DoNotOptimize(table().GetEngineHash().GetValue()[0]); });
  const double shaMs = best([size] { sha(size); });
  std::printf("save (with instance hash)    %8.3f ms\n", saveMs);
  std::printf("load (hash checked)          %8.3f ms\n", loadMs);
  std::printf("engine hash                  %8.3f ms\n", engineHashMs);
  std::printf("SHA-256 over the saved bytes %8.3f ms\n", shaMs);
  std::printf("save + load = %.2fx the SHA-256 pass (target: 5x or less)\n", (saveMs + loadMs) / shaMs);
  return 0;
}
