#include "rv/Aes128.h"

#include "rv/Types.h"

namespace Rv {

namespace {

constexpr u8 xtime(u8 x) { return u8((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

constexpr u8 rotl8(u8 x, int k) { return u8((x << k) | (x >> (8 - k))); }

struct SBoxes {
  u8 forward[256];
  u8 inverse[256];
};

// The S-box: the multiplicative inverse in GF(2^8) followed by the affine
// map. Inverses come from powers of the generator 3: inv(3^i) = 3^(255 - i).
constexpr SBoxes makeSBoxes() {
  u8 power[256] = {};
  u8 log[256] = {};
  u8 x = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    log[x] = u8(i);
    x = u8(x ^ xtime(x));  // x * 3
  }
  SBoxes boxes{};
  for (int i = 0; i < 256; ++i) {
    u8 inv = i == 0 ? 0 : power[(255 - log[i]) % 255];
    u8 s = u8(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
    boxes.forward[i] = s;
    boxes.inverse[s] = u8(i);
  }
  return boxes;
}

constexpr SBoxes kBoxes = makeSBoxes();
constexpr const u8* kSBox = kBoxes.forward;
constexpr const u8* kInvSBox = kBoxes.inverse;

static_assert(kBoxes.forward[0x00] == 0x63 && kBoxes.forward[0x53] == 0xED);

// Round tables: one S-box lookup and the mix-columns multiples of its
// result, a column packed with row r in bits 8r. Table k is table 0
// rotated by 8k bits, the multiples of row k's byte.
constexpr u8 gmul(u8 a, u8 b) {
  u8 p = 0;
  for (int i = 0; i < 8; ++i) {
    if (b & 1) p = u8(p ^ a);
    a = xtime(a);
    b = u8(b >> 1);
  }
  return p;
}

constexpr u32 pack(u8 r0, u8 r1, u8 r2, u8 r3) { return u32(r0) | u32(r1) << 8 | u32(r2) << 16 | u32(r3) << 24; }

constexpr u32 rotl32(u32 x, int k) { return k == 0 ? x : (x << k) | (x >> (32 - k)); }

struct RoundTables {
  u32 forward[4][256];
  u32 inverse[4][256];
};

constexpr RoundTables makeRoundTables() {
  RoundTables t{};
  for (int i = 0; i < 256; ++i) {
    const u8 s = kBoxes.forward[i];
    const u8 v = kBoxes.inverse[i];
    const u32 f = pack(gmul(s, 2), s, s, gmul(s, 3));
    const u32 b = pack(gmul(v, 14), gmul(v, 9), gmul(v, 13), gmul(v, 11));
    for (int k = 0; k < 4; ++k) {
      t.forward[k][i] = rotl32(f, 8 * k);
      t.inverse[k][i] = rotl32(b, 8 * k);
    }
  }
  return t;
}

constexpr RoundTables kTables = makeRoundTables();

inline u32 loadColumn(const u8* p) { return pack(p[0], p[1], p[2], p[3]); }

inline void storeColumn(u8* p, u32 w) {
  p[0] = u8(w);
  p[1] = u8(w >> 8);
  p[2] = u8(w >> 16);
  p[3] = u8(w >> 24);
}

inline u8 row(u32 w, int r) { return u8(w >> (8 * r)); }

// The ten rounds of either direction. Each round: the (inverse) S-box,
// the row shift (row r of column c comes from column c + step * r: step 1
// shifts left for encryption, step 3 right for decryption), the (inverse)
// mix-columns through the tables, then the round key; the last round has
// no mixing.
template <int step>
void runRounds(u8 block[16], const u8* keys, const u32 (&T)[4][256], const u8* sbox) {
  u32 s[4];
  for (int c = 0; c < 4; ++c) s[c] = loadColumn(block + 4 * c) ^ loadColumn(keys + 4 * c);
  for (int round = 1; round < 10; ++round) {
    u32 t[4];
    for (int c = 0; c < 4; ++c) {
      t[c] = T[0][row(s[c], 0)] ^ T[1][row(s[(c + step) & 3], 1)] ^ T[2][row(s[(c + 2 * step) & 3], 2)] ^
             T[3][row(s[(c + 3 * step) & 3], 3)] ^ loadColumn(keys + 16 * round + 4 * c);
    }
    for (int c = 0; c < 4; ++c) s[c] = t[c];
  }
  for (int c = 0; c < 4; ++c) {
    const u32 w = pack(sbox[row(s[c], 0)], sbox[row(s[(c + step) & 3], 1)], sbox[row(s[(c + 2 * step) & 3], 2)],
                       sbox[row(s[(c + 3 * step) & 3], 3)]);
    storeColumn(block + 4 * c, w ^ loadColumn(keys + 160 + 4 * c));
  }
}

// Applies InvMixColumns to the four columns at s: the matrix rows are
// (14 11 13 9) rotated; 9 = 8+1, 11 = 8+2+1, 13 = 8+4+1, 14 = 8+4+2.
inline void invMixColumns(u8 s[16]) {
  for (int c = 0; c < 4; ++c) {
    u8* col = s + 4 * c;
    u8 x1[4], x2[4], x4[4], x8[4];
    for (int r = 0; r < 4; ++r) {
      x1[r] = col[r];
      x2[r] = xtime(x1[r]);
      x4[r] = xtime(x2[r]);
      x8[r] = xtime(x4[r]);
    }
    for (int r = 0; r < 4; ++r) {
      int r1 = (r + 1) & 3, r2 = (r + 2) & 3, r3 = (r + 3) & 3;
      u8 m14 = u8(x8[r] ^ x4[r] ^ x2[r]);
      u8 m11 = u8(x8[r1] ^ x2[r1] ^ x1[r1]);
      u8 m13 = u8(x8[r2] ^ x4[r2] ^ x1[r2]);
      u8 m9 = u8(x8[r3] ^ x1[r3]);
      col[r] = u8(m14 ^ m11 ^ m13 ^ m9);
    }
  }
}

}  // namespace

void aes128CalculateCryptKey(const unsigned char key[16], unsigned char roundKeys[176]) {
  for (int i = 0; i < 16; ++i) roundKeys[i] = key[i];
  u8 rcon = 0x01;
  for (int i = 4; i < 44; ++i) {
    const u8* prev = roundKeys + 4 * (i - 1);
    u8 t[4] = {prev[0], prev[1], prev[2], prev[3]};
    if (i % 4 == 0) {
      // RotWord, SubWord, then the round constant.
      u8 first = t[0];
      t[0] = u8(kSBox[t[1]] ^ rcon);
      t[1] = kSBox[t[2]];
      t[2] = kSBox[t[3]];
      t[3] = kSBox[first];
      rcon = xtime(rcon);
    }
    const u8* back = roundKeys + 4 * (i - 4);
    u8* out = roundKeys + 4 * i;
    for (int k = 0; k < 4; ++k) out[k] = u8(back[k] ^ t[k]);
  }
}

void aes128CryptWithCryptKey(unsigned char block[16], const unsigned char roundKeys[176]) {
  runRounds<1>(block, roundKeys, kTables.forward, kSBox);
}

void aes128CalculateDecryptKey(const unsigned char key[16], unsigned char decryptKeys[176]) {
  u8 roundKeys[176];
  aes128CalculateCryptKey(key, roundKeys);
  for (int round = 0; round <= 10; ++round)
    for (int i = 0; i < 16; ++i) decryptKeys[16 * round + i] = roundKeys[16 * (10 - round) + i];
  for (int round = 1; round < 10; ++round) invMixColumns(decryptKeys + 16 * round);
}

void aes128DecryptWithDecryptKey(unsigned char block[16], const unsigned char decryptKeys[176]) {
  runRounds<3>(block, decryptKeys, kTables.inverse, kInvSBox);
}

}  // namespace Rv
