#include "Routing/Replicator.h"

// ReplicatorVOID ... ReplicatorSTRING (each instantiation registers its
// member; they stand in VTCommonObjects2.cpp's order).
template class Replicator<VTVoid>;
template class Replicator<bool>;
template class Replicator<s64>;
template class Replicator<f32>;
template class Replicator<VTUcs2>;
