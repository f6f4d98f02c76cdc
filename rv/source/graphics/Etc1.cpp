// ETC1 block decoding (the published format: individual and differential
// modes, flip bit, intensity modifier table).
#include "TextureDetail.h"

namespace Rv::detail {

namespace {

constexpr s32 kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

inline u8 clampByte(s32 v) { return u8(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline s32 signed3(s32 v) { return v >= 4 ? v - 8 : v; }

}  // namespace

void decodeEtc1Block(const u8 block[8], u8 rgb[48]) {
  s32 base[2][3];
  if (block[3] & 2) {
    for (int c = 0; c < 3; ++c) {
      const s32 v1 = block[c] >> 3;
      // Differential mode stores the second colour as a signed step of -4 to 3 from the first, and
      // the mask wraps the sum back to five bits. Byte 0xFF gives v1 = 31 and step -1, so v2 = 30,
      // and the bases become 255 and 247.
      const s32 v2 = (v1 + signed3(block[c] & 7)) & 31;
      base[0][c] = (v1 << 3) | (v1 >> 2);
      base[1][c] = (v2 << 3) | (v2 >> 2);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      // Multiplying by 17 repeats the nibble: 0xA becomes 0xAA.
      base[0][c] = (block[c] >> 4) * 17;
      base[1][c] = (block[c] & 15) * 17;
    }
  }
  const s32 table[2] = {block[3] >> 5, (block[3] >> 2) & 7};
  const bool flip = (block[3] & 1) != 0;
  const u32 msb = (u32(block[4]) << 8) | block[5];
  const u32 lsb = (u32(block[6]) << 8) | block[7];
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const int i = x * 4 + y;  // texels are numbered down the columns
      const int sub = flip ? (y >= 2) : (x >= 2);
      const s32 index = s32(((msb >> i) & 1) << 1 | ((lsb >> i) & 1));
      // The low index bit picks the size and the high bit the sign, so row 0 yields 2, 8, -2 and
      // -8 for indices 0 to 3.
      const s32 magnitude = kModifiers[table[sub]][index & 1];
      const s32 modifier = index & 2 ? -magnitude : magnitude;
      u8* out = rgb + 3 * (y * 4 + x);
      for (int c = 0; c < 3; ++c) out[c] = clampByte(base[sub][c] + modifier);
    }
  }
}

}  // namespace Rv::detail
