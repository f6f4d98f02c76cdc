#pragma once
// Rv::Plane: the plane a x + b y + c z + d = 0; (a, b, c) is its normal.
namespace Rv {

struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;

  constexpr Plane() = default;
  constexpr Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
};

}  // namespace Rv
