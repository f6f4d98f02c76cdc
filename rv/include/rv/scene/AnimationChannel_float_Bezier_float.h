#pragma once
// Rv::AnimationChannel_float_Bezier_float (0x3004): a float along cubic
// segments.
//
// Record after the type id: s32 segment count n (1 or more), then n
// segments {f32 t0, t1, t2, t3, y0, y1, y2, y3}: the time polynomial
// t(u) = t0 + t1 u + t2 u^2 + t3 u^3 and the value polynomial v(u) likewise,
// for u from 0 to 1 (power form, not control points). A segment starts at
// t0 and ends at t(1); the channel ends where its last segment ends.
//
// Before the first segment the value is its y0; at or after the end, the
// last segment's end value v(1). Inside, the segment is found by its start
// time and t(u) = t solved by 19 halvings of [0, 1], so that every
// evaluation costs the same. The cache block holds the segment position
// (s32): -1 before the start, the segment index, or n past the end. State:
// one f32; blends into a float node.
#include "rv/scene/AnimationChannel_Keyed.h"

namespace Rv {

class AnimationChannel_float_Bezier_float;
using AnimationChannel_float_Bezier_float_creator =
    AnimationChannelLoader<AnimationChannel_float_Bezier_float, AnimationChannel_float_float_creator>;

class AnimationChannel_float_Bezier_float
    : public TypeInfoableDerived<0x3004,
                                 AnimationChannel_ValuedBase<AnimationChannel_float_float, float,
                                                             AnimationOps::kState | AnimationOps::kReadState |
                                                                 AnimationOps::kBlend>,
                                 AnimationChannel_float_Bezier_float, AnimationChannel_float_Bezier_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Bezier_float";

  struct Segment {
    f32 t0, t1, t2, t3;  // time polynomial
    f32 y0, y1, y2, y3;  // value polynomial

    float startTime() const { return t0; }
    float endTime() const { return t0 + t1 + t2 + t3; }
    float endValue() const { return y0 + y1 + y2 + y3; }
    float timeAt(float u) const { return t0 + u * (t1 + u * (t2 + u * t3)); }
    float valueAt(float u) const { return y0 + u * (y1 + u * (y2 + u * y3)); }
    // The u at which the time polynomial reaches t: 19 halvings of [0, 1],
    // then the midpoint of what is left.
    float solve(float t) const;
    // v(solve(t)).
    float evaluate(float t) const { return valueAt(solve(t)); }
    void read(InputStream& stream);
  };

  AnimationChannel_float_Bezier_float() = default;
  AnimationChannel_float_Bezier_float(const AnimationChannel_float_Bezier_float&) = default;

  // Reads the record; a segment count below 1 or too large goes to the
  // stream's error handler.
  void load_(InputStream& stream);

  int cacheSize() const override { return 4; }
  AnimationChannel* clone() const override { return new AnimationChannel_float_Bezier_float(*this); }

  void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override {
    target.animatableSet(parameter, setToAndValue(t, cache));
  }
  void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override {
    target.animatableSet(parameter, forwardToAndValue(t, cache));
  }

  float value(float t) const override;
  float setToAndValue(float t, Pointer& cache) const override;
  float forwardToAndValue(float t, Pointer& cache) const override;
  // Adds d to every segment's y0; multiplies every value coefficient by m.
  void addToValues(float d) override;
  void multiplyValues(float m) override;

  const DynamicArray<Segment>& segments() const { return m_segments; }

 private:
  // -1 before the start, n at or past the end, else the segment of t.
  s32 position(float t) const;
  // The value at position i (as position gives it).
  float valueAt(s32 i, float t) const;

  DynamicArray<Segment> m_segments;
};

}  // namespace Rv
