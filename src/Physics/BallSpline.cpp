#include "Physics/BallSpline.h"

#include <cmath>

namespace Physics {

using Rv::Point3_float;
using Rv::Vector3_float;

void BallSpline::addSegment(const Point3_float& from, const Point3_float& to) {
  Segment& segment = m_segments.add();
  segment.start = from;
  segment.direction = to - from;
  const float length = segment.direction.normalize();
  // Coincident points (or a length that is no finite number) give no
  // direction, rather than a NaN one.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    segment.direction = Vector3_float();
    segment.length = 0.0f;
    return;
  }
  segment.length = length;
}

}  // namespace Physics
