#pragma once
// Rv::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float
// (0x3224): a placement of translation, rotation and scale keys,
// interpolated linearly (the rotation normalised, without a hemisphere
// test).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, translation x, y, z, rotation x, y, z, w, scale x, y, z}, in
// increasing time. Before the first key and at or after the last, that
// key's values as stored. Sets the placement matrix with its scale. The
// cache block holds the key position (s32); state: translation, rotation
// and scale (40 bytes). No blending, no copies.
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float.h"

namespace Rv {

using AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float =
    AnimationChannel_LerpPlacement<true>;
using AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_creator =
    AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float::Creator;

}  // namespace Rv
