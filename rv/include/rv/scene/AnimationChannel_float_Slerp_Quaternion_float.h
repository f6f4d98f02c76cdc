#pragma once
// Rv::AnimationChannel_float_Slerp_Quaternion_float (0x3081): a rotation
// interpolated spherically between keys, on the short arc
// (Rv::Quaternion_float::getSlerp_acute, not renormalised).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, rotation x, y, z, w}, in increasing time. Before the first key
// the first rotation, at or after the last the last one, as stored. Sets
// the quaternion setter. State: the rotation (16 bytes; two states blend on
// the short arc). No cache: every evaluation searches. No blending, no
// copies.
#include "rv/scene/AnimationChannel_Keyed.h"

namespace Rv {

struct AnimationKind_Slerp_Quaternion_float {
  using Base = AnimationChannel_float_Quaternion_float;
  using BaseCreator = AnimationChannel_float_Quaternion_float_creator;
  using Value = Quaternion_float;
  struct Key {
    f32 time;
    Quaternion_float rotation;
  };
  static constexpr u32 kId = 0x3081;
  static constexpr char kTypeName[] = "AnimationChannel_float_Slerp_Quaternion_float";
  static constexpr unsigned kOps = AnimationOps::kState;

  static void read(InputStream& s, Key& key) {
    for (f32* f : {&key.time, &key.rotation.x, &key.rotation.y, &key.rotation.z, &key.rotation.w})
      *f = s.fread_le_float();
  }
  static Quaternion_float at(const Key* k, s32 n, s32 i, float t) {
    return AnimationInterpolation::interpolated(
        k, n, i, t, &Key::rotation,
        [](const Quaternion_float& a, const Quaternion_float& b, float u) { return a.getSlerp_acute(b, u); });
  }
  static void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) {
    const Quaternion_float qa = AnimationPlacement::readRotation(a);
    const Quaternion_float qb = AnimationPlacement::readRotation(b);
    AnimationPlacement::writeRotation(dest, qa.getSlerp_acute(qb, f));
  }
};

using AnimationChannel_float_Slerp_Quaternion_float = AnimationChannel_Keyed<AnimationKind_Slerp_Quaternion_float>;
using AnimationChannel_float_Slerp_Quaternion_float_creator =
    AnimationChannel_float_Slerp_Quaternion_float::Creator;

}  // namespace Rv
