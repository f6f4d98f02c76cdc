#pragma once
// Arithmetic objects: each operation slot combines its input x with a
// second operand c and emits exactly one signal before it returns: the
// result on "output", or "divisionByZero" / "unknownOperation" where the
// operation has none (the zero or domain test comes first). No state
// beyond the one property.
//
//   BaseMathINT, ConstMathINT      c = "const" (s64, 0, saved)
//   BaseMathFLOAT, ConstMathFLOAT  c = "const" (float, 0.0, saved)
//   MathINT                        c = Number of "number" (IntNumber ref, saved)
//   MathFLOAT                      c = Number of "number" (FloatNumber ref, saved)
//
// ConstMathINT and ConstMathFLOAT are their bases under a second name.
// Slots, in this order, as far as the class has them: "add", "sub",
// "inv_sub", "mul", "div", "inv_div", "pow" (const classes), "log_const"
// (BaseMathFLOAT), "inv_pow" (const classes), "mod", "inv_mod", "abs";
// signals "output", "divisionByZero", "unknownOperation" (BaseMathFLOAT).
//
// Integers wrap (computed unsigned); division truncates, the remainder has
// the dividend's sign; -2^63 div -1 is -2^63, mod -1 is 0, abs(-2^63) is
// -2^63. The integer powers go through single precision: powf of the two
// as floats, + 0.5 in float, floor, saturated to 32 bits, widened. Floats
// are IEEE: -0.0 is a zero divisor, NaN is not; the remainder is double
// fmod; log_const is ln x / ln c in double when c > 0 and x > 0, else
// "unknownOperation"; abs clears the sign bit.
//
// A number-operand object without its number (an empty reference) emits
// nothing from any slot and logs that once.
#include "Values/NumberReference.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace MathOps {

enum Op : u8 { kAdd, kSub, kInvSub, kMul, kDiv, kInvDiv, kPow, kLogConst, kInvPow, kMod, kInvMod, kAbs };
enum Outcome : u8 { kOutput, kDivisionByZero, kUnknownOperation };

// Which classes have a slot.
enum Availability : u8 { kAll, kConstOnly, kConstFloatOnly };

struct Row {
  const char* name;
  Op op;
  Availability availability;
};

// The operation table: every slot of the six classes, in registration
// order.
inline constexpr Row kRows[] = {
    {"add", kAdd, kAll},           {"sub", kSub, kAll},
    {"inv_sub", kInvSub, kAll},    {"mul", kMul, kAll},
    {"div", kDiv, kAll},           {"inv_div", kInvDiv, kAll},
    {"pow", kPow, kConstOnly},     {"log_const", kLogConst, kConstFloatOnly},
    {"inv_pow", kInvPow, kConstOnly}, {"mod", kMod, kAll},
    {"inv_mod", kInvMod, kAll},    {"abs", kAbs, kAll},
};
inline constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];

// The operation on x and c; the result in out when it is kOutput.
Outcome Apply(Op op, s64 x, s64 c, s64& out);
Outcome Apply(Op op, f32 x, f32 c, f32& out);

// The integer power through single precision (base, exponent).
s64 IntPow(s64 base, s64 exponent);

}  // namespace MathOps

// The second operand of the const classes.
template <class V>
class MathConstOperand : public VTTarget {
 public:
  static constexpr bool kIsConst = true;
  VT_FIELD(V, const, V(0))

 protected:
  bool ReadOperand(V& c) {
    c = m_const;
    return true;
  }
};

// The second operand of the number classes: the referenced number's
// Number, read at every call.
template <class V>
class MathNumberOperand : public VTTarget {
 public:
  using NumberClass = typename NumberOf<V>::type;
  static constexpr bool kIsConst = false;
  VT_FIELD(NumberClass*, number, nullptr)

 protected:
  bool ReadOperand(V& c) {
    if (!m_number) {
      ReportMissing();
      return false;
    }
    c = *m_number->GetNumber();
    return true;
  }

 private:
  void ReportMissing();
  bool m_reported = false;
};

// The slots of an arithmetic class over value type V, c from Operand.
template <class V, class Operand>
class MathObject : public Operand {
 public:
  VT_SIGNAL(V, output)
  VT_SIGNAL(VTVoid, divisionByZero)
  VT_SIGNAL(VTVoid, unknownOperation)

  static constexpr bool HasRow(std::size_t i) {
    const MathOps::Availability a = MathOps::kRows[i].availability;
    if (a == MathOps::kAll) return true;
    if (!Operand::kIsConst) return false;
    return a == MathOps::kConstOnly || std::is_same_v<V, f32>;
  }

  template <std::size_t I>
  void OnOperation(const V& x) {
    constexpr MathOps::Op op = MathOps::kRows[I].op;
    V c = V(0);
    if (!this->ReadOperand(c)) return;
    V result = V(0);
    switch (MathOps::Apply(op, x, c, result)) {
      case MathOps::kOutput:
        this->Raise(output, result);
        break;
      case MathOps::kDivisionByZero:
        this->Raise(divisionByZero);
        break;
      case MathOps::kUnknownOperation:
        this->Raise(unknownOperation);
        break;
    }
  }

  // The members, registered by each class.
  template <class Self>
  static void RegisterMath(VTRegistrar<Self>& r) {
    if constexpr (Operand::kIsConst) {
      VT_PROP(const, kVTSaved);
    } else {
      VT_PROP(number, kVTSaved);
    }
    RegisterSlots(r, std::make_index_sequence<MathOps::kRowCount>());
    VT_SIG(output);
    VT_SIG(divisionByZero);
    if constexpr (Operand::kIsConst && std::is_same_v<V, f32>) VT_SIG(unknownOperation);
  }

 private:
  template <class Self, std::size_t... I>
  static void RegisterSlots(VTRegistrar<Self>& r, std::index_sequence<I...>) {
    ((HasRow(I) ? r.Slot(MathOps::kRows[I].name, &Self::template OnOperation<I>) : void()), ...);
  }
};

class BaseMathINT : public MathObject<s64, MathConstOperand<s64>> {
  VT_TARGET(BaseMathINT, VTTarget)
};
class BaseMathFLOAT : public MathObject<f32, MathConstOperand<f32>> {
  VT_TARGET(BaseMathFLOAT, VTTarget)
};
class ConstMathINT : public BaseMathINT {
  VT_TARGET(ConstMathINT, BaseMathINT)
};
class ConstMathFLOAT : public BaseMathFLOAT {
  VT_TARGET(ConstMathFLOAT, BaseMathFLOAT)
};
class MathINT : public MathObject<s64, MathNumberOperand<s64>> {
  VT_TARGET(MathINT, VTTarget)
};
class MathFLOAT : public MathObject<f32, MathNumberOperand<f32>> {
  VT_TARGET(MathFLOAT, VTTarget)
};
