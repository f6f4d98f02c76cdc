#include "Routing/AssertBox.h"

VT_REGISTER_LISTED(AssertBoxBase, "AssertBoxBase") { VT_PROP(ifFalse_then_stop, kVTSaved); }

// AssertBoxVOID ... AssertBoxSTRING.
VT_REGISTER_FAMILY_LISTED(AssertBox, "AssertBox") { r.Slot("input", &Self::Oninput); }

template class AssertBox<VTVoid>;
template class AssertBox<s64>;
template class AssertBox<f32>;
template class AssertBox<VTUcs2>;
