#pragma once
// Assertion boxes: sinks that a table may connect any signal to. The input
// accepts every value and does nothing; the text "ifFalse_then_stop" is
// only stored and saved.
//
//   AssertBoxBase ("AssertBoxBase")  property "ifFalse_then_stop" (VTUcs2,
//                                    saved, empty by default)
//   AssertBox<V>  "AssertBoxVOID", "AssertBoxINT", "AssertBoxFLOAT",
//                 "AssertBoxSTRING": the base's property and a slot
//                 "input" (V)
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class AssertBoxBase : public VTTarget {
  VT_TARGET(AssertBoxBase, VTTarget)
  VT_FIELD(VTUcs2, ifFalse_then_stop)
};

template <class V>
class AssertBox : public AssertBoxBase {
  VT_TARGET(AssertBox, AssertBoxBase)

  void Oninput(const V&) {}
};

using AssertBoxVOID = AssertBox<VTVoid>;
using AssertBoxINT = AssertBox<s64>;
using AssertBoxFLOAT = AssertBox<f32>;
using AssertBoxSTRING = AssertBox<VTUcs2>;
