#pragma once
// SHA-256 message digest (FIPS 180-4), fed incrementally.
#include "rv/Types.h"

namespace Rv {

class Sha256 {
public:
  Sha256();

  // Appends bytes to the message. A length of 0 or less adds nothing.
  void add(const void* data, int length);

  // Writes the digest words h0-h7 of everything added so far. The running
  // state is not changed, so more data may be added afterwards. The usual
  // 32-byte digest is these words, each in big-endian byte order.
  void getValue(u32 out[8]) const;

private:
  u32 m_state[8];
  u32 m_block[16];  // bytes enter each word from its most significant end
  u32 m_count;      // bytes held in m_block, 0-63
  u64 m_bitLength;  // message length in bits, modulo 2^64
};

}  // namespace Rv
