#pragma once
// Rv::InputBitStream_Memory: reads bits most significant first from a block
// of memory, bytes in order (which is also the order of big-endian 16-bit
// words read most significant bit first).
//
// The bits sit left-aligned in a 64-bit buffer; refill() tops it up to at
// least 56 bits, so a decoder refills once and then takes up to 56 bits
// without checks. Past the end of the block the reader supplies zero bits
// and counts them: overran() tells whether any of them was consumed, which
// the decoders treat as corrupt data.
#include "rv/Types.h"

namespace Rv {

class InputBitStream_Memory {
 public:
  InputBitStream_Memory(const u8* data, s32 length) : m_start(data), m_p(data), m_end(data + (length > 0 ? length : 0)) {}

  // At least 56 valid bits afterwards.
  void refill() {
    if (m_end - m_p >= 8) {
      const u64 word = (u64(m_p[0]) << 56) | (u64(m_p[1]) << 48) | (u64(m_p[2]) << 40) | (u64(m_p[3]) << 32) |
                       (u64(m_p[4]) << 24) | (u64(m_p[5]) << 16) | (u64(m_p[6]) << 8) | u64(m_p[7]);
      m_bits |= word >> m_count;
      m_p += (63 - m_count) >> 3;
      m_count |= 56;
      return;
    }
    refillSlow();
  }

  // The next n bits (1 to 32), not consumed; n must not exceed the valid bits.
  u32 peek(int n) const { return static_cast<u32>(m_bits >> (64 - n)); }
  void consume(int n) {
    m_bits <<= n;
    m_count -= n;
  }
  // Takes n bits (0 to 32); n must not exceed the valid bits.
  u32 take(int n) {
    if (n == 0) return 0;
    const u32 value = peek(n);
    consume(n);
    return value;
  }
  // Takes n bits (0 to 32), refilling as needed.
  u32 getBits(int n) {
    if (n > 24) {
      const u32 high = getBits(n - 16);
      return (high << 16) | getBits(16);
    }
    if (m_count < n) refill();
    return take(n);
  }

  // Drops the bits left of the current byte.
  void alignToByte() { consume(m_count & 7); }
  // After alignToByte: the offset of the next unread byte in the block.
  s64 bytePosition() const { return (m_p - m_start) + m_padding - m_count / 8; }
  // Continues at a byte offset (at most the block's length).
  void seekToByte(s64 offset) {
    m_p = m_start + offset;
    m_bits = 0;
    m_count = 0;
    m_padding = 0;
  }
  s64 length() const { return m_end - m_start; }

  // True once a bit past the end of the block was consumed.
  bool overran() const { return m_padding * 8 > m_count; }

 private:
  void refillSlow() {
    while (m_count <= 56) {
      u64 byte = 0;
      if (m_p < m_end) {
        byte = *m_p++;
      } else {
        ++m_padding;
      }
      m_bits |= byte << (56 - m_count);
      m_count += 8;
    }
  }

  const u8* m_start;
  const u8* m_p;
  const u8* m_end;
  u64 m_bits = 0;
  int m_count = 0;
  s32 m_padding = 0;  // zero bytes supplied past the end
};

}  // namespace Rv
