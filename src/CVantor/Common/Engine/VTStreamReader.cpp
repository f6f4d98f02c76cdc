/*
 * Decodes little-endian integers and length-prefixed strings from an input stream. The typed reads
 * all go through the raw read, which zero-fills what did not arrive and sets a failure flag that
 * later good reads do not clear. A caller can therefore decode several values and check the flag
 * once at the end.
 */
#include "Engine/VTStreamReader.h"

#include <cstring>

bool VTStreamReader::ReadLE(void* dst, int n) {
  if (n <= 0) return true;
  const s32 got = m_stream.read(dst, n);
  const s32 arrived = got > 0 ? got : 0;
  if (arrived < n) {
    std::memset(static_cast<u8*>(dst) + arrived, 0, static_cast<std::size_t>(n - arrived));
    m_failed = true;
    return false;
  }
  return true;
}

u16 VTStreamReader::ReadU16() {
  u8 b[2];
  ReadLE(b, 2);
  return static_cast<u16>(b[0] | (b[1] << 8));
}

u32 VTStreamReader::ReadU32() {
  u8 b[4];
  ReadLE(b, 4);
  return static_cast<u32>(b[0]) | (static_cast<u32>(b[1]) << 8) | (static_cast<u32>(b[2]) << 16) |
         (static_cast<u32>(b[3]) << 24);
}

u64 VTStreamReader::ReadU64() {
  const u64 low = ReadU32();
  const u64 high = ReadU32();
  return low | (high << 32);
}

VTStr VTStreamReader::ReadStr() {
  u8 length = 0;
  ReadLE(&length, 1);
  char bytes[255];
  ReadLE(bytes, length);
  VTStr result;
  result.Set(bytes, length);
  return result;
}

VTStr VTStreamReader::ReadStr(VTBlockAllocator& allocator) {
  u8 length = 0;
  ReadLE(&length, 1);
  // An empty string carves nothing from the allocator.
  if (length == 0) return VTStr();
  VTStr result = allocator.Allocate(nullptr, length);
  // The text was just carved for this string.
  ReadLE(const_cast<char*>(result.GetText()), length);
  return result;
}

VTUcs2 VTStreamReader::ReadUcs2() {
  u8 count = 0;
  ReadLE(&count, 1);
  u8 bytes[510];
  ReadLE(bytes, 2 * count);
  u16 units[255];
  // Units are assembled from byte pairs, so the host's byte order does not matter: bytes 0x41,
  // 0x00 give 0x0041.
  for (u32 i = 0; i < count; ++i) units[i] = static_cast<u16>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  VTUcs2 result;
  result.Set(units, count);
  return result;
}
