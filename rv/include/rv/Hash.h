#pragma once
// Non-cryptographic hashes for in-memory tables. Nothing stored or sent
// depends on their values.
#include "rv/Types.h"

namespace Rv {

// String hash of the interned-string table: h = 5381, then h = 31 h + byte
// for every (unsigned) byte, modulo 2^32. A length of 0 or less gives 5381.
int djbHash(const void* data, int length);

// A fast 32-bit hash of a block: lookup3 mixing over little-endian 32-bit
// words with its own start values. Any alignment of data is fine.
u32 fastJenkinsHash(const void* data, int length);

// Incremental form of Bob Jenkins' 1996 hash (lookup2). Byte p of each
// 12-byte group goes into word p / 4 of (a, b, c) at bit 8 (p mod 4); every
// completed group is mixed. The user forms the final value:
// c += total << 24, mix(a, b, c), result c (getValue does exactly that).
class JenkinsHasher {
public:
  JenkinsHasher();

  void add(const void* data, int length);  // length <= 0 adds nothing
  void add_u32(u32 value);                 // the four bytes, least significant first

  static void mix(u32& a, u32& b, u32& c);

  u32 a() const { return m_a; }
  u32 b() const { return m_b; }
  u32 c() const { return m_c; }
  int position() const { return m_position; }
  u32 total() const { return m_total; }

  // The final value of everything added so far; the state is not changed.
  u32 getValue() const;

private:
  void addByte(u8 byte);

  u32 m_a;
  u32 m_b;
  u32 m_c;
  int m_position;  // in the current 12-byte group, 0-11
  u32 m_total;     // bytes added, modulo 2^32
};

}  // namespace Rv
