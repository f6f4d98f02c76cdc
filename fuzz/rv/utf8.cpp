// UTF-8 readers over arbitrary bytes: the checked decoder, Rv::Ucs2::set,
// the stream's read_utf8 and readLine_utf8, and the bounded inline
// conversions. They must stay inside the input, agree with one another, and
// never produce a value outside their range.
#include "rv/EmbeddedString.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/MemoryInputStream.h"
#include "rv/String.h"
#include "rv/Ucs2.h"
#include "rv/Utf8Util.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const char* const begin = reinterpret_cast<const char*>(data);
  const char* const end = begin + size;

  // The checked decoder: always advances, never past the end.
  std::vector<s32> points;
  for (const char* p = begin; p < end;) {
    const char* before = p;
    const s32 c = Rv::Utf8Util::getAndAdvance(p, end);
    check(p > before && p <= end && p - before <= 4);
    check(c >= -1 && c <= 0x10FFFF);
    points.push_back(c);
  }

  // Ucs2::set succeeds exactly when every code point fits in 16 bits, and
  // otherwise keeps the previous content.
  bool allUnits = true;
  for (s32 c : points) allUnits = allUnits && c >= 0 && c <= 0xFFFF;
  Rv::Ucs2 text("keep");
  const bool set = text.set(begin, static_cast<s32>(size));
  check(set == allUnits);
  if (set) {
    check(text.length() == static_cast<s32>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) check(text[static_cast<s32>(i)] == points[i]);
    // Encoding the units again gives the input back.
    std::vector<char> again(static_cast<size_t>(Rv::Utf8Util::encodedSize(text.data(), text.length())) + 1);
    const s32 n = Rv::Utf8Util::encode(text.data(), text.length(), again.data(), static_cast<s32>(again.size()));
    check(n == static_cast<s32>(size) && Rv::PureString(again.data(), n) == Rv::PureString(begin, n));
  } else {
    check(text.length() == 4 && text[0] == 'k');
  }

  // The stream reader sees the same code points.
  {
    Rv::MemoryInputStream stream(data, static_cast<s32>(size));
    s32 c;
    size_t i = 0;
    while (stream.read_utf8(c)) {
      check(i < points.size() && c == points[i]);
      ++i;
    }
    check(i == points.size());
  }

  // Lines: a line feed ends each; no unit is a line feed or a carriage
  // return, and nothing is stored beyond the maximum.
  {
    Rv::MemoryInputStream stream(data, static_cast<s32>(size));
    const s32 max = size > 0 ? data[0] % 40 : 0;
    Rv::Ucs2 line;
    s32 lines = 0;
    while (stream.readLine_utf8(line, max)) {
      check(line.length() <= max && !line.isNull());
      for (s32 i = 0; i < line.length(); ++i) check(line[i] != '\n' && line[i] != '\r');
      check(++lines <= static_cast<s32>(size));
    }
    check(stream.position() == static_cast<s64>(size));
  }

  // Inline conversions stay within their capacity.
  Rv::EmbeddedUcs2<16> inlineUnits;
  inlineUnits.setAsUtf8(begin, static_cast<s32>(size));
  check(inlineUnits.count() >= 0 && inlineUnits.count() <= 16);
  Rv::EmbeddedString<8> inlineBytes;
  inlineBytes.setAsUtf8(inlineUnits.view());
  check(inlineBytes.count() >= 0 && inlineBytes.count() <= 8);
  Rv::Ucs2 decoded;
  check(decoded.set(inlineBytes.view()));  // whole sequences only
  return 0;
}
