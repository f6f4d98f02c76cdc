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
#include "rv/scene/AnimationChannel_KeyedPlacement.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float;

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_creator
    : public AnimationChannel_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float
    : public TypeInfoableDerived<
          0x3224,
          AnimationChannel_KeyedPlacement<
              AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float>,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_creator> {
 public:
  static constexpr char kTypeName[] =
      "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float";
  static constexpr bool kStateScale = true;

  struct Key {
    f32 time;
    Point3_float translation;
    Quaternion_float rotation;
    Scale3_float scale;
  };

  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  AnimationChannel* clone() const override { return cloneAbsent(); }

  // What the shared operations evaluate (rv/AnimationChannel_KeyedPlacement.h).
  s32 keyCount() const { return m_keys.count(); }
  float searchTime(float t) const { return t; }
  float keyTime(s32 i) const { return m_keys[i].time; }
  AnimationPlacement::Placement at(s32 k, float t, bool normalise) const;
  void set(Animatable& target, int parameter, const AnimationPlacement::Placement& p) const;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
