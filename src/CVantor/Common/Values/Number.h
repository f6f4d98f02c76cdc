#pragma once
// Number variables: one value that arithmetic slots change, announced by
// signals at every assignment and change, compared with an argument on
// request, and read by other objects as a state.
//
//   NumberBase, NumberBaseINT, NumberBaseFLOAT   memberless StateHolders
//                                                (state 0 and 0.0)
//   IntNumber    (NumberBaseINT)    NumberVariable<s64>
//   FloatNumber  (NumberBaseFLOAT)  NumberVariable<f32>
//
// Members of NumberVariable<V>, in registration order:
//   properties "Number" (V, "None": -2^63 / -3.4028235e38, saved),
//              "skipHotseat" (bool, false, saved)
//   slots      "set", "test", "add", "sub", "mul", "pow", "div", "mod" (V),
//              "inc1", "dec1", "get" (void)
//   signals    "equals", "notEquals" (void), "setted", "old", "changed",
//              "number" (V), "Number_above_N", "N_above_Number" (void),
//              "max", "min" (V)
//
// Onset, the set operation, is the one way to change the number (the
// slots and other objects call it; the ranged numbers override it to
// clamp): store; "old" with the previous value when it changed and was not
// "None"; "setted" always; "changed" when the number, read again after the
// "setted" listeners ran, differs from the previous value.
//
// Arithmetic: integers wrap (computed unsigned; -2^63 div -1 is -2^63);
// "div" and "mod" by 0 (and by +-0.0) do nothing at all; "mod" is the C
// remainder (fmodf for floats); the integer "pow" is powf on the two
// numbers as floats, truncated toward zero and saturated to 64 bits (NaN
// gives 0). Comparisons of floats follow IEEE: a NaN equals nothing and is
// neither above nor below.
//
// State: an integer number gives its low 32 bits and its nearest float; a
// float number gives Round (half away from zero, saturated, NaN 0) and
// itself. PostInitialize copies the number, Reset restores it silently; in
// a hot-seat save an object with "skipHotseat" set saves and loads
// nothing.
#include "Values/StateHolder.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

#include <type_traits>

class NumberBase : public StateHolder {
  VT_TARGET(NumberBase, StateHolder)
};

class NumberBaseINT : public NumberBase {
  VT_TARGET(NumberBaseINT, NumberBase)
};

class NumberBaseFLOAT : public NumberBase {
  VT_TARGET(NumberBaseFLOAT, NumberBase)
};

// The base class and the "None" value of each number type.
template <class V>
struct NumberTraits;
template <>
struct NumberTraits<s64> {
  using Base = NumberBaseINT;
  static constexpr s64 kNone = VTInt64PVP::kInvalid;
};
template <>
struct NumberTraits<f32> {
  using Base = NumberBaseFLOAT;
  static constexpr f32 kNone = VTFloatPVP::kInvalid;
};

// The arithmetic of the number slots, without traps or undefined results.
namespace NumberMath {
s64 Add(s64 a, s64 b);
s64 Sub(s64 a, s64 b);
s64 Mul(s64 a, s64 b);
s64 Pow(s64 a, s64 b);
s64 Div(s64 a, s64 b);  // b nonzero
s64 Mod(s64 a, s64 b);  // b nonzero
f32 Add(f32 a, f32 b);
f32 Sub(f32 a, f32 b);
f32 Mul(f32 a, f32 b);
f32 Pow(f32 a, f32 b);
f32 Div(f32 a, f32 b);
f32 Mod(f32 a, f32 b);
// A float truncated toward zero into 64 bits, saturated; NaN gives 0.
s64 Truncate(f32 value);
}  // namespace NumberMath

template <class V>
class NumberVariable : public NumberTraits<V>::Base {
 public:
  static constexpr V kNone = NumberTraits<V>::kNone;

  VT_RESET_FIELDS
  VT_FIELD_RESET(V, Number, kNone)
  VT_FIELD(bool, skipHotseat, false)
  VT_SIGNAL(VTVoid, equals)
  VT_SIGNAL(VTVoid, notEquals)
  VT_SIGNAL(V, setted)
  VT_SIGNAL(V, old)
  VT_SIGNAL(V, changed)
  VT_SIGNAL(V, number)
  VT_SIGNAL(VTVoid, Number_above_N)
  VT_SIGNAL(VTVoid, N_above_Number)
  VT_SIGNAL(V, max)
  VT_SIGNAL(V, min)

  s32 GetState() override;
  f32 GetStateF() override { return static_cast<f32>(m_Number); }

  // The set operation.
  virtual void Onset(const V& value) { SetPlain(value); }

  void Slotset(const V& v) { Onset(v); }
  void Ontest(const V& value);
  void Onadd(const V& v) { Onset(NumberMath::Add(m_Number, v)); }
  void Onsub(const V& v) { Onset(NumberMath::Sub(m_Number, v)); }
  void Onmul(const V& v) { Onset(NumberMath::Mul(m_Number, v)); }
  void Onpow(const V& v) { Onset(NumberMath::Pow(m_Number, v)); }
  void Ondiv(const V& v) {
    if (v != V(0)) Onset(NumberMath::Div(m_Number, v));
  }
  void Onmod(const V& v) {
    if (v != V(0)) Onset(NumberMath::Mod(m_Number, v));
  }
  void Oninc1() { Onset(NumberMath::Add(m_Number, V(1))); }
  void Ondec1() { Onset(NumberMath::Sub(m_Number, V(1))); }
  void Onget() { this->Raise(number, m_Number); }

  void PostInitialize() override { this->TakeResetSnapshot(); }
  void Reset() override { this->RestoreResetSnapshot(); }
  bool IsPropertySerializable(const VTPropertyDesc& property) override;

  V GetInitialNumber() const { return this->ResetSnapshotOfNumber(); }

  // The members above, registered by IntNumber and FloatNumber.
  template <class Self>
  static void RegisterNumber(VTRegistrar<Self>& r);

 protected:
  // The set of an unbounded number (steps of Onset above).
  void SetPlain(const V& value);
};

class IntNumber : public NumberVariable<s64> {
  VT_TARGET(IntNumber, NumberBaseINT)
};

class FloatNumber : public NumberVariable<f32> {
  VT_TARGET(FloatNumber, NumberBaseFLOAT)
};

template <class V>
void NumberVariable<V>::SetPlain(const V& value) {
  const V previous = m_Number;
  const V next = value;
  m_Number = next;
  if (next != previous && previous != kNone) this->Raise(old, previous);
  this->Raise(setted, m_Number);
  if (m_Number != previous) this->Raise(changed, m_Number);
}

template <class V>
void NumberVariable<V>::Ontest(const V& value) {
  const V v = value;
  this->Raise(v == m_Number ? equals : notEquals);
  if (m_Number > v) {
    this->Raise(Number_above_N);
  } else if (v > m_Number) {
    this->Raise(N_above_Number);
  }
  this->Raise(max, v > m_Number ? v : m_Number);
  this->Raise(min, v < m_Number ? v : m_Number);
}

template <class V>
template <class Self>
void NumberVariable<V>::RegisterNumber(VTRegistrar<Self>& r) {
  VT_PROP(Number, kVTSaved);
  VT_PROP(skipHotseat, kVTSaved);
  r.Slot("set", &Self::Slotset);
  r.Slot("test", &Self::Ontest);
  r.Slot("add", &Self::Onadd);
  r.Slot("sub", &Self::Onsub);
  r.Slot("mul", &Self::Onmul);
  r.Slot("pow", &Self::Onpow);
  r.Slot("div", &Self::Ondiv);
  r.Slot("mod", &Self::Onmod);
  r.Slot("inc1", &Self::Oninc1);
  r.Slot("dec1", &Self::Ondec1);
  r.Slot("get", &Self::Onget);
  VT_SIG(equals);
  VT_SIG(notEquals);
  VT_SIG(setted);
  VT_SIG(old);
  VT_SIG(changed);
  VT_SIG(number);
  VT_SIG(Number_above_N);
  VT_SIG(N_above_Number);
  VT_SIG(max);
  VT_SIG(min);
}
