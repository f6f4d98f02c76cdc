#pragma once
// Case selectors: every input leaves on the one output that a case number,
// chosen beforehand, selects; the input itself never chooses.
//
//   CaseBase ("Case")  property "Case" (int, 0: case c selects output
//                      "Signal<c+1>"), property "SkipHotseat" (bool,
//                      false), both saved; slot "case" (Rv::s64)
//   Case<V>            "CaseVOID" (16 outputs, no sizes), "CaseINT",
//                      "CaseFLOAT", "CaseSTRING" (32 outputs, sizes 2, 4,
//                      8, 16, 24, 32): the base's members, then slot
//                      "input" (V), slots "case1" .. "caseN" (void; group
//                      "case", group index k), signals "Signal1" ..
//                      "SignalN" (V; group "Signal", signal index k)
//
// Choosing the case:
//   - "case" with v: the case becomes v when 0 <= v < the object's variant
//     size (the whole 64 bits compared); any other v is ignored, so an
//     object of size 0 ignores them all;
//   - "case<k+1>": the case becomes k, whatever the size and the value;
//   - the property "Case": stored as given.
// An input raises the signal whose index is the case number with the value
// (VOID: a 32-bit zero); a case that names no output of the class raises
// nothing. The size does not bound the outputs. Reset sets the case to 0.
// With "SkipHotseat" set, neither property goes into a player's hot-seat
// snapshot (VTHotseat.h), so all players share one selection.
//
// Case classes of other subsystems (display script objects, the operator
// menu's focus case) are the same template over their own value type:
// CaseOutputs<T> gives their number of outputs and whether they take the
// sizes above, the registration below is in this header for them, and
// their source file instantiates Case<T> as Case.cpp does, which registers
// it.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

class CaseBase : public VTTarget {
  VT_TARGET(CaseBase, VTTarget)
  VT_FIELD(s32, Case)
  VT_FIELD(bool, SkipHotseat)

  void Oncase(const s64& value) {
    if (value >= 0 && value < static_cast<s64>(GetVariantSize())) m_Case = static_cast<s32>(value);
  }

  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override { m_Case = 0; }
};

// The outputs of Case<V>: 32, with the variant sizes 2 .. 32, unless
// specialized.
template <class V>
struct CaseOutputs {
  static constexpr s32 kCount = 32;
  static constexpr bool kSized = true;
};

template <>
struct CaseOutputs<VTVoid> {
  static constexpr s32 kCount = 16;
  static constexpr bool kSized = false;
};

template <class V>
class Case : public CaseBase {
  VT_TARGET(Case, CaseBase)
  VT_SIGNALS(V, Signal)

  static constexpr s32 kOutputs = CaseOutputs<V>::kCount;

  void Oninput(const V& value) {
    const VTSignal<V> output = Signal[m_Case];
    if constexpr (std::is_same_v<V, VTVoid>) {
      Raise(output);
    } else {
      Raise(output, value);
    }
  }

  void SlotHandlercases(u16 k) { m_Case = k; }
};

// The prefix is written "Case@" (the word goes in place of '@') so that it
// does not read as a second registration of the base's name "Case".
VT_REGISTER_FAMILY_TEMPLATE(Case, "Case@") {
  if constexpr (CaseOutputs<V>::kSized) r.SetMultiSizes(2, 4, 8, 16, 24, 32);
  r.Slot("input", &Self::Oninput);
  r.Slots("case#", Self::kOutputs, &Self::SlotHandlercases, 1);
  r.Signals(Self::Signal, "Signal#", Self::kOutputs, 1);
}

using CaseVOID = Case<VTVoid>;
using CaseINT = Case<s64>;
using CaseFLOAT = Case<f32>;
using CaseSTRING = Case<VTUcs2>;
