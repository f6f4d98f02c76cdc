// The table collection per frame: 64 tables in an 8 x 8 grid of icons
// (each icon its own clone of the icon movie, with its badges), the focus
// moved one cell every 10 frames (right along a row, then down), and each
// frame the collection's movie and group processed, the GUI root's
// Process and PreRender run and the scene drawn on the GUI tests' headless
// context (64 x 64). "allocs" counts the heap allocations of 600 frames
// after the first (target 0); the last line prints the frame's time as a
// fraction of a 60 Hz frame (target at most 0.25).
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GraphicsLib.h"
#include "QOM_GUI/Components/TableCollection.h"

#include "lib/RvaWriter.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiBenchMovie.h"
#include "support/GuiCamera.h"
#include "support/GuiRig.h"
#include "support/TableIconMovie.h"
#include "support/TableMenuFixture.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr s32 kTables = 64;

struct Rig {
  rvtest::GuiRig rig;
  Rv::Fp::Scene scene;
  Rv::Fp::OrthoCamera camera;
  Rv::SharedPointer<cGUIRVMovie> movie;
  rvtest::FixtureCatalogue catalogue;
  cGUIRVTexture icon;
  cCollectionLayoutCreator creator;
  GUI::cGUIComponentGroup group;
  cTableCollectionComponent* collection = nullptr;
  s32 frames = 0;
  s32 step = 0;
  std::string error;

  Rig() : rig(Options()) {
    std::string why;
    const std::string iconModel = rvtest::writeQuadModelWithEffects(rvtest::tableIconModelText(), RV_SOURCE_DIR, why);
    RvTools::RvaAnimation clips;
    std::vector<u8> rva;
    if (iconModel.empty() || !RvTools::parseRvaText(rvtest::kTableIconClips, clips, why) ||
        !RvTools::writeRva(clips, rva, why)) {
      error = why;
      return;
    }
    rig.addFile("gui/gfx/icon.rvm", iconModel);
    rig.addFile("gui/gfx/icon.rva", std::string(rva.begin(), rva.end()));
    rig.addFile("gui/gfx/table.rvt", rvtest::pixelTexture(200, 60, 0));
    rig.addFile("gui/gfx/icon_status_play.rvt", rvtest::pixelTexture(0, 255, 0));
    rig.addFile("gui/table_icon.cfg", rvtest::tableIconMovieText());
    const std::string model = rvtest::textMaterialLines() + "node coll {\n  node keeper {\n    mesh quad.obj material text\n"
                              "    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n  node iconarea {\n"
                              "    rectangle 0.6 0.6\n  }\n}\n";
    error = rvtest::loadBenchMovie(rig, scene, "coll", model, "collection.cfg", rvtest::kCollectionMovieText, movie);
    if (!error.empty()) return;
    icon.Create(Rv::PureString("table.rvt"), true);
    icon.Upload();
    std::vector<rvtest::FixtureTable> tables;
    for (s32 i = 0; i < kTables; ++i) tables.push_back({i, -1, {301}});
    catalogue.set(tables, {&icon});
    creator.GetLandscape().add({8, 8});
    collection = new cTableCollectionComponent(&group, movie, Rv::PureString("Root.Matrix"), &creator, 9);
    cGraphicsLib& lib = *GUI::gGUI.GetGraphicsLib();
    if (!collection->CreateIconComponents(rig.holder().GetLoadRepository(), &lib, &scene, kTables)) {
      error = "the icon movie does not load";
      return;
    }
    lib.Initialize(false);
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    lib.Upload();
    group.PostInitialize();
    collection->OnFocused();
    group.Activate();
    if (collection->GetUsedIcons() != kTables) error = "the grid does not hold 64 icons";
    rvtest::lookDownZ(camera, 0.32f);
    scene.setActiveCamera(&camera);
  }
  ~Rig() {
    group.Deactivate();
    group.Deactivated();
    scene.setActiveCamera(nullptr);
    if (movie) movie->Hide();
  }
  static rvtest::GuiRig::Options Options() {
    rvtest::GuiRig::Options options;
    options.width = options.height = 64;
    return options;
  }
  void frame() {
    if (++frames % 10 == 0) {
      GUI::sButtonEventData e;
      e.m_Kind = GUI::sButtonEventData::kPressed;
      // Along the row, then down to the next one, back to the first.
      e.m_Button = (++step % 8 == 0) ? GUI::kButtonDown : GUI::kButtonRight;
      if (!collection->OnButtonEvent(e)) collection->SetSelectedTable(0);
    }
    movie->Process(1.0f / 60);
    group.Update(1.0f / 60);
    GUI::gGUI.Process(1.0f / 60);
    GUI::gGUI.PreRender();
    Rv::Graphics& graphics = *rig.holder().graphics;
    Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
    graphics.lock();
    rig.holder().context->setBackFrameBuffer();
    graphics.setViewport(0, 0, 64, 64);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.render(graphics, {});
    glFinish();
    Rv::Graphics::m_activeGraphics = active;
  }
};

Rig* gRig = nullptr;

void BM_CollectionFrame(benchmark::State& state) {
  if (!gRig->error.empty()) {
    state.SkipWithError(gRig->error.c_str());
    return;
  }
  gRig->frame();
  for (auto _ : state) gRig->frame();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 600; ++i) gRig->frame();
  state.counters["allocs"] = double(counter.stop());
}
BENCHMARK(BM_CollectionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Rig rig;
  gRig = &rig;
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  constexpr double kFrameUs = 1e6 / 60.0;
  const double us = reporter.time("BM_CollectionFrame");
  std::printf("collection of 64 icons: %.3f us per frame, %.4f of a 60 Hz frame (target at most 0.25); allocs over "
              "600 frames: %.0f (target 0)\n",
              us, us / kFrameUs, reporter.counter("BM_CollectionFrame", "allocs"));
  return 0;
}
