/*
 * Registers the state-indexed tables, whose inherited get slot reaches the typed lookup through
 * the virtual Onget.
 */
#include "Routing/StateArray.h"

#include "Engine/VTBasicPVP.h"

VT_REGISTER(StateArrayBase, "StateArrayBase") {
  VT_PROP(StateHolder, kVTSaved);
  r.Slot("get", &Self::SlotHandlerget);
  VT_SIG(noItem);
  VT_SIG(outOfRange);
}

VT_REGISTER_FAMILY(StateArray, "StateArray", s64, f32, VTUcs2) {
  // Only the integer array compares the state with its variant size.
  if constexpr (std::is_same_v<V, s64>) r.SetMaxSize(Self::kCapacity);
  VT_PROPS(Item, kVTSaved);
  VT_SIG(item);
}
