#pragma once
// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF), as used by zlib, PNG and the package archives.
#include "rv/Types.h"

namespace Rv {

class InputStream;

// CRC-32 of a block. A length of 0 or less gives 0 (the CRC of no bytes).
u32 crc32(const void* data, int length);

// CRC-32 of the next length bytes of a stream, read in pieces of up to 4096
// bytes. False when the stream ends early (result is then not set).
bool crc32(InputStream& stream, s64 length, u32& result);

// Advances a running state over a block, without the final XOR. Start the
// state at 0xFFFFFFFF and XOR it with 0xFFFFFFFF at the end.
void crc32Kernel(const void* data, int length, u32& state);

// Accumulates the CRC-32 of data added in pieces.
class Crc32 {
public:
  Crc32() = default;

  void add(const void* data, int length) { crc32Kernel(data, length, m_state); }
  void reset() { m_state = 0xFFFFFFFFu; }

  u32 state() const { return m_state; }  // running state, before the final XOR
  u32 getValue() const { return m_state ^ 0xFFFFFFFFu; }

private:
  u32 m_state = 0xFFFFFFFFu;
};

}  // namespace Rv
