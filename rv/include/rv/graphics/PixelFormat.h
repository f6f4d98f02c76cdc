#pragma once
// Pixel formats of the texture objects: codes 0 to 87, described by two
// constant tables (bits per pixel, alpha flag), and the stored size of one
// mipmap level.
//
// Names are given to the formats this platform reads, uploads or converts;
// the others are used by their number, e.g. PixelFormat(53) for DXT1 blocks
// with byte-swapped words. Byte orders name the bytes in memory, first
// byte first.
#include "rv/Types.h"

namespace Rv {

enum class PixelFormat : s32 {
  Invalid = -1,  // no pixels yet
  L8 = 0,
  L8A8 = 1,
  R8G8B8 = 22,
  X8R8G8B8 = 24,  // pad, R, G, B
  R8G8B8X8 = 26,  // R, G, B, pad
  A8R8G8B8 = 28,
  R8G8B8A8 = 30,
  Dxt1 = 32,
  Dxt2 = 33,  // DXT3-layout blocks
  Dxt3 = 34,
  Dxt4 = 35,  // DXT5-layout blocks
  Dxt5 = 36,
  DxtLA = 37,  // two DXT5 alpha blocks: luminance, then alpha
  Pvrtc2Rgb = 38,
  Pvrtc2Rgba = 39,
  Pvrtc4Rgb = 40,
  Pvrtc4Rgba = 41,
  Etc1 = 46,
};

inline constexpr s32 kPixelFormatCount = 88;

// Bits per pixel and alpha flag (1 when the format has an alpha channel),
// indexed by the code.
extern const u16 pixelFormatBitsPerPixel[kPixelFormatCount];
extern const u8 pixelFormatAlpha[kPixelFormatCount];

constexpr s32 code(PixelFormat format) { return static_cast<s32>(format); }
constexpr PixelFormat pixelFormat(s32 code) { return static_cast<PixelFormat>(code); }
constexpr bool isValid(PixelFormat format) { return code(format) >= 0 && code(format) < kPixelFormatCount; }

u16 bitsPerPixel(PixelFormat format);  // 0 for an invalid code
bool hasAlpha(PixelFormat format);     // false for an invalid code

// 8 for the formats stored in 8-byte 4x4 blocks (32, 46, 53, 67), 16 for
// those in 16-byte blocks (33-37, 54-58, 68-71), 0 for the others.
s32 blockBytes(PixelFormat format);

// The extent of mipmap level k of an edge: max(1, size >> k), shift counts
// above 31 counting as 31.
constexpr s32 mipmapExtent(s32 size, s32 level) {
  const s32 shift = level < 0 ? 0 : (level > 31 ? 31 : level);
  const s32 extent = size >> shift;
  return extent < 1 ? 1 : extent;
}

// The number of levels of a complete chain: keep halving both sizes (never
// below 1) until both are 1 (1 for 1x1, 9 for 256x64).
s32 completeMipmapCount(s32 width, s32 height);

// Bytes of one level of width x height pixels (the level's own extents):
// - block formats: whole 4x4 blocks, partial blocks at the right and bottom
//   edges rounded up (a 6x6 DXT1 level holds 2x2 blocks);
// - Pvrtc4Rgb/Pvrtc4Rgba: 4 bits a pixel, at least 32 bytes;
// - every other format: bits per pixel x pixels / 8, rounded toward zero.
// 64-bit, so that callers can bound sizes read from files.
s64 levelSizeInBytes(PixelFormat format, s32 width, s32 height);

// The bytes of levels 0 .. count - 1 of a width x height image (0 for a
// count of 0 or less).
s64 mipmapChainSizeInBytes(PixelFormat format, s32 width, s32 height, s32 count);

}  // namespace Rv
