#pragma once
// State case selectors: every input leaves on the output numbered after
// the current state of another object, a StateHolder, read when the input
// arrives (nothing is cached).
//
//   StateCaseBase ("StateCaseBase")  properties "StateHolder" (StateHolder
//                      reference, none), "RangeCheck" (bool, false),
//                      "onlyWarningInRangeCheck" (bool, false, kept but
//                      read by nothing), all saved; signal "outOfRange"
//                      (void, signal index 0); no slot, no sizes
//   StateCase<V>       "StateCaseVOID", "StateCaseINT", "StateCaseFLOAT",
//                      "StateCaseSTRING": the base's members, then slot
//                      "input" (V), signals "Signal0" .. "Signal255" (V;
//                      group "Signal", group index k at signal index
//                      k + 1, so SignalSignalsIndex() is 1)
//
// SelectOutput(), for an input v, with s the holder's GetState() (read
// once) and n the variant size (0 without a suffix, which behaves as 1;
// sizes above 256 are cut to 256 when the object is made):
//   c = s lowered to n - 1, then raised to 0;
//   "RangeCheck" set and c != s: "outOfRange" alone (v goes nowhere);
//   otherwise output c: the typed class raises "Signal<c>" with v (VOID: a
//   32-bit zero of its own).
// An input that arrives while the holder is empty ("None", an unknown id,
// or an object that is not a StateHolder, which the reference reads as
// none) is dropped; the first one dropped logs one line.
//
// Initialize does nothing and there is no Reset: the object keeps only
// its three properties.
//
// State case classes of other subsystems derive from StateCaseBase: their
// registration starts from its descriptor (so "outOfRange" stays signal 0),
// adds a slot "input" and signals "Signal0" ... of their value type, and
// the slot's handler raises output SelectOutput() (when it is one) with the
// value that arrived.
// State cases of other subsystems' value types (the display's records and
// drawing interfaces) are StateCase<T> itself: StateCaseOutputs<T> gives
// their number of outputs (a state folded onto an output beyond them
// raises nothing), the registration below is in this header for them, and
// their source file instantiates StateCase<T>, which registers it.
#include "Values/StateHolder.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

class StateCaseBase : public VTTarget {
  VT_TARGET(StateCaseBase, VTTarget)
  VT_FIELD(StateHolder*, StateHolder, nullptr)
  VT_FIELD(bool, RangeCheck)
  VT_FIELD(bool, onlyWarningInRangeCheck)
  VT_SIGNAL(VTVoid, outOfRange)

  // Variant sizes above this one are cut down to it.
  static constexpr s32 kMaxOutputs = 256;

  void Initialize() override {}

  // The routing above: the output an input takes, or -1 when it goes
  // nowhere (no holder, or "outOfRange" raised instead).
  s32 SelectOutput() {
    if (!m_StateHolder) {
      DropWithoutHolder();
      return -1;
    }
    const s32 state = m_StateHolder->GetState();
    const s32 c = Output(state);
    if (m_RangeCheck && c != state) {
      Raise(outOfRange);
      return -1;
    }
    return c;
  }

 private:
  // The state folded onto the outputs 0 .. size - 1.
  s32 Output(s32 state) const {
    const s32 last = GetVariantSize() > 0 ? static_cast<s32>(GetVariantSize()) - 1 : 0;
    if (state > last) return last;
    return state < 0 ? 0 : state;
  }
  void DropWithoutHolder();

  bool m_droppedInput = false;
};

// The outputs of StateCase<V>: "Signal0" .. "Signal255" unless specialized.
template <class V>
struct StateCaseOutputs {
  static constexpr s32 kCount = StateCaseBase::kMaxOutputs;
};

template <class V>
class StateCase : public StateCaseBase {
  VT_TARGET(StateCase, StateCaseBase)
  VT_SIGNALS(V, Signal)

  static constexpr s32 kOutputs = StateCaseOutputs<V>::kCount;

  static constexpr bool kCarriesValue = !std::is_same_v<V, VTVoid>;

  // The signal index of "Signal0" (1: "outOfRange" comes first).
  static u32 SignalSignalsIndex() { return Signal.first; }

  // The input leaves on its output as it came; the VOID class with a
  // 32-bit zero.
  void Oninput(const V& value) {
    const s32 c = SelectOutput();
    if (c < 0) return;
    if constexpr (kCarriesValue) {
      Raise(Signal[c], value);
    } else {
      Raise(Signal[c]);
    }
  }
};

VT_REGISTER_FAMILY_TEMPLATE(StateCase, "StateCase") {
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", Self::kOutputs, 0);
}

using StateCaseVOID = StateCase<VTVoid>;
using StateCaseINT = StateCase<s64>;
using StateCaseFLOAT = StateCase<f32>;
using StateCaseSTRING = StateCase<VTUcs2>;
