// The T2 chunk decoder (types 13 and 14): byte-oriented sub-blocks.
#include "RvzCopy.h"
#include "rv/RvzCodecs.h"
#include "rv/RvzFormat.h"

#include <cstring>

namespace Rv {

// Matches reach back only within this chunk. A match too long for the output is refused, not cut
// short as in the LZ decoders. Packed bytes left after the last sub-block are ignored.
bool rvzDecompressT2(const u8* packed, s32 packedLength, u8* output, s32 unpackedLength) {
  s32 in = 0;
  s32 out = 0;
  while (out < unpackedLength) {
    if (packedLength - in < 2) return false;
    const u32 h0 = packed[in];
    const u32 h1 = packed[in + 1];
    in += 2;
    // Twelve bits of count and four of mode: bytes 05 21 give count 261 and mode 2. Mode 0 stores
    // count + 1 plain bytes, 1 to 4096.
    const s32 count = static_cast<s32>(h0 | ((h1 & 0x0F) << 8));
    const s32 mode = static_cast<s32>(h1 >> 4);
    if (mode == 0) {
      const s32 n = count + 1;
      if (n > unpackedLength - out || n > packedLength - in) return false;
      std::memcpy(output + out, packed + in, static_cast<std::size_t>(n));
      in += n;
      out += n;
      continue;
    }
    // A coded sub-block has at least one item.
    if (count == 0) return false;
    const u32 offsetMask = (1u << Rvz::t2OffsetBits(mode)) - 1;
    const int unitShift = Rvz::t2UnitShift(mode);
    const int lengthShift = Rvz::t2LengthShift(mode);
    u32 flags = 0;
    for (s32 item = 0; item < count; ++item, flags >>= 1) {
      // A fresh flag byte comes before each group of eight items; bits left over at the end of a
      // sub-block are dropped.
      if ((item & 7) == 0) {
        if (in >= packedLength) return false;
        flags = packed[in++];
      }
      if (!(flags & 1)) {
        if (in >= packedLength || out >= unpackedLength) return false;
        output[out++] = packed[in++];
        continue;
      }
      if (packedLength - in < 2) return false;
      const u32 lo = packed[in];
      const u32 hi = packed[in + 1];
      in += 2;
      const u32 word = lo | (hi << 8);
      // The mode sets the split between offset and length and the distance unit: an offset field
      // of 2 with a unit shift of 1 gives distance 6.
      const s32 dist = static_cast<s32>(((word & offsetMask) + 1) << unitShift);
      const s32 len = static_cast<s32>(hi >> lengthShift) + 3;
      if (dist > out || len > unpackedLength - out) return false;
      Private::copyMatch(output, out, dist, len, unpackedLength);
      out += len;
    }
  }
  return true;
}

}  // namespace Rv
