#include "rv/graphics/PixelFormat.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/CubeTexture.h"
#include "support/HeadlessGl.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Rv::PixelFormat;

TEST(PixelFormat, LevelSizes) {
  struct Case {
    s32 format, width, height;
    s64 bytes;
  };
  const Case cases[] = {
      {0, 3, 3, 9},      // L8
      {1, 5, 1, 10},     // L8A8
      {22, 3, 5, 45},    // R8G8B8
      {26, 2, 2, 16},    // R8G8B8X8
      {30, 7, 1, 28},    // R8G8B8A8
      {32, 4, 4, 8},     // Dxt1: one block
      {32, 2, 2, 8},     // a level smaller than a block still takes one
      {32, 6, 6, 32},    // partial blocks round up: 2 x 2 blocks
      {32, 8, 5, 32},    // 2 x 2 blocks
      {33, 4, 4, 16},    // Dxt2 .. DxtLA: 16-byte blocks
      {36, 6, 6, 64},
      {37, 5, 3, 32},
      {53, 6, 6, 32},    // byte-swapped Dxt1
      {57, 1, 1, 16},
      {67, 12, 4, 24},
      {71, 8, 8, 64},
      {46, 6, 6, 32},    // Etc1
      {38, 8, 8, 16},    // Pvrtc2Rgb: 2 bits a pixel, no minimum
      {39, 3, 3, 2},
      {40, 4, 4, 32},    // Pvrtc4: at least 32 bytes
      {41, 16, 16, 128},
      {74, 8, 8, 32},    // sized by bits per pixel
      {83, 64, 64, 0},   // formats without a size of their own
      {85, 2, 2, 0},
      {87, 2, 3, 24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rv::levelSizeInBytes(Rv::pixelFormat(c.format), c.width, c.height), c.bytes)
        << "format " << c.format << " " << c.width << "x" << c.height;
  }
  EXPECT_EQ(Rv::bitsPerPixel(PixelFormat::Dxt1), 4);
  EXPECT_TRUE(Rv::hasAlpha(PixelFormat::Dxt5));
  EXPECT_FALSE(Rv::hasAlpha(PixelFormat::DxtLA));
  EXPECT_FALSE(Rv::hasAlpha(PixelFormat::Invalid));
}

TEST(PixelFormat, MipmapChainsAndStorage) {
  EXPECT_EQ(Rv::completeMipmapCount(1, 1), 1);
  EXPECT_EQ(Rv::completeMipmapCount(256, 64), 9);
  EXPECT_EQ(Rv::completeMipmapCount(6, 3), 3);
  EXPECT_EQ(Rv::mipmapExtent(5, 40), 1);

  Rv::PlaneTexture plane;
  EXPECT_EQ(plane.m_format, PixelFormat::Invalid);
  EXPECT_EQ(plane.m_index, -1);
  EXPECT_EQ(plane.sizeInMainMemory(), 0);
  ASSERT_TRUE(plane.createPixels(8, 4, PixelFormat::Dxt1, 4));
  // 8x4: 2 blocks, 4x2: 1, 2x1: 1, 1x1: 1.
  EXPECT_EQ(plane.pixelsSizeInBytes(), 40);
  EXPECT_EQ(plane.levelOffset(2), 24);
  EXPECT_EQ(plane.sizeInMainMemory(), 40);
  plane.freeFromMainMemory();
  EXPECT_EQ(plane.m_pixels, nullptr);
  EXPECT_EQ(plane.sizeInMainMemory(), 0);
  EXPECT_FALSE(plane.createPixels(0, 4, PixelFormat::Dxt1, 1));
  EXPECT_FALSE(plane.createPixels(4, 4, Rv::pixelFormat(88), 1));
  EXPECT_FALSE(plane.createPixels(65536, 65536, PixelFormat::R8G8B8A8, 1));  // beyond 2^31 - 1 bytes

  Rv::CubeTexture cube;
  EXPECT_EQ(cube.m_target, Rv::kGlTextureCubeMap);
  ASSERT_TRUE(cube.createPixels(4, PixelFormat::R8G8B8A8, 3));
  EXPECT_EQ(cube.pixelsSizeInBytes_face(1), 16);
  EXPECT_EQ(cube.pixelsSizeInBytes_face(), 64 + 16 + 4);
  EXPECT_EQ(cube.sizeInMainMemory(), 6 * 84);
  EXPECT_EQ(cube.face(2) - cube.m_pixels, 2 * 84);
}

// The graphics library takes DXT levels of whole blocks: a 6x6 level is
// 2x2 blocks, and the rounded-down size is refused.
class DxtLevelUpload : public rvtest::HeadlessGlTest {};

TEST_F(DxtLevelUpload, WholeBlockSizesAreAccepted) {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_TRUE(extensions && std::strstr(extensions, "GL_EXT_texture_compression_s3tc")) << "no S3TC on this GL";
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  std::vector<u8> data(64, 0);
  const GLsizei size = GLsizei(Rv::levelSizeInBytes(PixelFormat::Dxt1, 6, 6));
  glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 6, 6, 0, size, data.data());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 6, 6, 0, 8, data.data());
  EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
  glDeleteTextures(1, &name);
}

}  // namespace
