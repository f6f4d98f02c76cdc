#pragma once
// Rv::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float
// (0x3223): a placement of translation and rotation keys, interpolated
// linearly (the rotation normalised, without a hemisphere test).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, translation x, y, z, rotation x, y, z, w}, in increasing time.
// Before the first key and at or after the last, that key's values as
// stored. Sets the placement matrix (no scale). The cache block holds the
// key position (s32); state: translation and rotation (28 bytes). Blends
// translation and rotation into a transform node (the rotation not
// normalised). No copies.
#include "rv/scene/AnimationChannel_KeyedPlacement.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float;

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_creator
    : public AnimationChannel_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float
    : public TypeInfoableDerived<
          0x3223, AnimationChannel_KeyedPlacement<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float>,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float";
  static constexpr bool kStateScale = false;

  struct Key {
    f32 time;
    Point3_float translation;
    Quaternion_float rotation;
  };

  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  AnimationChannel* clone() const override { return cloneAbsent(); }

  int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                         Pointer& cache) const override;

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
