/*
 * Checks on a headless GL context that a frame held in one offscreen target is drawn correctly
 * into whichever framebuffer is bound. The source is painted with four coloured quadrants, drawn
 * into a second target and read back, so a flip, a shift or a blended seam shows up as a wrong
 * colour. Further tests set unusual GL state and query it after the draw, and check the calls that
 * must be refused. A blitter has to be created before it can draw.
 */
#include "platform/FrameBlitter.h"
#include "platform/OffscreenTarget.h"

#include "support/HeadlessGl.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

using Rv::Platform::FrameBlitter;
using Rv::Platform::OffscreenTarget;
using rvtest::pixelAt;
using rvtest::Rgba;

namespace {

constexpr Rgba kTopLeft{255, 0, 0, 255}, kTopRight{0, 255, 0, 255}, kBottomLeft{0, 0, 255, 255},
    kBottomRight{255, 255, 0, 255};

// Fills the four quadrants of a square target with their own colours.
void paintQuadrants(OffscreenTarget& target) {
  // Half the side serves for both axes, so the target must be square with an even size.
  const int n = target.width() / 2;
  target.bind();
  glEnable(GL_SCISSOR_TEST);
  // GL window coordinates start at the bottom left, so the top quadrants are the ones with y = n.
  const struct {
    int x, y;
    Rgba colour;
  } parts[] = {{0, n, kTopLeft}, {n, n, kTopRight}, {0, 0, kBottomLeft}, {n, 0, kBottomRight}};
  for (const auto& part : parts) {
    // glClear ignores the viewport but obeys the scissor box, which is what confines each colour
    // to its quadrant.
    glScissor(part.x, part.y, n, n);
    rvtest::clearTo(part.colour);
  }
  // Left enabled, the last box would also clip the clears and draws that follow.
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace

using FrameBlitterTest = rvtest::HeadlessGlTest;

// What the window shows: the frame stretched over the destination, the right
// way up.
TEST_F(FrameBlitterTest, DrawsTheFrameStretchedAndUpright) {
  OffscreenTarget source, destination;
  ASSERT_TRUE(source.create(8, 8));
  ASSERT_TRUE(destination.create(64, 48));
  paintQuadrants(source);

  FrameBlitter blitter;
  ASSERT_TRUE(blitter.create());
  // The blitter is given no destination; it draws into the bound framebuffer, and painting the
  // quadrants left the source bound.
  destination.bind();
  rvtest::clearTo({0, 0, 0, 0});
  ASSERT_TRUE(blitter.draw(source, 0, 0, 64, 48));

  std::vector<u8> pixels(64 * 48 * 4);
  ASSERT_TRUE(destination.readPixels(Rv::StaticArray<u8>(pixels.data(), s32(pixels.size()))));
  EXPECT_EQ(pixelAt(pixels.data(), 64, 0, 0), kTopLeft);
  // The 8x8 source becomes 64x48, so the seams fall at x = 32 and y = 24. Pixels on either side of
  // them must match exactly: linear filtering would mix the neighbouring colours here. Row 0 of
  // the pixels read back is the top row.
  EXPECT_EQ(pixelAt(pixels.data(), 64, 31, 23), kTopLeft);
  EXPECT_EQ(pixelAt(pixels.data(), 64, 63, 0), kTopRight);
  EXPECT_EQ(pixelAt(pixels.data(), 64, 32, 23), kTopRight);
  EXPECT_EQ(pixelAt(pixels.data(), 64, 0, 47), kBottomLeft);
  EXPECT_EQ(pixelAt(pixels.data(), 64, 31, 24), kBottomLeft);
  EXPECT_EQ(pixelAt(pixels.data(), 64, 63, 47), kBottomRight);

  // Into a sub-rectangle: the rest keeps what it had.
  destination.bind();
  rvtest::clearTo({0, 0, 0, 0});
  ASSERT_TRUE(blitter.draw(source, 32, 0, 32, 24));  // bottom-right quarter
  ASSERT_TRUE(destination.readPixels(Rv::StaticArray<u8>(pixels.data(), s32(pixels.size()))));
  EXPECT_EQ(pixelAt(pixels.data(), 64, 10, 10), (Rgba{0, 0, 0, 0}));
  // The rectangle's y = 0 counts from the bottom, so its 24 rows are rows 24 to 47 of the pixels
  // read back, and (33, 25) lies just inside its top-left corner.
  EXPECT_EQ(pixelAt(pixels.data(), 64, 33, 25), kTopLeft);
  EXPECT_EQ(pixelAt(pixels.data(), 64, 63, 47), kBottomRight);
  blitter.destroy();
}

// The rendering layer caches pipeline state: drawing a frame must leave it
// exactly as it was.
TEST_F(FrameBlitterTest, RestoresTheStateItChanges) {
  OffscreenTarget source, destination;
  ASSERT_TRUE(source.create(4, 4));
  ASSERT_TRUE(destination.create(16, 16));
  FrameBlitter blitter;
  ASSERT_TRUE(blitter.create());

  GLuint program = rvtest::buildColourProgram();
  GLuint buffer = 0, texture = 0;
  glGenBuffers(1, &buffer);
  glGenTextures(1, &texture);
  static const float data[12] = {};
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
  // Size 3, stride 12 and offset 4 are chosen to be recognisable when attribute 0 is queried after
  // the draw.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(4));
  glEnableVertexAttribArray(0);
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The texture stays bound to unit 0 while unit 3 is active, so the draw has to preserve both the
  // binding and the choice of unit.
  glActiveTexture(GL_TEXTURE3);
  destination.bind();
  // Four different values reveal swapped or partly restored viewport fields.
  glViewport(1, 2, 3, 4);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  // An alternating mask differs from both all on and all off, so resetting it to a default would
  // be noticed.
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);

  ASSERT_TRUE(blitter.draw(source, 0, 0, 16, 16));

  GLint value = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(GLuint(value), program);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
  EXPECT_EQ(GLuint(value), buffer);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(GLuint(value), destination.frameBuffer());
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE3);
  // The 2D binding query answers for the active unit, so unit 0 is selected first, and only after
  // the active unit itself has been checked.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(GLuint(value), texture);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 1);
  EXPECT_EQ(viewport[1], 2);
  EXPECT_EQ(viewport[2], 3);
  EXPECT_EQ(viewport[3], 4);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && !mask[1] && mask[2] && !mask[3]);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
  EXPECT_EQ(value, 1);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
  EXPECT_EQ(value, 3);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
  EXPECT_EQ(value, 12);
  // An attribute remembers the buffer that was bound when its pointer was set, separately from
  // GL_ARRAY_BUFFER, so restoring one does not restore the other.
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
  EXPECT_EQ(GLuint(value), buffer);
  void* pointer = nullptr;
  glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
  EXPECT_EQ(pointer, reinterpret_cast<void*>(4));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  glDisableVertexAttribArray(0);
  glDeleteBuffers(1, &buffer);
  glDeleteTextures(1, &texture);
  // The program is still current here, so GL only marks it for deletion until another one replaces
  // it.
  glDeleteProgram(program);
  blitter.destroy();
}

// A draw reports false before create(), for a source target that was never created, and for a
// destination of zero width.
TEST_F(FrameBlitterTest, RefusesWithoutProgramOrSource) {
  OffscreenTarget source, empty;
  ASSERT_TRUE(source.create(4, 4));
  FrameBlitter blitter;
  EXPECT_FALSE(blitter.draw(source, 0, 0, 4, 4));  // not created
  ASSERT_TRUE(blitter.create());
  EXPECT_TRUE(blitter.isCreated());
  EXPECT_FALSE(blitter.draw(empty, 0, 0, 4, 4));
  EXPECT_FALSE(blitter.draw(source, 0, 0, 0, 4));
  blitter.destroy();
  EXPECT_FALSE(blitter.isCreated());
}
