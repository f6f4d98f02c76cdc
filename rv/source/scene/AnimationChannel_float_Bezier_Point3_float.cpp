#include "rv/scene/AnimationChannel_float_Bezier_Point3_float.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_Placement.h"
#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

AnimationChannel* AnimationChannel_float_Bezier_Point3_float_creator::create(InputStream& stream) {
  auto channel = std::make_unique<AnimationChannel_float_Bezier_Point3_float>();
  channel->load_(stream);
  return channel.release();
}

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
  const SegmentChannel* first = s[0].component;
  if (t < first[0].t0) return {first[0].y0, first[1].y0, first[2].y0};
  const SegmentChannel* last = s[n - 1].component;
  if (t >= last[0].endTime()) return {last[0].endValue(), last[1].endValue(), last[2].endValue()};
  const s32 i = AnimationKeys::find(n, t, [s](s32 j) { return s[j].component[0].t0; });
  const SegmentChannel* c = s[i].component;
  return {c[0].evaluate(t), c[1].evaluate(t), c[2].evaluate(t)};
}

void AnimationChannel_float_Bezier_Point3_float::getState(float t, Pointer& state) const {
  AnimationPlacement::write3(state, value(t));
}

void AnimationChannel_float_Bezier_Point3_float::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                                  ConstPointer& b) const {
  const Tuple3_float va = AnimationPlacement::read3(a);
  const Tuple3_float vb = AnimationPlacement::read3(b);
  AnimationPlacement::write3(dest, {va.x * (1.0f - f) + vb.x * f, va.y * (1.0f - f) + vb.y * f,
                                    va.z * (1.0f - f) + vb.z * f});
}

void AnimationChannel_float_Bezier_Point3_float::applyState(ConstPointer& state, Animatable& target,
                                                            int parameter) const {
  target.animatableSet(parameter, Point3_float(AnimationPlacement::read3(state)));
}

int AnimationChannel_float_Bezier_Point3_float::regTo(Fp::AnimationBlender& blender, Animatable& target,
                                                      int parameter) const {
  return blender.add_float3(target, parameter);
}

void AnimationChannel_float_Bezier_Point3_float::setToAndBlend(float t, Fp::AnimationBlender& blender, int node,
                                                               float weight, Pointer&) const {
  const Point3_float v = value(t);
  const float values[3] = {v.x, v.y, v.z};
  blender.blend_float3(node, weight, values);
}

void AnimationChannel_float_Bezier_Point3_float::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node,
                                                                   float weight, Pointer& cache) const {
  setToAndBlend(t, blender, node, weight, cache);
}

}  // namespace Rv
