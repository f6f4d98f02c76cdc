#pragma once
// Rv::Scale3_float: a scale factor per axis (x, y, z). A plain value like the
// other three-component tuples; the default is the unit scale.
#include "rv/Vector3.h"

namespace Rv {

struct Scale3_float : Tuple3_float {
  constexpr Scale3_float() : Tuple3_float(1.0f, 1.0f, 1.0f) {}
  constexpr Scale3_float(float x_, float y_, float z_) : Tuple3_float(x_, y_, z_) {}
  constexpr explicit Scale3_float(const Tuple3_float& t) : Tuple3_float(t) {}
};

}  // namespace Rv
