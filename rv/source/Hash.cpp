/*
 * Computes three hashes of byte data: a multiplicative one, a one-shot Jenkins hash and a Jenkins
 * hash fed in pieces. Bytes are combined in a fixed order, so the values do not depend on the
 * machine's byte order.
 */
#include "rv/Hash.h"

namespace Rv {

namespace {

// Reading byte by byte also allows unaligned input.
inline u32 loadLe32(const u8* p) {
  return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

// k must be 1 to 31, since a shift by 32 is undefined.
inline u32 rotl(u32 x, int k) { return (x << k) | (x >> (32 - k)); }

// lookup3's mix and final.
inline void mix3(u32& a, u32& b, u32& c) {
  a -= c; a ^= rotl(c, 4);  c += b;
  b -= a; b ^= rotl(a, 6);  a += c;
  c -= b; c ^= rotl(b, 8);  b += a;
  a -= c; a ^= rotl(c, 16); c += b;
  b -= a; b ^= rotl(a, 19); a += c;
  c -= b; c ^= rotl(b, 4);  b += a;
}

inline void final3(u32& a, u32& b, u32& c) {
  c ^= b; c -= rotl(b, 14);
  a ^= c; a -= rotl(c, 11);
  b ^= a; b -= rotl(a, 25);
  c ^= b; c -= rotl(b, 16);
  a ^= c; a -= rotl(c, 4);
  b ^= a; b -= rotl(a, 14);
  c ^= b; c -= rotl(b, 24);
}

}  // namespace

int djbHash(const void* data, int length) {
  u32 h = 5381;
  if (data && length > 0) {
    const u8* p = static_cast<const u8*>(data);
    // Unsigned arithmetic wraps on overflow; one byte 97 gives 5381 * 31 + 97 = 166908.
    for (int i = 0; i < length; ++i) h = h * 31 + p[i];
  }
  return int(h);
}

u32 fastJenkinsHash(const void* data, int length) {
  if (!data || length < 0) length = 0;
  const u8* p = static_cast<const u8*>(data);
  u32 a = 0xAF173990u;
  u32 b = 0xDEADBEEFu;
  u32 c = 0x3141592Au + u32(length);

  int words = length / 4;
  // A last full block is left to the code below, so that final3() and not mix3() follows it.
  while (words > 3) {
    a += loadLe32(p);
    b += loadLe32(p + 4);
    c += loadLe32(p + 8);
    mix3(a, b, c);
    p += 12;
    words -= 3;
  }
  if (words > 0) a += loadLe32(p);
  if (words > 1) b += loadLe32(p + 4);
  if (words > 2) c += loadLe32(p + 8);
  p += 4 * words;

  // Fourteen bytes leave two here, added to a and b.
  int rest = length & 3;
  if (rest > 0) a += p[0];
  if (rest > 1) b += p[1];
  if (rest > 2) c += p[2];

  final3(a, b, c);
  return c;
}

JenkinsHasher::JenkinsHasher()
    : m_a(0x9E3779B9u), m_b(0x9E3779B9u), m_c(0), m_position(0), m_total(0) {}

void JenkinsHasher::mix(u32& a, u32& b, u32& c) {
  a -= b; a -= c; a ^= (c >> 13);
  b -= c; b -= a; b ^= (a << 8);
  c -= a; c -= b; c ^= (b >> 13);
  a -= b; a -= c; a ^= (c >> 12);
  b -= c; b -= a; b ^= (a << 16);
  c -= a; c -= b; c ^= (b >> 5);
  a -= b; a -= c; a ^= (c >> 3);
  b -= c; b -= a; b ^= (a << 10);
  c -= a; c -= b; c ^= (b >> 15);
}

inline void JenkinsHasher::addByte(u8 byte) {
  // m_position runs from 0 to 11 within a block: position 5 adds to m_b, shifted by 8.
  u32 value = u32(byte) << (8 * (m_position & 3));
  switch (m_position >> 2) {
    case 0: m_a += value; break;
    case 1: m_b += value; break;
    default: m_c += value; break;
  }
  if (++m_position == 12) {
    mix(m_a, m_b, m_c);
    m_position = 0;
  }
}

void JenkinsHasher::add(const void* data, int length) {
  if (!data || length <= 0) return;
  const u8* p = static_cast<const u8*>(data);
  const u8* end = p + length;
  m_total += u32(length);
  while (m_position != 0 && p != end) addByte(*p++);
  // Whole blocks may be read directly only at position 0, which the loop above restores. The
  // result therefore does not depend on how the data was divided among calls.
  while (end - p >= 12) {
    m_a += loadLe32(p);
    m_b += loadLe32(p + 4);
    m_c += loadLe32(p + 8);
    mix(m_a, m_b, m_c);
    p += 12;
  }
  while (p != end) addByte(*p++);
}

void JenkinsHasher::add_u32(u32 value) {
  u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
  add(bytes, 4);
}

u32 JenkinsHasher::getValue() const {
  // Mixing copies leaves the state untouched, so more data can be added afterwards.
  u32 a = m_a, b = m_b, c = m_c + (m_total << 24);
  mix(a, b, c);
  return c;
}

}  // namespace Rv
