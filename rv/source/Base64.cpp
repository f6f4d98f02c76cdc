/*
 * Encodes bytes as padded Base64 text, optionally broken into lines by CR LF. The exact output
 * size is computed first and the string is then filled through a raw pointer, so the size formula
 * and the loop must place the same number of breaks.
 */
#include "rv/Base64.h"

#include "rv/Unreachable.h"

namespace Rv {

String getBase64Encoded(const void* data, s32 length, s32 lineLength) {
  if (!data || length <= 0) return String();
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const u8* in = static_cast<const u8*>(data);
  const s64 groups = (static_cast<s64>(length) + 2) / 3;
  const s64 characters = groups * 4;
  // A line ends after the first group that reaches lineLength characters.
  s64 breaks = 0;
  // lineLength is rounded up to whole groups of four characters: 10 allows 3 groups a line, so 7
  // groups need (7 - 1) / 3 = 2 breaks. The - 1 avoids a break after the last group.
  if (lineLength > 0) breaks = (groups - 1) / ((static_cast<s64>(lineLength) + 3) / 4);
  if (characters + 2 * breaks > 0x7FFFFFFF) unreachable("Base64 text longer than 2^31 - 1 bytes");
  String out;
  out.allocate(static_cast<s32>(characters + 2 * breaks));
  char* p = out.writableData();
  s32 onLine = 0;
  for (s32 i = 0; i < length; i += 3) {
    if (lineLength > 0 && onLine >= lineLength) {
      *p++ = '\r';
      *p++ = '\n';
      onLine = 0;
    }
    const s32 n = length - i < 3 ? length - i : 3;
    // Missing bytes count as zero bits: the single byte 0x4D becomes "TQ==".
    const u32 bits = (u32(in[i]) << 16) | (n > 1 ? u32(in[i + 1]) << 8 : 0u) | (n > 2 ? u32(in[i + 2]) : 0u);
    *p++ = alphabet[(bits >> 18) & 63];
    *p++ = alphabet[(bits >> 12) & 63];
    *p++ = n > 1 ? alphabet[(bits >> 6) & 63] : '=';
    *p++ = n > 2 ? alphabet[bits & 63] : '=';
    onLine += 4;
  }
  return out;
}

}  // namespace Rv
