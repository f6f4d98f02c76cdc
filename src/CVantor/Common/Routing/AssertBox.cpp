/*
 * Registers the assertion boxes and explicitly instantiates the template for its four value types,
 * whose input handlers ignore their argument.
 */
#include "Routing/AssertBox.h"

VT_REGISTER(AssertBoxBase, "AssertBoxBase") { VT_PROP(ifFalse_then_stop, kVTSaved); }

// AssertBoxVOID ... AssertBoxSTRING.
VT_REGISTER_FAMILY(AssertBox, "AssertBox", VTVoid, s64, f32, VTUcs2) { r.Slot("input", &Self::Oninput); }

template class AssertBox<VTVoid>;
template class AssertBox<s64>;
template class AssertBox<f32>;
template class AssertBox<VTUcs2>;
