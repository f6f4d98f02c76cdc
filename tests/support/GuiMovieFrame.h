#pragma once
// What the GUI suites that draw movies share: a fixture with one rig (a
// 64 x 64 headless context) and a folder for the suite, the output of a
// project tool (fontpack, rvapack) run on a generated input, their models,
// and one 64 x 64 frame of a scene through an orthographic camera over
// (-0.32, 0.32) at z 10 (one pixel per hundredth of a unit), read back for
// a golden comparison.
//
//   class MySuite : public rvtest::GuiMovieSuite {
//     static void SetUpTestSuite() {
//       if (!OpenRig("my_suite")) return;
//       s_rig->addFile("gui/fonts/f.fnt", rvtest::toolOutput(s_dir, "fontpack", "", "", args, "f.fnt"));
//       ...
//       s_rig->initialize();
//     }
//   };
//   EXPECT_TRUE(rvtest::matchesGolden("name", rvtest::drawGuiFrame(m_scene, context, graphics, font), 64, 64, 8));
#include "GUI/Font/GUIRVFont.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/graphics/Graphics.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/GuiCamera.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/ModelFiles.h"
#include "support/TestPaths.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rvtest {

// The file outputName in dir after running the tool on its arguments (the
// input, when given, written to dir/inputName first).
inline std::string toolOutput(const std::string& dir, const std::string& tool, const std::string& input,
                              const std::string& inputName, const std::string& arguments,
                              const std::string& outputName) {
  std::string out;
  if (!input.empty()) {
    FILE* file = std::fopen((dir + "/" + inputName).c_str(), "wb");
    if (!file) return {};
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
  }
  const int status = runCommand(shellQuote(std::string(RV_TOOLS_DIR) + "/" + tool) + " " + arguments + " 2>&1", out);
  EXPECT_EQ(status, 0) << tool << ": " << out;
  return readFile(dir + "/" + outputName);
}

// A 2 x 2 texture of one colour, made by texpack in dir (dir/name.rvt).
inline std::string texpackColour(const std::string& dir, const std::string& name, u8 r, u8 g, u8 b) {
  std::string raw = "RGBA";
  const unsigned char size[8] = {2, 0, 0, 0, 2, 0, 0, 0};
  raw.append(reinterpret_cast<const char*>(size), 8);
  for (int i = 0; i < 4; ++i) raw += std::string{char(r), char(g), char(b), char(255)};
  return toolOutput(dir, "texpack", raw, name + ".raw",
                    shellQuote(dir + "/" + name + ".raw") + " " + shellQuote(dir + "/" + name + ".rvt"), name + ".rvt");
}

// The model that the text describes (support/ModelFiles.h), its effects
// read from the project's data/effects and its meshes other than the unit
// quad from `meshes` (name to OBJ text); empty, the test failed, when the
// writer refuses it.
inline std::string writeGuiModel(const std::string& text, const std::map<std::string, std::string>& meshes = {}) {
  const std::string sourceDir = RV_SOURCE_DIR;
  std::string error;
  std::string bytes = writeQuadModel(text, sourceEffectsReader(sourceDir, meshes), error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// Draws the scene through its active camera into the back frame buffer
// (64 x 64 unless told, cleared black) and returns its pixels; the
// graphics stay locked, the active graphics are the caller's to restore.
inline std::vector<u8> renderGuiFrame(Rv::Fp::Scene& scene, Rv::GraphicsContext& context, Rv::Graphics& graphics,
                                      s32 width = 64, s32 height = 64) {
  graphics.lock();
  context.setBackFrameBuffer();
  graphics.setViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.render(graphics, {});
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  return readPixels(width, height);
}

// Draws the scene into the back frame buffer (64 x 64, cleared black) and
// returns its pixels. The font's atlas is sampled plainly: texture upload
// asks for an anisotropy of 2, with which Mesa's software renderer softens
// every glyph. The camera sees (-halfWidth, halfWidth) on both axes.
inline std::vector<u8> drawGuiFrame(Rv::Fp::Scene& scene, Rv::GraphicsContext& context, Rv::Graphics& graphics,
                                    GUI::cGUIRVFont* font, f32 halfWidth = 0.32f) {
  if (font && context.hasAnisotropicFilter()) {
    glBindTexture(GL_TEXTURE_2D, context.bitmapManager().node(font->Atlas().m_index).m_glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  Rv::Fp::OrthoCamera camera;
  lookDownZ(camera, halfWidth);
  scene.setActiveCamera(&camera);
  Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
  std::vector<u8> pixels = renderGuiFrame(scene, context, graphics);
  Rv::Graphics::m_activeGraphics = active;
  scene.setActiveCamera(nullptr);
  return pixels;
}

// A rig of width x height (its surface as large), the GUI's classes and
// the effect materials registered first; with window, also a window of the
// offscreen driver whose events reach the GUI (support/GuiRig.h). gl: the
// context's OpenGL table (null: the system's). Its error() tells whether
// it opened.
inline std::unique_ptr<GuiRig> makeSizedGuiRig(s32 width, s32 height, bool window,
                                               const Rv::GlFunctions* gl = nullptr) {
  Rv::Fp::Transformable_MaxRectangle::staticTypeInfo();
  registerEffectMaterials();
  cClassRTIRegistry::GetInstance().Initialize();
  GuiRig::Options options;
  options.width = width;
  options.height = height;
  options.sizedSurface = true;
  options.window = window;
  options.gl = gl;
  return std::make_unique<GuiRig>(options);
}

// The fixture of a suite of movies: the rig and the suite's folder (shared
// by its cases), the GUI log of each case (shown when it fails) and a scene
// for its movies.
class GuiMovieSuite : public ::testing::Test {
 protected:
  // Opens the rig (width x height, 64 x 64 unless told; with window, also
  // a window of the offscreen driver whose events reach the GUI,
  // support/GuiRig.h) and, given a prefix, a folder of this process's own
  // (the suite's cases may run side by side in processes of their own);
  // false when the rig did not open. gl: the context's OpenGL table (null:
  // the system's).
  static bool OpenRig(const char* folderPrefix = nullptr, bool window = false, s32 width = 64, s32 height = 64,
                      const Rv::GlFunctions* gl = nullptr) {
    s_rig = makeSizedGuiRig(width, height, window, gl).release();
    if (!s_rig->error().empty()) return false;
    if (!folderPrefix) return true;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(folderPrefix) + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      ADD_FAILURE() << "no temporary folder " << pattern;
      return false;
    }
    s_dir = pattern;
    return true;
  }
  static void TearDownTestSuite() {
    delete s_rig;
    s_rig = nullptr;
    std::error_code ec;
    if (!s_dir.empty()) std::filesystem::remove_all(s_dir, ec);
    s_dir.clear();
    // The suite's materials go with it: a later suite's material of the same
    // name must not find this suite's textures.
    Rv::materialRepository.cleanup();
    Rv::bitmapRepository.cleanup();
  }
  void SetUp() override { ASSERT_TRUE(s_rig && s_rig->error().empty()) << (s_rig ? s_rig->error() : "no rig"); }
  void TearDown() override {
    if (!HasFailure()) return;
    ADD_FAILURE() << "the GUI log:\n" << m_log.text();
  }

  // The files of a suite that draws texts (after OpenRig with a folder):
  // the font gui/fonts/f.fnt (DejaVu Sans at 12 pixels by fontpack), the
  // pre-init configuration gui/preinit.cfg naming it and the model
  // gui/gfx/<model> as the library of the text material "text", which the
  // holder reads, and a white texture gui/gfx/white.rvt. The model itself
  // is the suite's to add.
  static void addTextFiles(const std::string& model) {
    s_rig->addFile("gui/fonts/f.fnt",
                   toolOutput(s_dir, "fontpack", "", "",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12 " + shellQuote(s_dir + "/f.fnt") +
                                  " --ranges 32-126",
                              "f.fnt"));
    s_rig->addFile("gui/preinit.cfg", "MaterialLib = [ { File = " + model +
                                          " TextMaterial = text } ]\nFonts = [ { Type = RV File = f.fnt } ]\n");
    s_rig->addFile("gui/gfx/white.rvt", pixelTexture(255, 255, 255));
    s_rig->holder().initCfgName = "gui/preinit.cfg";
  }

  // The animation file that rvapack writes from the text (its input and
  // output named after name in the suite's folder).
  static std::string rvaFile(const std::string& name, const std::string& text) {
    return toolOutput(s_dir, "rvapack", text, name + ".txt",
                      shellQuote(s_dir + "/" + name + ".txt") + " " + shellQuote(s_dir + "/" + name + ".rva"),
                      name + ".rva");
  }

  static cGraphicsLib& lib() { return *GUI::gGUI.GetGraphicsLib(); }

  // A movie of that configuration (the file gui/<name>), initialised, its
  // files loaded and uploaded, post-initialised.
  Rv::SharedPointer<cGUIRVMovie> movie(const std::string& name, const std::string& text) {
    s_rig->addFile("gui/" + name, text);
    Rv::SharedPointer<cGUIRVMovie> made(new cGUIRVMovie(Rv::PureString(name.data(), s32(name.size()))));
    EXPECT_TRUE(made->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_scene)) << text;
    loadAndUpload();
    made->PostInitialize();
    return made;
  }
  // Loads and uploads what movies registered with the library.
  static void loadAndUpload() {
    lib().Initialize(false);
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    lib().Upload();
  }
  // How many messages of the case hold the text.
  size_t logged(const std::string& text) const {
    size_t found = 0;
    for (const std::string& m : m_log.messages) found += m.find(text) != std::string::npos;
    return found;
  }

  static inline GuiRig* s_rig = nullptr;
  static inline std::string s_dir;
  Rv::Fp::Scene m_scene;
  LogCapture m_log{GUI::log_gui};
};

}  // namespace rvtest
