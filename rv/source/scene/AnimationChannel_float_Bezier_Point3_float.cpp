/*
 * Loads a curve of 3D points as segments holding one Bezier piece per component, and evaluates it
 * at a time, clamping to the first start value and the last end value.
 */
#include "rv/scene/AnimationChannel_float_Bezier_Point3_float.h"

namespace Rv {

void AnimationChannel_float_Bezier_Point3_float::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Segment> segments;
  AnimationKeys::readKeys(stream, n, segments, [](InputStream& s, Segment& segment) {
    for (SegmentChannel& c : segment.component) c.read(s);
  });
  m_segments = std::move(segments);
}

Point3_float AnimationChannel_float_Bezier_Point3_float::value(float t) const {
  const Segment* s = m_segments.items();
  const s32 n = m_segments.count();
  if (n == 0) return {};
  // Component 0 supplies the times for the range tests and the segment search, so the other two
  // are expected to share its timing.
  const SegmentChannel* first = s[0].component;
  if (t < first[0].t0) return {first[0].y0, first[1].y0, first[2].y0};
  const SegmentChannel* last = s[n - 1].component;
  if (t >= last[0].endTime()) return {last[0].endValue(), last[1].endValue(), last[2].endValue()};
  const s32 i = AnimationKeys::find(n, t, [s](s32 j) { return s[j].component[0].t0; });
  const SegmentChannel* c = s[i].component;
  return {c[0].evaluate(t), c[1].evaluate(t), c[2].evaluate(t)};
}

}  // namespace Rv
