#pragma once
// Rv::AnimationChannel_float_Linear_float (0x3003): a float interpolated
// linearly between keys.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, f32 value}, sorted by time. Before the first key the value is
// the first key's, at or after the last key the last key's. State: one f32;
// no cache (every evaluation searches); blends into a float node.
#include "rv/scene/AnimationChannel_Keyed.h"

namespace Rv {

struct AnimationKind_Linear_float {
  using Base = AnimationChannel_float_float;
  using BaseCreator = AnimationChannel_float_float_creator;
  using Value = float;
  struct Key {
    f32 time;
    f32 value;
  };
  static constexpr u32 kId = 0x3003;
  static constexpr char kTypeName[] = "AnimationChannel_float_Linear_float";
  static constexpr unsigned kOps =
      AnimationOps::kState | AnimationOps::kReadState | AnimationOps::kBlend | AnimationOps::kClone;

  static void read(InputStream& s, Key& key) {
    key.time = s.fread_le_float();
    key.value = s.fread_le_float();
  }
  static float at(const Key* k, s32 n, s32 i, float t) {
    return AnimationInterpolation::interpolated(k, n, i, t, &Key::value, AnimationInterpolation::Linear());
  }
};

using AnimationChannel_float_Linear_float = AnimationChannel_Keyed<AnimationKind_Linear_float>;
using AnimationChannel_float_Linear_float_creator = AnimationChannel_float_Linear_float::Creator;

}  // namespace Rv
