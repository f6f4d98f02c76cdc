#include "Routing/Replicator.h"

// ReplicatorVOID ... ReplicatorSTRING (in VTCommonObjects2.cpp's order).
VT_REGISTER_FAMILY(Replicator, "Replicator", VTVoid, bool, s64, f32, VTUcs2) {
  r.Slot("input", &Self::Oninput);
  r.Signals(Self::Signal, "Signal#", Self::kOutputs, 1);
}

template class Replicator<VTVoid>;
template class Replicator<bool>;
template class Replicator<s64>;
template class Replicator<f32>;
template class Replicator<VTUcs2>;
