#pragma once
// Locale-independent number conversions shared by the string parsers and
// the float format argument.
#include "rv/Types.h"

#include <locale.h>

namespace Rv::detail {

// The "C" locale object, for the C library's *_l conversions and for
// uselocale around formatted printing.
locale_t cLocale();

// The result of scanning an integer the way strtol and its kin do.
struct IntegerScan {
  u64 magnitude = 0;   // saturated at 2^64 - 1
  bool overflow = false;  // the magnitude did not fit in 64 bits
  bool negative = false;
  s32 consumed = 0;    // bytes used; 0 when no number was found
};

// Scans text[0, length) with automatic base: white space, sign, "0x"/"0X"
// hexadecimal, leading "0" octal, decimal otherwise.
IntegerScan scanInteger(const char* text, s32 length);

// The C conversions of the given width, from a scan.
s32 toS32(const IntegerScan& scan);
u32 toU32(const IntegerScan& scan);
s64 toS64(const IntegerScan& scan);
u64 toU64(const IntegerScan& scan);

// strtod in the "C" locale over text[0, length) (not terminated); consumed
// is set to the bytes used.
f64 parseDouble(const char* text, s32 length, s32& consumed);
f32 parseFloat(const char* text, s32 length, s32& consumed);

// Swaps the calling thread to the "C" locale for its lifetime.
class ScopedCLocale {
 public:
  ScopedCLocale() : m_previous(uselocale(cLocale())) {}
  ~ScopedCLocale() { uselocale(m_previous); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t m_previous;
};

}  // namespace Rv::detail
