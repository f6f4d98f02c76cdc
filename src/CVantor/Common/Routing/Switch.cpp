/*
 * Registers the switch classes and picks the output for an input. A typed switch's input handler
 * calls SelectOutput, which reads the limits through the virtual GetLimit, and raises the signal
 * of the index it gets back.
 */
#include "Routing/Switch.h"

#include <cmath>

VT_REGISTER(SwitchBase, "SwitchBase") {
  r.SetMaxSize(kLimits);
  VT_PROP(Value, kVTSaved);
  r.Slot("setValue", &Self::OnsetValue);
  r.Slot("intSetValue", &Self::OnintSetValue);
}

s32 SwitchBase::SelectOutput() {
  // The size is cast to signed before the subtraction, so a size of 0 starts at -1 and skips the
  // loop.
  for (s32 i = static_cast<s32>(GetVariantSize()) - 1; i >= 0; --i) {
    const f32 limit = GetLimit(static_cast<u32>(i));
    if (limit < kUnsetBelow || std::isnan(limit)) continue;
    // Limits need not ascend, since position decides: with limits 1, 4, 9 and Value 5, index 2
    // fails and index 1 is returned.
    if (m_Value >= limit) return i;
  }
  return -1;
}

// SwitchVOID ... SwitchString and the aliases SwitchINT ... SwitchSTRING
// (each instantiation registers its member; they stand in
// VTCommonObjects2.cpp's order).
VT_REGISTER_TEMPLATE(Switch, SwitchName<V>::kName) {
  r.PropertiesFrom(1, "limit_", kLimits, &Self::Getlimit_, &Self::Setlimit_, VT_PROVIDER(VTFloatPVP), kVTNotSaved,
                   kNoLimit);
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", kLimits, 1);
}

template class Switch<VTVoid>;
template class Switch<s64>;
template class Switch<f32>;
template class Switch<VTUcs2>;
template class Alias<SwitchInt>;
template class Alias<SwitchFloat>;
template class Alias<SwitchString>;
