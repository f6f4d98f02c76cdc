/*
 * Applies one arithmetic operation to an input x and a second operand c, for 64-bit integers and
 * for floats, and registers the math classes. Apply writes its result only when it returns
 * kOutput, so the outcome must be looked at before the result is used. Integer sums, differences
 * and products wrap at 64 bits, while integer powers go through float and are clamped to 32 bits.
 */
#include "Values/Math.h"

#include "rv/Log.h"

#include <cmath>
#include <cstring>

namespace {

Rv::Log log_math(Rv::log, "math", Rv::logNotice);

// Callers compute in u64, where overflow is defined: 2^63 - 1 plus 1 comes back as -2^63.
s64 Wrap(u64 value) { return static_cast<s64>(value); }

// Clears the sign bit directly, so -0.0 becomes 0.0, which a "less than zero" test would miss.
f32 ClearSign(f32 value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits &= 0x7FFFFFFFu;
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

// Truncating division and remainder without the trap of -2^63 / -1.
s64 Quotient(s64 a, s64 b) { return b == -1 ? Wrap(0u - static_cast<u64>(a)) : a / b; }
// Division by -1 leaves no remainder, so the shortcut gives the exact result.
s64 Remainder(s64 a, s64 b) { return b == -1 ? 0 : a % b; }

}  // namespace

namespace MathOps {

// Halves round up, so 2 to the power -1 gives 1. Float precision makes results beyond 2^24
// approximate.
s64 IntPow(s64 base, s64 exponent) {
  const f32 power = std::pow(static_cast<f32>(base), static_cast<f32>(exponent));
  const f32 rounded = std::floor(power + 0.5f);
  // Integer operands give no NaN; should one come, it counts as 0.
  if (std::isnan(rounded)) return 0;
  // The range is tested before the cast because converting a float outside s32 is undefined. 2 to
  // the power 40 gives 2147483647, as does 0 to the power -1, which is infinite.
  if (rounded < -2147483648.0f) return INT32_MIN;
  if (rounded >= 2147483648.0f) return INT32_MAX;
  return static_cast<s32>(rounded);
}

Outcome Apply(Op op, s64 x, s64 c, s64& out) {
  const u64 ux = static_cast<u64>(x);
  const u64 uc = static_cast<u64>(c);
  switch (op) {
    case kAdd: out = Wrap(ux + uc); return kOutput;
    case kSub: out = Wrap(ux - uc); return kOutput;
    // The inverse forms swap the operands: x 3 and c 10 give 7. For division and remainder the
    // zero test moves to x accordingly.
    case kInvSub: out = Wrap(uc - ux); return kOutput;
    case kMul: out = Wrap(ux * uc); return kOutput;
    case kDiv:
      if (c == 0) return kDivisionByZero;
      out = Quotient(x, c);
      return kOutput;
    case kInvDiv:
      if (x == 0) return kDivisionByZero;
      out = Quotient(c, x);
      return kOutput;
    case kPow: out = IntPow(x, c); return kOutput;
    case kInvPow: out = IntPow(c, x); return kOutput;
    case kMod:
      if (c == 0) return kDivisionByZero;
      // The remainder takes the sign of the dividend: -7 and 3 give -1.
      out = Remainder(x, c);
      return kOutput;
    case kInvMod:
      if (x == 0) return kDivisionByZero;
      out = Remainder(c, x);
      return kOutput;
    // -2^63 has no positive counterpart and wraps to itself.
    case kAbs: out = x < 0 ? Wrap(0u - ux) : x; return kOutput;
    case kLogConst: break;  // no integer logarithm
  }
  return kUnknownOperation;
}

Outcome Apply(Op op, f32 x, f32 c, f32& out) {
  switch (op) {
    case kAdd: out = x + c; return kOutput;
    case kSub: out = x - c; return kOutput;
    case kInvSub: out = c - x; return kOutput;
    case kMul: out = x * c; return kOutput;
    case kDiv:
      if (c == 0.0f) return kDivisionByZero;
      out = x / c;
      return kOutput;
    case kInvDiv:
      if (x == 0.0f) return kDivisionByZero;
      out = c / x;
      return kOutput;
    case kPow: out = std::pow(x, c); return kOutput;
    case kInvPow: out = std::pow(c, x); return kOutput;
    case kLogConst:
      // Written as a negated test so that a NaN operand is refused too. With base c 2, x 8 gives
      // 3.
      if (!(c > 0.0f && x > 0.0f)) return kUnknownOperation;
      out = static_cast<f32>(std::log(static_cast<double>(x)) / std::log(static_cast<double>(c)));
      return kOutput;
    case kMod:
      if (c == 0.0f) return kDivisionByZero;
      out = static_cast<f32>(std::fmod(static_cast<double>(x), static_cast<double>(c)));
      return kOutput;
    case kInvMod:
      if (x == 0.0f) return kDivisionByZero;
      out = static_cast<f32>(std::fmod(static_cast<double>(c), static_cast<double>(x)));
      return kOutput;
    case kAbs: out = ClearSign(x); return kOutput;
  }
  return kUnknownOperation;
}

}  // namespace MathOps

template <class V>
void MathNumberOperand<V>::ReportMissing() {
  // Limits the warning to the first call, so an object triggered repeatedly does not fill the log.
  if (m_reported) return;
  m_reported = true;
  log_math.write(Rv::logWarning, "%n %n: no number (\"number\"); its operations emit nothing", GetDesc()->name,
                 GetName());
}

template class MathNumberOperand<s64>;
template class MathNumberOperand<f32>;

VT_REGISTER(BaseMathINT, "BaseMathINT") { RegisterMath(r); }
VT_REGISTER(BaseMathFLOAT, "BaseMathFLOAT") { RegisterMath(r); }
VT_REGISTER(ConstMathINT, "ConstMathINT") {}
VT_REGISTER(ConstMathFLOAT, "ConstMathFLOAT") {}
VT_REGISTER(MathINT, "MathINT") { RegisterMath(r); }
VT_REGISTER(MathFLOAT, "MathFLOAT") { RegisterMath(r); }
