// The drawing helper on a headless Mesa window: the viewport flipped to
// OpenGL's origin, the default states of the first lock, camera and model
// matrices, the culled face under mirroring model matrices, clears that
// keep the depth-write state, the clear colour, texture binds, and the
// streamer's vertex layouts.
#include "rv/graphics/Graphics.h"

#include "platform/HeadlessGlContext.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/FrameBuffer.h"
#include "support/GlCallRecorder.h"
#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Rv::FaceCulling;
using Rv::Graphics;

namespace {

// Each test starts with a 1280 by 720 view, a context and a drawing helper that has not been
// locked. SetUp clears the recorder last, to drop the calls made during construction. The helper
// is declared after the context it refers to, so it is destroyed first.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Graphics>(*m_context);
    m_recorder.clear();
  }
  // lock() leaves a static pointer to the helper. It is cleared here, before the fixture destroys
  // that helper, so the next test does not start with a dangling pointer.
  void TearDown() override { Graphics::m_activeGraphics = nullptr; }

  std::vector<std::string> callsAfter(auto action) {
    m_recorder.clear();
    action();
    return m_recorder.lines();
  }

  Rv::Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{1280, 720}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Graphics> m_graphics;
};

// Sets only the three scale entries on the diagonal. A negative factor mirrors that axis.
Rv::Matrix_float scaled(float x, float y, float z) {
  Rv::Matrix_float m;
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  return m;
}

}  // namespace

TEST_F(GraphicsTest, ViewportIsFlippedToTheBottomLeftOrigin) {
  Graphics& g = *m_graphics;
  // The caller's y counts from the top and OpenGL's from the bottom: 720 - 100 - 200 = 420.
  EXPECT_EQ(callsAfter([&] { g.setViewport(0, 100, 640, 200); }),
            (std::vector<std::string>{"viewport(0, 420, 640, 200)"}));
  EXPECT_EQ(callsAfter([&] { g.setViewport(0, 0, 640, 720); }), (std::vector<std::string>{"viewport(0, 0, 640, 720)"}));
  // With a frame buffer current, its height counts.
  Rv::FrameBufferConfig config;
  config.width = 64;
  config.height = 32;
  config.colourFormat = 0;
  Rv::FrameBuffer* target = m_context->addFrameBuffer(config);
  ASSERT_NE(target, nullptr);
  m_context->setFrameBuffer(*target);
  // The frame buffer is 32 high, so y becomes 32 - 4 - 20 = 8. The view's 720 would have given
  // 696.
  EXPECT_EQ(callsAfter([&] { g.setViewport(8, 4, 16, 20); }), (std::vector<std::string>{"viewport(8, 8, 16, 20)"}));
  // The context leaves the frame buffer before it is removed, so that it is not left drawing to a
  // removed one.
  m_context->setBackFrameBuffer();
  m_context->removeFrameBuffer(*target);
}

TEST_F(GraphicsTest, FirstLockSetsTheDefaultsOnce) {
  Graphics& g = *m_graphics;
  // The viewport size is already known before the first lock, taken from the view.
  EXPECT_EQ(g.m_viewportWidth, 1280);
  EXPECT_EQ(g.m_viewportHeight, 720);
  const std::vector<std::string> first = callsAfter([&] { g.lock(); });
  // In order: culling off, blending off, depth comparison GL_LEQUAL, blend factors GL_SRC_ALPHA
  // and GL_ZERO, and then the full viewport.
  EXPECT_EQ(first, (std::vector<std::string>{"disable(2884)", "disable(3042)", "depthFunc(515)", "blendFunc(770, 0)",
                                             "viewport(0, 0, 1280, 720)"}));
  EXPECT_EQ(g.m_shaderMode, 1u);
  EXPECT_EQ(Graphics::m_activeGraphics, &g);
  EXPECT_EQ(callsAfter([&] { g.lock(); }), (std::vector<std::string>{"viewport(0, 0, 1280, 720)"}));
  // Another helper takes over, and the first one does not set its defaults
  // again when it comes back.
  Graphics other(*m_context);
  other.lock();
  // Only the viewport is sent again, so a change of the active helper does not count as a first
  // lock.
  EXPECT_EQ(callsAfter([&] { g.lock(); }), (std::vector<std::string>{"viewport(0, 0, 1280, 720)"}));
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
}

TEST_F(GraphicsTest, CameraAndModelMatrices) {
  Graphics& g = *m_graphics;
  Rv::Fp::PerspectiveCamera camera;
  Rv::Fp::PerspectiveFrustum frustum;
  frustum.set(1.2f, 16.0f / 9.0f, 0.5f, 200);
  camera.set(frustum);
  Rv::Matrix_float world;
  Rv::loadRotateXyz(world, 0.4f, 0, 0);
  world.setTranslation({0, 3, 10});
  camera.setMatrix(world);

  Rv::Matrix_float model;
  model.loadTranslation({1, 2, 3});
  // The model matrix is set before the camera, so setCamera has to combine the new view with a
  // model matrix that is already there.
  g.setModelMatrix(model);
  // Cleared so that the 1 expected below can only come from setCamera.
  g.m_changed = 0;
  g.setCamera(camera);
  EXPECT_EQ(g.m_changed, 1u);
  // The helper points at the camera's own frustum rather than a copy, so the camera must outlive
  // its use there.
  EXPECT_EQ(g.m_frustum, &camera.frustum());
  EXPECT_EQ(g.m_cameraWorld, world);
  Rv::Matrix_float inverse;
  world.getInverse(inverse);
  // The view matrix undoes the camera's placement in the world, so it is compared with the inverse
  // of the world matrix, within a tolerance.
  EXPECT_TRUE(rvtest::matrixNear(g.m_view, inverse));
  Rv::Matrix_float projection;
  frustum.load_openGl(projection);
  EXPECT_EQ(g.m_projection, projection);
  // Model first, then view.
  EXPECT_TRUE(rvtest::tupleNear(g.m_modelView.transformPoint({0, 0, 0}), inverse.transformPoint({1, 2, 3})));
}

TEST_F(GraphicsTest, CulledFaceUnderMirroredScales) {
  Graphics& g = *m_graphics;
  g.setFaceCulling(FaceCulling::Back);
  EXPECT_EQ(m_context->cullFaceMode(), GLenum(GL_BACK));
  struct Case {
    float x, y, z;
    GLenum culled;
  };
  // The sign of the product of the three scales decides. (-1, -1, 1) gives 1 and keeps back
  // culling, while (1, 1, -2) gives -2 and (-1, -1, -1) gives -1, so both of these switch to
  // front. The requested setting remains Back throughout.
  const Case cases[] = {
      {-1, 1, 1, GL_FRONT}, {-1, -1, 1, GL_BACK}, {1, 1, -2, GL_FRONT}, {-1, -1, -1, GL_FRONT}, {2, 3, 4, GL_BACK}};
  for (const Case& c : cases) {
    g.setModelMatrix(scaled(c.x, c.y, c.z));
    EXPECT_TRUE(m_context->cullFaceEnabled());
    EXPECT_EQ(m_context->cullFaceMode(), c.culled) << c.x << " " << c.y << " " << c.z;
    GLint real = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &real);
    EXPECT_EQ(GLenum(real), c.culled);
  }
  // The stored value again does nothing, even though the model matrix
  // mirrors now; the next model matrix applies the rule.
  g.setModelMatrix(Rv::Matrix_float());
  // Written straight into the field, so the matrix mirrors without setModelMatrix having worked
  // out the culled face.
  g.m_modelView = scaled(-1, 1, 1);
  EXPECT_TRUE(callsAfter([&] { g.setFaceCulling(FaceCulling::Back); }).empty());
  EXPECT_EQ(m_context->cullFaceMode(), GLenum(GL_BACK));
  g.setModelMatrix(scaled(-1, 1, 1));
  EXPECT_EQ(m_context->cullFaceMode(), GLenum(GL_FRONT));
  // Culling off stays off under mirroring; front culling turns to back.
  g.setFaceCulling(FaceCulling::None);
  EXPECT_FALSE(m_context->cullFaceEnabled());
  // The model matrix still mirrors from the step above, so the requested front becomes back.
  g.setFaceCulling(FaceCulling::Front);
  EXPECT_EQ(m_context->cullFaceMode(), GLenum(GL_BACK));
  EXPECT_EQ(Rv::mirroredFaceCulling(FaceCulling::None, scaled(-1, 1, 1)), FaceCulling::None);
}

TEST_F(GraphicsTest, ClearsKeepTheDepthWriteState) {
  Graphics& g = *m_graphics;
  m_context->setDepthWriteEnabled(false);
  // A depth clear writes nothing while depth writes are off. The helper therefore asks for the
  // current state (2930 is GL_DEPTH_WRITEMASK), turns writes on, clears, and turns them off again.
  EXPECT_EQ(callsAfter([&] { g.clear(2); }),
            (std::vector<std::string>{"getBooleanv(2930, 0)", "depthMask(1)", "clear(256)", "depthMask(0)"}));
  // Starts as true, so the check passes only if OpenGL really reports false.
  GLboolean writes = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_FALSE);
  m_context->setDepthWriteEnabled(true);
  // Writes are already on, so the state is read but not changed.
  EXPECT_EQ(callsAfter([&] { g.clear(2); }), (std::vector<std::string>{"getBooleanv(2930, 0)", "clear(256)"}));
  // 17664 = 16384 + 1024 + 256, the colour, stencil and depth bits together. Clearing colour
  // alone, below, does not need the depth-write query.
  EXPECT_EQ(callsAfter([&] { g.clear(255); }), (std::vector<std::string>{"getBooleanv(2930, 0)", "clear(17664)"}));
  EXPECT_EQ(callsAfter([&] { g.clear(1); }), (std::vector<std::string>{"clear(16384)"}));

  g.setClearColor({255, 0, 128, 255});
  GLfloat colour[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  EXPECT_FLOAT_EQ(colour[1], 0.0f);
  EXPECT_FLOAT_EQ(colour[2], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST_F(GraphicsTest, TexturesAreBoundOncePerChange) {
  Graphics& g = *m_graphics;
  Rv::FrameBufferConfig config;
  config.width = 8;
  config.height = 8;
  config.colourFormat = 0;
  Rv::FrameBuffer* target = m_context->addFrameBuffer(config);
  ASSERT_NE(target, nullptr);
  const double name = target->colourTexture();
  ASSERT_NE(name, 0);
  // 3553 is GL_TEXTURE_2D, followed by the texture's OpenGL name.
  EXPECT_EQ(callsAfter([&] { g.setTexture(&target->m_colour); }),
            (std::vector<std::string>{"bindTexture(3553, " + std::to_string(int(name)) + ")"}));
  EXPECT_TRUE(callsAfter([&] { g.setTexture(&target->m_colour); }).empty());
  // Null clears the helper's pointer but sends no call, so OpenGL keeps the old texture bound.
  EXPECT_TRUE(callsAfter([&] { g.setTexture(nullptr); }).empty());
  EXPECT_EQ(g.m_texture, nullptr);
  EXPECT_EQ(m_recorder.count("bindTexture"), 0u);
  m_context->setBackFrameBuffer();
  m_context->removeFrameBuffer(*target);
}

TEST(SimpleGraphicsStreamer, VertexLayouts) {
  Rv::SimpleGraphicsStreamer s;
  EXPECT_EQ(s.m_indices.count(), 0);
  // A leftover count, which begin has to reset to 0.
  s.m_count = 3;
  // The offsets below are in bytes from the start of the staging memory: position at 0, normal at
  // 12 and texture coordinates at 24. With 8 bytes for the coordinates, a vertex takes 32. Without
  // a colour, its pointer is null.
  s.begin(true, 0x1E3);
  EXPECT_TRUE(s.m_flag);
  EXPECT_EQ(s.m_stride, 32);
  EXPECT_EQ(s.m_count, 0);
  EXPECT_EQ(reinterpret_cast<u8*>(s.m_position) - s.m_staging, 0);
  EXPECT_EQ(reinterpret_cast<u8*>(s.m_normal) - s.m_staging, 12);
  EXPECT_EQ(reinterpret_cast<u8*>(s.m_texCoord0) - s.m_staging, 24);
  EXPECT_EQ(s.m_color, nullptr);

  s.m_indices.add(1);
  // 0x1F3 is 0x1E3 plus bit 0x10, the colour. Its 4 bytes go after the normal at 24, moving the
  // texture coordinates to 28 and the stride to 36. The leftover index added above must be gone
  // afterwards.
  s.begin(false, 0x1F3);
  EXPECT_EQ(s.m_stride, 36);
  EXPECT_EQ(reinterpret_cast<u8*>(s.m_color) - s.m_staging, 24);
  EXPECT_EQ(reinterpret_cast<u8*>(s.m_texCoord0) - s.m_staging, 28);
  EXPECT_EQ(s.m_indices.count(), 0);

  s.begin(false, 0x011);  // colour and one texture-coordinate bit
  // 4 bytes of colour and 8 of texture coordinates. With no position the colour moves to offset 0,
  // and a single coordinate bit still reserves the full 8 bytes.
  EXPECT_EQ(s.m_stride, 12);
  EXPECT_EQ(s.m_position, nullptr);
  EXPECT_EQ(reinterpret_cast<u8*>(s.m_color) - s.m_staging, 0);
}
