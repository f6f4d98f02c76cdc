#include "rv/graphics/Dxt.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <array>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace Rv;

void put16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}

u32 get16(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8); }

// A colour block with the given end points and texel i taking index i % 4.
std::array<u8, 8> colourBlock(u16 c0, u16 c1) {
  std::array<u8, 8> b{};
  put16(b.data(), c0);
  put16(b.data() + 2, c1);
  const u32 indices = 0xE4E4E4E4u;  // 0, 1, 2, 3 repeated
  for (int k = 0; k < 4; ++k) b[4 + k] = u8(indices >> (8 * k));
  return b;
}

std::array<u8, 3> texel(const u8* rgb, int i) { return {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}; }

TEST(DxtDecode, ColourPalettes) {
  u8 rgb[48];
  // c0 == c1: the three-colour palette, index 2 the colour itself, index 3 black.
  auto equal = colourBlock(0xF800, 0xF800);
  Dxt::decompressDxt1(equal.data(), rgb);
  EXPECT_EQ(texel(rgb, 0), (std::array<u8, 3>{255, 0, 0}));
  EXPECT_EQ(texel(rgb, 2), (std::array<u8, 3>{255, 0, 0}));
  EXPECT_EQ(texel(rgb, 3), (std::array<u8, 3>{0, 0, 0}));
  // c0 > c1: four colours with integer thirds.
  auto four = colourBlock(0xFFFF, 0x0000);
  Dxt::decompressDxt1(four.data(), rgb);
  EXPECT_EQ(texel(rgb, 2), (std::array<u8, 3>{170, 170, 170}));
  EXPECT_EQ(texel(rgb, 3), (std::array<u8, 3>{85, 85, 85}));
  // c0 < c1: midpoint (truncated) and black.
  auto three = colourBlock(0x0000, 0x07E0);
  Dxt::decompressDxt1(three.data(), rgb);
  EXPECT_EQ(texel(rgb, 1), (std::array<u8, 3>{0, 255, 0}));
  EXPECT_EQ(texel(rgb, 2), (std::array<u8, 3>{0, 127, 0}));
  EXPECT_EQ(texel(rgb, 3), (std::array<u8, 3>{0, 0, 0}));
  // The colour half of DXT5 follows the same rule when c0 < c1.
  u8 block5[16] = {255, 255};
  std::memcpy(block5 + 8, three.data(), 8);
  u8 alpha[16];
  Dxt::decompressDxt5(block5, rgb, alpha);
  EXPECT_EQ(texel(rgb, 3), (std::array<u8, 3>{0, 0, 0}));
  EXPECT_EQ(texel(rgb, 2), (std::array<u8, 3>{0, 127, 0}));
}

TEST(DxtDecode, AlphaModes) {
  // Texel i takes index i % 8.
  auto alphaBlock = [](u8 a0, u8 a1) {
    std::array<u8, 8> b{a0, a1};
    u64 bits = 0;
    for (int i = 0; i < 16; ++i) bits |= u64(i % 8) << (3 * i);
    for (int k = 0; k < 6; ++k) b[2 + k] = u8(bits >> (8 * k));
    return b;
  };
  u8 alpha[16];
  auto eight = alphaBlock(200, 10);
  Dxt::decompressDxt5Alpha(eight.data(), alpha);
  const u8 expect8[8] = {200, 10, 172, 145, 118, 91, 64, 37};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(alpha[i], expect8[i % 8]) << i;
  auto six = alphaBlock(10, 200);
  Dxt::decompressDxt5Alpha(six.data(), alpha);
  const u8 expect6[8] = {10, 200, 48, 86, 124, 162, 0, 255};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(alpha[i], expect6[i % 8]) << i;
  // DXT3: nibbles, low first, times 17.
  u8 block3[16] = {0x21, 0xF0};
  u8 rgb[48];
  Dxt::decompressDxt3(block3, rgb, alpha);
  EXPECT_EQ(alpha[0], 17);
  EXPECT_EQ(alpha[1], 34);
  EXPECT_EQ(alpha[2], 0);
  EXPECT_EQ(alpha[3], 255);
}

TEST(DxtDecode, MatchesLibsquishOnRandomBlocks) {
  std::mt19937 random(1234);
  for (int n = 0; n < 20000; ++n) {
    u8 block[16];
    for (u8& b : block) b = u8(random());
    if (n % 4 == 0) std::memcpy(block + 10, block + 8, 2);  // c0 == c1 now and then
    u8 reference[64];
    u8 rgb[48], alpha[16];
    const bool fourColours = get16(block + 8) > get16(block + 10);

    squish::Decompress(reference, block + 8, squish::kDxt1);
    Dxt::decompressDxt1(block + 8, rgb);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(0, std::memcmp(rgb + 3 * i, reference + 4 * i, 3)) << "DXT1 block " << n << " texel " << i;
    }

    squish::Decompress(reference, block, squish::kDxt3);
    Dxt::decompressDxt3(block, rgb, alpha);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(alpha[i], reference[4 * i + 3]) << "DXT3 alpha, block " << n;
      // The published BC2/BC3 always use four colours; ours follow the DXT1
      // rule, so only four-colour halves compare.
      if (fourColours) {
        ASSERT_EQ(0, std::memcmp(rgb + 3 * i, reference + 4 * i, 3)) << "DXT3 block " << n;
      }
    }

    squish::Decompress(reference, block, squish::kDxt5);
    Dxt::decompressDxt5(block, rgb, alpha);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(alpha[i], reference[4 * i + 3]) << "DXT5 alpha, block " << n;
      if (fourColours) {
        ASSERT_EQ(0, std::memcmp(rgb + 3 * i, reference + 4 * i, 3)) << "DXT5 block " << n;
      }
    }
  }
}

TEST(DxtEncode, SolidBlockUsesTablePairs) {
  Dxt::initialize();
  u8 rgb[48];
  for (int i = 0; i < 16; ++i) {
    rgb[3 * i] = 255;
    rgb[3 * i + 1] = rgb[3 * i + 2] = 0;
  }
  u8 block[8];
  const float err = Dxt::compressSingleColor_YCbCr(rgb, Dxt::oneWeights, block, 0.5f);
  EXPECT_EQ(Dxt::scTable31[255].a, 31);
  EXPECT_EQ(Dxt::scTable31[255].b, 31);
  EXPECT_EQ(Dxt::scTable63[0].a, 0);
  EXPECT_EQ(Dxt::scTable63[0].b, 0);
  EXPECT_EQ(get16(block), 0xF800u);
  EXPECT_EQ(get16(block + 2), 0xF800u);
  const u32 indices = u32(block[4]) | u32(block[5]) << 8 | u32(block[6]) << 16 | u32(block[7]) << 24;
  EXPECT_TRUE(indices == 0xAAAAAAAAu || indices == 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(err, 0.0f);

  // Every grey level comes back within 1 from its solid block, whichever
  // order the end points are written in.
  for (int t = 0; t < 256; ++t) {
    std::memset(rgb, t, sizeof rgb);
    Dxt::compressSingleColor_YCbCr(rgb, Dxt::oneWeights, block, 0.5f);
    u8 out[48];
    Dxt::decompressDxt1(block, out);
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(int(out[c]) - t), 1) << "grey " << t << " channel " << c;
  }
}

TEST(DxtEncode, Dxt1KeepsTheCheapestModeInTieOrder) {
  std::mt19937 random(99);
  int fourKept = 0, solidKept = 0, threeKept = 0;
  for (int n = 0; n < 600; ++n) {
    u8 rgb[48];
    if (n < 100) {
      // Uniform colours that RGB565 holds exactly: every mode is exact.
      const u16 c = u16(random());
      const u8 r = u8(((c >> 11) << 3) | ((c >> 11) >> 2)), g = u8((((c >> 5) & 63) << 2) | (((c >> 5) & 63) >> 4)),
               b = u8(((c & 31) << 3) | ((c & 31) >> 2));
      for (int i = 0; i < 16; ++i) rgb[3 * i] = r, rgb[3 * i + 1] = g, rgb[3 * i + 2] = b;
    } else {
      // Two colours with a little noise, or noise.
      for (int i = 0; i < 48; ++i) rgb[i] = u8(n % 3 ? ((i / 3) % 2 ? 200 : 40) + int(random() % 9) : random());
    }
    u8 three[8], four[8], solid[8], kept[8];
    const float e3 = Dxt::compress3Colors_YCbCr(rgb, Dxt::oneWeights, three, 0.5f);
    const float e4 = Dxt::compress4Colors_YCbCr(rgb, Dxt::oneWeights, four, 0.5f);
    const float e1 = Dxt::compressSingleColor_YCbCr(rgb, Dxt::oneWeights, solid, 0.5f);
    const float err = Dxt::compressDxt1_YCbCr(rgb, kept, 0.5f);
    const u8* expected = (e4 <= e3 && e4 <= e1) ? four : (e1 <= e3 && e1 <= e4) ? solid : three;
    ASSERT_EQ(0, std::memcmp(kept, expected, 8)) << "block " << n;
    EXPECT_FLOAT_EQ(err, std::min({e3, e4, e1}));
    fourKept += expected == four;
    solidKept += expected == solid;
    threeKept += expected == three;
    if (n < 100) {
      ASSERT_EQ(expected, four) << "all modes exact: the four-colour block wins the tie";
    }
  }
  EXPECT_GT(fourKept, 0);
  EXPECT_GT(threeKept + solidKept, 0);
}

TEST(DxtEncode, Dxt1QualityIsCloseToLibsquish) {
  // Gradients between random colours and noisy two-colour blocks: the
  // encoder's error over a set of blocks stays within a margin of
  // libsquish's range fit.
  std::mt19937 random(5);
  long ours = 0, reference = 0;
  for (int n = 0; n < 300; ++n) {
    u8 a[3], b[3], rgb[48], rgba[64];
    for (int c = 0; c < 3; ++c) a[c] = u8(random()), b[c] = u8(random());
    for (int i = 0; i < 16; ++i) {
      for (int c = 0; c < 3; ++c) {
        rgb[3 * i + c] = n % 2 ? u8(a[c] + (b[c] - a[c]) * i / 15) : u8((i % 3 ? a[c] : b[c]) / 2 + random() % 16);
        rgba[4 * i + c] = rgb[3 * i + c];
      }
      rgba[4 * i + 3] = 255;
    }
    u8 block[8], out[48], squishBlock[8], squishOut[64];
    Dxt::compressDxt1_YCbCr(rgb, block, 0.5f);
    Dxt::decompressDxt1(block, out);
    squish::Compress(rgba, squishBlock, squish::kDxt1 | squish::kColourRangeFit);
    squish::Decompress(squishOut, squishBlock, squish::kDxt1);
    for (int i = 0; i < 16; ++i) {
      for (int c = 0; c < 3; ++c) {
        ours += (out[3 * i + c] - rgb[3 * i + c]) * (out[3 * i + c] - rgb[3 * i + c]);
        reference += (squishOut[4 * i + c] - rgb[3 * i + c]) * (squishOut[4 * i + c] - rgb[3 * i + c]);
      }
    }
  }
  EXPECT_LT(double(ours), 1.5 * double(reference)) << "ours " << ours << ", libsquish " << reference;
}

TEST(DxtEncode, AlphaModes) {
  u8 alpha[16], block[8], decoded[16];
  // Only 0 and 255: the six-value mode with its explicit entries, error 0.
  for (int i = 0; i < 16; ++i) alpha[i] = i % 3 ? 255 : 0;
  EXPECT_EQ(Dxt::compressDxt5Alpha(alpha, block), 0);
  EXPECT_LE(block[0], block[1]);
  Dxt::decompressDxt5Alpha(block, decoded);
  EXPECT_EQ(0, std::memcmp(decoded, alpha, 16));
  u64 bits = 0;
  for (int k = 0; k < 6; ++k) bits |= u64(block[2 + k]) << (8 * k);
  for (int i = 0; i < 16; ++i) EXPECT_EQ((bits >> (3 * i)) & 7, alpha[i] ? 7u : 6u);

  // All 128: a0 = a1 = 128 and every index 0.
  std::memset(alpha, 128, 16);
  EXPECT_EQ(Dxt::compressDxt5Alpha(alpha, block), 0);
  EXPECT_EQ(block[0], 128);
  EXPECT_EQ(block[1], 128);
  for (int k = 2; k < 8; ++k) EXPECT_EQ(block[k], 0);
  Dxt::decompressDxt5Alpha(block, decoded);
  for (u8 a : decoded) EXPECT_EQ(a, 128);

  // A smooth ramp prefers the eight-value mode; extremes plus a cluster the
  // six-value one. Either way the returned error is what the block decodes
  // to, and the kept mode is the strictly better one.
  std::mt19937 random(7);
  int eightKept = 0, sixKept = 0;
  for (int n = 0; n < 400; ++n) {
    for (int i = 0; i < 16; ++i) {
      alpha[i] = n % 2 ? u8(30 + i * 12) : u8(i % 4 == 0 ? (i % 8 ? 0 : 255) : 100 + random() % 20);
      if (n > 200) alpha[i] = u8(random());
    }
    u8 m1[8], m2[8];
    const s32 e1 = Dxt::compressDxt5Alpha_m1(alpha, m1);
    const s32 e2 = Dxt::compressDxt5Alpha_m2(alpha, m2);
    const s32 err = Dxt::compressDxt5Alpha(alpha, block);
    ASSERT_EQ(0, std::memcmp(block, e1 < e2 ? m1 : m2, 8));
    Dxt::decompressDxt5Alpha(block, decoded);
    s32 sse = 0;
    for (int i = 0; i < 16; ++i) sse += (decoded[i] - alpha[i]) * (decoded[i] - alpha[i]);
    ASSERT_EQ(sse, err) << "block " << n;
    (e1 < e2 ? eightKept : sixKept) += 1;
  }
  EXPECT_GT(eightKept, 0);
  EXPECT_GT(sixKept, 0);
}

TEST(DxtEncode, InitializationIsSafeFromManyThreads) {
  // The first initialisation may race with other threads' encodes; each
  // must see complete tables.
  std::vector<std::thread> threads;
  std::vector<std::array<u8, 8>> blocks(8);
  u8 rgb[48];
  for (int i = 0; i < 48; ++i) rgb[i] = u8(i * 5);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      Dxt::initialize();
      Dxt::compressSingleColor_YCbCr(rgb, Dxt::oneWeights, blocks[std::size_t(t)].data(), 0.5f);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(Dxt::initialized.load());
  for (const auto& block : blocks) EXPECT_EQ(block, blocks[0]);
}

}  // namespace
