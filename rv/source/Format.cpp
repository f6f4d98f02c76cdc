/*
 * Prints numbers, floats, pointers and text, alone or through patterns with placeholders.
 * walkPattern() cuts a pattern into literal runs and parameter indices, and each parameter prints
 * itself to the stream. The print8 overloads hold the formatting for 8-bit output; the UCS-2 side
 * mostly runs them through a widening stream, while UCS-2 text has its own path. formatInto and
 * formatUcs2Into direct the same printing into an array and report whether it fitted.
 */
#include "rv/Format.h"

#include "rv/ArrayOutputStream.h"
#include "rv/IString.h"
#include "rv/Utf8Util.h"

#include "NumberText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Rv {

namespace {

// --- Numbers.

// Writes the digits of magnitude in the given radix backwards from end;
// returns the first digit.
char* digitsBackwards(u64 magnitude, u32 radix, char* end) {
  static const char digits[] = "0123456789abcdef";
  char* p = end;
  // The test comes last so that 0 still gives one digit; 255 in radix 16 gives ff.
  do {
    *--p = digits[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  return p;
}

void writeNumber(OutputStream& out, bool negative, u64 magnitude, u32 radix, s32 width, s32 alignment) {
  // Room for the 64 binary digits of a u64 and a sign.
  char text[72];
  char* const end = text + sizeof text;
  char* first = digitsBackwards(magnitude, radix, end);
  if (negative) *--first = '-';
  const s32 length = static_cast<s32>(end - first);
  // A negative width means no padding, and a number longer than its width is never cut.
  if (width < 0 || width <= length) {
    out.writeSafe(first, length);
    return;
  }
  const s32 pad = width - length;
  // The sign is part of the padded text: -5 in width 4 with alignZeros prints 00-5.
  const char padByte = alignment == alignZeros ? '0' : ' ';
  const bool padFirst = alignment == alignZeros || alignment == alignRight;
  if (width <= 1024) {
    // The whole number in one write.
    char line[1024];
    if (padFirst) {
      std::memset(line, padByte, static_cast<std::size_t>(pad));
      std::memcpy(line + pad, first, static_cast<std::size_t>(length));
    } else {
      std::memcpy(line, first, static_cast<std::size_t>(length));
      std::memset(line + length, padByte, static_cast<std::size_t>(pad));
    }
    out.writeSafe(line, width);
    return;
  }
  // Too wide for the line buffer, so the padding is streamed by fill() instead.
  if (padFirst) out.fill(padByte, pad);
  out.writeSafe(first, length);
  if (!padFirst) out.fill(padByte, pad);
}

// The negation is done in unsigned arithmetic because the lowest s64 has no positive counterpart;
// it gives 2^63 here.
u64 magnitudeOf(s64 value) { return value < 0 ? 0ull - static_cast<u64>(value) : static_cast<u64>(value); }

// --- UCS-2 output helpers.

void writeUnits(OutputStream& out, const u16* units, s32 count) {
  // Counts are in units but writeSafe() takes bytes, hence the factor 2.
  if (count > 0) out.writeSafe(units, 2 * count);
}

void fillUnits(OutputStream& out, u16 unit, s32 count) {
  u16 chunk[256];
  // Only as much of the chunk is set as the first write needs; 600 units go out as 256, 256 and
  // 88.
  for (s32 i = 0; i < 256 && i < count; ++i) chunk[i] = unit;
  while (count > 0) {
    const s32 n = count < 256 ? count : 256;
    writeUnits(out, chunk, n);
    count -= n;
  }
}

// --- Floats.

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True for "%" [-+ #0]* digits? ("." digits?)? "l"? [aAeEfFgG] and nothing
// else: the conversions that print one double and read nothing more.
bool isFloatConversion(const char* text) {
  const char* p = text;
  if (*p++ != '%') return false;
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
  while (isDigit(*p)) ++p;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p;
  }
  if (*p == 'l') ++p;
  // strchr also finds the terminating zero, so the end of the text needs its own test. The check
  // below then refuses anything after the conversion letter.
  if (!std::strchr("aAeEfFgG", *p) || *p == '\0') return false;
  return p[1] == '\0';
}

// A field's width or precision is held to what the 127 characters a float
// prints to can show: more would only be cut, after snprintf had built
// every digit (%.99999999e is 10^8 of them).
constexpr int kMaxFloatField = 127;

// The conversion of a float, isFloatConversion's, with its width and
// precision held to kMaxFloatField; into `out`, of at least 24 bytes.
void boundedFloatConversion(const char* conversion, char* out) {
  const char* p = conversion;
  char* o = out;
  *o++ = *p++;  // '%'
  while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') *o++ = *p++;
  // Reads a run of digits and writes its bounded value. A precision without digits becomes 0,
  // which means the same to printf: "%8.300f" turns into "%8.127f" and "%5.f" into "%5.0f".
  auto field = [&]() {
    int value = 0;
    for (; isDigit(*p); ++p) {
      value = value * 10 + (*p - '0');
      // Clamping at each digit also keeps the value from overflowing, as it never exceeds 127 * 10
      // + 9 before the clamp.
      if (value > kMaxFloatField) value = kMaxFloatField;
    }
    // Size 4 holds three digits and a zero; the next character overwrites that zero.
    o += std::snprintf(o, 4, "%d", value);
  };
  if (isDigit(*p)) field();
  if (*p == '.') {
    *o++ = *p++;
    field();
  }
  while (*p) *o++ = *p++;
  *o = '\0';
}

}  // namespace

// The pattern comes without its '%': 8.3f is stored as %8.3f. Characters past the tenth are
// dropped, and the content is checked only when the float is printed.
void ffloat::setPattern(const PureString& pattern) {
  conversion[0] = '%';
  s32 n = pattern.length();
  if (n > 10) n = 10;
  if (n < 0) n = 0;
  if (n > 0) std::memcpy(conversion + 1, pattern.data(), static_cast<std::size_t>(n));
  conversion[1 + n] = '\0';
}

namespace detail {

fstring cText(const char* text, std::size_t n) {
  if (!text) return fstring(nullptr, 0, -1, alignRight);
  // An n with all bits set means that the text is zero-terminated; any other n is an upper bound,
  // and the text may lack a terminator.
  const std::size_t length = n == ~std::size_t(0) ? std::strlen(text) : strnlen(text, n);
  return fstring(text, static_cast<s32>(length), -1, alignRight);
}

// Numbers and the other 8-bit records.
void print8(OutputStream& out, const fs32& v) {
  // Hexadecimal shows sign and magnitude, not two's complement: -255 prints as -ff.
  writeNumber(out, v.value < 0, magnitudeOf(v.value), v.base == 10 ? 10u : 16u, v.width, v.alignment);
}
void print8(OutputStream& out, const fu32& v) {
  // Only this record has a binary form, used for a base other than 10 and 16.
  writeNumber(out, false, v.value, v.base == 10 ? 10u : (v.base == 16 ? 16u : 2u), v.width, v.alignment);
}
void print8(OutputStream& out, const fs64& v) {
  writeNumber(out, v.value < 0, magnitudeOf(v.value), v.base == 10 ? 10u : 16u, v.width, v.alignment);
}
void print8(OutputStream& out, const fu64& v) {
  writeNumber(out, false, v.value, v.base == 10 ? 10u : 16u, v.width, v.alignment);
}

void print8(OutputStream& out, const ffloat& v) {
  // This one NaN is recognized by its bits, because a NaN compares unequal even to itself.
  u32 bits;
  std::memcpy(&bits, &v.value, sizeof bits);
  if (bits == 0x7F800001u) {
    out.writeSafe("specNaN", 7);
    return;
  }
  char conversion[sizeof v.conversion];
  std::memcpy(conversion, v.conversion, sizeof conversion);
  // isFloatConversion() reads up to a zero byte, so the copy is given one whatever the record
  // holds.
  conversion[sizeof conversion - 1] = '\0';
  char bounded[24];
  // A conversion that fails the check is replaced by plain %f. Passed on, it could make snprintf
  // read arguments that are not there.
  const char* format = "%f";
  if (isFloatConversion(conversion)) {
    boundedFloatConversion(conversion, bounded);
    format = bounded;
  }
  char text[kMaxFloatField + 1];
  int n;
  {
    // snprintf takes its decimal point from the locale, so the call has to stay inside this scope.
    ScopedCLocale cLocale;
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    n = std::snprintf(text, sizeof text, format, static_cast<double>(v.value));
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  }
  if (n < 0) return;
  // snprintf returns the length the full text would have had, which can exceed the buffer; only
  // the 127 characters stored may be written.
  if (n > static_cast<int>(sizeof text) - 1) n = static_cast<int>(sizeof text) - 1;
  out.writeSafe(text, n);
}

void print8(OutputStream& out, const fchar& v) { out.writeSafe(&v.value, 1); }

void print8(OutputStream& out, const fpointer& v) {
  out.writeSafe("0x", 2);
  // Eight digits are the minimum: 0x1234 prints as 0x00001234, and longer addresses print in full.
  writeNumber(out, false, static_cast<u64>(reinterpret_cast<std::uintptr_t>(v.value)), 16u, 8, alignZeros);
}

void print8(OutputStream& out, const fstring& v) {
  // A null text or a negative length prints as empty text, though a width still pads it.
  const s32 length = v.text && v.length > 0 ? v.length : 0;
  if (v.width < 0) {
    if (length > 0) out.writeSafe(v.text, length);
    return;
  }
  const s32 pad = v.width > length ? v.width - length : 0;
  if (v.alignment == alignRight) {
    if (pad > 0) out.fill(' ', pad);
    if (length > 0) out.writeSafe(v.text, length);
  } else if (v.alignment == alignLeft) {
    if (length > 0) out.writeSafe(v.text, length);
    if (pad > 0) out.fill(' ', pad);
  }
}

void print8(OutputStream& out, const fucs2& v) {
  const s32 length = v.text && v.length > 0 ? v.length : 0;
  char chunk[128];
  if (v.width < 0) {
    for (s32 done = 0; done < length;) {
      const s32 n = length - done < 128 ? length - done : 128;
      for (s32 i = 0; i < n; ++i) {
        const u16 unit = v.text[done + i];
        // Units outside ASCII have no single-byte form and print as '*'.
        chunk[i] = unit > 127 ? '*' : static_cast<char>(unit);
      }
      out.writeSafe(chunk, n);
      done += n;
    }
    return;
  }
  // With a width set, alignments other than left and right print nothing.
  if (v.alignment != alignLeft && v.alignment != alignRight) return;
  const s32 pad = v.width > length ? v.width - length : 0;
  if (v.alignment == alignRight && pad > 0) out.fill(' ', pad);
  for (s32 done = 0; done < length;) {
    const s32 n = length - done < 128 ? length - done : 128;
    for (s32 i = 0; i < n; ++i) chunk[i] = static_cast<char>(v.text[done + i]);
    out.writeSafe(chunk, n);
    done += n;
  }
  if (v.alignment == alignLeft && pad > 0) out.fill(' ', pad);
}

// UCS-2 output: the 8-bit forms widened, except for UCS-2 text.
#define RV_WIDENED_PRINTERS(Type)                                     \
  void printUcs2(OutputStream& out, const Type& value) {              \
    CharToUcs2_OutputStream_OutputStreamWrapper wide(out);            \
    print8(wide, value);                                              \
  }                                                                   \
  void printUcs2(BufferedOutputStream& out, const Type& value) {      \
    CharToUcs2_BufferedOutputStream_OutputStreamWrapper wide(out);    \
    print8(wide, value);                                              \
  }
// Each use defines two overloads, one for each stream class, so a new 8-bit record needs a print8
// above and a line here.
RV_WIDENED_PRINTERS(fs32)
RV_WIDENED_PRINTERS(fu32)
RV_WIDENED_PRINTERS(fs64)
RV_WIDENED_PRINTERS(fu64)
RV_WIDENED_PRINTERS(ffloat)
RV_WIDENED_PRINTERS(fchar)
RV_WIDENED_PRINTERS(fpointer)
RV_WIDENED_PRINTERS(fstring)
#undef RV_WIDENED_PRINTERS

void printUcs2(OutputStream& out, const fucs2& v) {
  const s32 length = v.text && v.length > 0 ? v.length : 0;
  if (v.width < 0) {
    writeUnits(out, v.text, length);
    return;
  }
  const s32 pad = v.width > length ? v.width - length : 0;
  if (v.alignment == alignRight) {
    fillUnits(out, ' ', pad);
    writeUnits(out, v.text, length);
  } else if (v.alignment == alignLeft) {
    writeUnits(out, v.text, length);
    fillUnits(out, ' ', pad);
  }
}

void printUcs2(BufferedOutputStream& out, const fucs2& v) {
  BufferedOutputStream_OutputStreamWrapper plain(out);
  printUcs2(plain, v);
}

}  // namespace detail

// The object arrives as an untyped pointer, so the caller must have paired it with this
// specialization; the cast checks nothing.
void PrintObject<IString>::print(OutputStream& out, const void* object) {
  detail::print8(out, fstring(static_cast<const IString*>(object)->view()));
}
void PrintObject<IString>::printUcs2(OutputStream& out, const void* object) {
  detail::printUcs2(out, fstring(static_cast<const IString*>(object)->view()));
}
void PrintObject<IString>::printUcs2(BufferedOutputStream& out, const void* object) {
  detail::printUcs2(out, fstring(static_cast<const IString*>(object)->view()));
}

// --- The formatters.

namespace {

// Walks a pattern of 8-bit or 16-bit units. Literal runs go to literal(),
// placeholders to parameter(index); an index without a parameter prints
// nothing.
template <class Unit, class Literal, class Parameter>
void walkPattern(const Unit* p, s32 n, s32 count, Literal&& literal, Parameter&& parameter) {
  // %n takes the next parameter, and a number picks one counted from 1. The number also moves the
  // counter, so with three parameters "%2% %n" prints the second and the third.
  if (!p || n <= 0) return;
  const Unit percent = '%';
  const auto emit = [&](s32 index) {
    // Covers %0 as well: it gives index -1, prints nothing and sets the counter back, so the next
    // %n takes the first parameter.
    if (index >= 0 && index < count) parameter(index);
  };
  s32 counter = -1;
  s32 i = 0;
  while (i < n) {
    s32 j = i;
    while (j < n && p[j] != percent) ++j;
    if (j > i) literal(p + i, j - i);
    if (j >= n) break;
    if (j + 1 >= n) {  // a '%' that ends the pattern stays
      literal(p + j, 1);
      break;
    }
    const Unit c = p[j + 1];
    if (c == 'n') {
      emit(++counter);
      i = j + 2;
    } else if (c == percent) {
      literal(p + j, 1);
      i = j + 2;
    } else if (c >= '0' && c <= '9') {
      s32 k = 0;
      s32 q = j + 1;
      // All digits are consumed, but k stops growing at 100000000, so it stays below 10^9 and
      // cannot overflow.
      for (; q < n && p[q] >= '0' && p[q] <= '9'; ++q)
        if (k < 100000000) k = k * 10 + static_cast<s32>(p[q] - '0');
      emit(k - 1);
      counter = k - 1;
      // The closing '%' lets a digit follow: "%1%0" prints the first parameter and a 0. It is
      // always consumed, so in "%1%n" the n is literal, and "%1%%n" is needed for another
      // placeholder.
      if (q < n && p[q] == percent) ++q;  // the terminator of the number
      i = q;
    } else {  // not a placeholder: the '%' prints as it stands
      literal(p + j, 1);
      // Only the '%' is consumed; the character after it starts the next run.
      i = j + 1;
    }
  }
}

// Widens an 8-bit pattern (signed bytes): 1025 units inline, heap beyond.
class WidenedPattern {
 public:
  explicit WidenedPattern(const PureString& pattern) {
    const s32 n = pattern.data() && pattern.length() > 0 ? pattern.length() : 0;
    u16* target = m_inline;
    if (n > static_cast<s32>(sizeof m_inline / sizeof m_inline[0])) target = m_heap = new u16[static_cast<std::size_t>(n)];
    for (s32 i = 0; i < n; ++i) target[i] = widenByte(pattern[i]);
    // A null pattern stays a null view, which walkPattern() skips.
    m_view = PureUcs2(pattern.data() ? target : nullptr, n);
  }
  ~WidenedPattern() { delete[] m_heap; }
  // The view may point into this object's own array, so a copy would refer to the wrong buffer.
  WidenedPattern(const WidenedPattern&) = delete;
  WidenedPattern& operator=(const WidenedPattern&) = delete;
  const PureUcs2& view() const { return m_view; }

 private:
  u16 m_inline[1025];
  u16* m_heap = nullptr;
  PureUcs2 m_view;
};

}  // namespace

// Without parameters the pattern is written as it stands: "%n" and "%%" are not interpreted.
void print(OutputStream& out, const PureString& pattern) {
  if (pattern.data() && pattern.length() > 0) out.writeSafe(pattern.data(), pattern.length());
}

void print(OutputStream& out, const PureUcs2& pattern) {
  if (pattern.data()) writeUnits(out, pattern.data(), pattern.length());
}

void print(OutputStream& out, const PureString& pattern, s32 count, const FormatParameter* parameters) {
  walkPattern(
      pattern.data(), pattern.length(), count, [&](const char* text, s32 n) { out.writeSafe(text, n); },
      [&](s32 index) { parameters[index].print(out); });
}

void print(OutputStream& out, const PureUcs2& pattern, s32 count, const FormatParameter_Ucs2* parameters) {
  walkPattern(
      pattern.data(), pattern.length(), count, [&](const u16* units, s32 n) { writeUnits(out, units, n); },
      [&](s32 index) { parameters[index].printUcs2(out); });
}

namespace detail {

s32 formatInto(char* out, s32 capacity, const PureString& pattern, s32 count, const FormatParameter* parameters,
               bool& fits) {
  ArrayOutputStream<StaticArrayBase<char>> stream(out, capacity);
  print(stream, pattern, count, parameters);
  // Overflow is reported through fits and not by the returned position, so callers have to test
  // the flag.
  fits = !stream.overflowed();
  return stream.position();
}

s32 formatUcs2Into(u16* out, s32 capacity, const PureUcs2& pattern, s32 count, const FormatParameter_Ucs2* parameters,
                   bool& fits) {
  ArrayOutputStream<StaticArrayBase<u16>> stream(out, capacity);
  print(stream, pattern, count, parameters);
  fits = !stream.overflowed();
  return stream.position();
}

s32 formatUcs2Into(u16* out, s32 capacity, const PureString& pattern8, s32 count, const FormatParameter_Ucs2* parameters,
                   bool& fits) {
  // The widened text lives in this local, which must outlast the call that reads its view.
  WidenedPattern wide(pattern8);
  return formatUcs2Into(out, capacity, wide.view(), count, parameters, fits);
}

}  // namespace detail

}  // namespace Rv
