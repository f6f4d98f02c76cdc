#include "Routing/Replicator.h"

// ReplicatorVOID ... ReplicatorSTRING (registered in VTCommonObjects2.cpp's order).
VT_REGISTER_FAMILY_LISTED(Replicator, "Replicator") {
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", Self::kOutputs, 1);
}

template class Replicator<VTVoid>;
template class Replicator<bool>;
template class Replicator<s64>;
template class Replicator<f32>;
template class Replicator<VTUcs2>;
