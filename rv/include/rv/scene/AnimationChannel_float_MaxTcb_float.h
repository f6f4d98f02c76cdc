#pragma once
// Rv::AnimationChannel_float_MaxTcb_float (0x3005): a float along a
// tension/continuity/bias curve through its keys (rv/AnimationChannel_Tcb.h).
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, value, tension, continuity, bias, easeTo, easeFrom}, sorted by
// time. With one key, or before the first, the value is the first key's; at
// or after the last key, the last key's. No state, no cache, no blending.
// Adding to or scaling the key values moves the tangents with them.
#include "rv/scene/AnimationChannel_Keyed.h"
#include "rv/scene/AnimationChannel_Tcb.h"

namespace Rv {

struct AnimationKind_MaxTcb_float {
  using Base = AnimationChannel_float_float;
  using BaseCreator = AnimationChannel_float_float_creator;
  using Value = float;
  struct Key {
    f32 time;
    f32 value;
    f32 tension;
    f32 continuity;
    f32 bias;
    f32 easeTo;    // slows the arrival at the key
    f32 easeFrom;  // slows the departure from it
  };
  static constexpr u32 kId = 0x3005;
  static constexpr char kTypeName[] = "AnimationChannel_float_MaxTcb_float";
  static constexpr unsigned kOps = AnimationOps::kClone;

  static void read(InputStream& s, Key& key) {
    for (f32* f : {&key.time, &key.value, &key.tension, &key.continuity, &key.bias, &key.easeTo, &key.easeFrom})
      *f = s.fread_le_float();
  }
  static float at(const Key* k, s32 n, s32 i, float t) {
    return AnimationTcb::at(k, n, i, t, [k](s32 j) { return k[j].value; });
  }
};

using AnimationChannel_float_MaxTcb_float = AnimationChannel_Keyed<AnimationKind_MaxTcb_float>;
using AnimationChannel_float_MaxTcb_float_creator = AnimationChannel_float_MaxTcb_float::Creator;

}  // namespace Rv
