#pragma once
// The package archive file (.rvp), as shared by the reader (rv/Rvp.h) and
// the archive writer. All integers are little-endian.
//
//   offset  size  field
//   0       4     magic 0xCD1A5652 (bytes 52 56 1A CD)
//   4       4     version, 5
//   8       4     variant, 1 or 2
//   12      4     reserved word (kept, not interpreted)
//   16      4     table size T
//   20      4     variant 2: guard word 1 = T XOR kGuard1
//   24      4     variant 2: guard word 2 = T XOR kGuard2
//   28      4     variant 2: guard word 3 = T XOR kGuard3
//   32      4     variant 2: header check word (written as the CRC-32 of
//                 bytes 0-31, not verified)
//   36      4     variant 2: CRC-32 of the table
//   20/40   T     entry table
//
// An entry of the table (offsets counted from the table's first byte):
//   u32 offset of the member's bytes in the file (below 2^31)
//   u32 size of the member once unpacked
//   u8  flags: bits 0-2 the method (0 stored, 1-4 compressed, see
//       rv/RvzFormat.h), bit 6 stored as differences against a companion
//       file, bit 7 checked chunks
//   u8  name length n
//   n   name bytes
//   0-3 zero bytes up to the next multiple of 4 from the table start
//   u32 packed size, only when the method is not 0
#include "rv/Types.h"

namespace Rv::RvpFormat {

constexpr u32 kMagic = 0xCD1A5652u;
constexpr u32 kVersion = 5;
constexpr s32 kHeaderSize1 = 20;
constexpr s32 kHeaderSize2 = 40;

constexpr u32 kGuard1 = 0x6A09E667u;
constexpr u32 kGuard2 = 0xBB67AE85u;
constexpr u32 kGuard3 = 0x3C6EF372u;

constexpr s32 kEntryFixedSize = 10;  // offset, size, flags, name length
constexpr s32 kMethodMask = 0x07;

// The table offset at which an entry that starts at entryStart keeps its
// packed size (or the next entry starts, for method 0).
constexpr s32 paddedNameEnd(s32 entryStart, s32 nameLength) {
  const s32 end = entryStart + kEntryFixedSize + nameLength;
  return (end + 3) & ~3;
}

// The size of an entry that starts at entryStart.
constexpr s32 entrySize(s32 entryStart, s32 nameLength, s32 flags) {
  return paddedNameEnd(entryStart, nameLength) + ((flags & kMethodMask) != 0 ? 4 : 0) - entryStart;
}

static_assert(paddedNameEnd(0, 5) == 16 && paddedNameEnd(0, 6) == 16 && paddedNameEnd(0, 7) == 20);

}  // namespace Rv::RvpFormat
