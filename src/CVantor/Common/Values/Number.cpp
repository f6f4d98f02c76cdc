/*
 * Supplies the arithmetic behind the number slots, the state a number shows to other objects, and
 * the registration of the number classes. Integer sums run through u64, where overflow is defined,
 * and results come back as s64. The slots turn away a zero divisor before they call Div or Mod,
 * which do not test for it.
 */
#include "Values/Number.h"

#include "Engine/VTHotseat.h"
#include "Engine/VTUtil.h"

#include <cmath>

namespace NumberMath {

s64 Add(s64 a, s64 b) { return static_cast<s64>(static_cast<u64>(a) + static_cast<u64>(b)); }
s64 Sub(s64 a, s64 b) { return static_cast<s64>(static_cast<u64>(a) - static_cast<u64>(b)); }
s64 Mul(s64 a, s64 b) { return static_cast<s64>(static_cast<u64>(a) * static_cast<u64>(b)); }

s64 Truncate(f32 value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly a float; everything from it up saturates.
  if (value >= 9223372036854775808.0f) return INT64_MAX;
  if (value <= -9223372036854775808.0f) return INT64_MIN;
  return static_cast<s64>(value);
}

// The floats keep 24 significant bits, so 16777217 pow 1 gives 16777216; 2 pow -1 is 0.5 and
// truncates to 0.
s64 Pow(s64 a, s64 b) { return Truncate(std::pow(static_cast<f32>(a), static_cast<f32>(b))); }

s64 Div(s64 a, s64 b) {
  if (b == -1) return Sub(0, a);  // -2^63 / -1 wraps to -2^63
  return a / b;
}

s64 Mod(s64 a, s64 b) {
  // Every remainder by -1 is 0, while -2^63 % -1 is undefined in C++.
  if (b == -1) return 0;
  return a % b;
}

f32 Add(f32 a, f32 b) { return a + b; }
f32 Sub(f32 a, f32 b) { return a - b; }
f32 Mul(f32 a, f32 b) { return a * b; }
f32 Pow(f32 a, f32 b) { return std::pow(a, b); }
f32 Div(f32 a, f32 b) { return a / b; }
f32 Mod(f32 a, f32 b) { return std::fmod(a, b); }

}  // namespace NumberMath

VT_REGISTER(NumberBase, "NumberBase") {}
VT_REGISTER(NumberBaseINT, "NumberBaseINT") {}
VT_REGISTER(NumberBaseFLOAT, "NumberBaseFLOAT") {}

template <class V>
s32 NumberVariable<V>::GetState() {
  if constexpr (std::is_same_v<V, s64>) {
    // 2^32 + 5 reads as 5.
    return static_cast<s32>(static_cast<u32>(static_cast<u64>(m_Number)));
  } else {
    return ::Round(m_Number);
  }
}

template <class V>
bool NumberVariable<V>::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(this->GetEngine(), property, m_skipHotseat);
}

template class NumberVariable<s64>;
template class NumberVariable<f32>;

VT_REGISTER(IntNumber, "IntNumber") { RegisterNumber(r); }
VT_REGISTER(FloatNumber, "FloatNumber") { RegisterNumber(r); }
