/*
 * Checks the operations that rewrite texture pixels in memory: box filtering, mipmap handling,
 * tinting, alpha removal, block coding and the export conversions. The texture tests build a small
 * texture with makePlane, run an operation on it in place, and compare format, size and bytes with
 * values worked out by hand or with the single-block decoders in Dxt. Since a successful operation
 * replaces both pixels and format, originals are kept as copies, and later steps in a test start
 * from what earlier ones left. Refusals are tested too: the call returns false and, where checked,
 * the texture keeps its format or bytes.
 */
#include "TextureTest.h"
#include "rv/graphics/CubeTexture.h"
#include "rv/graphics/Dxt.h"
#include "rv/graphics/ExporterMessages.h"
#include "rv/graphics/ScaleDown.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Rv;
using rvtest::makePlane;
using rvtest::pixelsOf;
using rvtest::randomBytes;

// Returns a copy, so the bytes can still be compared after an operation has replaced the texture's
// storage.
std::vector<u8> level(const PlaneTexture& t, s32 k) {
  const u8* p = t.m_pixels + t.levelOffset(k);
  return std::vector<u8>(p, p + t.levelSizeInBytes(k));
}

TEST(ScaleDown, RoundedBoxAverages) {
  const u8 rgba[16] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  u8 out[4] = {};
  // The last two arguments are base-two logarithms of the averaged block's width and height, so 1,
  // 1 means 2x2. The 8 and the 4 are the row pitches in bytes of source and output.
  scaleDown_log_rgba8888(rgba, 2, 2, 8, out, 4, 1, 1);
  EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{1, 1, 1, 1}));  // (3 + 2) >> 2

  // 4x2 RGB with a padded source pitch, halved across only: two output
  // pixels per row, each from a 2x1 block.
  const u8 rgb[2][16] = {{10, 20, 30, 11, 21, 31, 100, 0, 255, 101, 0, 254, 99, 99, 99, 99},
                         {0, 0, 0, 1, 1, 1, 2, 2, 2, 4, 4, 4, 99, 99, 99, 99}};
  u8 halves[2][8] = {};
  // The pitch of 16 must step over four bytes of padding, or the 99s would leak into the result.
  // Each pair is averaged with rounding up: (10 + 11 + 1) >> 1 = 11, and (255 + 254 + 1) >> 1 =
  // 255.
  scaleDown_log_rgb888(&rgb[0][0], 4, 2, 16, &halves[0][0], 8, 1, 0);
  EXPECT_EQ(std::vector<u8>(halves[0], halves[0] + 6), (std::vector<u8>{11, 21, 31, 101, 0, 255}));
  EXPECT_EQ(std::vector<u8>(halves[1], halves[1] + 6), (std::vector<u8>{1, 1, 1, 3, 3, 3}));
}

TEST(MipmapOps, GenerateMissingMipmapsFiltersFromLevelZero) {
  // A 4x4 image whose 2x2 averages round differently from the full average.
  std::vector<u8> pixels(64);
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 4; ++c) pixels[std::size_t(4 * i + c)] = u8((i * 37 + c * 11) % 256);
  }
  auto t = makePlane(4, 4, PixelFormat::R8G8B8A8, 1, pixels);
  ExporterMessages messages;
  ASSERT_TRUE(t->generateMissingMipmaps(messages));
  ASSERT_EQ(t->m_nMipmaps, 3);
  EXPECT_EQ(level(*t, 0), pixels);
  for (int c = 0; c < 4; ++c) {
    int sum = 0;
    for (int i = 0; i < 16; ++i) sum += pixels[std::size_t(4 * i + c)];
    // The expected value sums all 16 texels of level 0. Averaging level 1 again would round twice:
    // block sums 2, 2, 0, 0 give averages 1, 1, 0, 0 and then 1, while the direct result is (4 +
    // 8) >> 4 = 0.
    EXPECT_EQ(level(*t, 2)[std::size_t(c)], (sum + 8) >> 4) << "channel " << c;
    // The top left 2x2 block: texels 0 and 1 of the first row, then 4 and 5, which start at bytes
    // 16 and 20.
    const int block = pixels[std::size_t(c)] + pixels[std::size_t(4 + c)] + pixels[std::size_t(16 + c)] + pixels[std::size_t(20 + c)];
    EXPECT_EQ(level(*t, 1)[std::size_t(c)], (block + 2) >> 2);
  }

  // Not a power of two: 6x3 gets 6x3, 3x1, 1x1.
  auto odd = makePlane(6, 3, PixelFormat::R8G8B8, 1, randomBytes(54, 1));
  ASSERT_TRUE(odd->generateMissingMipmaps(messages));
  EXPECT_EQ(odd->m_nMipmaps, 3);
  EXPECT_EQ(odd->pixelsSizeInBytes(), 54 + 9 + 3);

  // Block formats cannot be filtered: refused with a message, unchanged.
  auto dxt = makePlane(8, 8, PixelFormat::Dxt1, 1, randomBytes(32, 2));
  const auto before = pixelsOf(*dxt);
  // Emptied first, so that a message found below can only come from this refusal.
  messages.clear();
  EXPECT_FALSE(dxt->generateMissingMipmaps(messages));
  EXPECT_FALSE(messages.isEmpty());
  EXPECT_EQ(dxt->m_nMipmaps, 1);
  EXPECT_EQ(pixelsOf(*dxt), before);
}

TEST(MipmapOps, DropLevels) {
  // Three levels of four-byte pixels: 8x4, 4x2 and 2x1.
  auto t = makePlane(8, 4, PixelFormat::R8G8B8A8, 3, randomBytes(128 + 32 + 8, 3));
  const auto last = level(*t, 2);
  // More drops are asked for than there are levels to lose. The last level must survive, so 8x4
  // ends as 2x1 and the saved level 2 becomes the whole texture.
  t->dropTopMipmapIfPossible(5);
  EXPECT_EQ(t->m_nMipmaps, 1);
  EXPECT_EQ(t->m_width, 2);
  EXPECT_EQ(t->m_height, 1);
  EXPECT_EQ(pixelsOf(*t), last);
  t->dropTopMipmapIfPossible(5);  // one level: nothing to drop
  EXPECT_EQ(t->m_width, 2);

  // The 4x4, 2x2 and 1x1 levels each take one 16-byte block, hence three times 16 after the 64 of
  // level 0.
  auto u = makePlane(8, 8, PixelFormat::Dxt5, 4, randomBytes(64 + 16 + 16 + 16, 4));
  const auto top = level(*u, 0);
  ExporterMessages messages;
  EXPECT_TRUE(u->dropBottomMipmaps(messages));
  EXPECT_EQ(u->m_nMipmaps, 1);
  EXPECT_EQ(pixelsOf(*u), top);
}

TEST(PixelOps, TintMipmaps) {
  // The tint depends on the level: black becomes (128, 0, 0) in level 0 and (0, 128, 0) in level
  // 1.
  auto t = makePlane(2, 2, PixelFormat::R8G8B8, 2, {0});
  ASSERT_TRUE(t->tintMipmaps());
  EXPECT_EQ(level(*t, 0)[0], 128);
  EXPECT_EQ(level(*t, 0)[1], 0);
  EXPECT_EQ(level(*t, 1), (std::vector<u8>{0, 128, 0}));

  // A8R8G8B8 skips the leading alpha byte.
  auto argb = makePlane(1, 1, PixelFormat::A8R8G8B8, 1, {77, 0, 0, 0});
  ASSERT_TRUE(argb->tintMipmaps());
  EXPECT_EQ(pixelsOf(*argb), (std::vector<u8>{77, 128, 0, 0}));

  // DXT blocks keep their mode: four-colour blocks stay c0 > c1 (or get
  // equal end points with index word 0), three-colour blocks stay c0 <= c1.
  const std::vector<u8> blocks = randomBytes(8 * 64, 5);
  auto dxt = makePlane(32, 32, PixelFormat::Dxt1, 1, blocks);
  ASSERT_TRUE(dxt->tintMipmaps());
  for (int b = 0; b < 64; ++b) {
    const u8* before = blocks.data() + 8 * b;
    const u8* after = dxt->m_pixels + 8 * b;
    // The end points are little-endian words, and their order selects the block's mode; the same
    // index bits mean other colours if it changes.
    const u32 c0 = before[0] | before[1] << 8, c1 = before[2] | before[3] << 8;
    const u32 n0 = after[0] | after[1] << 8, n1 = after[2] | after[3] << 8;
    // Tinting can make two distinct end points equal, which would switch the block to three-colour
    // mode, where index 3 is black. With all indices zero each texel takes the first end point, so
    // the switch does no harm.
    if (c0 > c1) {
      EXPECT_TRUE(n0 > n1 || (n0 == n1 && std::memcmp(after + 4, "\0\0\0\0", 4) == 0)) << "block " << b;
    } else {
      EXPECT_LE(n0, n1) << "block " << b;
    }
    // Level 0 is tinted red: every texel decodes with red above the others.
    u8 rgb[48];
    Dxt::decompressDxt1(after, rgb);
    for (int i = 0; i < 16; ++i) {
      if (rgb[3 * i] == 0 && rgb[3 * i + 1] == 0 && rgb[3 * i + 2] == 0) continue;  // black of three-colour blocks
      EXPECT_GE(rgb[3 * i], rgb[3 * i + 1]) << "block " << b;
    }
  }

  // The single 9 fills all eight bytes, as the comparison below shows.
  auto la = makePlane(2, 2, PixelFormat::L8A8, 1, {9});
  EXPECT_FALSE(la->tintMipmaps());
  EXPECT_EQ(pixelsOf(*la), std::vector<u8>(8, 9));
}

TEST(PixelOps, RemoveAlphaChannel) {
  auto argb = makePlane(1, 1, PixelFormat::A8R8G8B8, 1, {10, 20, 30, 40});
  ASSERT_TRUE(argb->removeAlphaChannel());
  EXPECT_EQ(argb->m_format, PixelFormat::R8G8B8);
  EXPECT_EQ(pixelsOf(*argb), (std::vector<u8>{20, 30, 40}));

  auto rgba = makePlane(2, 1, PixelFormat::R8G8B8A8, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(rgba->removeAlphaChannel());
  EXPECT_EQ(pixelsOf(*rgba), (std::vector<u8>{1, 2, 3, 5, 6, 7}));

  const auto blocks = randomBytes(16 * 5, 6);  // 8x4 and 4x2 levels... plus 2x1, 1x1
  // Three levels use 2 + 1 + 1 = 4 blocks, so the fifth random block is not part of the texture.
  auto dxt = makePlane(8, 4, PixelFormat::Dxt5, 3, blocks);
  ASSERT_TRUE(dxt->removeAlphaChannel());
  EXPECT_EQ(dxt->m_format, PixelFormat::Dxt1);
  ASSERT_EQ(dxt->pixelsSizeInBytes(), 8 * 4);
  // The colour half of each DXT5 block, its last 8 bytes, is taken over unchanged as a DXT1 block.
  // Nothing is compressed again, so the comparison can be exact.
  for (int b = 0; b < 4; ++b) EXPECT_EQ(0, std::memcmp(dxt->m_pixels + 8 * b, blocks.data() + 16 * b + 8, 8));

  // Formats without alpha to remove are refused.
  auto la = makePlane(1, 1, PixelFormat::L8A8, 1, {3, 4});
  EXPECT_FALSE(la->removeAlphaChannel());
  EXPECT_EQ(la->m_format, PixelFormat::L8A8);
  auto etc = makePlane(4, 4, PixelFormat::Etc1, 1, {1});
  EXPECT_FALSE(etc->removeAlphaChannel());
  EXPECT_EQ(etc->m_format, PixelFormat::Etc1);
}

TEST(PixelOps, ConvertToLuminanceAlpha) {
  auto t = makePlane(2, 1, PixelFormat::R8G8B8A8, 1, {255, 255, 255, 255, 100, 150, 200, 7});
  ASSERT_TRUE(t->convertTo(PixelFormat::L8A8));
  EXPECT_EQ(t->m_format, PixelFormat::L8A8);
  // The weights add up to 65536, so white stays 255. Here the sum is 9224200; with the rounding
  // term added, the shift gives 141. Alpha passes through as 7.
  const u8 l = u8((100 * 19595 + 150 * 38470 + 200 * 7471 + 32678) >> 16);
  EXPECT_EQ(pixelsOf(*t), (std::vector<u8>{255, 255, l, 7}));

  // Anything else is refused and left alone.
  EXPECT_FALSE(t->convertTo(PixelFormat::L8A8));
  auto rgb = makePlane(1, 1, PixelFormat::R8G8B8, 1, {1, 2, 3});
  EXPECT_FALSE(rgb->convertTo(PixelFormat::L8A8));
  EXPECT_EQ(rgb->m_format, PixelFormat::R8G8B8);
  CubeTexture cube;
  ASSERT_TRUE(cube.createPixels(4, PixelFormat::R8G8B8A8, 1));
  // The cube has the format that was accepted for a plane, so here it is the kind of texture that
  // is refused.
  EXPECT_FALSE(cube.convertTo(PixelFormat::L8A8));
}

TEST(PixelOps, AlphaTests) {
  auto opaque = makePlane(2, 2, PixelFormat::R8G8B8A8, 1, {9, 9, 9, 255});
  EXPECT_TRUE(opaque->hasAlphaChannel());
  EXPECT_TRUE(opaque->isAlphaChannelFullyOpaque());
  // Byte 7 is the alpha of the second texel; one value below 255 is enough to change the answer.
  opaque->m_pixels[7] = 254;
  EXPECT_FALSE(opaque->isAlphaChannelFullyOpaque());

  // DXT5 blocks with a0 = a1 = 255 and one with a transparent texel; the
  // byte-swapped form tests the same after swapping back.
  std::vector<u8> block = {255, 255, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  auto dxt5 = makePlane(4, 4, PixelFormat::Dxt5, 1, block);
  EXPECT_TRUE(dxt5->isAlphaChannelFullyOpaque());
  // With a0 > a1 the block interpolates, and index 1 means a1. The low three bits of byte 2 are
  // the index of texel 0, so only that texel becomes 0.
  dxt5->m_pixels[1] = 0;  // a0 > a1 = 0, index 0 still a0 = 255 ...
  dxt5->m_pixels[2] = 1;  // ... but texel 0 now takes a1
  EXPECT_FALSE(dxt5->isAlphaChannelFullyOpaque());
  std::vector<u8> swapped = block;
  // Exchanges the two bytes of each 16-bit word, the layout of format code 57.
  for (std::size_t i = 0; i < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  auto dxt5Swapped = makePlane(4, 4, pixelFormat(57), 1, swapped);
  EXPECT_TRUE(dxt5Swapped->isAlphaChannelFullyOpaque());

  auto rgb = makePlane(1, 1, PixelFormat::R8G8B8, 1, {1, 2, 3});
  EXPECT_FALSE(rgb->hasAlphaChannel());
  // A format without alpha also answers false, so false does not prove that a transparent texel
  // exists; ask hasAlphaChannel() as well.
  EXPECT_FALSE(rgb->isAlphaChannelFullyOpaque());
}

TEST(PixelOps, DecompressBlockFormats) {
  // Dxt1 6x6 with two levels: partial blocks clipped to the level.
  const auto blocks = randomBytes(32 + 8, 8);
  auto t = makePlane(6, 6, PixelFormat::Dxt1, 2, blocks);
  ASSERT_TRUE(t->decompress());
  EXPECT_EQ(t->m_format, PixelFormat::R8G8B8);
  // 108 bytes for 6x6 and 27 for the 3x3 level, whose single block is clipped too.
  ASSERT_EQ(t->pixelsSizeInBytes(), 6 * 6 * 3 + 3 * 3 * 3);
  for (int by = 0; by < 2; ++by) {
    for (int bx = 0; bx < 2; ++bx) {
      u8 rgb[48];
      Dxt::decompressDxt1(blocks.data() + 8 * (by * 2 + bx), rgb);
      // The bounds stop at the image edge: the right and bottom blocks supply only two columns or
      // rows, so block (1, 1) gives four texels.
      for (int j = 0; j < 4 && by * 4 + j < 6; ++j) {
        for (int i = 0; i < 4 && bx * 4 + i < 6; ++i) {
          // The image has rows of 6 texels, while the decoded block has rows of 4.
          EXPECT_EQ(0, std::memcmp(t->m_pixels + ((by * 4 + j) * 6 + bx * 4 + i) * 3, rgb + 3 * (j * 4 + i), 3));
        }
      }
    }
  }

  // DxtLA: luminance then alpha, each a DXT5 alpha block.
  const std::vector<u8> la = {200, 10, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 10, 200, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  auto lat = makePlane(4, 4, PixelFormat::DxtLA, 1, la);
  ASSERT_TRUE(lat->decompress());
  EXPECT_EQ(lat->m_format, PixelFormat::L8A8);
  u8 lum[16], alpha[16];
  Dxt::decompressDxt5Alpha(la.data(), lum);
  Dxt::decompressDxt5Alpha(la.data() + 8, alpha);
  for (int i = 0; i < 16; ++i) {
    // The output alternates luminance and alpha, one byte each, though the source keeps them in
    // separate 8-byte halves.
    EXPECT_EQ(lat->m_pixels[2 * i], lum[i]);
    EXPECT_EQ(lat->m_pixels[2 * i + 1], alpha[i]);
  }

  // Byte-swapped Dxt5 decodes as Dxt5.
  const auto dxt5 = randomBytes(16, 9);
  std::vector<u8> swapped = dxt5;
  for (std::size_t i = 0; i < 16; i += 2) std::swap(swapped[i], swapped[i + 1]);
  auto a = makePlane(4, 4, PixelFormat::Dxt5, 1, dxt5);
  auto b = makePlane(4, 4, pixelFormat(57), 1, swapped);
  ASSERT_TRUE(a->decompress());
  ASSERT_TRUE(b->decompress());
  EXPECT_EQ(a->m_format, PixelFormat::R8G8B8A8);
  EXPECT_EQ(pixelsOf(*a), pixelsOf(*b));
}

TEST(PixelOps, DecompressEtc1) {
  // Individual mode: base colours 0x8 (136) and 0x2 (34), table 0 (2, 8),
  // all indices 0 (+2) except texel (1, 0), whose MSB gives -2.
  const std::vector<u8> side = {0x82, 0x82, 0x82, 0x00, 0x00, 0x10, 0x00, 0x00};
  // A nibble widens by repeating itself: 8 becomes 0x88 and 2 becomes 0x22. With byte 3 zero the
  // block is split into a left and a right half, both using table 0.
  auto t = makePlane(4, 4, PixelFormat::Etc1, 1, side);
  ASSERT_TRUE(t->decompress());
  EXPECT_EQ(t->m_format, PixelFormat::R8G8B8X8);
  auto at = [&](int x, int y) { return t->m_pixels[(y * 4 + x) * 4]; };
  EXPECT_EQ(at(0, 0), 138);
  // Indices run down the columns, so texel (1, 0) is number 4. Its high bit is bit 4 of byte 5,
  // the 0x10 above, giving 136 - 2 = 134.
  EXPECT_EQ(at(1, 0), 134);
  EXPECT_EQ(at(1, 1), 138);
  EXPECT_EQ(at(2, 0), 36);
  EXPECT_EQ(at(3, 3), 36);
  EXPECT_EQ(t->m_pixels[3], 255);
  // Flipped: the sub-blocks lie on top of each other.
  std::vector<u8> flipped = side;
  // Bit 0 of byte 3 is the flip bit: rows 0 and 1 now use the first base colour, rows 2 and 3 the
  // second. Byte 5 is cleared so that all texels add 2 again.
  flipped[3] = 0x01;
  flipped[5] = 0;
  auto f = makePlane(4, 4, PixelFormat::Etc1, 1, flipped);
  ASSERT_TRUE(f->decompress());
  EXPECT_EQ(f->m_pixels[(1 * 4 + 3) * 4], 138);
  EXPECT_EQ(f->m_pixels[(2 * 4 + 0) * 4], 36);
  // Differential mode: 5-bit base 16 (132) and 16 - 1 (123), table 7 with
  // every index 3 (-183): clamped to 0.
  const std::vector<u8> diff = {0x87, 0x87, 0x87, 0xE2, 0xFF, 0xFF, 0xFF, 0xFF};
  // 0x87 is a five-bit 16 followed by a three-bit -1, so the second base is 15. Five bits widen as
  // v << 3 | v >> 2, giving 132 and 123. Byte 3 assigns table 7 to the first half only, and the
  // check below reads a texel there.
  auto d = makePlane(4, 4, PixelFormat::Etc1, 1, diff);
  ASSERT_TRUE(d->decompress());
  EXPECT_EQ(d->m_pixels[0], 0);
  const std::vector<u8> diffPlus = {0x87, 0x87, 0x87, 0xFE, 0x00, 0x00, 0xFF, 0xFF};  // +183
  auto p = makePlane(4, 4, PixelFormat::Etc1, 1, diffPlus);
  // Clear high bits with set low bits select index 1, the large positive step. 0xFE gives both
  // halves table 7, so 132 + 183 and 123 + 183 both pass 255 and must clamp.
  ASSERT_TRUE(p->decompress());
  EXPECT_EQ(p->m_pixels[0], 255);
  EXPECT_EQ(p->m_pixels[(0 * 4 + 3) * 4], 255);  // 123 + 183 clamped
}

TEST(PixelOps, FormatsWithoutDecoderStayUnchanged) {
  for (PixelFormat format : {PixelFormat::Dxt2, PixelFormat::Dxt4, PixelFormat::Pvrtc4Rgba, PixelFormat::Pvrtc2Rgb}) {
    auto t = makePlane(8, 8, format, 1, randomBytes(64, 10));
    const auto before = pixelsOf(*t);
    // A failed decode has to keep the format along with the bytes, or the untouched blocks would
    // be read as something else.
    EXPECT_FALSE(t->decompress()) << code(format);
    EXPECT_EQ(t->m_format, format);
    EXPECT_EQ(pixelsOf(*t), before);
  }
  auto rgb = makePlane(2, 2, PixelFormat::R8G8B8, 1, {1});
  EXPECT_TRUE(rgb->decompress());  // nothing to decode
  EXPECT_EQ(rgb->m_format, PixelFormat::R8G8B8);
}

TEST(PixelOps, CompressToDxt) {
  // Smooth 6x6 images: partial blocks wrap around; decoding comes back
  // close.
  std::vector<u8> rgba(6 * 6 * 4);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      u8* p = &rgba[std::size_t((y * 6 + x) * 4)];
      p[0] = u8(40 * x);
      p[1] = u8(200 - 30 * x);
      p[2] = 128;
      p[3] = u8(255 - 30 * y);
    }
  }
  auto t = makePlane(6, 6, PixelFormat::R8G8B8A8, 1, rgba);
  ASSERT_TRUE(t->compressToDxt());
  EXPECT_EQ(t->m_format, PixelFormat::Dxt5);
  // 6x6 rounds up to 2x2 blocks of 16 bytes.
  EXPECT_EQ(t->pixelsSizeInBytes(), 64);
  ASSERT_TRUE(t->decompress());
  // The wide tolerance covers both losses: end points cut to 5 or 6 bits and texels limited to
  // four colours a block.
  for (std::size_t i = 0; i < rgba.size(); ++i) EXPECT_NEAR(t->m_pixels[i], rgba[i], 24) << i;

  auto la = makePlane(4, 4, PixelFormat::L8A8, 1, {60, 250, 70, 240});
  ASSERT_TRUE(la->compressToDxt());
  EXPECT_EQ(la->m_format, PixelFormat::DxtLA);
  ASSERT_TRUE(la->decompress());
  for (int i = 0; i < 16; ++i) {
    // The four bytes repeat, so even texels are (60, 250) and odd ones (70, 240). Two values per
    // channel with 8-bit end points allow a much tighter bound than for colours.
    EXPECT_NEAR(la->m_pixels[2 * i], i % 2 ? 70 : 60, 2);
    EXPECT_NEAR(la->m_pixels[2 * i + 1], i % 2 ? 240 : 250, 2);
  }

  // The leading byte is padding, so this is pure red, which 5:6:5 end points hold exactly; hence
  // the test for equality.
  auto xrgb = makePlane(4, 4, PixelFormat::X8R8G8B8, 1, {0, 255, 0, 0});
  ASSERT_TRUE(xrgb->compressToDxt());
  EXPECT_EQ(xrgb->m_format, PixelFormat::Dxt1);
  ASSERT_TRUE(xrgb->decompress());
  EXPECT_EQ(std::vector<u8>(xrgb->m_pixels, xrgb->m_pixels + 3), (std::vector<u8>{255, 0, 0}));

  auto dxt = makePlane(4, 4, PixelFormat::Dxt1, 1, {1});
  EXPECT_FALSE(dxt->compressToDxt());
}

TEST(ExportConversions, Targets) {
  ExporterMessages messages;
  Texture::ConvertParameters p;

  // Target 1: RGBA rotated to ARGB, DXT words byte-swapped; target 2 back.
  auto rgba = makePlane(1, 1, PixelFormat::R8G8B8A8, 1, {1, 2, 3, 4});
  p.target = 1;
  ASSERT_TRUE(rgba->convertTo(p, messages));
  EXPECT_EQ(rgba->m_format, PixelFormat::A8R8G8B8);
  EXPECT_EQ(pixelsOf(*rgba), (std::vector<u8>{4, 1, 2, 3}));
  const auto blocks = randomBytes(8 * 16 * 16, 11);
  auto dxt = makePlane(64, 64, PixelFormat::Dxt1, 1, blocks);
  ASSERT_TRUE(dxt->convertTo(p, messages));
  EXPECT_EQ(code(dxt->m_format), 53);
  // The two bytes of each word change places, so the first byte is now the old second one.
  EXPECT_EQ(dxt->m_pixels[0], blocks[1]);
  p.target = 2;
  ASSERT_TRUE(dxt->convertTo(p, messages));
  EXPECT_EQ(dxt->m_format, PixelFormat::Dxt1);
  EXPECT_EQ(pixelsOf(*dxt), blocks);

  // Target 4: blocks in Morton order (format 67), and back.
  p.target = 4;
  ASSERT_TRUE(dxt->convertTo(p, messages));
  EXPECT_EQ(code(dxt->m_format), 67);
  EXPECT_NE(pixelsOf(*dxt), blocks);
  // 64 pixels are 16 blocks a row, so the block below the first starts at 16 * 8 = 128 in the row
  // order. Its second place shows that the lowest bit of the Morton index comes from y.
  EXPECT_EQ(0, std::memcmp(dxt->m_pixels + 8, blocks.data() + 8 * 16, 8)) << "block (0, 1) second in Morton order";
  p.target = 2;
  ASSERT_TRUE(dxt->convertTo(p, messages));
  EXPECT_EQ(pixelsOf(*dxt), blocks);
  // 12x8 is whole blocks, 3x2 of them, so it is the width not being a power of two that causes the
  // refusal.
  auto odd = makePlane(12, 8, PixelFormat::Dxt1, 1, randomBytes(48, 12));
  p.target = 4;
  EXPECT_FALSE(odd->convertTo(p, messages));
  // The log has not been cleared since the start, so this exact match also shows that the
  // conversions before it added no text.
  EXPECT_EQ(messages.text(), PureString("texture '' is not power-of-2 size\n"));

  // Target 6: RGBA in the tiled order with bytes A, B, G, R; decoding
  // brings the image back.
  const auto image = randomBytes(16 * 16 * 4, 13);
  auto tiled = makePlane(16, 16, PixelFormat::R8G8B8A8, 1, image);
  p.target = 6;
  ASSERT_TRUE(tiled->convertTo(p, messages));
  EXPECT_EQ(code(tiled->m_format), 73);
  // Decoding also undoes the tiling and the byte order, so this format needs no conversion back
  // through target 2.
  ASSERT_TRUE(tiled->decompress());
  EXPECT_EQ(tiled->m_format, PixelFormat::R8G8B8A8);
  EXPECT_EQ(pixelsOf(*tiled), image);
  auto small = makePlane(4, 4, PixelFormat::R8G8B8A8, 1, image);
  // The line about odd's size is still in the log and would spoil the exact comparison.
  messages.clear();
  EXPECT_FALSE(small->convertTo(p, messages));
  EXPECT_EQ(messages.text(), PureString("texture '' is smaller than 8x8\n"));

  // Target 9 is not available; formats without a byte-swapped form are
  // refused.
  p.target = 9;
  // This target replaces the collected text instead of adding to it: the line put here must be
  // gone from the expected result.
  messages.add("earlier line\n");
  EXPECT_FALSE(tiled->convertTo(p, messages));
  EXPECT_EQ(messages.text(), PureString("cafe sdk is not available"));
  auto la = makePlane(2, 2, PixelFormat::L8A8, 1, {5});
  p.target = 1;
  EXPECT_FALSE(la->convertTo(p, messages));
  EXPECT_EQ(la->m_format, PixelFormat::L8A8);
}

}  // namespace
