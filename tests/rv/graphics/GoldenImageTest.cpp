/*
 * Renders one fixed 32 by 24 scene off screen and checks that the image comparison helpers pass
 * and fail where they should. The two fixture tests share renderScene and its RGBA bytes. The
 * first compares them with a stored golden image, while the second writes its own PNG reference so
 * that it controls the difference down to one colour step. The last test needs no OpenGL and feeds
 * small hand-made byte arrays to the same helpers, to check mismatched sizes and a missing
 * reference.
 */
#include "support/GoldenImage.h"

#include "platform/Png.h"
#include "support/Command.h"
#include "support/HeadlessGl.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using GoldenImageTest = rvtest::HeadlessGlTest;

constexpr int kWidth = 32;
constexpr int kHeight = 24;

// A small frame: a dark background, a red band over the top two rows and a
// green triangle.
std::vector<u8> renderScene(Rv::Platform::OffscreenTarget& target) {
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void. The target belongs to the caller and is still bound on return.
  EXPECT_TRUE(target.create(kWidth, kHeight));
  target.bind();
  rvtest::clearTo({20, 30, 40, 255});
  glEnable(GL_SCISSOR_TEST);
  // OpenGL counts rows from the bottom, so y = 22 with height 2 covers the two top rows. A clear
  // obeys the scissor box, which is why the second clear paints only the band. Left enabled, the
  // box would also cut away the whole triangle, whose tip ends near row 19.
  glScissor(0, kHeight - 2, kWidth, 2);
  rvtest::clearTo({250, 10, 10, 255});
  glDisable(GL_SCISSOR_TEST);
  GLuint program = rvtest::buildColourProgram();
  rvtest::drawTriangles(program, {-0.8f, -0.8f, 0, 0.8f, -0.8f, 0, 0, 0.6f, 0}, {0, 200, 0, 255});
  glDeleteProgram(program);
  return rvtest::readPixels(kWidth, kHeight);
}

TEST_F(GoldenImageTest, RenderedFrameMatchesItsGoldenTopRowFirst) {
  Rv::Platform::OffscreenTarget target;
  const std::vector<u8> pixels = renderScene(target);
  ASSERT_EQ(pixels.size(), std::size_t(kWidth * kHeight * 4));
  // The band was drawn at OpenGL's highest rows and must appear at row 0 here. An upside-down
  // read-back would swap the colours of these two corners.
  EXPECT_EQ(rvtest::pixelAt(pixels.data(), kWidth, 0, 0), (rvtest::Rgba{250, 10, 10, 255}));
  EXPECT_EQ(rvtest::pixelAt(pixels.data(), kWidth, 0, kHeight - 1), (rvtest::Rgba{20, 30, 40, 255}));
  EXPECT_TRUE(rvtest::matchesGolden("golden_harness", pixels, kWidth, kHeight, 2));
}

// Against a reference written here: one pixel just outside the tolerance
// fails and leaves the actual and difference images; one just inside passes.
TEST_F(GoldenImageTest, DetectsAOnePixelChange) {
  Rv::Platform::OffscreenTarget target;
  const std::vector<u8> pixels = renderScene(target);
  ASSERT_EQ(pixels.size(), std::size_t(kWidth * kHeight * 4));
  const std::string dir = rvtest::testTempDir();
  const std::string reference = dir + "/reference.png";
  ASSERT_TRUE(Rv::Platform::writePng(reference.c_str(), kWidth, kHeight, pixels.data()));
  const std::string stem = dir + "/scene";
  const int tolerance = 2;
  EXPECT_TRUE(rvtest::matchesPngFile(reference, pixels, kWidth, kHeight, tolerance, stem));
  EXPECT_FALSE(std::filesystem::exists(stem + ".actual.png"));

  const int x = 17, y = 9;
  // (9 * 32 + 17) * 4 + 2 = 1222. The pixel lies inside the green triangle, where blue is 0, so
  // adding 2 or 3 cannot wrap round the byte.
  const std::size_t at = (std::size_t(y) * kWidth + x) * 4 + 2;  // blue channel
  std::vector<u8> inside = pixels;
  inside[at] = u8(inside[at] + tolerance);
  EXPECT_TRUE(rvtest::matchesPngFile(reference, inside, kWidth, kHeight, tolerance, stem));

  std::vector<u8> outside = pixels;
  outside[at] = u8(outside[at] + tolerance + 1);
  // Kept as a result object, so that the expected failure can be checked and its message searched.
  const ::testing::AssertionResult result =
      rvtest::matchesPngFile(reference, outside, kWidth, kHeight, tolerance, stem);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("1 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find("pixel (17, 9)"), std::string::npos) << message;
  EXPECT_NE(message.find(stem + ".diff.png"), std::string::npos) << message;

  Rv::Platform::Image actual, diff;
  ASSERT_TRUE(Rv::Platform::readPng((stem + ".actual.png").c_str(), actual));
  ASSERT_TRUE(Rv::Platform::readPng((stem + ".diff.png").c_str(), diff));
  // The sizes must agree first, since std::equal below reads as many bytes from the image as
  // outside holds.
  ASSERT_EQ(actual.rgba.count(), s64(outside.size()));
  EXPECT_TRUE(std::equal(outside.begin(), outside.end(), actual.rgba.items()));
  int red = 0;
  // p runs through the image row by row: p = 305 gives x = 17 and y = 9. The count shows that no
  // other pixel is marked pure red, and the check after it that the marked one is the changed one.
  for (int p = 0; p < kWidth * kHeight; ++p)
    if (rvtest::pixelAt(diff.rgba.items(), kWidth, p % kWidth, p / kWidth) == rvtest::Rgba{255, 0, 0, 255}) ++red;
  EXPECT_EQ(red, 1);
  EXPECT_EQ(rvtest::pixelAt(diff.rgba.items(), kWidth, x, y), (rvtest::Rgba{255, 0, 0, 255}));
}

TEST(GoldenImage, RefusesWrongSizesAndMissingFilesAndBadNames) {
  const std::string dir = rvtest::testTempDir();
  const std::vector<u8> four(4 * 4 * 4, 7);
  const std::string reference = dir + "/four.png";
  ASSERT_TRUE(Rv::Platform::writePng(reference.c_str(), 4, 4, four.data()));
  // 8 * 2 * 4 is 64 bytes, the same as the 4 by 4 reference, so only the dimensions can give the
  // mismatch away.
  const std::vector<u8> wide(8 * 2 * 4, 7);
  EXPECT_FALSE(rvtest::matchesPngFile(reference, wide, 8, 2, 0, dir + "/wide"));
  // 64 bytes passed off as 8 by 8, which would need 256.
  EXPECT_FALSE(rvtest::matchesPngFile(reference, four, 8, 8, 0, dir + "/short"));
  EXPECT_FALSE(rvtest::matchesPngFile(dir + "/none.png", four, 4, 4, 0, dir + "/none"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/none.actual.png"));
  EXPECT_FALSE(rvtest::matchesGolden("../escape", four, 4, 4, 0));
}

}  // namespace
