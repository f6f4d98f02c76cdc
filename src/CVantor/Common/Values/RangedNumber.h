#pragma once
// Ranged numbers: number variables whose every set is kept inside
// [Min, Max].
//
//   IntRangedNumber    (IntNumber)    RangedNumber<s64>
//   FloatRangedNumber  (FloatNumber)  RangedNumber<f32>
//
// After the number's members: properties "Min", "Max" (V, 0, saved; the
// skeleton's values are stored unchecked); slots "setMinValue",
// "setMaxValue" (V), "setMin", "setMax", "setRandom", "setDifferentRandom"
// (void); signals "overflow", "underflow" (void).
//
// Onset: a value above Max sets Max (unless the number is Max already) and
// raises "overflow"; one below Min sets Min and raises "underflow"; the
// rest is the number's own set. A range with Min above Max (only a
// skeleton can give one) is taken as holding Min alone. setMinValue and
// setMaxValue keep Min <= Max and clamp the number again. "setRandom"
// draws from the engine's generator: an integer Min + getU64(Max - Min)
// (one pair of draws when Min = Max), a float Min + (Max - Min) * u with u
// a multiple of 2^-23 in [0, 1) from the top 23 bits of one getU32.
// "setDifferentRandom" draws until the value differs from the number (at
// most 64 times; then it takes the bound the number is not on), nothing
// when the range holds one value (Min = Max, or an inverted range).
//
// Initialize keeps Min and Max; Reset restores them and the number
// silently.
#include "Values/Number.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTSignal.h"

#include "rv/Types.h"

#include <type_traits>

template <class V>
struct RangedNumberTraits;
template <>
struct RangedNumberTraits<s64> {
  using Base = IntNumber;
};
template <>
struct RangedNumberTraits<f32> {
  using Base = FloatNumber;
};

template <class V>
class RangedNumber : public RangedNumberTraits<V>::Base {
 public:
  using NumberPart = NumberVariable<V>;
  // Draws taken by setDifferentRandom before it takes the other bound.
  static constexpr s32 kDifferentDraws = 64;

  VT_RESET_FIELDS
  VT_FIELD_RESET(V, Min, V(0))
  VT_FIELD_RESET(V, Max, V(0))
  VT_SIGNAL(VTVoid, overflow)
  VT_SIGNAL(VTVoid, underflow)

  void Onset(const V& value) override;

  void OnsetMinValue(const V& value);
  void OnsetMaxValue(const V& value);
  void OnsetMin() { this->Onset(V(m_Min)); }
  void OnsetMax() { this->Onset(V(m_Max)); }
  void OnsetRandom() { this->Onset(Draw()); }
  void OnsetDifferentRandom();

  void Initialize() override { this->TakeResetSnapshot(); }
  void Reset() override {
    NumberPart::Reset();
    this->RestoreResetSnapshot();
  }

  template <class Self>
  static void RegisterRanged(VTRegistrar<Self>& r);

 private:
  // The upper bound in force: Max, or Min when the range is inverted.
  V Upper() const { return m_Max < m_Min ? m_Min : m_Max; }
  // One value of the range from the engine's generator.
  V Draw();
};

class IntRangedNumber : public RangedNumber<s64> {
  VT_TARGET(IntRangedNumber, IntNumber)
};

class FloatRangedNumber : public RangedNumber<f32> {
  VT_TARGET(FloatRangedNumber, FloatNumber)
};

template <class V>
template <class Self>
void RangedNumber<V>::RegisterRanged(VTRegistrar<Self>& r) {
  VT_PROP(Min, kVTSaved);
  VT_PROP(Max, kVTSaved);
  r.Slot("setMinValue", &Self::OnsetMinValue);
  r.Slot("setMaxValue", &Self::OnsetMaxValue);
  r.Slot("setMin", &Self::OnsetMin);
  r.Slot("setMax", &Self::OnsetMax);
  r.Slot("setRandom", &Self::OnsetRandom);
  r.Slot("setDifferentRandom", &Self::OnsetDifferentRandom);
  VT_SIG(overflow);
  VT_SIG(underflow);
}
