#pragma once
// IEEE half-precision floats.
#include "rv/Types.h"

#include <bit>

namespace Rv {

// The single-precision float with the same value as the half h: the sign is
// kept, infinities and NaNs keep their mantissa, denormal halves become
// normal singles and zero stays zero.
constexpr float halfToFloat(u16 h) {
  u32 sign = u32(h & 0x8000u) << 16;
  u32 exponent = (h >> 10) & 0x1Fu;
  u32 mantissa = h & 0x3FFu;
  if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
  if (exponent == 0) {
    if (mantissa == 0) return std::bit_cast<float>(sign);
    // A denormal: mantissa x 2^-24. Shift its leading bit up to the hidden
    // bit position, lowering the exponent by one per shift.
    u32 e = 113;  // 1 - 15 + 127, the exponent of the hidden bit position
    while ((mantissa & 0x400u) == 0) {
      mantissa <<= 1;
      --e;
    }
    return std::bit_cast<float>(sign | (e << 23) | ((mantissa & 0x3FFu) << 13));
  }
  return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

}  // namespace Rv
