#include "rv/Intersection.h"

namespace Rv {

namespace {

// start + t segment = a + u e1 + v e2, solved for t, u and v; the hit when
// all three lie in [0, 1] and, for a triangle, u + v does not pass 1.
float intersectSegmentVsSpan(const Point3_float& start, const Vector3_float& segment, const Point3_float& a,
                             const Vector3_float& e1, const Vector3_float& e2, float epsilon, bool triangle) {
  const Vector3_float p = cross(segment, e2);
  const float det = dot(e1, p);
  if (det >= -epsilon && det <= epsilon) return kNoIntersection;

  const Vector3_float s = start - a;
  const float u = dot(s, p);
  const Vector3_float q = cross(s, e1);
  const float v = dot(segment, q);
  const float t = dot(e2, q);
  const float outer = triangle ? u + v : v;
  // u, v and t are scaled by det; for a negative det every test turns round.
  if (det > epsilon) {
    if (u < 0.0f || u > det || v < 0.0f || outer > det || t < 0.0f || t > det) return kNoIntersection;
  } else {
    if (u > 0.0f || u < det || v > 0.0f || outer < det || t > 0.0f || t < det) return kNoIntersection;
  }
  return t / det;
}

}  // namespace

float intersectSegmentVsTriangle(const Point3_float& start, const Vector3_float& segment, const Point3_float& a,
                                 const Point3_float& b, const Point3_float& c, float epsilon) {
  return intersectSegmentVsSpan(start, segment, a, b - a, c - a, epsilon, true);
}

float intersectSegmentVsRectangle(const Point3_float& start, const Vector3_float& segment, const Point3_float& a,
                                  const Point3_float& b, const Point3_float& c, float epsilon) {
  // The edges a -> b and b -> c span the whole rectangle at once, so no
  // inner edge can be missed.
  return intersectSegmentVsSpan(start, segment, a, b - a, c - b, epsilon, false);
}

}  // namespace Rv
