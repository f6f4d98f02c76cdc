/*
 * Evaluates a scalar curve made of Bezier segments in which time, like the value, is a function of
 * a curve parameter. A lookup first turns t into a position, which is -1 before the first segment,
 * n past the last and a segment index otherwise, and valueAt turns that into a number.
 * setToAndValue searches and stores the position in the caller's cache, while forwardToAndValue
 * steps on from it and so needs times that do not decrease.
 */
#include "rv/scene/AnimationChannel_float_Bezier_float.h"

namespace Rv {

// Bisects for the parameter at which timeAt reaches t, keeping the crossing between lo and hi.
// Nineteen halvings leave a width of 1/524288; for t equal to t0 the product stays zero, so hi
// closes in on 0.
float AnimationChannel_float_Bezier_float::Segment::solve(float t) const {
  float lo = 0.0f;
  float hi = 1.0f;
  float fLo = t0 - t;
  for (int i = 0; i < 19; ++i) {
    const float m = 0.5f * (lo + hi);
    const float fM = timeAt(m) - t;
    if (fLo * fM > 0.0f) {
      lo = m;
      fLo = fM;
    } else {
      hi = m;
    }
  }
  return 0.5f * (lo + hi);
}

void AnimationChannel_float_Bezier_float::Segment::read(InputStream& stream) {
  for (f32* c : {&t0, &t1, &t2, &t3, &y0, &y1, &y2, &y3}) *c = stream.fread_le_float();
}

void AnimationChannel_float_Bezier_float::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Segment> segments;
  AnimationKeys::readKeys(stream, n, segments, [](InputStream& s, Segment& segment) { segment.read(s); });
  m_segments = std::move(segments);
}

// Needs at least one segment, since s[0] and s[n - 1] are read unchecked; callers test for empty
// first.
s32 AnimationChannel_float_Bezier_float::position(float t) const {
  const Segment* s = m_segments.items();
  const s32 n = m_segments.count();
  if (t < s[0].t0) return -1;
  if (t >= s[n - 1].endTime()) return n;
  return AnimationKeys::find(n, t, [s](s32 i) { return s[i].t0; });
}

float AnimationChannel_float_Bezier_float::valueAt(s32 i, float t) const {
  const Segment* s = m_segments.items();
  const s32 n = m_segments.count();
  if (i < 0) return s[0].y0;
  if (i >= n) return s[n - 1].endValue();
  return s[i].evaluate(t);
}

float AnimationChannel_float_Bezier_float::value(float t) const {
  if (m_segments.isEmpty()) return 0.0f;
  return valueAt(position(t), t);
}

float AnimationChannel_float_Bezier_float::setToAndValue(float t, Pointer& cache) const {
  if (m_segments.isEmpty()) {
    cache.write<s32>(-1);
    return 0.0f;
  }
  const s32 i = position(t);
  cache.write<s32>(i);
  return valueAt(i, t);
}

float AnimationChannel_float_Bezier_float::forwardToAndValue(float t, Pointer& cache) const {
  const s32 n = m_segments.count();
  s32 i = cache.peek<s32>();
  // A block that no call of this channel wrote is found again by search.
  if (n == 0 || i < -1 || i > n) return setToAndValue(t, cache);
  const Segment* s = m_segments.items();
  if (i < n) {
    while (i < n - 1 && t >= s[i + 1].t0) ++i;
    if (i == n - 1 && t > s[n - 1].endTime()) i = n;
  }
  cache.write<s32>(i);
  return valueAt(i, t);
}

void AnimationChannel_float_Bezier_float::addToValues(float d) {
  for (Segment& s : m_segments) s.y0 += d;
}

void AnimationChannel_float_Bezier_float::multiplyValues(float m) {
  for (Segment& s : m_segments) {
    s.y0 *= m;
    s.y1 *= m;
    s.y2 *= m;
    s.y3 *= m;
  }
}

}  // namespace Rv
