#pragma once
// Conversions between UTF-8 and UCS-2. Code points are returned as signed
// 32-bit values; the checked decoder answers -1 for anything malformed.
#include "rv/Types.h"

namespace Rv {

class Utf8Util {
 public:
  // The byte length of the sequence at p, from its lead byte alone: 1 below
  // 0x80; otherwise 2 when bit 5 is clear, else 4 when bit 4 is set, else 3.
  static s32 advance(const char* p) {
    const u8 lead = static_cast<u8>(*p);
    if (lead < 0x80) return 1;
    if (!(lead & 0x20)) return 2;
    return (lead & 0x10) ? 4 : 3;
  }
  // Steps over n sequences by the same rule (well-formed text only).
  static const char* advance(const char* p, s32 n) {
    for (s32 i = 0; i < n; ++i) p += advance(p);
    return p;
  }

  // Unchecked: decodes one sequence by its lead byte (continuation bytes
  // give their low 6 bits unchecked) and moves p past it. A 3-byte result
  // keeps 16 bits, a 4-byte result 21 bits. For well-formed text only.
  static s32 getAndAdvance(const char*& p);

  // Checked: -1 when p is at or past end, for a continuation byte or a byte
  // 0xF8-0xFF in lead position, for a missing or malformed continuation
  // byte, for an overlong form (2 bytes below 0x80, 3 below 0x800) and for
  // a 4-byte value outside 0x10000-0x10FFFF. Surrogates in 3-byte form are
  // accepted. On failure p has moved past the bytes examined (including a
  // malformed continuation byte).
  static s32 getAndAdvance(const char*& p, const char* end);

  // Writes each unit as 1 byte (below 0x80), 2 bytes (below 0x800) or 3.
  // Returns the byte count, or -1 as soon as the next sequence would pass
  // the capacity (what was written before stays).
  static s32 encode(const u16* units, s32 count, char* out, s32 capacity);
  // The same, but stops before the first sequence that does not fit and
  // returns the bytes written: only whole sequences are kept.
  static s32 encodeWhole(const u16* units, s32 count, char* out, s32 capacity);
  // The byte count that encode produces.
  static s32 encodedSize(const u16* units, s32 count);

  static s32 encodedLength(u16 unit) { return unit < 0x80 ? 1 : (unit < 0x800 ? 2 : 3); }
};

}  // namespace Rv
