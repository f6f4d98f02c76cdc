/*
 * Builds a sphere around a triangle and carries a sphere through a matrix. The triangle case first
 * tries the spheres that have an edge as diameter and falls back to the circumscribed sphere.
 */
#include "rv/BoundingSphere.h"

#include <cmath>

namespace Rv {

void BoundingSphere_float::getTransformed(const Matrix_float& m, BoundingSphere_float& out) const {
  // The columns are compared by squared length so that one root is enough. Column lengths 1, 2 and
  // 3 multiply the radius by 3.
  float scale = m.getColumn(0).lengthSquared();
  const float s1 = m.getColumn(1).lengthSquared();
  const float s2 = m.getColumn(2).lengthSquared();
  if (s1 > scale) scale = s1;
  if (s2 > scale) scale = s2;
  out.centre = m.transformPoint(centre);
  out.radius = radius * std::sqrt(scale);
}

void BoundingSphere_float::calculate(const Point3_float& a, const Point3_float& b, const Point3_float& c,
                                     float tolerance) {
  // A tolerance of 0.01 makes the radius one percent larger.
  const float k = 1.0f + tolerance;
  // The sphere on the edge p-q, when it holds the opposite vertex o.
  auto edgeSphere = [&](const Point3_float& p, const Point3_float& q, const Point3_float& o) {
    const Point3_float mid = (p + q) * 0.5f;
    const float r = (p - q).length() * k * 0.5f;
    if (distanceSquared(mid, o) <= r * r) {
      centre = mid;
      radius = r;
      return true;
    }
    return false;
  };
  // In a right or obtuse triangle the sphere on the longest edge holds the third vertex and is no
  // larger than the circumscribed one.
  if (edgeSphere(a, b, c) || edgeSphere(a, c, b) || edgeSphere(b, c, a)) return;

  const Vector3_float u = c - a;
  const Vector3_float v = b - a;
  const Vector3_float n = cross(v, u);
  const Vector3_float w = u * (v.lengthSquared() * 0.5f) - v * (u.lengthSquared() * 0.5f);
  // The circumcentre: a = (0,0,0), b = (4,0,0), c = (2,4,0) give n = (0,0,16) and w = (-24,32,0),
  // hence the centre (2,1.5,0), 2.5 from each vertex. The division needs a nonzero n, that is,
  // points not on one line.
  centre = a + cross(w, n) / n.lengthSquared();
  radius = (centre - a).length() * k;
}

}  // namespace Rv
