/*
 * Holds a number variable between two bounds and draws random values for it. The bound and random
 * slots pass their value to Onset, which clamps it and leaves the store and its signals to
 * SetPlain.
 */
#include "Values/RangedNumber.h"

#include "Engine/VTEngine.h"

#include "rv/Random.h"

#include <bit>

template <class V>
void RangedNumber<V>::Onset(const V& value) {
  const V v = value;
  const V upper = Upper();
  if (v > upper) {
    // A number already on the bound is not stored again, so "overflow" comes without another
    // "setted".
    if (this->m_Number != upper) this->SetPlain(upper);
    this->Raise(overflow);
  } else if (v < m_Min) {
    const V lower = m_Min;
    if (this->m_Number != lower) this->SetPlain(lower);
    this->Raise(underflow);
  } else {
    this->SetPlain(v);
  }
}

template <class V>
void RangedNumber<V>::OnsetMinValue(const V& value) {
  const V v = value;
  m_Min = v;
  // Max follows a Min raised past it: in [0, 10], Min 15 makes Max 15, and a number of 4 then
  // clamps to 15 with "underflow".
  if (v > m_Max) OnsetMaxValue(v);
  if (this->m_Number < m_Min) this->Onset(V(this->m_Number));
}

template <class V>
void RangedNumber<V>::OnsetMaxValue(const V& value) {
  const V v = value;
  m_Max = v;
  if (v < m_Min) OnsetMinValue(v);
  if (this->m_Number > m_Max) this->Onset(V(this->m_Number));
}

template <class V>
V RangedNumber<V>::Draw() {
  Rv::GoodRandom& random = this->GetEngine()->GetRandom();
  const bool inverted = m_Max < m_Min;
  if constexpr (std::is_same_v<V, s64>) {
    // Unsigned, so the full s64 range still gives its true width, 2^64 - 1.
    const u64 range = inverted ? 0 : static_cast<u64>(m_Max) - static_cast<u64>(m_Min);
    return static_cast<s64>(static_cast<u64>(m_Min) + random.getU64(range));
  } else {
    const u32 bits = random.getU32();
    // The bits fill the mantissa of a float in [1, 2): 0x400000 there gives 1.5, so u is 0.5.
    const f32 u = std::bit_cast<f32>(0x3F800000u | (bits >> 9)) - 1.0f;
    if (inverted) return m_Min;
    return m_Min + (m_Max - m_Min) * u;
  }
}

template <class V>
void RangedNumber<V>::OnsetDifferentRandom() {
  // A range of one value (an inverted one holds Min alone) has no other.
  if (m_Min == m_Max || m_Max < m_Min) return;
  for (s32 i = 0; i < kDifferentDraws; ++i) {
    const V value = Draw();
    if (value != this->m_Number) {
      this->Onset(value);
      return;
    }
  }
  // The range yields nothing else (a float range too narrow for the
  // draw's steps): the other end.
  this->Onset(this->m_Number == m_Min ? V(m_Max) : V(m_Min));
}

template class RangedNumber<s64>;
template class RangedNumber<f32>;

VT_REGISTER(IntRangedNumber, "IntRangedNumber") { RegisterRanged(r); }
VT_REGISTER(FloatRangedNumber, "FloatRangedNumber") { RegisterRanged(r); }
