// Block decoding and the codec's tables.
#include "rv/graphics/Dxt.h"

#include <mutex>

namespace Rv::Dxt {

// Entry t of scTable31 and scTable63 is a pair of 5-bit or 6-bit end points whose mix of two
// thirds a and one third b comes close to the byte t. They hold zeros until initialize() has run.
EndPointPair scTable31[256];
EndPointPair scTable63[256];
u8 alphaTable[256];
std::atomic<bool> initialized{false};

const float oneWeights[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Maps a palette index to its position on the line from the second end point, at 0, to the first,
// at 3 or 2. Index 2 of four colours is two thirds of the way to the first, hence position 2.
const s32 color4PositionMap[4] = {3, 0, 2, 1};
const s32 color3PositionMap[3] = {2, 0, 1};

namespace {

// Repeating the top bits in the low ones stretches the range fully: 31 becomes 248 | 7 = 255, and
// 16 becomes 128 | 4 = 132.
constexpr s32 expand5(s32 v) { return (v << 3) | (v >> 2); }
constexpr s32 expand6(s32 v) { return (v << 2) | (v >> 4); }

void buildTables() {
  for (s32 t = 0; t < 256; ++t) {
    s32 best = 0x7FFFFFFF;
    for (s32 a = 0; a < 32; ++a) {
      for (s32 b = 0; b < 32; ++b) {
        const s32 d = (2 * expand5(a) + expand5(b)) / 3 - t;
        if (d * d < best) {
          best = d * d;
          scTable31[t] = {u8(a), u8(b)};
        }
      }
    }
    best = 0x7FFFFFFF;
    for (s32 a = 0; a < 64; ++a) {
      for (s32 b = 0; b < 64; ++b) {
        const s32 a8 = expand6(a);
        const s32 b8 = expand6(b);
        const s32 d = (2 * a8 + b8) / 3 - t;
        // Besides the error, a wide gap between the end points costs something: 64 levels of gap
        // weigh as much as one level of error.
        const s32 cost = 64 * (d < 0 ? -d : d) + (a8 > b8 ? a8 - b8 : b8 - a8);
        if (cost < best) {
          best = cost;
          scTable63[t] = {u8(a), u8(b)};
        }
      }
    }
    best = 0x7FFFFFFF;
    for (s32 q = 0; q < 16; ++q) {
      // 17 * q is the byte a 4-bit alpha expands to. For t = 100, q = 6 gives 102 and beats q = 5
      // with 85.
      const s32 d = 17 * q - t;
      if (d * d < best) {
        best = d * d;
        alphaTable[t] = u8(q);
      }
    }
  }
}

inline void unpack565(u32 v, u8* out) {
  out[0] = u8(expand5((v >> 11) & 31));
  out[1] = u8(expand6((v >> 5) & 63));
  out[2] = u8(expand5(v & 31));
}

void decodeColour(const u8* block, u8* rgb) {
  const u32 c0 = u32(block[0]) | (u32(block[1]) << 8);
  const u32 c1 = u32(block[2]) | (u32(block[3]) << 8);
  u8 palette[4][3];
  unpack565(c0, palette[0]);
  unpack565(c1, palette[1]);
  // The order of the two stored words selects the mode: a larger first word gives two mixes at
  // thirds, otherwise there is one midpoint and index 3 is black. Encoders must write the words in
  // the matching order.
  if (c0 > c1) {
    for (int c = 0; c < 3; ++c) {
      palette[2][c] = u8((2 * palette[0][c] + palette[1][c]) / 3);
      palette[3][c] = u8((palette[0][c] + 2 * palette[1][c]) / 3);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      palette[2][c] = u8((palette[0][c] + palette[1][c]) >> 1);
      palette[3][c] = 0;
    }
  }
  u32 indices = u32(block[4]) | (u32(block[5]) << 8) | (u32(block[6]) << 16) | (u32(block[7]) << 24);
  for (int i = 0; i < 16; ++i, indices >>= 2) {
    const u8* p = palette[indices & 3];
    rgb[3 * i] = p[0];
    rgb[3 * i + 1] = p[1];
    rgb[3 * i + 2] = p[2];
  }
}

}  // namespace

void initialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    buildTables();
    // The release store comes after the tables are filled, so a thread that reads true with
    // acquire also sees their contents.
    initialized.store(true, std::memory_order_release);
  });
}

void decompressDxt1(const u8 block[8], u8 rgb[48]) { decodeColour(block, rgb); }

void decompressDxt3(const u8 block[16], u8 rgb[48], u8 alpha[16]) {
  for (int k = 0; k < 8; ++k) {
    alpha[2 * k] = u8((block[k] & 15) * 17);
    alpha[2 * k + 1] = u8((block[k] >> 4) * 17);
  }
  decodeColour(block + 8, rgb);
}

void decompressDxt5(const u8 block[16], u8 rgb[48], u8 alpha[16]) {
  decompressDxt5Alpha(block, alpha);
  decodeColour(block + 8, rgb);
}

void decompressDxt5Alpha(const u8 block[8], u8 alpha[16]) {
  const s32 a0 = block[0];
  const s32 a1 = block[1];
  u8 palette[8];
  palette[0] = u8(a0);
  palette[1] = u8(a1);
  if (a0 > a1) {
    // The entries step from a0 towards a1 in sevenths, truncated: 255 and 0 give 218, 182, 145,
    // 109, 72 and 36.
    for (int i = 1; i < 7; ++i) palette[1 + i] = u8(((7 - i) * a0 + i * a1) / 7);
  } else {
    for (int i = 1; i < 5; ++i) palette[1 + i] = u8(((5 - i) * a0 + i * a1) / 5);
    palette[6] = 0;
    palette[7] = 255;
  }
  u64 bits = 0;
  for (int k = 0; k < 6; ++k) bits |= u64(block[2 + k]) << (8 * k);
  for (int i = 0; i < 16; ++i, bits >>= 3) alpha[i] = palette[bits & 7];
}

}  // namespace Rv::Dxt
