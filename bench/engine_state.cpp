// Saving and loading engine state: a generated engine of 10,000 objects
// (lamps with properties of the basic kinds, references and numbered
// members, half of them holding non-default values, a third of them
// processing), saved with its instance hash into a buffer and loaded back
// with the hash checked (the instance hash is computed once and kept); and
// the engine hash alone. Prints each time, the
// saved size, and the save + load time against one SHA-256 pass over the
// saved bytes (target: at most 5x).
#include "DataBufferIOHandler.h"
#include "VTBasicPVP.h"
#include "VTEngine.h"
#include "VTObjectPVP.h"
#include "VTProcessableTarget.h"
#include "VTRegistration.h"
#include "VTTypeRegistry.h"

#include "rv/Sha256.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Times saving, loading and hashing the state of one generated engine. table() builds that engine
// on first use and hands the same one to the benchmarks and to the timings in main. save() writes
// into the static buffer and returns the byte count, which load() and sha() need to know how much
// of the buffer to read, so a save has to come first. The engine's frames are run only while it is
// built, so later saves and loads work on a state that stands still.
class StateLamp;
VT_OBJECT_PVP(StateLampPVP, StateLamp, "StateLamp");

class StateLamp : public VTProcessableTarget<kVTProcessTimers> {
  VT_TARGET(StateLamp, VTProcessableTarget<kVTProcessTimers>)
  void Initialize() override { RegisterProcessable(); }
  // A lamp that receives the three frames run in table() ends with a phase near 3 * 1/60 = 0.05;
  // this is the one field that changes by processing rather than by the fill loop.
  void Process(f32 dt) override { m_phase += dt; }
  f32* GetSpeed() { return &m_speed; }
  void SetSpeed(const f32& v) { m_speed = v; }
  f32* GetPhase() { return &m_phase; }
  void SetPhase(const f32& v) { m_phase = v; }
  s32* GetCount() { return &m_count; }
  void SetCount(const s32& v) { m_count = v; }
  s64* GetScore() { return &m_score; }
  void SetScore(const s64& v) { m_score = v; }
  bool* GetOn() { return &m_on; }
  void SetOn(const bool& v) { m_on = v; }
  VTStr* GetLabel() { return &m_label; }
  void SetLabel(const VTStr& v) { m_label = v; }
  VTUcs2* GetText() { return &m_text; }
  void SetText(const VTUcs2& v) { m_text = v; }
  StateLamp** GetNext() { return &m_next; }
  void SetNext(StateLamp* v) { m_next = v; }
  // The index is not checked, so it must stay within 0 to 3, the bounds of m_gain.
  f32* GetGain(int i) { return &m_gain[i]; }
  void SetGain(int i, const f32& v) { m_gain[i] = v; }

  f32 m_speed = 0;
  f32 m_phase = 0;
  s32 m_count = 0;
  s64 m_score = 0;
  bool m_on = false;
  VTStr m_label;
  VTUcs2 m_text;
  StateLamp* m_next = nullptr;
  f32 m_gain[4] = {};
};

VT_REGISTER(StateLamp, "StateLamp") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3);
  VT_PROPERTY(Speed, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(Phase, VTFloatPVP, 3);
  VT_PROPERTY(Count, VTIntPVP, 2);
  VT_PROPERTY(Score, VTInt64PVP, 3);
  VT_PROPERTY(On, VTBoolPVP, 2);
  VT_PROPERTY(Label, VTStringPVP, 0);
  VT_PROPERTY(Text, VTUcs2PVP, 2);
  VT_PROPERTY(Next, StateLampPVP, 2);
  VT_PROPERTIES(Gain, 4, VTFloatPVP, 2);
  // The same 4 as the Gain count above and the length of m_gain; the three have to change
  // together.
  r.SetMultiSizes(4);
}

constexpr int kObjects = 10000;

// The engine, built once and run a little so that its state is mixed.
VTEngine& table() {
  // The lambda runs once, on the first call. The engine is held by pointer and never deleted, so
  // no teardown of 10,000 objects runs at exit.
  static VTEngine* engine = [] {
    auto* e = new VTEngine(kObjects);
    e->SetSaveVersion(16);
    std::vector<StateLamp*> lamps;
    for (int i = 0; i < kObjects; ++i) {
      const std::string name = "lamp" + std::to_string(i);
      VTStr id = e->Allocate(name.c_str(), static_cast<u32>(name.size()));
      // The downcast is unchecked and relies on the class name being the one StateLamp is
      // registered under.
      lamps.push_back(static_cast<StateLamp*>(e->AddObject("StateLamp", id, id, false)));
      // Indices 0, 3, ... 9999 give 3334 processing lamps.
      if (i % 3 == 0) lamps.back()->SetprocessEnabled(true);
    }
    e->PreInitialize();
    e->Initialize();
    e->PostInitialize();
    e->Reset();
    // The fields are written after Reset(), so none of the start-up steps can overwrite them. Lamp
    // 8, for example, gets speed 0.5 + 1 = 1.5, count 8, score 8000, lamp 9 as next and gain[0] =
    // 0.25. As i is even, only gain 0 or 2 is set and next is always an odd, otherwise untouched
    // lamp.
    for (int i = 0; i < kObjects; i += 2) {
      StateLamp* l = lamps[static_cast<std::size_t>(i)];
      l->m_speed = 0.5f + static_cast<f32>(i % 7);
      l->m_count = i;
      l->m_score = static_cast<s64>(i) * 1000;
      l->m_on = true;
      l->m_text.Set(("Lamp " + std::to_string(i)).c_str());
      l->m_next = lamps[static_cast<std::size_t>((i + 1) % kObjects)];
      l->m_gain[i % 4] = 0.25f;
    }
    for (int frame = 0; frame < 3; ++frame) e->ProcessQueue(kVTProcessTimers, 1.0f / 60.0f);
    return e;
  }();
  return *engine;
}

std::vector<u8>& buffer() {
  // 4 MiB, allocated once so that no timed run pays for it. Each save starts again at the front
  // and replaces the previous one.
  static std::vector<u8> bytes(4 << 20);
  return bytes;
}

u32 save() {
  DataBufferIOHandler out(buffer().data(), static_cast<int>(buffer().size()));
  // A failed save aborts, since a partial state would make every later figure meaningless.
  if (!table().Save(out, true)) {
    std::fprintf(stderr, "bench_engine_state: the state does not fit\n");
    std::abort();
  }
  return out.GetPosition();
}

void load(u32 size) {
  // The handler is bounded by the saved size, not by the whole buffer, so bytes past the save are
  // out of reach. The state goes back into the engine that wrote it.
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
  // Keeps the compiler from dropping the hash, whose value nothing else reads.
  benchmark::DoNotOptimize(value);
}

void BM_Save(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(save());
}
void BM_Load(benchmark::State& state) {
  // Saves for itself, outside the timed loop, so the benchmark also works when a filter runs it
  // alone.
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
  // Larger than any real run, so the first measurement replaces it. The minimum is kept because
  // other work on the machine can only add time.
  double ms = 1e30;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    ms = std::min(ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  // This first save also builds the engine, which keeps the construction out of all timings below.
  const u32 size = save();
  std::printf("engine: %d objects, classes registered: %d, saved state %u bytes (%.1f KiB)\n", kObjects,
              VTTarget::GetRegistry().GetCount(), size, size / 1024.0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double saveMs = best([] { save(); });
  // Reuses the size of the first save, which still fits the buffer because the saves in between
  // wrote the same unchanged state.
  const double loadMs = best([size] { load(size); });
  const double engineHashMs = best([] { benchmark::DoNotOptimize(table().GetEngineHash().GetValue()[0]); });
  const double shaMs = best([size] { sha(size); });
  std::printf("save (with instance hash)    %8.3f ms\n", saveMs);
  std::printf("load (hash checked)          %8.3f ms\n", loadMs);
  std::printf("engine hash                  %8.3f ms\n", engineHashMs);
  std::printf("SHA-256 over the saved bytes %8.3f ms\n", shaMs);
  // With 2 ms to save, 3 ms to load and 1 ms for the hash pass this prints 5.00x, just on the
  // target.
  std::printf("save + load = %.2fx the SHA-256 pass (target: 5x or less)\n", (saveMs + loadMs) / shaMs);
  return 0;
}
