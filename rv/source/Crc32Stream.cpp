/*
 * Computes the CRC-32 of the next length bytes of a stream, carrying the state from piece to piece
 * so that memory use stays fixed.
 */
#include "rv/Crc32.h"
#include "rv/InputStream.h"

namespace Rv {

bool crc32(InputStream& stream, s64 length, u32& result) {
  if (length < 0) return false;
  u8 piece[4096];
  u32 state = 0xFFFFFFFFu;
  while (length > 0) {
    // 10000 bytes are read as 4096, 4096 and 1808.
    const s32 n = length < s64(sizeof piece) ? static_cast<s32>(length) : static_cast<s32>(sizeof piece);
    // A short read leaves result unset, though the stream has already moved on.
    if (stream.read(piece, n) != n) return false;
    crc32Kernel(piece, n, state);
    length -= n;
  }
  result = state ^ 0xFFFFFFFFu;
  return true;
}

}  // namespace Rv
