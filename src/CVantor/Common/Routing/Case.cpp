#include "Routing/Case.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTHotseat.h"

VT_REGISTER(CaseBase, "Case") {
  VT_PROP(Case, kVTSaved);
  VT_PROP(SkipHotseat, kVTSaved);
  r.Slot("case", &Self::Oncase);
}

bool CaseBase::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(GetEngine(), property, m_SkipHotseat);
}

// CaseVOID ... CaseSTRING (each instantiation registers its member; they
// stand in VTCommonObjects2.cpp's order).
template class Case<VTVoid>;
template class Case<s64>;
template class Case<f32>;
template class Case<VTUcs2>;
