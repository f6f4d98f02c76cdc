#pragma once
// Helpers shared by the texture sources.
#include "rv/Types.h"

namespace Rv::detail {

inline u32 get16(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8); }
inline u32 get32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline void put16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void put32(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}

// Swaps the two bytes of every 16-bit word (a trailing odd byte stays).
inline void swapWords(u8* p, s64 n) {
  for (s64 i = 0; i + 1 < n; i += 2) {
    const u8 t = p[i];
    p[i] = p[i + 1];
    p[i + 1] = t;
  }
}

inline bool isPowerOfTwo(s32 v) { return v > 0 && (v & (v - 1)) == 0; }

inline s32 log2Floor(s32 v) {
  s32 k = 0;
  while (v > 1) {
    v >>= 1;
    ++k;
  }
  return k;
}

// The published ETC1 decoding of one block (8 bytes in their published
// order) into 16 texels of R, G, B in row order.
void decodeEtc1Block(const u8 block[8], u8 rgb[48]);

}  // namespace Rv::detail
