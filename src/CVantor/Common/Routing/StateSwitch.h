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
// HandleInput(data), with s the state and n the variant size (the number
// of limits in use from "limit_1": 0 without a suffix, and a size above
// 16 / 32 cut to 16 / 32 when the object is made), for i from n - 1 down
// to 0, L = limit i:
//   switch:   L exactly -3.4028235e38 is unset; s < L or a NaN skips;
//             the first s >= L calls CallSignal(i, data);
//   diverter: L < 0 or NaN is ignored; the first s == L calls
//             CallSignalSignals(i, data);
// and when none does, CallElse(data) / CallElseSignal(data). A typed
// class raises "Signal<i+1>" or "Else" with the value at data (VOID: a
// 32-bit zero). While the holder is empty ("None", an unknown id, or an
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
// and the limits), adds a slot "input" whose handler calls HandleInput
// with the address of the value that arrived, adds "Else" and "Signal1"
// ... of their value type, and overrides the two virtual operations to
// raise them carrying *data.
#include "Routing/Alias.h"

#include "Values/StateHolder.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <type_traits>

namespace StateRouting {

// The default of every limit, the most negative finite float.
inline constexpr f32 kNoLimit = VTFloatPVP::kInvalid;

// Logs, once per object, that an input found no holder (and whether such
// inputs leave on "Else" or are dropped).
void ReportNoHolder(const VTTarget& object, bool& reported, bool toElse);

// Raises `signal` with the value at data: VOID with a 32-bit zero, a typed
// signal given no data with V's zero value.
template <class V>
void Pass(VTTarget& object, u32 signal, const void* data) {
  if constexpr (std::is_same_v<V, VTVoid>) {
    static constexpr u32 kZero = 0;
    object.RaiseSignal(signal, &kZero);
  } else {
    static const V kZero{};
    object.RaiseSignal(signal, data ? data : &kZero);
  }
}

// The position of limit `number` (1 .. count).
inline u32 LimitPosition(u32 number, u32 count) {
  if (number < 1 || number > count) Rv::unreachable("a state switch limit numbered outside its group");
  return number - 1;
}

}  // namespace StateRouting

// Where an input of value type V goes while the holder is empty: "Else"
// unless specialized.
template <class V>
struct StateRoutingWithoutHolder {
  static constexpr bool kElse = true;
};

// What the switch and diverter bases share: the holder and Count limits,
// registered by RegisterLimits.
template <s32 Count>
class StateRoutingBase : public VTTarget {
  VT_FIELD(StateHolder*, StateHolder, nullptr)

  static constexpr s32 kLimits = Count;

  StateRoutingBase() {
    for (f32& limit : m_limit) limit = StateRouting::kNoLimit;
  }

  // Limit `number` (1 .. Count).
  f32* Getlimit_(u32 number) { return &m_limit[StateRouting::LimitPosition(number, kLimits)]; }
  void Setlimit_(u32 number, const f32& value) { m_limit[StateRouting::LimitPosition(number, kLimits)] = value; }

  void Initialize() override {}

  template <class Self>
  static void RegisterLimits(VTRegistrar<Self>& r) {
    r.SetMaxSize(kLimits);
    VT_PROP(StateHolder, kVTNotSaved);
    r.PropertiesFrom(1, "limit_", kLimits, &Self::Getlimit_, &Self::Setlimit_, VT_PROVIDER(VTFloatPVP), kVTNotSaved,
                     StateRouting::kNoLimit);
  }

 protected:
  f32 m_limit[Count];
  bool m_reportedNoHolder = false;
};

class StateSwitchBase : public StateRoutingBase<16> {
  VT_TARGET(StateSwitchBase, VTTarget)

  // Output `index` ("Signal<index+1>") and "Else" with the value at data;
  // the base raises nothing.
  virtual void CallSignal(s32 index, const void* data);
  virtual void CallElse(const void* data);

  // The selection above: exactly one of the two calls, data passed on;
  // without a holder the else call only when elseWithoutHolder is set.
  void HandleInput(const void* data, bool elseWithoutHolder = true);
};

class StateDiverterBase : public StateRoutingBase<32> {
  VT_TARGET(StateDiverterBase, VTTarget)

  virtual void CallSignalSignals(s32 index, const void* data);
  virtual void CallElseSignal(const void* data);

  void HandleInput(const void* data, bool elseWithoutHolder = true);
};

// What the typed switches and diverters share: the input slot, "Else" and
// the numbered outputs of value type V, registered by RegisterRouted.
template <class Base, class V>
class StateRouted : public Base {
  VT_SIGNAL(V, Else)
  VT_SIGNALS(V, Signal)

  static constexpr bool kCarriesValue = !std::is_same_v<V, VTVoid>;

  static u32 SignalElseIndex() { return Else.index; }
  static u32 SignalSignalsIndex() { return Signal.first; }

  void Oninput(const V& value) {
    this->HandleInput(kCarriesValue ? &value : nullptr, StateRoutingWithoutHolder<V>::kElse);
  }

  template <class Self>
  static void RegisterRouted(VTRegistrar<Self>& r) {
    r.Slot("input", &Self::Oninput);
    VT_SIG(Else);
    r.Signals(Self::Signal, "Signal#", Self::kLimits, 1);
  }

 protected:
  // Raises output `index` or "Else" with the value at data.
  void PassSignal(s32 index, const void* data) { StateRouting::Pass<V>(*this, Signal[index].index, data); }
  void PassElse(const void* data) { StateRouting::Pass<V>(*this, Else.index, data); }
};

template <class V>
class StateSwitch : public StateRouted<StateSwitchBase, V> {
  VT_TARGET(StateSwitch, StateSwitchBase)

  void CallSignal(s32 index, const void* data) override { this->PassSignal(index, data); }
  void CallElse(const void* data) override { this->PassElse(data); }
};

template <class V>
class StateDiverter : public StateRouted<StateDiverterBase, V> {
  VT_TARGET(StateDiverter, StateDiverterBase)

  void CallSignalSignals(s32 index, const void* data) override { this->PassSignal(index, data); }
  void CallElseSignal(const void* data) override { this->PassElse(data); }
};

VT_REGISTER_FAMILY_TEMPLATE(StateSwitch, "StateSwitch") { StateRouted<StateSwitchBase, V>::RegisterRouted(r); }

VT_REGISTER_FAMILY_TEMPLATE(StateDiverter, "StateDiverter") { StateRouted<StateDiverterBase, V>::RegisterRouted(r); }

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
