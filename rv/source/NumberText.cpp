/*
 * Turns unterminated text into numbers without regard to the process locale. scanInteger() reads
 * sign, base and magnitude into an IntegerScan, and the integer conversions then fit that to a
 * width, clamping or wrapping as the C functions do. Floating-point text goes to strtod_l and
 * strtof_l with one shared locale object, by way of a terminated copy.
 */
#include "NumberText.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Rv::detail {

locale_t cLocale() {
  // Made once on first use and kept for the rest of the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

namespace {

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Higher than the bases in use, so it ends the digits.
  return 99;
}

// A terminated copy of a view for the C conversions: inline for short
// texts, on the heap beyond; a view that already ends in a NUL is used as
// it is.
class TerminatedCopy {
 public:
  TerminatedCopy(const char* text, s32 length) {
    if (length > 0 && text[length - 1] == '\0') {
      m_text = text;
      return;
    }
    char* target = m_inline;
    // 511 bytes still fit inline with the terminator; 512 go to the heap.
    if (length >= static_cast<s32>(sizeof m_inline)) {
      m_heap = new char[static_cast<std::size_t>(length) + 1];
      target = m_heap;
    }
    if (length > 0) std::memcpy(target, text, static_cast<std::size_t>(length));
    target[length > 0 ? length : 0] = '\0';
    m_text = target;
  }
  ~TerminatedCopy() { delete[] m_heap; }
  TerminatedCopy(const TerminatedCopy&) = delete;
  TerminatedCopy& operator=(const TerminatedCopy&) = delete;

  const char* text() const { return m_text; }

 private:
  char m_inline[512];
  char* m_heap = nullptr;
  const char* m_text = nullptr;
};

}  // namespace

IntegerScan scanInteger(const char* text, s32 length) {
  IntegerScan scan;
  if (!text || length <= 0) return scan;
  s32 i = 0;
  while (i < length && isCSpace(text[i])) ++i;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    scan.negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < length && text[i] == '0') {
    // "0x" counts as a prefix only when a hexadecimal digit follows;
    // otherwise the 0 alone is the number.
    if (i + 2 < length && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitValue(text[i + 2]) < 16) {
      // 0x1F scans from the 1 and gives 31 with 4 bytes used. 0xg takes the octal branch and gives
      // 0 with 1 byte used.
      base = 16;
      i += 2;
    } else {
      base = 8;
    }
  }
  const s32 digitsStart = i;
  const u64 limit = ~u64(0);
  while (i < length) {
    const int d = digitValue(text[i]);
    if (d >= base) break;
    if (!scan.overflow) {
      // Tested before multiplying, as u64 would wrap. In base 10, 1844674407370955161 can still
      // take a 5 but not a 6. Digits after an overflow are still consumed.
      if (scan.magnitude > (limit - static_cast<u64>(d)) / static_cast<u64>(base)) {
        scan.overflow = true;
        scan.magnitude = limit;
      } else {
        scan.magnitude = scan.magnitude * static_cast<u64>(base) + static_cast<u64>(d);
      }
    }
    ++i;
  }
  if (i == digitsStart) return IntegerScan{};  // no digits: nothing used
  scan.consumed = i;
  return scan;
}

s32 toS32(const IntegerScan& scan) {
  if (scan.negative) {
    if (scan.overflow || scan.magnitude > 0x80000000ull) return static_cast<s32>(0x80000000u);
    // Negated as unsigned, since the magnitude 0x80000000 has no positive s32. 5 becomes
    // 0xFFFFFFFB, which is -5.
    return static_cast<s32>(static_cast<u32>(0u - static_cast<u32>(scan.magnitude)));
  }
  if (scan.overflow || scan.magnitude > 0x7FFFFFFFull) return 0x7FFFFFFF;
  return static_cast<s32>(scan.magnitude);
}

u32 toU32(const IntegerScan& scan) {
  if (scan.overflow || scan.magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  const u32 value = static_cast<u32>(scan.magnitude);
  // A minus sign wraps the value, as with strtoul: -1 gives 4294967295.
  return scan.negative ? 0u - value : value;
}

s64 toS64(const IntegerScan& scan) {
  if (scan.negative) {
    if (scan.overflow || scan.magnitude > 0x8000000000000000ull) return static_cast<s64>(0x8000000000000000ull);
    return static_cast<s64>(0ull - scan.magnitude);
  }
  if (scan.overflow || scan.magnitude > 0x7FFFFFFFFFFFFFFFull) return 0x7FFFFFFFFFFFFFFFll;
  return static_cast<s64>(scan.magnitude);
}

u64 toU64(const IntegerScan& scan) {
  if (scan.overflow) return ~0ull;
  return scan.negative ? 0ull - scan.magnitude : scan.magnitude;
}

f64 parseDouble(const char* text, s32 length, s32& consumed) {
  consumed = 0;
  if (!text || length <= 0) return 0.0;
  TerminatedCopy copy(text, length);
  char* end = nullptr;
  const f64 value = strtod_l(copy.text(), &end, cLocale());
  // White space skipped in front counts as used; 0 means that no number was found.
  consumed = static_cast<s32>(end - copy.text());
  return value;
}

f32 parseFloat(const char* text, s32 length, s32& consumed) {
  consumed = 0;
  if (!text || length <= 0) return 0.0f;
  TerminatedCopy copy(text, length);
  char* end = nullptr;
  // strtof_l rounds once, while going through f64 could round twice.
  const f32 value = strtof_l(copy.text(), &end, cLocale());
  consumed = static_cast<s32>(end - copy.text());
  return value;
}

}  // namespace Rv::detail
