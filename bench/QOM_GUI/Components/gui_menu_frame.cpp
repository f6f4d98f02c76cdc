// One frame of a menu object as the main menu draws it: the GUI root's
// Process and PreRender, then the render passes (frame-buffer set-up and
// clear, the menu scene, the six layers' flagged pass, the post effect and
// the after-post pass) on a headless 640 x 360 context. Each layer fills a
// rectangle of its own colour and draws three texts over it, text objects
// from the graphics library's pool in the gui_text effect with a font that
// fontpack makes of DejaVu Sans; a layer changes one of its texts every
// kTextPeriod frames, as a menu's counters do. The menu is loaded from its
// configuration in the game's GUI package, the font from the graphics
// package (both written with the archive writer), through the game's
// parameter holder, as at start-up. "cpu_us" is the main thread's
// CPU time per frame; "allocs" counts the heap allocations of 600 frames
// after the first (target 0); the last line prints the CPU time as a
// fraction of a 60 Hz frame (target at most 0.1).
#include "GUI/Font/GUIFontStorage.h"
#include "GUI/GraphicsLib.h"
#include "GUI/GUI.h"
#include "GUI/GUILayer.h"
#include "GUI/RenderableTextObject.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "lib/EffectMaterialWriter.h"
#include "lib/RvpWriter.h"
#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/graphics/ToolExportedEffectMaterial.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"
#include "rv/scene/Camera.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/GuiQuietLayer.h"
#include "support/TextMaterialDesc.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The frames whose allocations are counted (fewer in smoke mode).
const int kAllocFrames = rvtest::fixedCount(600, 60);

constexpr int kTexts = 3;
constexpr int kTextPeriod = 20;
// One screen pixel is a hundredth of a unit in the layers' text scenes.
constexpr f32 kPixel = 0.01f;

class cBenchMenuLayer : public rvtest::GuiQuietLayer, public tQOMGUIFlaggedRenderable<cBenchMenuLayer> {
  GUI_CLASS(cBenchMenuLayer, rvtest::GuiQuietLayer)

 public:
  // Three lines over the layer's 120 x 60 rectangle, seen by an orthographic
  // camera over the whole screen.
  void ShowTexts(cGraphicsLib& library, GUI::cGUIBasicFont* font, Rv::EffectMaterial& material, s32 width,
                 s32 height) {
    m_Rectangle.width = 120 * kPixel;
    m_Rectangle.length = 60 * kPixel;
    Rv::Matrix_float at;
    at[12] = (f32(m_X) + 60) * kPixel;
    at[13] = (f32(m_Y) + 30) * kPixel;
    for (int i = 0; i < kTexts; ++i) {
      m_Texts[i] = library.GetTextObject(0, false);
      m_Texts[i]->Init(font, m_Rectangle, Rv::Point2_float{0.04f, f32(i) / kTexts},
                       Rv::Point2_float{0.92f, 1.0f / kTexts}, 16, material, true);
      m_Texts[i]->SetWorldMatrix(at);
      m_Texts[i]->SetAlpha(1.0f);
      m_Texts[i]->SetColor(Rv::ColorRgb3f{1, 1, 1});
      Write(i);
      m_Texts[i]->AddRenderableTo(&m_Scene);
    }
    Rv::Fp::OrthoFrustum frustum;
    frustum.set(0, f32(width) * kPixel, 0, f32(height) * kPixel, 1, 10);
    m_Camera.set(frustum);
    Rv::Matrix_float eye;
    eye[14] = 5;
    m_Camera.setMatrix(eye);
    m_Scene.setActiveCamera(&m_Camera);
  }
  void DropTexts() {
    for (cRenderableTextObject*& text : m_Texts) {
      if (!text) continue;
      text->RemoveRenderableFrom(&m_Scene);
      text->Release();
      text = nullptr;
    }
  }
  void Process(f32) override {
    if (!m_Texts[0] || ++m_Frame % kTextPeriod != 0) return;
    Write(s32(m_Frame / kTextPeriod % kTexts));
  }
  void OnRender(s32 flags) {
    if (!(flags & QOMRenderFlags::kPassPrimary) || (flags & QOMRenderFlags::kPassAfterPost)) return;
    Rv::Graphics& graphics = *displayManager.graphics();
    const Rv::GlFunctions& gl = Rv::glFunctions();
    gl.enable(GL_SCISSOR_TEST);
    gl.scissor(m_X, m_Y, 120, 60);
    graphics.setClearColor(Rv::ColorRgba4u8{u8(m_Color >> 24), u8(m_Color >> 16), u8(m_Color >> 8), 255});
    graphics.clear(1);
    gl.disable(GL_SCISSOR_TEST);
    if (m_Texts[0]) m_Scene.render(graphics, {});
  }

  GUI_MEMBER(s32, X, 0)
  GUI_MEMBER(s32, Y, 0)
  GUI_MEMBER(u32, Color, 0)

 private:
  // The line's text at the current count, 10 to 12 characters.
  void Write(s32 line) {
    const s32 count = m_Frame / kTextPeriod + m_X;
    char text[32];
    int length = 0;
    if (line == 0) length = std::snprintf(text, sizeof text, "Credits %02d", count % 100);
    if (line == 1) length = std::snprintf(text, sizeof text, "Ball %d of 3", count % 3 + 1);
    if (line == 2) length = std::snprintf(text, sizeof text, "Best %07d", count % 100 * 1371);
    u16 wide[32];
    for (int i = 0; i < length; ++i) wide[i] = u16(u8(text[i]));
    m_Texts[line]->SetText(Rv::PureUcs2(wide, length), GUI::cGUITextCreator::ALIGN_TOP,
                           GUI::cGUITextCreator::ALIGN_LEFT, 0);
  }

  cRenderableTextObject* m_Texts[kTexts] = {};
  Rv::Fp::Transformable_MaxRectangle m_Rectangle;
  Rv::Fp::OrthoCamera m_Camera;
  Rv::Fp::Scene m_Scene;
  s32 m_Frame = 0;
};

class cBenchMenu : public cQOMMenuObject {
  GUI_CLASS(cBenchMenu, cQOMMenuObject)
};

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr s32 kFlags = 0x3085;

std::vector<u8> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text material as a model's load tables hold it: the gui_text effect
// with the text object's parameters.
bool loadTextMaterial(Rv::tModelMeta<Rv::Fp::Tc>& meta, std::string& error) {
  Rv::EffectMaterial::staticTypeInfo();
  Rv::MaxDxEffectMaterial::staticTypeInfo();
  Rv::ModelComponentCollection_ShaderProgram::staticTypeInfo();
  Rv::ModelComponentRawCollection::staticTypeInfo();
  Rv::TypeInfo::update();
  const std::vector<u8> source = readBytes(std::string(RV_SOURCE_DIR) + "/data/effects/gui_text.fx");
  RvTools::EffectMaterialDesc desc;
  if (!rvtest::textMaterialDesc(std::string(source.begin(), source.end()), desc, error)) return false;
  RvTools::EffectComponents components;
  std::vector<u8> materials{1, 0, 0, 0};
  std::vector<u8> record;
  if (!RvTools::writeEffectMaterial(desc, components, record, error)) return false;
  materials.insert(materials.end(), record.begin(), record.end());
  const std::vector<u8> section = components.componentsSection();
  Rv::MemoryInputStream m(materials.data(), s32(materials.size()));
  meta.Rv::ModelMeta::load_(m);
  Rv::MemoryInputStream c(section.data(), s32(section.size()));
  const u32 count = c.fread_le_u32();
  for (u32 i = 0; i < count; ++i) meta.components.add(Rv::Fp::ModelComponent::tiCreate(c, meta));
  for (const auto& material : meta.materials) {
    if (material) material->resolveReferences(meta);
  }
  return meta.materials.count() == 1;
}

double threadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct MenuScene {
  Rv::Platform::HeadlessGlContext gl;
  Rv::SimpleMemoryFileSystem files;
  std::vector<u8> package;
  std::vector<u8> graphicsPackage;
  Rv::tModelMeta<Rv::Fp::Tc> textModel{Rv::PureString("models/")};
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
    const std::string font = std::string(RV_BENCH_TEMP_DIR) + "/gui_menu_frame.fnt";
    const std::string command =
        std::string(RV_FONTPACK) + " /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 32 " + font;
    if (std::system(command.c_str()) != 0) {
      error = "fontpack failed: " + command;
      return;
    }
    RvTools::RvpWriter fonts;
    fonts.addStored("menu.fnt", readBytes(font));
    fonts.build(graphicsPackage);
    files.addFile(Rv::PureString("gui_iphone.rvp"), graphicsPackage.data(), s32(graphicsPackage.size()));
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
    if (!loadTextMaterial(textModel, error)) return;
    cGraphicsLib& library = *GUI::gGUI.GetGraphicsLib();
    GUI::cGUIFontStorage& storage = library.GetFontStorage();
    storage.CreateRVFont(Rv::PureString("menu.fnt"));
    const s32 fontIndex = storage.ClaimFontIndex(Rv::PureString("menu.fnt"));
    if (fontIndex < 0) {
      error = "the font did not load";
      return;
    }
    for (const auto& layer : menu->GetLayers()) {
      static_cast<cBenchMenuLayer&>(*layer).ShowTexts(library, storage.GetFont(fontIndex),
                                                      static_cast<Rv::EffectMaterial&>(*textModel.materials[0]),
                                                      kWidth, kHeight);
    }
  }
  ~MenuScene() {
    if (menu) {
      for (const auto& layer : menu->GetLayers()) static_cast<cBenchMenuLayer&>(*layer).DropTexts();
      menu->destroy();
    }
    delete menu;
    GUI::gGUI.Shutdown();
    gameFlow.shutdown();
    textModel.materials.removeAll();
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    Rv::materialRepository.cleanup();
    Rv::bitmapRepository.cleanup();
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
  for (int i = 0; i < kAllocFrames; ++i) scene.frame();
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
  std::printf("GUI menu frame: %.1f us CPU, %.4f of a 60 Hz frame (target at most 0.1); allocs over %d frames: %.0f\n",
              cpu, cpu / kFrameUs, kAllocFrames, reporter.counter("BM_GuiMenuFrame", "allocs"));
  return 0;
}
