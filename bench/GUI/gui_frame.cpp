// One frame of the GUI root: Process (ten layers that do nothing, the
// input: buttons with repeat, five touches that move every frame and
// their gestures) and PreRender, with the gamepad refreshed as the game
// does. The root runs on a headless context over an empty start-up
// configuration. "allocs" counts the heap allocations of 1,000 frames
// (target 0); the last line prints the frame as a fraction of a 60 Hz frame
// (target at most 0.01).
#include "GUI/GUI.h"
#include "GUI/GUILayer.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiRig.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Scene {
  rvtest::GuiRig rig;
  s32 touches[5] = {};
  s64 frame = 0;

  Scene() {
    rig.initialize();
    for (int i = 0; i < 10; ++i) {
      auto* layer = new rvtest::GuiQuietLayer;
      layer->SetPriority(s16(i));
      GUI::gGUI.AddGUILayer(layer);
    }
    for (s32 i = 0; i < 5; ++i) touches[i] = rig.touchDown(0.15f * f32(i + 1), 0.1f);
    // Confirm, up and a flipper held; the right stick pushed.
    rig.setButtons(0x1 | 0x80 | 0x2000);
    rig.setStick(2, 0.9f);
    rig.frames(2);
  }
  void step() {
    // Each touch sweeps down (a vertical scroll: a move and a vertical
    // gesture every frame), then starts again at the top.
    const f32 y = 0.1f + 0.002f * f32(frame % 400);
    for (s32 i = 0; i < 5; ++i) rig.touchMove(touches[i], 0.15f * f32(i + 1), y);
    rig.frame();
    ++frame;
  }
};

void BM_GuiFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.rig.error().empty()) {
    state.SkipWithError(scene.rig.error().c_str());
    return;
  }
  for (auto _ : state) scene.step();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) scene.step();
  state.counters["allocs"] = double(counter.stop());
}
BENCHMARK(BM_GuiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  const double us = reporter.time("BM_GuiFrame");
  std::printf("GUI frame: %.3f us, %.5f of a 60 Hz frame (target at most 0.01); allocs over 1,000 frames: %.0f\n",
              us, us / kFrameUs, reporter.counter("BM_GuiFrame", "allocs"));
  return 0;
}
