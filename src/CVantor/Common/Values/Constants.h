#pragma once
// Constant sources: "get" (void) emits "number" with the skeleton's value.
//
//   ConstBOOL, ConstINT, ConstFLOAT, ConstSTRING   property "Const" (bool,
//       Rv::s64, float, VTUcs2; false, 0, 0.0, empty; saved)
//   IntConst                                       property "Number"
//       (Rv::s64, 0, saved)
//
// No slot changes the value.
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

template <class V>
class ConstantSource : public VTTarget {
 public:
  VT_FIELD(V, Const)
  VT_SIGNAL(V, number)

  void Onget() { Raise(number, m_Const); }

  template <class Self>
  static void RegisterConstant(VTRegistrar<Self>& r, const char* property) {
    r.Property(property, &Self::GetConst, &Self::SetConst, VT_PROVIDER(VTProviderFor<V>), kVTSaved, V());
    r.Slot("get", &Self::Onget);
    VT_SIG(number);
  }
};

class ConstBOOL : public ConstantSource<bool> {
  VT_TARGET(ConstBOOL, VTTarget)
};
class ConstINT : public ConstantSource<s64> {
  VT_TARGET(ConstINT, VTTarget)
};
class ConstFLOAT : public ConstantSource<f32> {
  VT_TARGET(ConstFLOAT, VTTarget)
};
class ConstSTRING : public ConstantSource<VTUcs2> {
  VT_TARGET(ConstSTRING, VTTarget)
};
// A 64-bit constant whose property is "Number".
class IntConst : public ConstantSource<s64> {
  VT_TARGET(IntConst, VTTarget)
  s64* GetNumber() { return GetConst(); }
  void SetNumber(const s64& value) { SetConst(value); }
};
