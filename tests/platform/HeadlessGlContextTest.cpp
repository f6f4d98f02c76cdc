/*
 * Opens real GL contexts without a visible window, draws into an off-screen framebuffer and
 * compares the pixels read back on the CPU. The first group of tests opens and closes its contexts
 * itself; the second gets a current one, m_gl, from a shared fixture. A drawing test creates a
 * target, binds it, clears or draws, then reads back. That order matters, because GL calls act on
 * the thread's current context and a clear lands in whichever framebuffer is bound.
 */
#include "platform/HeadlessGlContext.h"
#include "platform/OffscreenTarget.h"

#include "support/HeadlessGl.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Rv::Platform::HeadlessGlConfig;
using Rv::Platform::HeadlessGlContext;
using Rv::Platform::OffscreenTarget;
using Rv::Platform::Size;
using rvtest::pixelAt;
using rvtest::Rgba;

namespace {

// Every pixel of the target has the colour.
::testing::AssertionResult allPixelsAre(const OffscreenTarget& target, Rgba colour) {
  // The result carries the first mismatch as text, so a failing EXPECT_TRUE names the pixel and
  // its colour.
  Rv::DynamicArray<u8> pixels;
  if (!target.readPixels(pixels)) return ::testing::AssertionFailure() << "readPixels failed";
  // Four bytes per pixel. This check has to come before the loops, which index the array by the
  // target's size and would run past a shorter one.
  if (pixels.count() != target.width() * target.height() * 4)
    return ::testing::AssertionFailure() << "wrong pixel count " << pixels.count();
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x)
      if (pixelAt(pixels.items(), target.width(), x, y) != colour)
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " is " << rvtest::toString(pixelAt(pixels.items(), target.width(), x, y));
  return ::testing::AssertionSuccess();
}

}  // namespace

// The parentheses around Size{...} in the checks keep the comma inside the braces from splitting
// the macro's arguments.
TEST(HeadlessGlContext, OpensAnEs2ContextOnTheSurfacelessDisplay) {
  HeadlessGlContext gl;
  ASSERT_TRUE(gl.open(HeadlessGlConfig{.width = 320, .height = 200})) << gl.error();
  EXPECT_TRUE(gl.isOpen());
  EXPECT_TRUE(gl.isSurfaceless());
  EXPECT_STREQ(gl.error(), "");
  EXPECT_EQ(gl.drawableSize(), (Size{320, 200}));
  EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);

  // GL strings can be asked for only while a context is current, so this part comes before
  // close().
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // rfind from position 0 can match only at the start, so this is a prefix test. The prefix has 10
  // characters, which makes version[10] the major version: '3' in "OpenGL ES 3.2".
  ASSERT_EQ(version.rfind("OpenGL ES ", 0), 0u) << version;
  EXPECT_GE(version[10], '2') << version;  // an ES 3.x context runs ES 2.0 programs unchanged
  const std::string glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  EXPECT_EQ(glsl.rfind("OpenGL ES GLSL ES ", 0), 0u) << glsl;

  gl.setDrawableSize(Size{100, 50});
  EXPECT_EQ(gl.drawableSize(), (Size{100, 50}));
  gl.close();
  EXPECT_FALSE(gl.isOpen());
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  // After close() there is nothing to select, and makeCurrent() reports that rather than opening
  // again.
  EXPECT_FALSE(gl.makeCurrent());
}

TEST(HeadlessGlContext, RejectsAnEmptyDrawable) {
  HeadlessGlContext gl;
  // One zero dimension is enough for a refusal, whatever the other is.
  EXPECT_FALSE(gl.open(HeadlessGlConfig{.width = 0, .height = 10}));
  EXPECT_FALSE(gl.isOpen());
  EXPECT_NE(std::string(gl.error()).find("invalid drawable size"), std::string::npos) << gl.error();
}

TEST(HeadlessGlContext, FallsBackToAPbufferOnTheDefaultDisplay) {
  HeadlessGlContext gl;
  ASSERT_TRUE(gl.open(HeadlessGlConfig{.width = 32, .height = 32, .preferSurfaceless = false})) << gl.error();
  EXPECT_FALSE(gl.isSurfaceless());
  OffscreenTarget target;
  ASSERT_TRUE(target.create(16, 8));
  target.bind();
  rvtest::clearTo({10, 200, 30, 255});
  EXPECT_TRUE(allPixelsAre(target, {10, 200, 30, 255}));
  // Deleting GL objects needs their context, so the target goes while gl is still open.
  target.destroy();
}

// Contexts on one display share its initialisation: closing one leaves the
// other working.
TEST(HeadlessGlContext, TwoContextsAreIndependent) {
  HeadlessGlContext first, second;
  ASSERT_TRUE(first.open()) << first.error();
  ASSERT_TRUE(second.open()) << second.error();
  first.close();
  // The target's objects will belong to the current context, so second is selected explicitly
  // after first has closed.
  ASSERT_TRUE(second.makeCurrent());
  OffscreenTarget target;
  ASSERT_TRUE(target.create(8, 8));
  target.bind();
  // Four different values, so that a swapped channel would show.
  rvtest::clearTo({1, 2, 3, 4});
  EXPECT_TRUE(allPixelsAre(target, {1, 2, 3, 4}));
  EXPECT_TRUE(second.present(target));
  target.destroy();
  EXPECT_FALSE(second.present(target));  // nothing to show
}

using OffscreenTargetTest = rvtest::HeadlessGlTest;

TEST_F(OffscreenTargetTest, ClearedFrameReadsBackItsColour) {
  OffscreenTarget target;
  ASSERT_TRUE(target.create(64, 48));
  EXPECT_TRUE(target.isCreated());
  EXPECT_EQ(target.size(), (Size{64, 48}));
  EXPECT_NE(target.frameBuffer(), 0u);
  EXPECT_NE(target.colourTexture(), 0u);
  EXPECT_NE(target.depthRenderbuffer(), 0u);

  // bind() sets the viewport as well as the framebuffer. Entries 2 and 3 of GL_VIEWPORT are its
  // width and height.
  target.bind();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  // The bit counts describe the bound framebuffer, so these queries must follow bind().
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  EXPECT_EQ(bits, 16);
  glGetIntegerv(GL_RED_BITS, &bits);
  EXPECT_EQ(bits, 8);
  glGetIntegerv(GL_ALPHA_BITS, &bits);
  EXPECT_EQ(bits, 8);

  rvtest::clearTo({51, 102, 153, 204});
  EXPECT_TRUE(allPixelsAre(target, {51, 102, 153, 204}));
  EXPECT_TRUE(m_gl.present(target));
}

TEST_F(OffscreenTargetTest, RowsComeTopDown) {
  OffscreenTarget target;
  ASSERT_TRUE(target.create(20, 12));
  target.bind();
  rvtest::clearTo({0, 0, 0, 255});
  // OpenGL counts rows from the bottom: this is the top-left 4x3 corner.
  glEnable(GL_SCISSOR_TEST);
  // 12 - 3 = 9, so the box covers GL rows 9, 10 and 11, which readPixels returns as rows 2, 1 and
  // 0.
  glScissor(0, 12 - 3, 4, 3);
  // The clear obeys the scissor box, so the rest of the target keeps the black of the first one.
  rvtest::clearTo({255, 0, 0, 255});
  glDisable(GL_SCISSOR_TEST);

  Rv::DynamicArray<u8> pixels;
  ASSERT_TRUE(target.readPixels(pixels));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const Rgba expected = (x < 4 && y < 3) ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255};
      ASSERT_EQ(pixelAt(pixels.items(), 20, x, y), expected) << x << "," << y;
    }

  // Into a caller's buffer: too small is refused, the framebuffer binding
  // stays as it was.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The image takes 20 * 12 * 4 = 960 bytes; a buffer of 959 must be refused.
  std::vector<u8> exact(20 * 12 * 4), small(20 * 12 * 4 - 1);
  EXPECT_FALSE(target.readPixels(Rv::StaticArray<u8>(small.data(), s32(small.size()))));
  ASSERT_TRUE(target.readPixels(Rv::StaticArray<u8>(exact.data(), s32(exact.size()))));
  EXPECT_EQ(0, std::memcmp(exact.data(), pixels.items(), exact.size()));
  // Starts at -1 so that a query that wrote nothing could not pass for binding 0.
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
}

TEST_F(OffscreenTargetTest, ShaderDrawsATriangle) {
  OffscreenTarget target;
  ASSERT_TRUE(target.create(64, 64));
  target.bind();
  rvtest::clearTo({0, 0, 64, 255});
  GLuint program = rvtest::buildColourProgram();
  // Corners at -0.5 and 0.5 fall on pixels 16 and 48 of 64. Counted from the top, the apex is at
  // row 16 and the base at row 48, so (32, 32) lies inside, while (32, 4) and (4, 44) lie outside.
  rvtest::drawTriangles(program, {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0}, {255, 128, 0, 255});
  glDeleteProgram(program);
  // GL keeps an error until it is read, so one check covers building the program and drawing.
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  Rv::DynamicArray<u8> pixels;
  ASSERT_TRUE(target.readPixels(pixels));
  EXPECT_EQ(pixelAt(pixels.items(), 64, 32, 32), (Rgba{255, 128, 0, 255}));
  EXPECT_EQ(pixelAt(pixels.items(), 64, 0, 0), (Rgba{0, 0, 64, 255}));
  EXPECT_EQ(pixelAt(pixels.items(), 64, 63, 63), (Rgba{0, 0, 64, 255}));
  // Above the apex (top rows) and beside the base stay clear too.
  EXPECT_EQ(pixelAt(pixels.items(), 64, 32, 4), (Rgba{0, 0, 64, 255}));
  EXPECT_EQ(pixelAt(pixels.items(), 64, 4, 44), (Rgba{0, 0, 64, 255}));
}

TEST_F(OffscreenTargetTest, DepthBufferHidesFartherSurfaces) {
  OffscreenTarget target;
  ASSERT_TRUE(target.create(16, 16));
  target.bind();
  glEnable(GL_DEPTH_TEST);
  // A fragment passes only if its depth is less than the stored one. With the default depth range,
  // z of 0, 0.5 and -0.5 become 0.5, 0.75 and 0.25: the second quad loses to the first and the
  // third wins.
  glDepthFunc(GL_LESS);
  rvtest::clearTo({0, 0, 0, 255});
  GLuint program = rvtest::buildColourProgram();
  rvtest::drawTriangles(program, rvtest::fullScreenQuad(0.0f), {255, 0, 0, 255});
  rvtest::drawTriangles(program, rvtest::fullScreenQuad(0.5f), {0, 255, 0, 255});  // behind: hidden
  EXPECT_TRUE(allPixelsAre(target, {255, 0, 0, 255}));
  rvtest::drawTriangles(program, rvtest::fullScreenQuad(-0.5f), {0, 0, 255, 255});  // in front
  EXPECT_TRUE(allPixelsAre(target, {0, 0, 255, 255}));
  // The depth test is state of the context, not of the target, so it would outlast the target.
  glDisable(GL_DEPTH_TEST);
  glDeleteProgram(program);
}

TEST_F(OffscreenTargetTest, ResizeAndInvalidSizes) {
  OffscreenTarget target;
  // A zero or negative side is refused, and so is a width of 1 << 20 = 1048576, although its
  // height is valid. The element type comes from the first entry, the one that names std::pair.
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {1 << 20, 1}}) {
    EXPECT_FALSE(target.create(w, h)) << w << "x" << h;
    EXPECT_FALSE(target.isCreated());
    EXPECT_EQ(target.size(), Size());
  }
  Rv::DynamicArray<u8> pixels;
  // A leftover byte shows that a failed read empties the array instead of leaving old contents
  // that could pass for pixels.
  pixels.add(7);
  EXPECT_FALSE(target.readPixels(pixels));
  EXPECT_EQ(pixels.count(), 0);

  ASSERT_TRUE(target.create(8, 8));
  // Resizing works on a live target, and the result must be drawable, not just report the new
  // size.
  ASSERT_TRUE(target.resize(3, 5));
  EXPECT_EQ(target.size(), (Size{3, 5}));
  target.bind();
  rvtest::clearTo({9, 8, 7, 6});
  EXPECT_TRUE(allPixelsAre(target, {9, 8, 7, 6}));
  target.destroy();
  EXPECT_FALSE(target.isCreated());
  // 0 is GL's name for the default framebuffer, so here it means that the target has none of its
  // own.
  EXPECT_EQ(target.frameBuffer(), 0u);
}
