#pragma once
// Rv::AnimationChannel_float_List_float (0x3007): a float that holds each
// key's value until the next key (a stepped curve).
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, f32 value}, sorted by time. Before the first key the value is
// the first key's. State: one f32 (not read back by valueState); no cache;
// blends into a float node.
#include "rv/scene/AnimationChannel_Keyed.h"
#include "rv/scene/AnimationChannel_float_Linear_float.h"

namespace Rv {

struct AnimationKind_List_float : AnimationKind_Linear_float {
  static constexpr u32 kId = 0x3007;
  static constexpr char kTypeName[] = "AnimationChannel_float_List_float";
  static constexpr unsigned kOps = AnimationOps::kState | AnimationOps::kBlend | AnimationOps::kClone;

  static float at(const Key* k, s32, s32 i, float) { return k[i < 0 ? 0 : i].value; }
};

using AnimationChannel_float_List_float = AnimationChannel_Keyed<AnimationKind_List_float>;
using AnimationChannel_float_List_float_creator = AnimationChannel_float_List_float::Creator;

}  // namespace Rv
