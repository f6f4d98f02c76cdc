#pragma once
// SinusBox ("SinusBox"): maps a float through a scaled and shifted sine or
// cosine. Slot "sin" (or "cos") with x raises "output" with
//
//   output_offset + output_scale * sinf(x * input_scale + input_offset)
//
// all in single precision, the argument in radians. The four properties
// (saved) are plain fields; no life-cycle operation touches them.
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTSignal.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class SinusBox : public VTTarget {
  VT_TARGET(SinusBox, VTTarget)
  VT_FIELD(f32, input_scale, 1.0f)
  VT_FIELD(f32, input_offset, 0.0f)
  VT_FIELD(f32, output_scale, 1.0f)
  VT_FIELD(f32, output_offset, 0.0f)
  VT_SIGNAL(f32, output)

  void Onsin(const f32& x);
  void Oncos(const f32& x);
};
