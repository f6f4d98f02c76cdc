#pragma once
// FCStackEntry<T>: one call of a function-call node: the caller node that
// made it and its argument. A function node keeps its call in progress and
// its pending calls in these records (FunctionCallArg<T>).
//
// T is one of the five argument types VTVoid, bool, s64, f32 and VTUcs2. A
// text argument is held as an owned copy: MakeOwned copies a caller's
// argument so that a queued call never refers to text that its sender may
// free.
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

class FunctionCallerBase;

template <class T>
struct FCStackEntry {
  // Not owned; null for no call.
  FunctionCallerBase* caller = nullptr;
  T value = T();

  FCStackEntry() = default;
  FCStackEntry(FunctionCallerBase* c, const T& v) : caller(c), value(v) {}

  // An entry that owns a copy of the argument.
  static FCStackEntry MakeOwned(FunctionCallerBase* c, const T& v) {
    FCStackEntry entry;
    entry.caller = c;
    CopyValue(entry.value, v);
    return entry;
  }

  // Copies a value; text is duplicated even where the source does not own
  // its units.
  static void CopyValue(T& to, const T& from) {
    if constexpr (std::is_same_v<T, VTUcs2>) {
      to.Set(from.GetText(), from.GetLength());
    } else {
      to = from;
    }
  }
};
