#pragma once
// Rv::AnimationChannel_float_Lerp_Quaternion_float (0x3082): a rotation
// interpolated linearly between keys and normalised, without a hemisphere
// test (keys of opposite sign take the long way round).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, rotation x, y, z, w}, in increasing time. Before the first key
// the first rotation, at or after the last the last one, as stored. Sets
// the quaternion setter. The cache block holds the key position (s32). State:
// the rotation (16 bytes; two states blend in one hemisphere, normalised).
// No blending, no copies.
#include "rv/scene/AnimationChannel_float_Slerp_Quaternion_float.h"

namespace Rv {

struct AnimationKind_Lerp_Quaternion_float {
  using Base = AnimationChannel_float_Quaternion_float;
  using BaseCreator = AnimationChannel_float_Quaternion_float_creator;
  using Value = Quaternion_float;
  using Key = AnimationKind_Slerp_Quaternion_float::Key;
  static constexpr u32 kId = 0x3082;
  static constexpr char kTypeName[] = "AnimationChannel_float_Lerp_Quaternion_float";
  static constexpr unsigned kOps = AnimationOps::kState | AnimationOps::kCache;

  static void read(InputStream& s, Key& key) { AnimationKind_Slerp_Quaternion_float::read(s, key); }
  static Quaternion_float at(const Key* k, s32 n, s32 i, float t) {
    return AnimationInterpolation::interpolated(
        k, n, i, t, &Key::rotation, [](const Quaternion_float& a, const Quaternion_float& b, float u) {
          return AnimationPlacement::normalized(AnimationPlacement::lerp(a, b, u));
        });
  }
};

using AnimationChannel_float_Lerp_Quaternion_float = AnimationChannel_Keyed<AnimationKind_Lerp_Quaternion_float>;
using AnimationChannel_float_Lerp_Quaternion_float_creator = AnimationChannel_float_Lerp_Quaternion_float::Creator;

}  // namespace Rv
