// One frame of a menu object as the main menu draws it: the GUI root's
// Process and PreRender, then the render passes (frame-buffer set-up and
// clear, the menu scene, the six layers' flagged pass, the post effect and
// the after-post pass) on a headless 640 x 360 context, each layer filling
// a rectangle of its own colour. The menu is loaded from its configuration
// in the game's GUI package (written with the archive writer) through the
// game's parameter holder, as at start-up. "cpu_us" is the main thread's
// CPU time per frame; "allocs" counts the heap allocations of 600 frames
// after the first (target 0); the last line prints the CPU time as a
// fraction of a 60 Hz frame (target at most 0.1).
#include "GUI/GUI.h"
#include "GUI/GUILayer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "lib/RvpWriter.h"
#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/Rvp.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiQuietLayer.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

class cBenchMenuLayer : public rvtest::GuiQuietLayer, public tQOMGUIFlaggedRenderable<cBenchMenuLayer> {
  GUI_CLASS(cBenchMenuLayer, rvtest::GuiQuietLayer)

 public:
  void OnRender(s32 flags) {
    if (!(flags & QOMRenderFlags::kPassPrimary) || (flags & QOMRenderFlags::kPassAfterPost)) return;
    Rv::Graphics& graphics = *displayManager.graphics();
    const Rv::GlFunctions& gl = Rv::glFunctions();
    gl.enable(GL_SCISSOR_TEST);
    gl.scissor(m_X, m_Y, 120, 60);
    graphics.setClearColor(Rv::ColorRgba4u8{u8(m_Color >> 24), u8(m_Color >> 16), u8(m_Color >> 8), 255});
    graphics.clear(1);
    gl.disable(GL_SCISSOR_TEST);
  }

  GUI_MEMBER(s32, X, 0)
  GUI_MEMBER(s32, Y, 0)
  GUI_MEMBER(u32, Color, 0)
};

class cBenchMenu : public cQOMMenuObject {
  GUI_CLASS(cBenchMenu, cQOMMenuObject)
};

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr s32 kFlags = 0x3085;

double threadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct MenuScene {
  Rv::Platform::HeadlessGlContext gl;
  Rv::SimpleMemoryFileSystem files;
  std::vector<u8> package;
  cBenchMenu* menu = nullptr;
  std::string error;

  MenuScene() {
    Rv::Platform::HeadlessGlConfig config;
    config.width = kWidth;
    config.height = kHeight;
    if (!gl.open(config)) {
      error = gl.error();
      return;
    }
    Rv::graphicsServices = &Rv::graphicsServices_rendering;
    Rv::gWindow = &gl;
    if (!displayManager.initialize(kWidth, kHeight)) {
      error = "no display";
      return;
    }
    gameFlow.initialize();
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    std::string text;
    for (int i = 0; i < 6; ++i) {
      text += "L" + std::to_string(i) + " = { Class = cBenchMenuLayer Priority = " + std::to_string(i) +
              " X = " + std::to_string(40 + 90 * i) + " Y = " + std::to_string(40 + 40 * i) +
              " Color = " + std::to_string(0x30406000u + 0x20100000u * u32(i)) + " }\n";
    }
    RvTools::RvpWriter writer;
    writer.addStored("main_menu.cfg", std::vector<u8>(text.begin(), text.end()));
    writer.build(package);
    files.addFile(Rv::PureString("gui_cfg_iphone.rvp"), package.data(), s32(package.size()));
    Rv::fileSystem = &files;
    GUI::gGUI.Initialize(new cQOMGUIParamHolder());
    menu = new cBenchMenu();
    menu->CreateFrom(Rv::PureString("main_menu.cfg"));
    if (menu->addTo(gameFlow.manager().loadRepository()) != 0 || menu->GetLayers().count() != 6) {
      error = "the menu did not load";
      return;
    }
    menu->initialize(gameFlow.manager().pendingUploadRepository());
    menu->upload();
    menu->postInitialize();
  }
  ~MenuScene() {
    if (menu) menu->destroy();
    delete menu;
    GUI::gGUI.Shutdown();
    gameFlow.shutdown();
    displayManager.deactivate();
    Rv::gWindow = nullptr;
  }
  void frame() {
    Rv::Graphics& graphics = *displayManager.graphics();
    graphics.lock();
    menu->process(1.0f / 60.0f);
    menu->prerender();
    menu->PreparePrimaryRender(kFlags);
    menu->RenderSceneToPrimary();
    menu->RenderFlaggedRenderables(kFlags);
    menu->FinishPrimaryRender(kFlags);
    menu->RenderGUIToPrimaryAfterPost(kFlags);
    graphics.unlock();
    glFinish();
  }
};

void BM_GuiMenuFrame(benchmark::State& state) {
  MenuScene scene;
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  scene.frame();
  double cpu = 0;
  s64 frames = 0;
  for (auto _ : state) {
    const double start = threadCpuUs();
    scene.frame();
    cpu += threadCpuUs() - start;
    ++frames;
  }
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 600; ++i) scene.frame();
  state.counters["allocs"] = double(counter.stop());
  state.counters["cpu_us"] = frames > 0 ? cpu / double(frames) : 0;
}
BENCHMARK(BM_GuiMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

GUI_REGISTER(cBenchMenuLayer, "cBenchMenuLayer") {
  GUI_PROP(X);
  GUI_PROP(Y);
  GUI_PROP(Color);
  r.Interface<cQOMGUIFlaggedRenderableLayerInterface>();
}
GUI_REGISTER(cBenchMenu, "cBenchMenu") {}

int main(int argc, char** argv) {
  cClassRTIRegistry::GetInstance().Initialize();
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  const double cpu = reporter.counter("BM_GuiMenuFrame", "cpu_us");
  std::printf("GUI menu frame: %.1f us CPU, %.4f of a 60 Hz frame (target at most 0.1); allocs over 600 frames: %.0f\n",
              cpu, cpu / kFrameUs, reporter.counter("BM_GuiMenuFrame", "allocs"));
  return 0;
}
