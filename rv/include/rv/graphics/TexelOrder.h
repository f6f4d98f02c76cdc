#pragma once
// Texel orders of swizzled texture layouts, used when converting textures
// for other consoles: each function maps a texel's (x, y) to its index in
// the swizzled image.
#include "rv/Types.h"

namespace Rv {

// The low min(xBits, yBits) bits of x and y interleaved (bit k of y to bit
// 2k, bit k of x to bit 2k + 1), followed by the remaining high bits of the
// wider coordinate shifted left by twice the common bit count.
constexpr u32 psp2MortonInterleave(u32 x, u32 xBits, u32 y, u32 yBits) {
  u32 common = xBits < yBits ? xBits : yBits;
  if (common > 16) common = 16;  // a 32-bit index holds no more
  u64 index = 0;
  for (u32 k = 0; k < common; ++k) {
    index |= u64((y >> k) & 1u) << (2 * k);
    index |= u64((x >> k) & 1u) << (2 * k + 1);
  }
  u32 rest = xBits > yBits ? x : y;
  if (xBits != yBits) index |= u64(rest >> common) << (2 * common);
  return u32(index);
}

// The index in the uncompressed tiled layout: 8x8 tiles in rows, counted
// from the bottom of the image, with a Morton order inside each tile (x bits
// to even positions, y bits to odd ones). Images narrower than 8 or at most
// 7 high are linear.
constexpr u32 ctrUncompressedZig(u32 x, u32 y, u32 width, u32 height) {
  if (width < 8 || height <= 7) return x + y * width;
  u32 flipped = height - y - 1;
  u32 tx = x & 7u;
  u32 ty = flipped & 7u;
  u32 inTile = 0;
  for (u32 k = 0; k < 3; ++k) inTile |= (((tx >> k) & 1u) << (2 * k)) | (((ty >> k) & 1u) << (2 * k + 1));
  return 64 * (x / 8 + (width / 8) * (flipped / 8)) + inTile;
}

// The index in the compressed layout: 2x2 blocks of texels, counted from
// the bottom of the image.
constexpr u32 ctrCompressedZig(u32 x, u32 y, u32 width, u32 height) {
  u32 flipped = height - y - 1;
  return (flipped & ~1u) * width + 4 * (x / 2) + 2 * (flipped % 2) + (x % 2);
}

}  // namespace Rv
