#include "rv/Intersection.h"

namespace Rv {

float intersectSegmentVsTriangle(const Point3_float& start, const Vector3_float& segment, const Point3_float& a,
                                 const Point3_float& b, const Point3_float& c, float epsilon) {
  const Vector3_float e1 = b - a;
  const Vector3_float e2 = c - a;
  const Vector3_float p = cross(segment, e2);
  const float det = dot(e1, p);
  if (det >= -epsilon && det <= epsilon) return kNoIntersection;

  const Vector3_float s = start - a;
  const float u = dot(s, p);
  const Vector3_float q = cross(s, e1);
  const float v = dot(segment, q);
  const float t = dot(e2, q);
  // u, v and t are scaled by det; for a negative det every test turns round.
  if (det > epsilon) {
    if (u < 0.0f || u > det || v < 0.0f || u + v > det || t < 0.0f || t > det) return kNoIntersection;
  } else {
    if (u > 0.0f || u < det || v > 0.0f || u + v < det || t > 0.0f || t < det) return kNoIntersection;
  }
  return t / det;
}

float intersectSegmentVsRectangle(const Point3_float& start, const Vector3_float& segment, const Point3_float& a,
                                  const Point3_float& b, const Point3_float& c, float epsilon) {
  // The triangle test with the edges a -> b and b -> c: u and v run over
  // the whole rectangle (no u + v bound), so no inner edge can be missed.
  const Vector3_float e1 = b - a;
  const Vector3_float e2 = c - b;
  const Vector3_float p = cross(segment, e2);
  const float det = dot(e1, p);
  if (det >= -epsilon && det <= epsilon) return kNoIntersection;

  const Vector3_float s = start - a;
  const float u = dot(s, p);
  const Vector3_float q = cross(s, e1);
  const float v = dot(segment, q);
  const float t = dot(e2, q);
  if (det > epsilon) {
    if (u < 0.0f || u > det || v < 0.0f || v > det || t < 0.0f || t > det) return kNoIntersection;
  } else {
    if (u > 0.0f || u < det || v > 0.0f || v < det || t > 0.0f || t < det) return kNoIntersection;
  }
  return t / det;
}

}  // namespace Rv
