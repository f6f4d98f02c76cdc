#pragma once
// Typed signal handles (declared with VT_SIGNAL / VT_SIGNALS, registered
// with VT_SIG / VT_SIGS, see VTRegistration.h).
#include "Engine/VTTypeWords.h"

#include "rv/Types.h"

// The handle of a signal: raised as Raise(handle, value) (VTTarget). Its
// position is set by the registration; an unregistered handle raises
// nothing.
template <class T>
struct VTSignal {
  static_assert(VTConnectable<T>, "signals carry a value type with a registered name (VTTypeWords.h)");
  using ValueType = T;
  u32 index = 0xFFFFFFFF;
};

// A numbered group of signals; member i is handle[i] (out of range: a
// handle that raises nothing).
template <class T>
struct VTSignals {
  static_assert(VTConnectable<T>, "signals carry a value type with a registered name (VTTypeWords.h)");
  using ValueType = T;
  u32 first = 0xFFFFFFFF;
  u32 count = 0;
  VTSignal<T> operator[](s32 i) const {
    VTSignal<T> s;
    if (i >= 0 && static_cast<u32>(i) < count) s.index = first + static_cast<u32>(i);
    return s;
  }
};
