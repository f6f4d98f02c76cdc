#pragma once
// State arrays: a fixed table of up to 32 values indexed by another
// object's state, read when "get" arrives (nothing is cached).
//
//   StateArrayBase ("StateArrayBase")  property "StateHolder" (a reference
//                  to a StateHolder, saved); slot "get" (void); signals
//                  "noItem", "outOfRange" (void). A bare StateArrayBase
//                  has no items and its "get" does nothing.
//   StateArray<V>  "StateArrayINT" (s64), "StateArrayFLOAT" (f32),
//                  "StateArraySTRING" (VTUcs2): the base's members, then
//                  properties "Item0" .. "Item31" (default the empty
//                  marker of Routing/Array.h, saved), signal "item" (V,
//                  signal 2)
//
// "get": s = the holder's GetState(). StateArrayINT takes 0 <= s < size
// (its size cut to 32 at creation, 0 without a suffix); the float and text
// arrays take any s from 0 to 31 whatever their size. Outside that range,
// or without a holder, "outOfRange"; an empty item (a float not above
// -1.7014117e38, NaN included) gives "noItem"; otherwise "item" with the
// value, a text through the host's lookup (VTArrayItemText). Exactly one
// signal, and nothing changes. There is no run-time state: no reset, and
// the size bounds only the items that are saved.
#include "Routing/Array.h"

#include "Values/StateHolder.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

class StateArrayBase : public VTTarget {
  VT_TARGET(StateArrayBase, VTTarget)
  VT_FIELD(StateHolder*, StateHolder, nullptr)
  VT_SIGNAL(VTVoid, noItem)
  VT_SIGNAL(VTVoid, outOfRange)

  virtual void Onget() {}
  void SlotHandlerget() { Onget(); }
};

template <class V>
class StateArray : public StateArrayBase {
  VT_TARGET(StateArray, StateArrayBase)
  static constexpr s32 kCapacity = 32;
  VT_FIELDS(V, Item, kCapacity, ArrayItem<V>::Empty())
  VT_SIGNAL(V, item)

  void Onget() override {
    if (!m_StateHolder) return Raise(outOfRange);
    const s32 s = m_StateHolder->GetState();
    bool inRange;
    if constexpr (std::is_same_v<V, s64>) {
      inRange = s >= 0 && s < static_cast<s32>(GetVariantSize()) && s < kCapacity;
    } else {
      inRange = static_cast<u32>(s) < static_cast<u32>(kCapacity);
    }
    if (!inRange) return Raise(outOfRange);
    const V& stored = m_Item[s];
    // The float arrays read as empty what "pop" of an array does.
    if (ArrayItem<V>::EmptyForPop(stored)) return Raise(noItem);
    if constexpr (std::is_same_v<V, VTUcs2>) {
      Raise(item, VTArrayItemText(GetEngine(), stored));
    } else {
      const V value = stored;
      Raise(item, value);
    }
  }
};

using StateArrayINT = StateArray<s64>;
using StateArrayFLOAT = StateArray<f32>;
using StateArraySTRING = StateArray<VTUcs2>;
