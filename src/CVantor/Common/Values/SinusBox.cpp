/*
 * Turns a float into one raised sine or cosine value, computed from the four property fields
 * alone, with nothing kept between calls.
 */
#include "Values/SinusBox.h"

#include <cmath>

VT_REGISTER(SinusBox, "SinusBox") {
  VT_PROP(input_scale, kVTSaved);
  VT_PROP(input_offset, kVTSaved);
  VT_PROP(output_scale, kVTSaved);
  VT_PROP(output_offset, kVTSaved);
  r.Slot("sin", &Self::Onsin);
  r.Slot("cos", &Self::Oncos);
  VT_SIG(output);
}

void SinusBox::Onsin(const f32& x) {
  // The offset is added after scaling: x = 3 with scale 2 and offset 1 gives 7 radians.
  const f32 a = x * m_input_scale + m_input_offset;
  Raise(output, std::sin(a) * m_output_scale + m_output_offset);
}

void SinusBox::Oncos(const f32& x) {
  const f32 a = x * m_input_scale + m_input_offset;
  Raise(output, std::cos(a) * m_output_scale + m_output_offset);
}
