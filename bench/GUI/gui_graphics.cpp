// The GUI graphics library's per-frame calls once its pools are warm:
// a movie's model copy taken from its pool and put back (GetModel and
// ReleaseModel), and a frame's text objects taken from the text-object
// pool and released again (20 texts over four material indices, both
// sizes). No graphics context: the figures are the pools' alone, and the
// pooled copies are of an empty model (what they hold does not enter the
// pool's work). Each benchmark counts the heap allocations of its timed
// loop ("allocs", the target is 0); the last lines print the time of one
// call as a fraction of a 60 Hz frame (target at most 1/10,000).
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RenderableTextObject.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiParamHolderDouble.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kTextsPerFrame = 20;

struct Rig {
  Rig() {
    const s32 index = library.FindModelNode(Rv::PureString("menu.rvm"));
    for (int i = 0; i < 8; ++i) library.ReleaseModel(library.CloneModel(library.GetModelNode(index), false));
    // The pool of a frame's texts, made once.
    for (int i = 0; i < kTextsPerFrame; ++i) texts[i] = library.GetTextObject(i % 4, i % 8 >= 4);
    for (cRenderableTextObject* text : texts) text->Release();
  }
  rvtest::GuiParamHolderDouble holder;
  GUI::cGUITextCreator creator{holder};
  cGraphicsLib library{holder, creator};
  cRenderableTextObject* texts[kTextsPerFrame] = {};
};

Rig& rig() {
  static Rig* r = new Rig();
  return *r;
}

void BM_GetReleaseModel(benchmark::State& state) {
  cGraphicsLib& library = rig().library;
  library.ReleaseModel(library.GetModel(0));
  rvtest::AllocationCounter counter;
  for (auto _ : state) {
    const cGraphicsLib::sModelRef model = library.GetModel(0);
    benchmark::DoNotOptimize(model.m_Resource);
    library.ReleaseModel(model);
  }
  state.counters["allocs"] = double(counter.stop());
}
BENCHMARK(BM_GetReleaseModel)->Unit(benchmark::kNanosecond);

void BM_TextObjectsOfAFrame(benchmark::State& state) {
  Rig& r = rig();
  cRenderableTextObject* taken[kTextsPerFrame] = {};
  rvtest::AllocationCounter counter;
  for (auto _ : state) {
    for (int i = 0; i < kTextsPerFrame; ++i) taken[i] = r.library.GetTextObject(i % 4, i % 8 >= 4);
    benchmark::DoNotOptimize(taken);
    for (cRenderableTextObject* text : taken) text->Release();
  }
  state.counters["allocs"] = double(counter.stop());
  state.counters["texts"] = double(r.library.GetTextObjectCount());
}
BENCHMARK(BM_TextObjectsOfAFrame)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameNs = 1e9 / 60.0;
  std::printf("GetModel + ReleaseModel: %.7f of a 60 Hz frame\n", reporter.time("BM_GetReleaseModel") / kFrameNs);
  std::printf("GetTextObject (with its Release): %.7f of a 60 Hz frame\n",
              reporter.time("BM_TextObjectsOfAFrame") / kTextsPerFrame / kFrameNs);
  std::printf("target: each at most 0.0001 of a frame, no allocation\n");
  return 0;
}
