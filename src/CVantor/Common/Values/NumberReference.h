#pragma once
// References to number variables, for the objects that read or change a
// number elsewhere in the table: "IntNumber" and "FloatNumber", definition
// "ObjectSelector(<class>,True)". A ranged number is found through either
// as the number it derives from; an object of another class reads as none.
#include "Values/Number.h"

#include "Engine/VTObjectPVP.h"

VT_OBJECT_PVP(VTObjectPVPIntNumber, IntNumber, "IntNumber");
VT_OBJECT_PVP(VTObjectPVPFloatNumber, FloatNumber, "FloatNumber");

// The number class of each value type.
template <class V>
struct NumberOf;
template <>
struct NumberOf<s64> {
  using type = IntNumber;
};
template <>
struct NumberOf<f32> {
  using type = FloatNumber;
};
