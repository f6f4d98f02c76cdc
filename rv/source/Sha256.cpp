/*
 * Computes SHA-256 step by step: add takes data in pieces of any size and getValue gives the
 * digest as eight words. Full 64-byte blocks go through compress into m_state, while m_block holds
 * the m_count bytes, 0 to 63, that do not fill a block yet. getValue pads copies of both, so it
 * can be called midway and adding can go on afterwards.
 */
#include "rv/Sha256.h"

namespace Rv {

namespace {

// The starting state and the round constants below are fixed by the SHA-256 standard; a change to
// one word gives digests that match no other implementation.
constexpr u32 kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr u32 kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, because a shift by 32 is undefined.
inline u32 rotr(u32 x, int n) { return (x >> n) | (x << (32 - n)); }

inline u32 loadBe32(const u8* p) {
  return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]);
}

// One round; the caller rotates the roles of the eight working variables.
inline void round(u32 a, u32 b, u32 c, u32& d, u32 e, u32 f, u32 g, u32& h, u32 kw) {
  u32 t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kw;
  u32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
  d += t1;
  h = t1 + t2;
}

// Mixes one block, given as big-endian words already loaded, into state. Sums wrap modulo 2^32, as
// the algorithm requires.
void compress(u32 state[8], const u32 block[16]) {
  u32 w[64];
  for (int i = 0; i < 16; ++i) w[i] = block[i];
  for (int i = 16; i < 64; ++i) {
    u32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    u32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  u32 a = state[0], b = state[1], c = state[2], d = state[3];
  u32 e = state[4], f = state[5], g = state[6], h = state[7];
  // Shifting the arguments by one place per round saves moving eight variables; after eight rounds
  // the names line up again, so the loop steps by 8.
  for (int i = 0; i < 64; i += 8) {
    round(a, b, c, d, e, f, g, h, kRound[i + 0] + w[i + 0]);
    round(h, a, b, c, d, e, f, g, kRound[i + 1] + w[i + 1]);
    round(g, h, a, b, c, d, e, f, kRound[i + 2] + w[i + 2]);
    round(f, g, h, a, b, c, d, e, kRound[i + 3] + w[i + 3]);
    round(e, f, g, h, a, b, c, d, kRound[i + 4] + w[i + 4]);
    round(d, e, f, g, h, a, b, c, kRound[i + 5] + w[i + 5]);
    round(c, d, e, f, g, h, a, b, kRound[i + 6] + w[i + 6]);
    round(b, c, d, e, f, g, h, a, kRound[i + 7] + w[i + 7]);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace

Sha256::Sha256() : m_block{}, m_count(0), m_bitLength(0) {
  for (int i = 0; i < 8; ++i) m_state[i] = kInitial[i];
}

void Sha256::add(const void* data, int length) {
  if (!data || length <= 0) return;
  const u8* p = static_cast<const u8*>(data);
  const u8* end = p + length;
  m_bitLength += u64(length) * 8;

  // Top up a partly filled block first.
  while (m_count != 0 && p != end) {
    // Bytes fill a word from the top: byte 5 goes into word 1 with shift 16. A word's first byte
    // replaces what an earlier block left there, and the next three are ORed in.
    u32 shift = 24 - 8 * (m_count & 3);
    u32& word = m_block[m_count >> 2];
    word = (m_count & 3 ? word : 0) | (u32(*p++) << shift);
    if (++m_count == 64) {
      compress(m_state, m_block);
      m_count = 0;
    }
  }
  // Whole blocks straight from the caller's bytes.
  while (end - p >= 64) {
    for (int i = 0; i < 16; ++i) m_block[i] = loadBe32(p + 4 * i);
    compress(m_state, m_block);
    p += 64;
  }
  // Keep the tail.
  for (; p != end; ++p, ++m_count) {
    u32 shift = 24 - 8 * (m_count & 3);
    u32& word = m_block[m_count >> 2];
    word = (m_count & 3 ? word : 0) | (u32(*p) << shift);
  }
}

void Sha256::getValue(u32 out[8]) const {
  u32 state[8];
  u32 block[16];
  for (int i = 0; i < 8; ++i) state[i] = m_state[i];

  // Words past the held bytes may hold stale data: clear them (the unused
  // low bytes of a part-filled word are always zero), then append the 0x80
  // marker right after the last byte.
  u32 words = (m_count + 3) >> 2;
  for (u32 i = 0; i < 16; ++i) block[i] = i < words ? m_block[i] : 0;
  // With 5 bytes held, the marker goes into word 1 as 0x00800000.
  block[m_count >> 2] |= u32(0x80) << (24 - 8 * (m_count & 3));

  // The last 8 bytes of the final block hold the bit length. With 55 bytes held, the marker takes
  // byte 55 and the length still fits; from 56 on, a further block of zeros is needed for it.
  if (m_count >= 56) {
    compress(state, block);
    for (u32 i = 0; i < 16; ++i) block[i] = 0;
  }
  block[14] = u32(m_bitLength >> 32);
  block[15] = u32(m_bitLength);
  compress(state, block);
  for (int i = 0; i < 8; ++i) out[i] = state[i];
}

}  // namespace Rv
