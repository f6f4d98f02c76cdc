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
#include "Engine/VTHeldValue.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

template <class V>
class Replicator : public VTTarget {
  VT_TARGET(Replicator, VTTarget)
  VT_SIGNALS(V, Signal)

  static constexpr s32 kOutputs = 32;

  void Oninput(const V& value) {
    const VTHeldValue<V> held(value);
    for (s32 i = 0; i < GetSignalCount(); ++i) VTRaiseHeld(*this, Signal[i], held);
  }
};

using ReplicatorVOID = Replicator<VTVoid>;
using ReplicatorBOOL = Replicator<bool>;
using ReplicatorINT = Replicator<s64>;
using ReplicatorFLOAT = Replicator<f32>;
using ReplicatorSTRING = Replicator<VTUcs2>;
