#pragma once
// VTFamilyObjectPVP<C>: the provider of references to objects of class C, a
// member of a typed family (VT_REGISTER_FAMILY) whose registered name is
// its family prefix followed by its type word. The signature (the
// property's type string) is that registered name, "ReportBoxINT" for
// ReportBox<s64>, and the editor definition "ObjectSelector(<name>,True)";
// everything else is VTObjectPVP's: text form the object's name, "None"
// when empty, saved form the 16-bit object index, and a reference to an
// object of another class (another variant included) reads as empty.
//
// C states its family's prefix and its value type:
//
//   static constexpr const char* kFamilyPrefix = "ReportBox";
//   using ValueType = V;
#include "Engine/VTBlockAllocator.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTypeWords.h"

template <class C>
class VTFamilyObjectPVP : public VTObjectPVP<C> {
 public:
  VTStr GetDefinition(int) override {
    static const VTStr definition =
        VTBlockAllocator::GetGlobalAllocator().Format("ObjectSelector(%n,True)", GetSignature());
    return definition;
  }
  VTStr GetSignature() override { return VTFamilyName<C, typename C::ValueType>(C::kFamilyPrefix); }
};
