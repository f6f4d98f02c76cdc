#include "rv/graphics/TexelOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TexelOrder, MortonInterleave) {
  struct Case {
    u32 x, xBits, y, yBits, expected;
  };
  const Case cases[] = {
      {0, 3, 0, 3, 0},
      {3, 2, 1, 2, 0b1011},  // y0 -> bit 0, x0 -> bit 1, y1 -> bit 2, x1 -> bit 3
      {5, 3, 1, 1, 0b1011},  // one common bit, then x's high bits (0b10) from bit 2
      {1, 1, 6, 3, 0b1110},  // one common bit, then y's high bits (0b11) from bit 2
      {0, 0, 9, 4, 9},       // no common bits: the wider coordinate as it is
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rv::psp2MortonInterleave(c.x, c.xBits, c.y, c.yBits), c.expected) << c.x << "," << c.y;

  // An 8x4 image: every texel gets its own index below 32.
  std::vector<int> seen(32);
  for (u32 y = 0; y < 4; ++y)
    for (u32 x = 0; x < 8; ++x) ++seen.at(Rv::psp2MortonInterleave(x, 3, y, 2));
  for (int n : seen) EXPECT_EQ(n, 1);
}

TEST(TexelOrder, UncompressedTiles) {
  // Narrow or low images are linear.
  EXPECT_EQ(Rv::ctrUncompressedZig(3, 5, 4, 16), 3u + 5 * 4);
  EXPECT_EQ(Rv::ctrUncompressedZig(2, 3, 8, 7), 2u + 3 * 8);
  // 16x16: tiles counted from the bottom row; inside a tile x bits go to
  // even and y bits to odd positions.
  EXPECT_EQ(Rv::ctrUncompressedZig(0, 15, 16, 16), 0u);
  EXPECT_EQ(Rv::ctrUncompressedZig(1, 15, 16, 16), 1u);
  EXPECT_EQ(Rv::ctrUncompressedZig(0, 14, 16, 16), 2u);
  // x 9, y' 15: tile 1 + 2 * 1 = 3, in-tile (1, 7) = 1 + 2 + 8 + 32.
  EXPECT_EQ(Rv::ctrUncompressedZig(9, 0, 16, 16), 3u * 64 + 43);
  std::vector<int> seen(16 * 8);
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 16; ++x) ++seen.at(Rv::ctrUncompressedZig(x, y, 16, 8));
  for (int n : seen) EXPECT_EQ(n, 1);
}

TEST(TexelOrder, CompressedBlocks) {
  EXPECT_EQ(Rv::ctrCompressedZig(0, 7, 8, 8), 0u);
  EXPECT_EQ(Rv::ctrCompressedZig(1, 7, 8, 8), 1u);
  EXPECT_EQ(Rv::ctrCompressedZig(0, 6, 8, 8), 2u);
  EXPECT_EQ(Rv::ctrCompressedZig(1, 6, 8, 8), 3u);
  EXPECT_EQ(Rv::ctrCompressedZig(2, 7, 8, 8), 4u);
  // y' 5: (4) 8 + 4 (3 / 2) + 2 + 1.
  EXPECT_EQ(Rv::ctrCompressedZig(3, 2, 8, 8), 39u);
  std::vector<int> seen(8 * 8);
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 8; ++x) ++seen.at(Rv::ctrCompressedZig(x, y, 8, 8));
  for (int n : seen) EXPECT_EQ(n, 1);
}

}  // namespace
