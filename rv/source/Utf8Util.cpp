/*
 * Decodes UTF-8 into code points and encodes 16-bit units as UTF-8. The decoder without an end
 * pointer checks nothing, while the one with an end validates the sequence and returns -1 for
 * malformed text. decodeUtf8Unchecked() uses the first, but tests that a sequence fits before
 * reading it. Encoding treats units singly, so surrogate pairs are not combined.
 */
#include "rv/Utf8Util.h"

namespace Rv {

// In a lead byte from 0xC0 up, a clear bit 0x20 means two bytes, a set bit 0x10 four, and
// otherwise three. The bytes E2 82 AC give 0x20AC.
s32 Utf8Util::getAndAdvance(const char*& p) {
  const u8 lead = static_cast<u8>(*p);
  if (lead < 0x80) {
    ++p;
    return lead;
  }
  const u8* q = reinterpret_cast<const u8*>(p);
  if (!(lead & 0x20)) {
    p += 2;
    return ((lead & 0x1F) << 6) | (q[1] & 0x3F);
  }
  if (lead & 0x10) {
    p += 4;
    return ((lead & 0x07) << 18) | ((q[1] & 0x3F) << 12) | ((q[2] & 0x3F) << 6) | (q[3] & 0x3F);
  }
  p += 3;
  return (((lead & 0x0F) << 12) | ((q[1] & 0x3F) << 6) | (q[2] & 0x3F)) & 0xFFFF;
}

// Except at the end, p moves even when -1 is returned, so a caller can go on after an error. A
// byte that fails the continuation test is consumed too.
s32 Utf8Util::getAndAdvance(const char*& p, const char* end) {
  if (p >= end) return -1;
  const u8 lead = static_cast<u8>(*p++);
  if (lead < 0x80) return lead;
  // 0x80 to 0xBF are continuation bytes, which cannot start a sequence.
  if (lead < 0xC0 || lead >= 0xF8) return -1;
  s32 length;
  s32 value;
  if (!(lead & 0x20)) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead & 0x10) {
    length = 4;
    value = lead & 0x07;
  } else {
    length = 3;
    value = lead & 0x0F;
  }
  for (s32 i = 1; i < length; ++i) {
    if (p >= end) return -1;
    const u8 next = static_cast<u8>(*p++);
    if ((next & 0xC0) != 0x80) return -1;
    value = (value << 6) | (next & 0x3F);
  }
  switch (length) {
    case 2:
      // Rejects overlong forms: C0 80 would decode to 0, which belongs in a single byte.
      return value < 0x80 ? -1 : value;
    case 3:
      return value < 0x800 ? -1 : value;
    default:
      return (value < 0x10000 || value > 0x10FFFF) ? -1 : value;
  }
}

namespace {

char* put(u16 unit, char* out) {
  if (unit < 0x80) {
    *out++ = static_cast<char>(unit);
  } else if (unit < 0x800) {
    *out++ = static_cast<char>(0xC0 | (unit >> 6));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (unit >> 12));
    *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  return out;
}

}  // namespace

// Returns -1 as soon as one unit does not fit, whereas encodeWhole() stops before that unit and
// returns the bytes written so far.
s32 Utf8Util::encode(const u16* units, s32 count, char* out, s32 capacity) {
  s32 written = 0;
  for (s32 i = 0; i < count; ++i) {
    const s32 n = encodedLength(units[i]);
    if (written + n > capacity) return -1;
    put(units[i], out + written);
    written += n;
  }
  return written;
}

s32 Utf8Util::encodeWhole(const u16* units, s32 count, char* out, s32 capacity) {
  s32 written = 0;
  for (s32 i = 0; i < count; ++i) {
    const s32 n = encodedLength(units[i]);
    if (written + n > capacity) break;
    put(units[i], out + written);
    written += n;
  }
  return written;
}

s32 Utf8Util::encodedSize(const u16* units, s32 count) {
  s32 size = 0;
  for (s32 i = 0; i < count; ++i) size += encodedLength(units[i]);
  return size;
}

}  // namespace Rv

#include "rv/EmbeddedUcs2.h"

namespace Rv::detail {

s32 decodeUtf8Unchecked(const char* utf8, s32 length, u16* out, s32 capacity) {
  if (!utf8 || length <= 0) return 0;
  const char* p = utf8;
  const char* const end = utf8 + length;
  s32 count = 0;
  while (count < capacity && p < end) {
    // A sequence cut off by the end is dropped, since the decoder below would read past it.
    if (Utf8Util::advance(p) > end - p) break;
    out[count++] = static_cast<u16>(Utf8Util::getAndAdvance(p));
  }
  return count;
}

}  // namespace Rv::detail
