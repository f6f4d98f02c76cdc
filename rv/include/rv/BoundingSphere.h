#pragma once
// Rv::BoundingSphere_float: a centre and a radius. File form: the centre
// (three floats) and the radius, all in one byte order.
#include "rv/FloatRead.h"
#include "rv/Matrix.h"
#include "rv/Vector3.h"

namespace Rv {

struct BoundingSphere_float {
  Point3_float centre;
  float radius = 0.0f;

  constexpr BoundingSphere_float() = default;
  constexpr BoundingSphere_float(const Point3_float& centre_, float radius_) : centre(centre_), radius(radius_) {}

  // The sphere under a transform: the centre mapped by m, the radius scaled
  // by the largest length of m's three axis columns.
  void getTransformed(const Matrix_float& m, BoundingSphere_float& out) const;

  // A sphere around the triangle a, b, c: the sphere on one of its edges
  // (tried ab, ac, bc) when it holds the third vertex, else the
  // circumsphere; every radius is enlarged by the factor 1 + tolerance, and
  // the containment tests use the enlarged radius.
  void calculate(const Point3_float& a, const Point3_float& b, const Point3_float& c, float tolerance);

  template <class Stream>
  void read_le(Stream& stream) {
    float f[4];
    readFloats_le(stream, f);
    centre.set(f[0], f[1], f[2]);
    radius = f[3];
  }
  template <class Stream>
  void read_be(Stream& stream) {
    float f[4];
    readFloats_be(stream, f);
    centre.set(f[0], f[1], f[2]);
    radius = f[3];
  }
};

}  // namespace Rv
