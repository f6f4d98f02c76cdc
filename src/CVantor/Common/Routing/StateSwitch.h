#pragma once
// State switches and state diverters: every input leaves on exactly one
// output, chosen by the current state of another object, a StateHolder
// (its GetStateF(), read once per input; nothing is cached).
//
//   StateSwitchBase ("StateSwitchBase")      property "StateHolder"
//                      (StateHolder reference, none), properties "limit_1"
//                      .. "limit_16" (float, -3.4028235e38; group
//                      "limit_", accessors given the number 1 .. 16);
//                      nothing saved; no slot, no signal
//   StateDiverterBase ("StateDiverterBase")  the same with "limit_1" ..
//                      "limit_32"
//   StateSwitch<V>, StateDiverter<V>         "StateSwitchVOID" ..
//                      "StateSwitchSTRING", "StateDiverterVOID" ..
//                      "StateDiverterSTRING": the base's members, then
//                      slot "input" (V), signal "Else" (V, index 0),
//                      signals "Signal1" .. "Signal16" / "Signal32" (V;
//                      group index i at signal index 1 + i)
//   aliases            "StateSwitchInt", "StateDiverterInt":
//                      StateSwitchINT and StateDiverterINT under a second
//                      name (Alias.h)
//
// Route(), with s the state and n the variant size (the number of limits
// in use from "limit_1": 0 without a suffix, and a size above 16 / 32 cut
// to 16 / 32 when the object is made), for i from n - 1 down to 0, L =
// limit i:
//   switch:   L exactly -3.4028235e38 is unset; s < L or a NaN skips;
//             the first s >= L is output i;
//   diverter: L < 0 or NaN is ignored; the first s == L is output i;
// and when none is, "Else". A typed class raises "Signal<i+1>" or "Else"
// with the input (VOID: a 32-bit zero). While the holder is empty ("None", an unknown id, or an
// object that is not a StateHolder, which the reference reads as none) an
// input takes the else call, so every input still leaves on one output
// (unless the value type says otherwise, below); the first such input
// logs one line.
//
// Initialize does nothing and there is no Reset: nothing changes at run
// time and nothing is saved.
//
// Switches and diverters of other subsystems' value types (the display's
// records and drawing interfaces) are StateSwitch<T> and StateDiverter<T>
// themselves: the registrations below are in this header for them, their
// source file instantiates the templates, which registers them, and
// StateRoutingWithoutHolder<T> may say that an input arriving without a
// holder goes nowhere instead of to "Else" (it is logged once as well).
//
// Switches and diverters of other subsystems may also derive from the
// bases: their registration starts from the base's descriptor (the holder
// and the limits), adds a slot "input" and "Else" and "Signal1" ... of
// their value type, and the slot's handler passes the value on with
// StateRouting::Pass(*this, Else, Signal, Route(), value).
#include "Routing/Alias.h"

#include "Values/StateHolder.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <cmath>
#include <type_traits>

namespace StateRouting {

// The default of every limit, the most negative finite float.
inline constexpr f32 kNoLimit = VTFloatPVP::kInvalid;

// Logs, once per object, that an input found no holder (and whether such
// inputs leave on "Else" or are dropped).
void ReportNoHolder(const VTTarget& object, bool& reported, bool toElse);

// What Route() answers besides an output's index.
inline constexpr s32 kToElse = -1;
inline constexpr s32 kNowhere = -2;

// Raises the output `route` names ("Signal<route+1>" or "Else"; nothing for
// kNowhere) with the value: VOID with a 32-bit zero.
template <class V>
void Pass(VTTarget& object, const VTSignal<V>& elseSignal, const VTSignals<V>& signals, s32 route,
          const V& value) {
  if (route == kNowhere) return;
  const VTSignal<V> signal = route == kToElse ? elseSignal : signals[route];
  if constexpr (std::is_same_v<V, VTVoid>) {
    object.Raise(signal);
  } else {
    object.Raise(signal, value);
  }
}

// The position of limit `number` (1 .. count).
inline u32 LimitPosition(u32 number, u32 count) {
  if (number < 1 || number > count) Rv::unreachable("a state switch limit numbered outside its group");
  return number - 1;
}

// The two selection rules (Route() above): whether limit L takes state s.
struct SwitchRule {
  static constexpr s32 kLimits = 16;
  static bool Takes(f32 state, f32 limit) {
    if (limit == kNoLimit) return false;  // only the exact default is unset
    return !(state < limit || std::isnan(state) || std::isnan(limit));
  }
};
struct DiverterRule {
  static constexpr s32 kLimits = 32;
  static bool Takes(f32 state, f32 limit) {
    if (limit < 0.0f || std::isnan(limit)) return false;  // -0 stays: it matches a state of 0
    return state == limit;
  }
};

}  // namespace StateRouting

// Where an input of value type V goes while the holder is empty: "Else"
// unless specialized.
template <class V>
struct StateRoutingWithoutHolder {
  static constexpr bool kElse = true;
};

// The holder and the limits of a state switch (StateRouting::SwitchRule)
// or diverter (DiverterRule); StateSwitchBase and StateDiverterBase are
// its registered forms.
template <class Rule>
class StateRoutingBase : public VTTarget {
 public:
  VT_FIELD(StateHolder*, StateHolder, nullptr)

  static constexpr s32 kLimits = Rule::kLimits;

  StateRoutingBase() {
    for (f32& limit : m_limit) limit = StateRouting::kNoLimit;
  }

  // Limit `number` (1 .. kLimits).
  f32* Getlimit_(u32 number) { return &m_limit[StateRouting::LimitPosition(number, kLimits)]; }
  void Setlimit_(u32 number, const f32& value) { m_limit[StateRouting::LimitPosition(number, kLimits)] = value; }

  void Initialize() override {}

  // The selection above: the index of the output an input takes, or
  // StateRouting::kToElse; without a holder kToElse only when
  // elseWithoutHolder is set, else StateRouting::kNowhere.
  s32 Route(bool elseWithoutHolder = true) {
    if (!m_StateHolder) {
      StateRouting::ReportNoHolder(*this, m_reportedNoHolder, elseWithoutHolder);
      return elseWithoutHolder ? StateRouting::kToElse : StateRouting::kNowhere;
    }
    const f32 state = m_StateHolder->GetStateF();
    const s32 n = this->GetVariantSize() < kLimits ? static_cast<s32>(this->GetVariantSize()) : kLimits;
    for (s32 i = n - 1; i >= 0; --i) {
      if (Rule::Takes(state, m_limit[i])) return i;
    }
    return StateRouting::kToElse;
  }

  // The members above (the holder and the limits, none saved).
  template <class Self>
  static void RegisterRouting(VTRegistrar<Self>& r) {
    r.SetMaxSize(kLimits);
    VT_PROP(StateHolder, kVTNotSaved);
    r.PropertiesFrom(1, "limit_", kLimits, &Self::Getlimit_, &Self::Setlimit_, VT_PROVIDER(VTFloatPVP), kVTNotSaved,
                     StateRouting::kNoLimit);
  }

 private:
  f32 m_limit[kLimits];
  bool m_reportedNoHolder = false;
};

class StateSwitchBase : public StateRoutingBase<StateRouting::SwitchRule> {
  VT_TARGET(StateSwitchBase, VTTarget)
};

class StateDiverterBase : public StateRoutingBase<StateRouting::DiverterRule> {
  VT_TARGET(StateDiverterBase, VTTarget)
};

// A typed state switch or diverter over its registered base: the input,
// "Else" and the limits' outputs.
template <class Base, class V>
class StateRouted : public Base {
 public:
  VT_SIGNAL(V, Else)
  VT_SIGNALS(V, Signal)

  static u32 SignalElseIndex() { return Else.index; }
  static u32 SignalSignalsIndex() { return Signal.first; }

  void Oninput(const V& value) {
    StateRouting::Pass(*this, Else, Signal, this->Route(StateRoutingWithoutHolder<V>::kElse), value);
  }

  template <class Self>
  static void RegisterRouted(VTRegistrar<Self>& r) {
    r.Slot("input", &Self::Oninput);
    VT_SIG(Else);
    r.Signals(Self::Signal, "Signal#", Self::kLimits, 1);
  }
};

template <class V>
class StateSwitch : public StateRouted<StateSwitchBase, V> {
  VT_TARGET(StateSwitch, StateSwitchBase)
};

template <class V>
class StateDiverter : public StateRouted<StateDiverterBase, V> {
  VT_TARGET(StateDiverter, StateDiverterBase)
};

VT_REGISTER_FAMILY_TEMPLATE(StateSwitch, "StateSwitch") { Self::RegisterRouted(r); }

VT_REGISTER_FAMILY_TEMPLATE(StateDiverter, "StateDiverter") { Self::RegisterRouted(r); }

using StateSwitchVOID = StateSwitch<VTVoid>;
using StateSwitchINT = StateSwitch<s64>;
using StateSwitchFLOAT = StateSwitch<f32>;
using StateSwitchSTRING = StateSwitch<VTUcs2>;

using StateDiverterVOID = StateDiverter<VTVoid>;
using StateDiverterINT = StateDiverter<s64>;
using StateDiverterFLOAT = StateDiverter<f32>;
using StateDiverterSTRING = StateDiverter<VTUcs2>;

VT_ALIAS(StateSwitchInt, StateSwitchINT);
VT_ALIAS(StateDiverterInt, StateDiverterINT);
