#pragma once
// A bit writer that puts bits most significant first, bytes in order: the
// bit order of the chunk codecs' Huffman streams.
#include "rv/Types.h"

#include <vector>

namespace RvTools {

class BitWriter {
 public:
  // Appends the low n bits of value (n from 0 to 32), most significant first.
  void put(u32 value, int n) {
    if (n <= 0) return;
    const u64 mask = (u64(1) << n) - 1;
    m_acc = (m_acc << n) | (value & mask);
    m_count += n;
    while (m_count >= 8) {
      m_count -= 8;
      m_bytes.push_back(static_cast<u8>(m_acc >> m_count));
    }
  }
  // Pads with zero bits to a whole byte.
  void alignToByte() {
    if (m_count > 0) put(0, 8 - m_count);
  }
  // Appends whole bytes (after alignToByte).
  void putBytes(const u8* data, s32 n) { m_bytes.insert(m_bytes.end(), data, data + n); }
  // Pads to a whole number of 16-bit words.
  void alignToWord() {
    alignToByte();
    if (m_bytes.size() & 1) m_bytes.push_back(0);
  }

  u64 bitCount() const { return u64(m_bytes.size()) * 8 + u64(m_count); }
  // The bytes written so far (after alignToByte, all of them).
  const std::vector<u8>& bytes() const { return m_bytes; }
  std::vector<u8>& bytes() { return m_bytes; }

 private:
  std::vector<u8> m_bytes;
  u64 m_acc = 0;
  int m_count = 0;
};

}  // namespace RvTools
