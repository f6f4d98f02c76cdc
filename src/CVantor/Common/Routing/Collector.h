#pragma once
// Collector ("Collector"): 128 inputs funnelled into one output. Each of
// the void slots "Select_00" .. "Select_127" (group "Select_", numbers
// zero-filled to two digits) raises "Output" (Rv::s64) with its own number,
// whatever the object's variant size (2, 4, 8, 10, 16, 24, 32, 64 or 128;
// it changes nothing here). No state.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class Collector : public VTTarget {
  VT_TARGET(Collector, VTTarget)
  VT_SIGNAL(s64, Output)

  static constexpr s32 kInputs = 128;

  void OnSelect(u16 number) { Raise(Output, static_cast<s64>(number)); }
};
