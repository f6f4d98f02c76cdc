// The number-to-text casts over arbitrary format texts (a table's string
// table supplies them): the first 8 bytes are the value, the rest the
// format's UCS-2 units. Every text fits 2048 units, and a format without
// a directive comes back unchanged.
#include "Values/Casts.h"

#include "Engine/VTUcs2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Same units (an empty format may have no storage at all).
bool same(const Rv::PureUcs2& a, const Rv::PureUcs2& b) {
  if (a.length() != b.length()) return false;
  for (s32 i = 0; i < a.length(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  s64 value = 0;
  std::memcpy(&value, data, sizeof value);
  std::vector<u16> units((size - 8) / 2);
  if (!units.empty()) std::memcpy(units.data(), data + 8, units.size() * 2);
  const Rv::PureUcs2 format(units.data(), static_cast<s32>(units.size()));

  const VTUcs2 integer = CastFormatInteger(format, value);
  if (integer.length() > 2048) std::abort();
  f32 x = 0.0f;
  std::memcpy(&x, data, sizeof x);
  const VTUcs2 real = CastFormatFloat(format, x);
  if (real.length() > 2048) std::abort();

  bool directive = false;
  for (s32 i = 0; i + 1 < format.length(); ++i) {
    if (format[i] == '%' && format[i + 1] != '%') directive = true;
  }
  if (!directive && format.length() <= 2048 && (!same(integer, format) || !same(real, format))) std::abort();
  return 0;
}
