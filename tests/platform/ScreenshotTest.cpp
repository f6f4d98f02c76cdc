/*
 * Renders a small frame off screen, saves it as PNG and compares the file with the target's own
 * pixels. The comparison runs twice, once through the project's PNG reader and once through an
 * external converter, so a mistake shared by writer and reader would still show. Distinct colours
 * at the top, centre and bottom reveal a flipped image.
 */
#include "platform/Screenshot.h"
#include "platform/Png.h"

#include "support/Command.h"
#include "support/HeadlessGl.h"

#include <gtest/gtest.h>

#include <cstring>

using Rv::Platform::OffscreenTarget;

using ScreenshotTest = rvtest::HeadlessGlTest;

// A rendered frame saved as PNG reads back pixel for pixel, top row first,
// and an independent reader sees the same top row.
TEST_F(ScreenshotTest, SavesTheFrameAsPng) {
  OffscreenTarget target;
  ASSERT_TRUE(target.create(24, 16));
  target.bind();
  rvtest::clearTo({0, 0, 0, 255});
  glEnable(GL_SCISSOR_TEST);
  // GL counts rows from the bottom, so y = 14 with height 2 covers the top of the 16 rows.
  glScissor(0, 16 - 2, 24, 2);  // the top two rows
  rvtest::clearTo({200, 100, 50, 255});
  glDisable(GL_SCISSOR_TEST);
  GLuint program = rvtest::buildColourProgram();
  rvtest::drawTriangles(program, {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0}, {0, 255, 0, 128});
  glDeleteProgram(program);

  const std::string path = rvtest::testTempDir() + "/shot.png";
  ASSERT_TRUE(Rv::Platform::saveScreenshot(target, path.c_str()));
  Rv::DynamicArray<u8> pixels;
  ASSERT_TRUE(target.readPixels(pixels));
  Rv::Platform::Image image;
  ASSERT_TRUE(Rv::Platform::readPng(path.c_str(), image));
  ASSERT_EQ(image.width, 24);
  ASSERT_EQ(image.height, 16);
  ASSERT_EQ(image.rgba.count(), pixels.count());
  EXPECT_EQ(0, std::memcmp(image.rgba.items(), pixels.items(), size_t(pixels.count())));
  // The centre lies inside the triangle and keeps its alpha of 128, so transparency has to survive
  // the round trip.
  EXPECT_EQ(rvtest::pixelAt(image.rgba.items(), 24, 12, 8), (rvtest::Rgba{0, 255, 0, 128}));

  // ImageMagick reads the same pixels, the top row first.
  std::string independent;
  ASSERT_EQ(rvtest::runCommand("convert " + rvtest::shellQuote(path) + " -depth 8 rgba:-", independent), 0);
  ASSERT_EQ(independent.size(), size_t(pixels.count()));
  EXPECT_EQ(0, std::memcmp(independent.data(), pixels.items(), independent.size()));
  EXPECT_EQ(rvtest::pixelAt(reinterpret_cast<const u8*>(independent.data()), 24, 0, 0), (rvtest::Rgba{200, 100, 50, 255}));
  EXPECT_EQ(rvtest::pixelAt(reinterpret_cast<const u8*>(independent.data()), 24, 23, 15), (rvtest::Rgba{0, 0, 0, 255}));

  OffscreenTarget empty;
  // A target that was never created has no frame to save.
  EXPECT_FALSE(Rv::Platform::saveScreenshot(empty, path.c_str()));
}
