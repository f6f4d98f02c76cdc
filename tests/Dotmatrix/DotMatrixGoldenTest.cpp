// The display seen on screen: "SCORE 1,000" written by dmdpack into a
// present buffer, refreshed in colour preset 0 into the display texture at
// each dot size and shown by a modelpack quad with the dmd_screen.fx
// material, drawn headless over a grey background. The viewport is the
// picture's size, so every pixel shows one texel.
#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "platform/HeadlessGlContext.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Mesh.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include "support/TestPaths.h"

namespace {

std::string q(const std::string& s) { return rvtest::shellQuote(s); }

// A quad over the whole ortho view, its texture coordinates covering the
// picture of dot size s.
std::string quadObj(int s) {
  const double u = (128.0 * s + 6) / 512.0, v = (32.0 * s + 6) / 128.0;
  std::ostringstream o;
  o.precision(9);
  o << "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
    << "vt 0 " << v << "\nvt " << u << " " << v << "\nvt " << u << " 0\nvt 0 0\nvn 0 0 1\n"
    << "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
  return o.str();
}

const char kDescription[] =
    "material screen effect dmd_screen.fx\n"
    "param textureSampler texture dmd_placeholder.rvt\n"
    "node display {\n"
    "  node quad {\n"
    "    mesh quad.obj material screen\n"
    "  }\n"
    "  node camera {\n"
    "    camera ortho -1 1 -1 1 0.5 10\n"
    "    translate 0 0 2\n"
    "  }\n"
    "}\n";

class DotMatrixGolden : public rvtest::EffectMaterialTest {
 protected:
  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    ASSERT_TRUE(Rv::ForceLink::meshes && Rv::ForceLink::cameras);
    Rv::TypeInfo::update();
  }

  // dmdpack's present buffer for the text.
  std::string presentBuffer(const std::string& dir) {
    const std::string bdf = std::string(RV_SOURCE_DIR) + "/tests/Dotmatrix/data/dmd5x7.bdf";
    const std::string tool = std::string(RV_TOOLS_DIR) + "/dmdpack ";
    std::string out;
    EXPECT_EQ(rvtest::runCommand(tool + "font " + q(bdf) + " " + q(dir + "/f.dmf") + " 2>&1", out), 0) << out;
    EXPECT_EQ(rvtest::runCommand(tool + "text " + q(dir + "/f.dmf") + " 'SCORE 1,000' " + q(dir + "/b.buf") +
                                     " --x 33 --y 6 --space 4 --spacing 0 --outline 0 2>&1",
                                 out),
              0)
        << out;
    return rvtest::readFile(dir + "/b.buf");
  }

  std::string quadModel(const std::string& dir, int size) {
    rvtest::writeFile(dir + "/quad.obj", quadObj(size));
    rvtest::writeFile(dir + "/dmd_screen.fx",
                      rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/dmd_screen.fx"));
    rvtest::writeFile(dir + "/screen.txt", kDescription);
    std::string out;
    EXPECT_EQ(rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/modelpack " + q(dir + "/screen.txt") + " " +
                                     q(dir + "/screen.rvm") + " 2>&1",
                                 out),
              0)
        << out;
    return rvtest::readFile(dir + "/screen.rvm");
  }
};

}  // namespace

TEST_F(DotMatrixGolden, ScoreTextAtEachDotSize) {
  const std::string dir = rvtest::testTempDir();
  const std::string buffer = presentBuffer(dir);
  ASSERT_EQ(buffer.size(), 4096u);
  DotMatrixPalette palette(3);
  applyDotMatrixPreset(palette, 0);
  for (int size = 1; size <= 3; ++size) {
    SCOPED_TRACE(size);
    const int width = 128 * size + 6, height = 32 * size + 6;
    Rv::Platform::HeadlessGlContext window;
    Rv::Platform::HeadlessGlConfig config;
    config.width = width;
    config.height = height;
    ASSERT_TRUE(window.open(config)) << window.error();
    Rv::Display screen{Rv::DisplayConfig{width, height}};
    auto context = std::make_unique<Rv::GraphicsContext>(screen, window, Rv::glFunctions());
    auto graphics = std::make_unique<Rv::Graphics>(*context);
    graphics->lock();

    const std::string bytes = quadModel(dir, size);
    ASSERT_FALSE(bytes.empty());
    Rv::Fp::Model model;
    {
      Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
      stream.setErrorHandler(&Rv::throwingErrorHandler);
      try {
        model.loadWithHeader("dmd/screen.rvm", stream, nullptr, nullptr);
      } catch (const Rv::LoadError& error) {
        FAIL() << std::string(error.what().data(), std::size_t(error.what().length()));
      }
    }
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    model.upload(*context, false);

    auto display = std::make_unique<DotMatrixDisplay>();
    display->initialize(*context, size);
    display->refresh(*context, reinterpret_cast<const u8*>(buffer.data()), &palette);
    auto* material = dynamic_cast<Rv::EffectMaterial*>(model.findMaterialByName("screen"));
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(display->setOnMaterial(*material));

    auto* camera = dynamic_cast<Rv::Fp::Camera*>(model.findSpaceByName("camera"));
    ASSERT_NE(camera, nullptr);
    Rv::Fp::Scene scene;
    scene.add(model);
    scene.setActiveCamera(camera);
    context->setBackFrameBuffer();
    graphics->setViewport(0, 0, width, height);
    context->setDepthWriteEnabled(true);
    glClearColor(0.35f, 0.35f, 0.4f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.render(*graphics, {});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(rvtest::matchesGolden("dmd_size" + std::to_string(size), rvtest::readPixels(width, height), width,
                                      height, 1));
    scene.remove(model);
    display->removeFrom(*context);
    display.reset();
    model.removeFrom(*context);
    model.destroy();
    graphics.reset();
    Rv::Graphics::m_activeGraphics = nullptr;
    context.reset();
  }
}
