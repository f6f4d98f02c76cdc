#pragma once
// Replicators: one input passed on, unchanged, to 32 outputs in turn, the
// table's way of sending one signal to many slots (a signal has one
// connection).
//
//   Replicator<V>   "ReplicatorVOID", "ReplicatorBOOL", "ReplicatorINT",
//                   "ReplicatorFLOAT", "ReplicatorSTRING"
//   slot "input" (V), signals "Signal1" .. "Signal32" (V; group "Signal",
//   numbers 0 .. 31 at signal indices 0 .. 31)
//
// The input is copied once (VTHeldValue); then "Signal1" to "Signal32" are
// raised in order, each output's whole downstream chain running to its end
// before the next one fires. Unconnected outputs do nothing. The
// replicators keep no state and save nothing.
//
// Replicators of other subsystems' value types (the display's records and
// drawing interfaces) are this template: ReplicatorOutputs<T> gives their
// number of outputs, the registration below is in this header for them,
// and their source file instantiates Replicator<T>, which registers it.
#include "Engine/VTHeldValue.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

// The outputs of Replicator<V>: 32 unless specialized.
template <class V>
struct ReplicatorOutputs {
  static constexpr s32 kCount = 32;
};

template <class V>
class Replicator : public VTTarget {
  VT_TARGET(Replicator, VTTarget)
  VT_SIGNALS(V, Signal)

  static constexpr s32 kOutputs = ReplicatorOutputs<V>::kCount;

  void Oninput(const V& value) {
    const VTHeldValue<V> held(value);
    for (s32 i = 0; i < GetSignalCount(); ++i) VTRaiseHeld(*this, Signal[i], held);
  }
};

VT_REGISTER_FAMILY_TEMPLATE(Replicator, "Replicator") {
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", Self::kOutputs, 1);
}

using ReplicatorVOID = Replicator<VTVoid>;
using ReplicatorBOOL = Replicator<bool>;
using ReplicatorINT = Replicator<s64>;
using ReplicatorFLOAT = Replicator<f32>;
using ReplicatorSTRING = Replicator<VTUcs2>;
