#pragma once
// Whole models rendered headless (header only): a window of a fixed size
// with its graphics context, the model's texture files in a memory file
// system, and one frame rendered from the model's "camera" node to compare
// with a golden image. The model is the fixture's own or one that another
// owner holds (a table host's playfield).
#include "platform/HeadlessGlContext.h"
#include "rv/BufferedOutputStream.h"
#include "rv/FileSystem.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rvtest {

// A fixture that renders m_model headless. The test's SetUp calls
// EffectMaterialTest::SetUp, checks what it needs linked, then openHeadless()
// and adds the model's files to m_files.
class HeadlessModelTest : public EffectMaterialTest {
 protected:
  HeadlessModelTest(int width, int height)
      : m_width(width), m_height(height), m_display{Rv::DisplayConfig{width, height}} {}

  // Updates the type information, opens the window with a graphics context
  // and a locked Graphics, and puts m_files in place of the file system.
  void openHeadless() {
    Rv::TypeInfo::update();
    Rv::Platform::HeadlessGlConfig config;
    config.width = m_width;
    config.height = m_height;
    ASSERT_TRUE(m_window.open(config)) << m_window.error();
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, Rv::glFunctions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Rv::Graphics>(*m_context);
    m_graphics->lock();
    m_savedFiles = Rv::fileSystem;
    Rv::fileSystem = &m_files;
  }

  void TearDown() override {
    m_model.removeFrom(*m_context);
    m_model.destroy();
    EffectMaterialTest::TearDown();
    Rv::fileSystem = m_savedFiles;
    m_graphics.reset();
    Rv::Graphics::m_activeGraphics = nullptr;
    m_context.reset();
  }

  // Loads the pending textures, uploads m_model and renders one frame of it
  // from its "camera" node into the back frame buffer, cleared to the colour
  // (opaque) and depth 1 first, depth writes on; OpenGL reports no error.
  void renderFromCamera(float red, float green, float blue) { renderFromCamera(m_model, red, green, blue); }

  // The same for a model the test holds elsewhere; the test removes it from
  // m_context (model.removeFrom) before TearDown.
  void renderFromCamera(Rv::Fp::Model& model, float red, float green, float blue) {
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    model.upload(*m_context, false);
    auto* camera = dynamic_cast<Rv::Fp::Camera*>(model.findSpaceByName("camera"));
    ASSERT_NE(camera, nullptr);
    Rv::Fp::Scene scene;
    scene.add(model);
    scene.setActiveCamera(camera);
    m_context->setBackFrameBuffer();
    m_graphics->setViewport(0, 0, m_width, m_height);
    m_context->setDepthWriteEnabled(true);
    glClearColor(red, green, blue, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.render(*m_graphics, {});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    scene.remove(model);
  }

  // The rendered frame against tests/golden/<name>.png, within 2 per channel.
  ::testing::AssertionResult frameMatchesGolden(const std::string& name) {
    return matchesGolden(name, readPixels(m_width, m_height), m_width, m_height, 2);
  }

  const int m_width, m_height;
  Rv::Platform::HeadlessGlContext m_window;
  Rv::Display m_display;
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  Rv::SimpleMemoryFileSystem m_files;
  Rv::FileSystem* m_savedFiles = nullptr;
  Rv::Fp::Model m_model;
};

}  // namespace rvtest
