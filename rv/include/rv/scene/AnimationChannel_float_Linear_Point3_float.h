#pragma once
// Rv::AnimationChannel_float_Linear_Point3_float (0x3041): a point
// interpolated linearly between keys, component by component.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, x, y, z}, sorted by time. Before the first key the first
// point, at or after the last key the last point. Sets the point setter; no
// state, no cache, no blending, no copies.
#include "rv/scene/AnimationChannel_Keyed.h"

namespace Rv {

struct AnimationKind_Linear_Point3_float {
  using Base = AnimationChannel_float_Point3_float;
  using BaseCreator = AnimationChannel_float_Point3_float_creator;
  using Value = Point3_float;
  struct Key {
    f32 time;
    Point3_float value;
  };
  static constexpr u32 kId = 0x3041;
  static constexpr char kTypeName[] = "AnimationChannel_float_Linear_Point3_float";
  static constexpr unsigned kOps = 0;

  static void read(InputStream& s, Key& key) {
    for (f32* f : {&key.time, &key.value.x, &key.value.y, &key.value.z}) *f = s.fread_le_float();
  }
  static Point3_float at(const Key* k, s32 n, s32 i, float t) {
    return AnimationInterpolation::interpolated(k, n, i, t, &Key::value, AnimationInterpolation::Linear());
  }
};

using AnimationChannel_float_Linear_Point3_float = AnimationChannel_Keyed<AnimationKind_Linear_Point3_float>;
using AnimationChannel_float_Linear_Point3_float_creator = AnimationChannel_float_Linear_Point3_float::Creator;

}  // namespace Rv
