#pragma once
// DiverterX ("DiverterX"): one number routed to one of up to 256 outputs.
// Slot "select" (Rv::s64) raises "Value_<v>" (void; group "Value_",
// numbers 0 .. 255 at signal indices 0 .. 255) for 0 <= v < the object's
// variant size, "Else" (void, index 256) for every other v. Sizes 2, 4, 8,
// 10, 16, 32, 64, 128, 256, the first the default; a skeleton names a
// sized diverter "DiverterX16" or "DiverterXX16". A larger size is cut to
// 256, the number of outputs. No state.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class DiverterX : public VTTarget {
  VT_TARGET(DiverterX, VTTarget)
  VT_SIGNALS(VTVoid, Value_)
  VT_SIGNAL(VTVoid, Else)

  static constexpr s32 kOutputs = 256;

  void Onselect(const s64& value) {
    if (value >= 0 && value < static_cast<s64>(GetVariantSize())) {
      Raise(Value_[static_cast<s32>(value)]);
    } else {
      Raise(Else);
    }
  }
};
