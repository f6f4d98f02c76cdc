// One frame of the in-game layer during play: its Process (the launch
// button looping, the notify window open, the competition counter's text
// refreshed every frame), PreRenderTableGUI, and the table GUI drawn by the
// table's view (the layer's movie in it) on a headless 320 x 480 context.
// The table is the tests' fixture table (support/InGameTableFixture.h)
// with the build's tablegui.rvm and the kit's packages of the build folder,
// read as the game reads them. "cpu_us" is the main thread's CPU time per
// frame; "allocs" counts the heap allocations of 1,000 frames after the
// first (target 0); the last line prints the CPU time as a fraction of a
// 60 Hz frame (target at most 1/50 = 0.02).
#include "GUI/GUI.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Controller.h"
#include "QOM_GUI/Components/InGameControls.h"
#include "QOM_GUI/Components/InGameGUILayer.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/FileSystem_General.h"
#include "rv/Rvp.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/EffectMaterialModel.h"
#include "support/GuiRig.h"
#include "support/InGameTableFixture.h"
#include "support/TestPaths.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr s32 kWidth = 320;
constexpr s32 kHeight = 480;
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr int kAllocFrames = 1000;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Play {
  Play() {
    Rv::Fp::Transformable_MaxRectangle::staticTypeInfo();
    rvtest::registerEffectMaterials();
    cClassRTIRegistry::GetInstance().Initialize();
    rvtest::GuiRig::Options options;
    options.width = kWidth;
    options.height = kHeight;
    options.sizedSurface = true;
    rig = std::make_unique<rvtest::GuiRig>(options);
    if (!rig->error().empty()) {
      error = rig->error();
      return;
    }
    rvtest::GuiParamHolderDouble& holder = rig->holder();
    kit.use(holder);
    rig->initialize();
    VTInterface::m_Instance = &host;
    std::ifstream file("tablegui.rvm", std::ios::binary);
    const std::vector<u8> model((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!table.open(model, *holder.context)) {
      error = "tablegui.rvm of the build folder did not load";
      return;
    }
    layer = CastObject<cInGameGUILayer>(
        cClassRTIRegistry::GetInstance().GetClass(Rv::PureString("cInGameGUILayer"))->CreateObject());
    held = layer;
    cGraphicsLib& lib = *GUI::gGUI.GetGraphicsLib();
    layer->Initialize(holder.GetLoadRepository(), &lib);
    holder.GetLoadRepository().load_(nullptr, false);
    holder.GetLoadRepository().removeAll();
    lib.Initialize(false);
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    lib.Upload();
    layer->PostInitialize();
    layer->Activate(0);
    table.env.counter.active = true;
    table.env.counter.text = u"Next: Ann (#2)\n1,200 to go";
    layer->SetOSBComponentState(nullptr, 2, OSBState(true, true, 0, VTStr(), VTStr()));
    Rv::EmbeddedUcs2<32> notice;
    notice.set(Rv::PureString("Beat Ann (#2)"));
    layer->SetNotify(notice, 2);
    for (int i = 0; i < 60; ++i) frame();
    if (layer->GetWindowState() != cInGameGUILayer::kWindowOpen ||
        layer->GetLaunchButton()->GetAnimState() != cInGamePlaneButton::kShown) {
      error = "the window is not open or the button not shown";
    }
    // The notice stays up for the benchmark.
    table.env.counter.active = false;
  }
  ~Play() {
    if (layer) layer->Deactivate(0);
    held = nullptr;
    if (VTInterface::m_Instance == &host) VTInterface::m_Instance = nullptr;
    kit.restore();
  }

  void frame() {
    controller.processGamepad();
    ++table.env.counter.update;
    layer->Process(kFrame);
    layer->PreRenderTableGUI();
    Rv::Graphics& graphics = *rig->holder().graphics;
    table.drawGui(graphics, kWidth, kHeight);
    graphics.unlock();
  }

  rvtest::GuiKitPackages kit;
  std::unique_ptr<rvtest::GuiRig> rig;
  VTInterface host;
  rvtest::InGameTable table;
  cInGameGUILayer* layer = nullptr;
  Rv::SharedPointer<GUI::cGUILayer> held;
  std::string error;
};

Play* play = nullptr;

void BM_InGameLayerFrame(benchmark::State& state) {
  if (!play->error.empty()) {
    state.SkipWithError(play->error.c_str());
    return;
  }
  double cpu = 0;
  s64 frames = 0;
  for (auto _ : state) {
    const double t0 = cpuSeconds();
    play->frame();
    glFinish();
    cpu += cpuSeconds() - t0;
    ++frames;
  }
  rvtest::AllocationCounter allocations;
  for (int i = 0; i < kAllocFrames; ++i) play->frame();
  state.counters["allocs"] = double(allocations.stop());
  state.counters["cpu_us"] = frames > 0 ? cpu / double(frames) * 1e6 : 0;
}
BENCHMARK(BM_InGameLayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Play setup;
  play = &setup;
  rvtest::RateReporter reporter("cpu_us");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  const double cpu = reporter.counter("BM_InGameLayerFrame", "cpu_us");
  std::printf("in-game layer frame: %.1f us CPU = %.4f of a 60 Hz frame (target at most 0.02); %.0f allocations in %d frames\n",
              cpu, cpu * 1e-6 * 60.0, reporter.counter("BM_InGameLayerFrame", "allocs"), kAllocFrames);
  play = nullptr;
  return 0;
}
