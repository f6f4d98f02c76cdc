#include "platform/Adler32.h"

namespace Rv::Platform {

u32 adler32(const void* data, s64 length, u32 adler) {
  constexpr u32 kBase = 65521;
  // The largest run for which the sums cannot overflow 32 bits before the
  // modulo (the constant zlib uses).
  constexpr s64 kRun = 5552;
  const u8* bytes = static_cast<const u8*>(data);
  u32 a = adler & 0xFFFFu;
  u32 b = adler >> 16;
  while (length > 0) {
    const s64 n = length < kRun ? length : kRun;
    for (s64 i = 0; i < n; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
    bytes += n;
    length -= n;
  }
  return (b << 16) | a;
}

}  // namespace Rv::Platform
