#pragma once
// Rv::AnimationChannel_float_Bezier_Point3_float (0x3042): a point along
// cubic segments, one per component.
//
// Record after the type id: s32 segment count n (1 or more), then n
// segments, each three scalar cubic segments (x, y, z) laid out as those of
// Rv::AnimationChannel_float_Bezier_float. The segment is chosen by the x
// component's times alone; each component then solves its own time
// polynomial. Before the first segment the y0 coefficients, at or after the
// end of the last x segment the end values. State: three f32; no cache;
// blends into a three-component node; no copies.
#include "rv/scene/AnimationChannel_float_Bezier_float.h"

namespace Rv {

class AnimationChannel_float_Bezier_Point3_float;
using AnimationChannel_float_Bezier_Point3_float_creator =
    AnimationChannelLoader<AnimationChannel_float_Bezier_Point3_float, AnimationChannel_float_Point3_float_creator>;

class AnimationChannel_float_Bezier_Point3_float
    : public TypeInfoableDerived<
          0x3042,
          AnimationChannel_ValuedBase<AnimationChannel_float_Point3_float, Point3_float,
                                      AnimationOps::kState | AnimationOps::kBlend>,
          AnimationChannel_float_Bezier_Point3_float, AnimationChannel_float_Bezier_Point3_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Bezier_Point3_float";

  using SegmentChannel = AnimationChannel_float_Bezier_float::Segment;
  struct Segment {
    SegmentChannel component[3];  // x, y, z
  };

  AnimationChannel_float_Bezier_Point3_float() = default;

  // Reads the record; a segment count below 1 or too large goes to the
  // stream's error handler.
  void load_(InputStream& stream);

  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  Point3_float value(float t) const override;

  const DynamicArray<Segment>& segments() const { return m_segments; }

 private:
  DynamicArray<Segment> m_segments;
};

}  // namespace Rv
