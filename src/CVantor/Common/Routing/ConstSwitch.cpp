/*
 * Registers the four constant routers through one template body; names, versions and limit types
 * come from each rule class.
 */
#include "Routing/ConstSwitch.h"

// ConstSwitchINT ... ConstDiverterINT (each instantiation registers its
// member; they stand in VTCommonObjects2.cpp's order).
VT_REGISTER_TEMPLATE(ConstRouter, V::kName) {
  r.Versions(V::kFirstVersion, 0xFFFFFFFF);
  r.SetMaxSize(Self::kLimits);
  r.PropertiesFrom(1, "limit_", Self::kLimits, &Self::Getlimit_, &Self::Setlimit_,
                   VT_PROVIDER(VTProviderFor<typename Self::Limit>), kVTSaved, Self::kNoLimit)
      .Versions(0, V::kLimitsSavedTo);
  r.Slot("input", &Self::Oninput);
  // Registered ahead of the numbered signals, which keeps it at index 0.
  VT_SIG(Else);
  // Numbering starts at 1, so Signal[j - 1] in Oninput is the output named after limit j.
  r.Signals(Self::Signal, "Signal#", Self::kLimits, 1);
}

template class ConstRouter<ConstSwitchINTRule>;
template class ConstRouter<ConstSwitchFLOATRule>;
template class ConstRouter<ConstDiverterVOIDRule>;
template class ConstRouter<ConstDiverterINTRule>;
