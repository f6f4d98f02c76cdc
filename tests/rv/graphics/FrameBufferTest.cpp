// Off-screen frame buffers on Mesa: attachments by configuration, RGBA
// colour targets with their filters, completeness, resizing, binding and
// the registry entries of the two textures.
#include "rv/graphics/FrameBuffer.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GraphicsContext.h"
#include "support/GlCallRecorder.h"
#include "support/HeadlessGl.h"

#include <gtest/gtest.h>

#include <memory>

using Rv::FrameBuffer;
using Rv::FrameBufferConfig;

namespace {

// Runs frame buffers against a real headless OpenGL context and checks them from three sides: the
// fields of the object, the calls the recorder saw, and the state OpenGL reports. SetUp opens the
// window, builds the graphics context over the recorder's function table and empties the recorder.
// Tests get a frame buffer from add() and give it back with removeFrameBuffer. Most direct queries
// read whatever is bound at that moment, so they depend on creation and resizing leaving the new
// object bound.
class FrameBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs OpenGL calls
    // without a window or a view.
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    // Building the context may record calls of its own; the counts in the tests must start from
    // zero.
    m_recorder.clear();
  }
  // A colour or depth code of -1 asks for no such attachment; other codes ask for one.
  FrameBuffer* add(int w, int h, int colour, int depth) {
    return m_context->addFrameBuffer(FrameBufferConfig{w, h, 0, colour, depth});
  }

  // Members are destroyed in reverse order, so m_context must stay last: it is built from the
  // three above and has to go while they still exist.
  Rv::Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
};

// Asks about the frame buffer bound to GL_FRAMEBUFFER. A failed query leaves 0, which equals
// GL_NONE, so the glGetError check at the end of the first test matters.
GLint attachment(GLenum point, GLenum what) {
  GLint value = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, what, &value);
  return value;
}

// Reads the texture bound to GL_TEXTURE_2D; bind the wanted one first.
GLint texParameter(GLenum name) {
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

}  // namespace

TEST_F(FrameBufferTest, AttachmentsByConfiguration) {
  struct Case {
    int colour, depth;
  };
  // 31 is the code the post effects ask for; it renders as RGBA.
  for (const Case c : {Case{-1, -1}, Case{30, -1}, Case{31, 16}, Case{-1, 16}, Case{0, 7}}) {
    SCOPED_TRACE(std::to_string(c.colour) + " " + std::to_string(c.depth));
    FrameBuffer* fb = add(16, 8, c.colour, c.depth);
    ASSERT_NE(fb, nullptr);
    EXPECT_NE(fb->m_frameBuffer, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), fb->m_frameBuffer);  // left bound
    // Creating binds the object in OpenGL but does not make it the context's current frame buffer.
    EXPECT_EQ(m_context->currentFrameBuffer(), nullptr);
    EXPECT_EQ(fb->m_width, 16);
    EXPECT_EQ(fb->m_height, 8);

    const GLint colourType = attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    const GLint depthType = attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    if (c.colour == -1) {
      EXPECT_EQ(colourType, GL_NONE);
      EXPECT_EQ(fb->colourTexture(), 0u);
    } else {
      EXPECT_EQ(colourType, GL_TEXTURE);
      EXPECT_EQ(GLuint(attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)), fb->colourTexture());
      EXPECT_EQ(fb->m_colour.m_format, Rv::PixelFormat::R8G8B8A8);
      EXPECT_EQ(fb->m_colour.m_width, 16);
      // The list stops at the format, leaving the pixel type and data pointer uncompared.
      EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 16, 8, 0, GL_RGBA}), 1u);
      glBindTexture(GL_TEXTURE_2D, fb->colourTexture());
      EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
      EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
      EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
      EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
      EXPECT_TRUE(fb->isComplete()) << std::hex << fb->status();
      // It renders.
      glViewport(0, 0, 16, 8);
      rvtest::clearTo({10, 20, 30, 40});
      u8 pixel[4] = {};
      // (15, 7) is the far corner of a 16 by 8 target, so the colour arriving there shows the full
      // size was allocated.
      glReadPixels(15, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
      EXPECT_EQ((rvtest::Rgba{pixel[0], pixel[1], pixel[2], pixel[3]}), (rvtest::Rgba{10, 20, 30, 40}));
    }
    if (c.depth == -1) {
      EXPECT_EQ(depthType, GL_NONE);
      EXPECT_EQ(fb->depthRenderbuffer(), 0u);
    } else {
      EXPECT_EQ(depthType, GL_RENDERBUFFER);
      EXPECT_EQ(GLuint(attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)), fb->depthRenderbuffer());
      // Depth codes 16 and 7 both expect 16-bit storage: the requested code does not choose the
      // OpenGL format.
      EXPECT_EQ(m_recorder.count("renderbufferStorage", {GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 16, 8}), 1u);
      EXPECT_EQ(Rv::code(fb->m_depth.m_format), c.depth);  // only recorded
    }
    if (c.colour == -1 && c.depth == -1) {
      EXPECT_FALSE(fb->isComplete());  // no attachments: incomplete, and said so
    }
    m_context->removeFrameBuffer(*fb);
    // Cases 30 and 31 upload with identical arguments; without this the second would count 2
    // instead of 1.
    m_recorder.clear();
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Why colour targets are RGBA: OpenGL ES 2.0 does not render into a
// luminance texture.
TEST_F(FrameBufferTest, LuminanceTargetsAreIncomplete) {
  GLuint texture = 0, frameBuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 16, 16, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  EXPECT_NE(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glDeleteFramebuffers(1, &frameBuffer);
  glDeleteTextures(1, &texture);

  // The same request through the context gives a complete RGBA target.
  FrameBuffer* fb = add(16, 16, 0, -1);
  EXPECT_TRUE(fb->isComplete());
  // The requested code 0 is still reported, although the storage is RGBA.
  EXPECT_EQ(fb->colourFormat(), 0);
  m_context->removeFrameBuffer(*fb);
}

TEST_F(FrameBufferTest, ResizeReplacesTheObjects) {
  FrameBuffer* fb = add(16, 16, 30, 16);
  const GLuint oldColour = fb->colourTexture();
  const GLuint oldDepth = fb->depthRenderbuffer();
  // Drops the calls made by add(), so the counts below belong to resize alone.
  m_recorder.clear();
  EXPECT_TRUE(fb->resize(32, 8));
  EXPECT_EQ(m_recorder.count("deleteFramebuffers"), 1u);
  EXPECT_EQ(m_recorder.count("deleteTextures"), 1u);
  EXPECT_EQ(m_recorder.count("deleteRenderbuffers"), 1u);
  EXPECT_EQ(m_recorder.callsNamed("deleteTextures")[0].args[0], 1);
  // OpenGL may hand a deleted name out again. If old name 5 returns as the new renderbuffer,
  // glIsRenderbuffer(5) is true but the names are equal, so the expression is still false. The
  // texture check works the same way.
  EXPECT_EQ(glIsRenderbuffer(oldDepth) && oldDepth != fb->depthRenderbuffer(), GL_FALSE);
  EXPECT_EQ(glIsTexture(oldColour) && oldColour != fb->colourTexture(), GL_FALSE);
  EXPECT_EQ(m_recorder.count("genFramebuffers"), 1u);
  EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 32, 8}), 1u);
  EXPECT_EQ(m_recorder.count("renderbufferStorage", {GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 32, 8}), 1u);
  EXPECT_EQ(fb->m_width, 32);
  EXPECT_EQ(fb->m_colour.m_width, 32);
  EXPECT_EQ(fb->m_colour.m_nContexts, 1);
  EXPECT_TRUE(fb->isComplete());
  glViewport(0, 0, 32, 8);
  rvtest::clearTo({1, 2, 3, 4});
  u8 pixel[4] = {};
  // Column 31 lies outside the old 16-wide target, so this read needs the new storage.
  glReadPixels(31, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[2], 3);
  m_context->removeFrameBuffer(*fb);

  // Without attachments only the object is replaced.
  FrameBuffer* bare = add(8, 8, -1, -1);
  m_recorder.clear();
  bare->resize(4, 4);
  EXPECT_EQ(m_recorder.count("deleteFramebuffers"), 1u);
  EXPECT_EQ(m_recorder.count("genFramebuffers"), 1u);
  // Counts cannot be negative, so a sum of 0 means each of the four is 0.
  EXPECT_EQ(m_recorder.count("deleteTextures") + m_recorder.count("deleteRenderbuffers") +
                m_recorder.count("texImage2D") + m_recorder.count("genRenderbuffers"),
            0u);
  m_context->removeFrameBuffer(*bare);

  // A frame buffer that no context has set up refuses to resize and returns false.
  FrameBuffer never;
  EXPECT_FALSE(never.resize(4, 4));
}

TEST_F(FrameBufferTest, BindingAndRegistryEntries) {
  FrameBuffer* fb = add(8, 8, 30, 16);
  // Copied now because the entries are looked up again after fb has been removed.
  const s32 colourIndex = fb->m_colour.m_index;
  const s32 depthIndex = fb->m_depth.m_index;
  ASSERT_GE(colourIndex, 0);
  EXPECT_EQ(Rv::bitmapRepository.texture(colourIndex), &fb->m_colour);
  EXPECT_EQ(Rv::bitmapRepository.texture(depthIndex), &fb->m_depth);
  EXPECT_EQ(m_context->bitmapManager().nBitmaps(), Rv::bitmapRepository.nTextures());

  // add() left fb bound, so without moving to the back buffer first the binding check below would
  // pass even if setFrameBuffer did nothing.
  m_context->setBackFrameBuffer();
  m_context->setFrameBuffer(*fb);
  EXPECT_EQ(m_context->currentFrameBuffer(), fb);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), fb->m_frameBuffer);
  m_context->setBackFrameBuffer();
  EXPECT_EQ(m_context->currentFrameBuffer(), nullptr);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), m_context->view()->frameBuffer());

  const GLuint colour = fb->colourTexture();
  const GLuint depth = fb->depthRenderbuffer();
  // Made current again so that the removal has to reset the current pointer as well.
  m_context->setFrameBuffer(*fb);
  m_context->removeFrameBuffer(*fb);
  EXPECT_EQ(m_context->currentFrameBuffer(), nullptr);
  // No name is generated between the removal and this check, so unlike after a resize the old name
  // cannot have come back.
  EXPECT_EQ(glIsTexture(colour), GL_FALSE);
  EXPECT_EQ(glIsRenderbuffer(depth), GL_FALSE);
  EXPECT_EQ(Rv::bitmapRepository.texture(colourIndex), nullptr);
  EXPECT_EQ(Rv::bitmapRepository.texture(depthIndex), nullptr);
  // The freed entries are reused first.
  Rv::SharedPointer<Rv::PlaneTexture> next(new Rv::PlaneTexture);
  // The lower freed index is expected first: with 4 and 5 free, the new texture gets 4.
  EXPECT_EQ(Rv::bitmapRepository.add(*next, true), colourIndex < depthIndex ? colourIndex : depthIndex);
  // The repository is global and outlasts this test, so the entry is taken out before next goes
  // out of scope.
  Rv::bitmapRepository.remove(*next);
}
