#pragma once
// BooleanFieldBase ("BooleanFieldBase"): the read interface of a row of
// on/off flags, through which other objects (the passive interface, the
// pointer controllers) work over any object that behaves like one. A plain
// object of the class reads as a row of no flags. No properties, slots or
// signals.
//
// Properties that reference a row take it through VTObjectPVPBooleanFieldBase
// (signature "BooleanFieldBase").
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class BooleanFieldBase : public VTTarget {
  VT_TARGET(BooleanFieldBase, VTTarget)

  // The number of flags; 0 here.
  virtual u32 GetLength() { return 0; }
  // Flag index (from 0); false here. Neither reads changes nor emits.
  virtual bool GetAt(u32) { return false; }
};

VT_OBJECT_PVP(VTObjectPVPBooleanFieldBase, BooleanFieldBase, "BooleanFieldBase");
