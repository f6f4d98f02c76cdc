#pragma once
// VTDefaultCompare<T>: the three-way order of the engine's sorted
// containers (negative: a before b). Integers, enumerations and pointers
// use their natural order; VTStr compares bytes as signed 8-bit values, a
// proper prefix before the longer string, a null text before any text.
#include "Engine/VTStr.h"

#include "rv/Types.h"

#include <type_traits>

template <class T, class Enable = void>
struct VTDefaultCompare;

template <class T>
struct VTDefaultCompare<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>>> {
  static s32 Compare(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
  s32 operator()(const T& a, const T& b) const { return Compare(a, b); }
};

template <>
struct VTDefaultCompare<VTStr> {
  static s32 Compare(const VTStr& a, const VTStr& b) {
    if (a.data() == b.data() && a.length() == b.length()) return 0;
    return a.compare(b);
  }
  s32 operator()(const VTStr& a, const VTStr& b) const { return Compare(a, b); }
};
