#pragma once
// Rv::AnimationChannel_float_MaxTcb_Point3_float (0x3043): a point along a
// tension/continuity/bias curve (rv/AnimationChannel_Tcb.h), each component
// on its own curve with the keys' shared times and parameters.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, x, y, z, tension, continuity, bias, easeTo, easeFrom}, sorted
// by time. With one key, or before the first, the first point; at or after
// the last key, the last point. Sets the point setter; no state, no cache,
// no blending, no copies.
#include "rv/scene/AnimationChannel_Keyed.h"
#include "rv/scene/AnimationChannel_Tcb.h"

namespace Rv {

struct AnimationKind_MaxTcb_Point3_float {
  using Base = AnimationChannel_float_Point3_float;
  using BaseCreator = AnimationChannel_float_Point3_float_creator;
  using Value = Point3_float;
  struct Key {
    f32 time;
    f32 value[3];
    f32 tension;
    f32 continuity;
    f32 bias;
    f32 easeTo;
    f32 easeFrom;
  };
  static constexpr u32 kId = 0x3043;
  static constexpr char kTypeName[] = "AnimationChannel_float_MaxTcb_Point3_float";
  static constexpr unsigned kOps = 0;

  static void read(InputStream& s, Key& key) {
    for (f32* f : {&key.time, &key.value[0], &key.value[1], &key.value[2], &key.tension, &key.continuity, &key.bias,
                   &key.easeTo, &key.easeFrom})
      *f = s.fread_le_float();
  }
  static Point3_float at(const Key* k, s32 n, s32 i, float t) {
    float out[3];
    for (int c = 0; c < 3; ++c) out[c] = AnimationTcb::at(k, n, i, t, [k, c](s32 j) { return k[j].value[c]; });
    return {out[0], out[1], out[2]};
  }
};

using AnimationChannel_float_MaxTcb_Point3_float = AnimationChannel_Keyed<AnimationKind_MaxTcb_Point3_float>;
using AnimationChannel_float_MaxTcb_Point3_float_creator = AnimationChannel_float_MaxTcb_Point3_float::Creator;

}  // namespace Rv
