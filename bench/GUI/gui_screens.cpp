// A menu's frame of screens: a screen collection of 8 screens of 30 touch
// buttons each (the buttons on their movie's area nodes), one running,
// three touches moving over it every frame (scrolls across the buttons,
// then again from the top): the GUI root's Process (the collection, its
// screens and the touch dispatch through the scene camera to the buttons'
// hit tests) and PreRender (the running movie). The root runs in the GUI
// tests' rig on a headless context. "allocs" counts the heap allocations
// of 1,000 frames (target 0); the last line prints the frame as a fraction
// of a 60 Hz frame (target at most 1/50 = 0.02).
#include "GUI/GUI.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiButtonScreens.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr s32 kScreens = 8;
constexpr s32 kButtons = 30;

struct Menu {
  rvtest::GuiRig rig;
  Rv::Fp::Scene scene;
  Rv::Fp::OrthoCamera camera;
  rvtest::GuiRigScreens* screens = nullptr;
  s32 touches[3] = {};
  s64 frame = 0;
  std::string error;

  Menu() {
    Rv::Fp::Transformable_MaxRectangle::staticTypeInfo();
    cClassRTIRegistry::GetInstance().Initialize();
    if (!rig.error().empty()) {
      error = rig.error();
      return;
    }
    rig.addFile("gui/preinit.cfg", "");
    const std::string model = rvtest::buttonGridModel(kButtons, error);
    if (model.empty()) return;
    rig.addFile("gui/gfx/buttons.rvm", model);
    rig.addFile("gui/buttons.cfg", rvtest::buttonGridMovie("buttons.rvm", kButtons));
    rig.initialize();
    Rv::Fp::OrthoFrustum frustum;
    frustum.set(-3, 3, -3, 3, 1, 20);
    camera.set(frustum);
    Rv::Matrix_float at;
    at[14] = 10;
    camera.setMatrix(at);
    scene.setActiveCamera(&camera);
    screens = rvtest::GuiRigScreens::Make("menu");
    screens->SetScene(&scene);
    for (s32 i = 0; i < kScreens; ++i) {
      screens->Add(("s" + std::to_string(i)).c_str(), "buttons.cfg", new rvtest::ButtonGridHandler(kButtons));
    }
    screens->Load(rig);
    screens->Activate(Rv::PureString("s3"), 0);
    rig.frame();  // the root takes the collection among its active layers
    for (s32 i = 0; i < 3; ++i) touches[i] = rig.touchDown(0.2f + 0.3f * f32(i), 0.1f);
    rig.frames(2);
  }
  ~Menu() {
    if (screens) screens->Destroy();
    Rv::bitmapRepository.cleanup();
  }
  void step() {
    // Each touch sweeps down the display across the button rows.
    const f32 y = 0.1f + 0.002f * f32(frame % 400);
    for (s32 i = 0; i < 3; ++i) rig.touchMove(touches[i], 0.2f + 0.3f * f32(i), y);
    rig.frame();
    ++frame;
  }
};

void BM_GuiScreens(benchmark::State& state) {
  Menu menu;
  if (!menu.error.empty()) {
    state.SkipWithError(menu.error.c_str());
    return;
  }
  for (auto _ : state) menu.step();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) menu.step();
  state.counters["allocs"] = double(counter.stop());
  auto* handler = static_cast<rvtest::ButtonGridHandler*>(menu.screens->GetCurrentScreen()->GetHandler());
  state.counters["overs"] = double(handler->target.overs);
}
BENCHMARK(BM_GuiScreens)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  const double us = reporter.time("BM_GuiScreens");
  std::printf(
      "GUI screens frame: %.3f us, %.5f of a 60 Hz frame (target at most 0.02); allocs over 1,000 frames: %.0f\n", us,
      us / kFrameUs, reporter.counter("BM_GuiScreens", "allocs"));
  return 0;
}
