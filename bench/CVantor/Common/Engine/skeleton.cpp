// Loading a table skeleton: a generated table of 10,000 objects, 30,000
// property lines and 20,000 connections, read from its text form and from
// its binary form into a new engine, followed by the engine's life-cycle
// passes. Reports the time of each form, their ratio, the peak heap in use
// during a load and the heap allocations per property value of a load with
// warm pools.
#include "lib/SkeletonWriter.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/MemoryInputStream.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// --- Heap accounting: allocation count, bytes in use and their peak.

namespace {

std::atomic<long long> g_allocations{0};
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

void* allocate(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const long long now = g_inUse.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                        static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}

void release(void* p) {
  if (!p) return;
  g_inUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

// --- The table's class (outside the anonymous namespace: the provider
// lookup of VT_OBJECT_PVP is a declaration that an internal name would
// leave unused).

class BenchLamp;
VT_OBJECT_PVP(BenchLampPVP, BenchLamp, "BenchLamp");

// "BenchLamp": six kinds of property, two signals, one slot.
class BenchLamp : public VTTarget {
  VT_TARGET(BenchLamp, VTTarget)
  VT_FIELD(f32, Speed, 1.0f)
  VT_FIELD(s32, Count)
  VT_FIELD(bool, On)
  VT_FIELD(VTStr, Label)
  VT_FIELD(VTUcs2, Text)
  VT_FIELD(BenchLamp*, Next)
  VT_SIGNALS(s64, out)

  void OnIn(const s64& v) { m_received += v; }
  void Initialize() override { ++m_initialized; }

  s64 m_received = 0;
  int m_initialized = 0;
};

VT_REGISTER(BenchLamp, "BenchLamp") {
  VT_PROP(Speed, kVTSaved);
  VT_PROP(Count, kVTSaved);
  VT_PROP(On, kVTSaved);
  VT_PROP(Label, kVTNotSaved);
  VT_PROP(Text, kVTSaved);
  VT_PROP(Next, kVTSaved);
  VT_SIGS(out, 2);
  r.Slot("In", &Self::OnIn);
}

namespace {

constexpr int kObjects = 10000;
constexpr int kPropertyLines = 30000;
constexpr int kConnections = 20000;

// The text form: all objects, then three property lines per object
// (cycling through the six properties), then two connections per object.
// Interleaved, each object's property lines follow its own line (and its
// Next refers to the object before it).
std::string makeText(bool interleaved) {
  std::string t;
  t.reserve(4 << 20);
  t += "# generated table\ndef build():\n    setupTypeTable([\n        \"BenchLamp\",\n    ])\n    bd = Bench\n";
  const auto objectLine = [&t](int i) {
    t += "    l" + std::to_string(i) + " = obj(0, \"l" + std::to_string(i) + "\")\n";
  };
  const auto propertyLines = [&t, interleaved](int i) {
    const std::string id = "l" + std::to_string(i);
    const int next = interleaved ? (i + kObjects - 1) % kObjects : (i + 1) % kObjects;
    for (int line = 3 * i; line < 3 * i + 3; ++line) {
      switch (line % 6) {
        case 0: t += "    " + id + ".Speed = " + std::to_string(i % 97) + ".5\n"; break;
        case 1: t += "    " + id + ".Count = -" + std::to_string(i) + "\n"; break;
        case 2: t += "    " + id + ".On = True\n"; break;
        case 3: t += "    " + id + ".Label = \"lamp " + std::to_string(i) + "\"\n"; break;
        case 4: t += "    " + id + ".Text = \"Lamp number " + std::to_string(i) + "\"\n"; break;
        default: t += "    " + id + ".Next = l" + std::to_string(next) + "\n"; break;
      }
    }
  };
  if (interleaved) {
    for (int i = 0; i < kObjects; ++i) {
      objectLine(i);
      propertyLines(i);
    }
  } else {
    for (int i = 0; i < kObjects; ++i) objectLine(i);
    for (int i = 0; i < kObjects; ++i) propertyLines(i);
  }
  for (int i = 0; i < kObjects; ++i) {
    for (int s = 0; s < 2; ++s) {
      t += "    l" + std::to_string(i) + ".connect(\"out" + std::to_string(s) + "\", l" +
           std::to_string((i * 7 + s + 1) % kObjects) + ", \"In\")\n";
    }
  }
  t += "    return bd\n";
  return t;
}

const std::string& textForm() {
  static const std::string text = makeText(false);
  return text;
}

const std::string& interleavedForm() {
  static const std::string text = makeText(true);
  return text;
}

const std::vector<u8>& binaryForm() {
  static const std::vector<u8> bytes = [] {
    RvTools::RegistrySchema schema;
    std::vector<u8> out;
    std::string error;
    RvTools::SkeletonStats stats;
    if (!RvTools::convertTextSkeleton(textForm(), schema, out, error, &stats) || stats.objects != kObjects ||
        stats.properties != kPropertyLines || stats.connections != kConnections) {
      std::fprintf(stderr, "bench_skeleton: the generated table does not convert: %s\n", error.c_str());
      std::abort();
    }
    return out;
  }();
  return bytes;
}

enum class Form { Text, Interleaved, Binary };

// One load: a new engine, the skeleton, the passes, the engine's end.
void load(Form form) {
  VTEngine engine(10000);
  bool ok;
  if (form == Form::Binary) {
    Rv::MemoryInputStream in(binaryForm().data(), static_cast<s32>(binaryForm().size()));
    ok = engine.ParseBin(in, true);
  } else {
    const std::string& text = form == Form::Text ? textForm() : interleavedForm();
    Rv::MemoryInputStream in(text.data(), static_cast<s32>(text.size()));
    ok = engine.ParseTxt(in, true);
  }
  if (!ok || engine.GetObjectCount() != kObjects || engine.GetConnectorCount() != kConnections) {
    std::fprintf(stderr, "bench_skeleton: the table did not load\n");
    std::abort();
  }
  engine.AddToLoadRepository("", "");
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
  benchmark::DoNotOptimize(engine.GetObject(kObjects - 1));
}

void BM_Load(benchmark::State& state, Form form) {
  for (auto _ : state) load(form);
  state.counters["objects/s"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(BM_Load, text, Form::Text)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, text_interleaved, Form::Interleaved)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, binary, Form::Binary)->Unit(benchmark::kMillisecond)->UseRealTime();

struct LoadFigures {
  double bestMs;
  long long allocations;
  long long peakBytes;
};

// The best of several timed loads, then the heap figures of one more.
LoadFigures measure(Form form) {
  load(form);  // warm the pools
  double best = 1e30;
  for (int i = 0; i < rvtest::fixedCount(7, 1); ++i) {
    const auto start = std::chrono::steady_clock::now();
    load(form);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const long long allocationsBefore = g_allocations.load();
  const long long inUseBefore = g_inUse.load();
  g_peak.store(inUseBefore);
  load(form);
  return LoadFigures{best, g_allocations.load() - allocationsBefore, g_peak.load() - inUseBefore};
}

}  // namespace

int main(int argc, char** argv) {
  // The skeletons are made before anything is timed or counted.
  std::printf("table: %d objects, %d property lines, %d connections; text %zu bytes, binary %zu bytes\n", kObjects,
              kPropertyLines, kConnections, textForm().size(), binaryForm().size());
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  const LoadFigures text = measure(Form::Text);
  const LoadFigures interleaved = measure(Form::Interleaved);
  const LoadFigures binary = measure(Form::Binary);
  for (const auto& [name, f] : {std::pair{"text       ", text}, std::pair{"interleaved", interleaved},
                                std::pair{"binary     ", binary}}) {
    std::printf("%s load with passes: %7.2f ms, peak heap %6.2f MiB, %lld allocations (%.4f per property value)\n",
                name, f.bestMs, static_cast<double>(f.peakBytes) / (1 << 20), f.allocations,
                static_cast<double>(f.allocations) / kPropertyLines);
  }
  std::printf("binary form loads %.2fx faster than the text form (target: 2x or more)\n", text.bestMs / binary.bestMs);
  return 0;
}
