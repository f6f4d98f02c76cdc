#pragma once
// VTHeldValue<V>: the copy of an arriving value that a node of a typed
// family passes on, taken once before the first signal goes out, so that
// every signal carries what arrived even when a listener changes the
// object that sent it. A text is copied by VTUcs2::Set (shared when the
// source does not own it) and released with the holder; a VOID holder is a
// 32-bit zero, which every signal without a value delivers.
//
//   const VTHeldValue<V> held(value);
//   for (s32 i = 0; i < count; ++i) VTRaiseHeld(*this, out[i], held);
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

template <class V>
class VTHeldValue {
 public:
  explicit VTHeldValue(const V& value) : m_value(value) {}
  const V& Get() const { return m_value; }
  const void* Address() const { return &m_value; }

 private:
  V m_value;
};

template <>
class VTHeldValue<VTVoid> {
 public:
  VTHeldValue() = default;
  explicit VTHeldValue(const VTVoid&) {}
  const void* Address() const { return &m_zero; }

 private:
  u32 m_zero = 0;
};

// Raises the signal with the held value.
template <class V>
void VTRaiseHeld(VTTarget& from, const VTSignal<V>& signal, const VTHeldValue<V>& held) {
  if constexpr (std::is_same_v<V, VTVoid>) {
    from.Raise(signal);
  } else {
    from.Raise(signal, held.Get());
  }
}
