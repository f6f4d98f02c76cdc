#pragma once
// Segment tests against triangles and rectangles. Both faces count. The
// result is the parameter t in [0, 1] at which start + t segment meets the
// shape, or 2.0 for no hit (parallel within epsilon, or outside).
#include "rv/Vector3.h"

namespace Rv {

inline constexpr float kNoIntersection = 2.0f;

float intersectSegmentVsTriangle(const Point3_float& start, const Vector3_float& segment, const Point3_float& a,
                                 const Point3_float& b, const Point3_float& c, float epsilon);

// The rectangle with corners a, b, c and d = a + c - b, b being the corner
// between a and c: the hit of the triangles (a, b, c) and (c, d, a), tested
// as one quadrilateral, so that a segment through the diagonal they share
// hits it (two triangle tests could each round it to the other's side).
float intersectSegmentVsRectangle(const Point3_float& start, const Vector3_float& segment, const Point3_float& a,
                                  const Point3_float& b, const Point3_float& c, float epsilon);

}  // namespace Rv
