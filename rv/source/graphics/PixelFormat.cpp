/*
 * Answers questions about pixel formats from two tables indexed by format code, and computes the
 * bytes of mipmap levels and chains. A level is sized by 4x4 blocks, by the PVRTC rule with its
 * minimum, or by plain bits per pixel, tried in that order.
 */
#include "rv/graphics/PixelFormat.h"

namespace Rv {

// The position is the format code, so rows cannot be reordered, and pixelFormatAlpha must follow
// the same order.
const u16 pixelFormatBitsPerPixel[kPixelFormatCount] = {
    8,  16, 16, 16, 16, 16, 16, 16, 16, 16,  // 0-9
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // 10-19
    16, 16, 24, 24, 32, 32, 32, 32, 32, 32,  // 20-29
    32, 32, 4,  8,  8,  8,  8,  8,  2,  2,   // 30-39
    4,  4,  2,  2,  4,  4,  4,  32, 32, 32,  // 40-49
    32, 32, 32, 4,  8,  8,  8,  8,  8,  4,   // 50-59
    8,  8,  8,  8,  8,  32, 32, 4,  8,  8,   // 60-69
    8,  8,  24, 32, 4,  8,  24, 24, 4,  8,   // 70-79
    32, 32, 4,  0,  8,  0,  8,  32,          // 80-87
};

const u8 pixelFormatAlpha[kPixelFormatCount] = {
    0, 1, 1, 1, 0, 0, 0, 0, 0, 0,  // 0-9
    0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1,  // 20-29
    1, 1, 0, 1, 1, 1, 1, 0, 0, 1,  // 30-39
    0, 1, 0, 1, 0, 1, 0, 0, 0, 1,  // 40-49
    0, 0, 1, 0, 1, 1, 1, 1, 0, 0,  // 50-59
    1, 1, 1, 1, 0, 0, 1, 0, 1, 1,  // 60-69
    1, 1, 0, 1, 0, 1, 0, 1, 0, 1,  // 70-79
    0, 1, 0, 0, 1, 0, 1, 0,        // 80-87
};

u16 bitsPerPixel(PixelFormat format) { return isValid(format) ? pixelFormatBitsPerPixel[code(format)] : 0; }

bool hasAlpha(PixelFormat format) { return isValid(format) && pixelFormatAlpha[code(format)] != 0; }

// Bytes per 4x4 block, where 8 bytes match 4 bits per pixel and 16 match 8. Zero tells
// levelSizeInBytes() that the format is not sized by blocks.
s32 blockBytes(PixelFormat format) {
  const s32 c = code(format);
  if (c == 32 || c == 46 || c == 53 || c == 67) return 8;
  if ((c >= 33 && c <= 37) || (c >= 54 && c <= 58) || (c >= 68 && c <= 71)) return 16;
  return 0;
}

// Halves each side down to 1: 8x2, 4x1, 2x1, 1x1 make 4 levels.
s32 completeMipmapCount(s32 width, s32 height) {
  s32 count = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++count;
  }
  return count;
}

s64 levelSizeInBytes(PixelFormat format, s32 width, s32 height) {
  if (width <= 0 || height <= 0) return 0;
  if (const s32 block = blockBytes(format)) {
    // Partial blocks are stored whole: 5x3 pixels take 2 by 1 blocks, and even 1x1 takes one.
    return s64((width + 3) / 4) * s64((height + 3) / 4) * block;
  }
  if (format == PixelFormat::Pvrtc4Rgb || format == PixelFormat::Pvrtc4Rgba) {
    const s64 bits = 4 * s64(width) * s64(height);
    // A 4x4 level has only 64 bits but still takes 32 bytes, the size of an 8x8 one.
    return bits < 256 ? 32 : bits / 8;
  }
  return s64(bitsPerPixel(format)) * s64(width) * s64(height) / 8;
}

// A count of 0 gives 0, which PlaneTexture::levelOffset relies on for level 0.
s64 mipmapChainSizeInBytes(PixelFormat format, s32 width, s32 height, s32 count) {
  s64 total = 0;
  for (s32 k = 0; k < count; ++k) total += levelSizeInBytes(format, mipmapExtent(width, k), mipmapExtent(height, k));
  return total;
}

}  // namespace Rv
