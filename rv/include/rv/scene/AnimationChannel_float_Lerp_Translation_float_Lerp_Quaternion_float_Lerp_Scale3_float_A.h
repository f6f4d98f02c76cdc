#pragma once
// Rv::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A
// (0x3226): the packed form of the translation + rotation + scale
// placement (rv/AnimationChannel_Packed.h).
//
// Record after the type id: f32 tick rate; f32 x 3 each of translation
// offset, translation step, scale offset and scale step; s32 key count (1
// or more); the two default steps minus one (u16 each); then one key code
// per key: the key flags byte F, F's time delta, the translation codes by
// the digits of F & 0x1F, unless F has bit 5 a rotation flags byte and the
// rotation components, then a scale flags byte G and the scale codes by the
// digits of G & 0x1F.
//
// Translation and scale component i = offset_i + step_i x code_i (codes
// unsigned; between keys the interpolated code); rotation as the packed
// rotation kind. Sets the placement matrix with its scale. The cache block
// holds the key position (s32); state: translation, rotation and scale (40
// bytes). Blends all three into a transform node. No copies.
#include "rv/scene/AnimationChannel_KeyedPlacement.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A;

using AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A_creator =
    AnimationChannelLoader<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A,
                           AnimationChannel_float_creator>;

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A
    : public TypeInfoableDerived<
          0x3226,
          AnimationChannel_KeyedPlacement<
              AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A>,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A_creator> {
 public:
  static constexpr char kTypeName[] =
      "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A";
  static constexpr bool kStateScale = true;

  struct Key {
    u16 tick;
    u16 translation[3];
    s16 rotation[4];
    u16 scale[3];
  };

  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A() = default;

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
  float searchTime(float t) const { return t * m_tickRate; }
  float keyTime(s32 i) const { return static_cast<float>(m_keys[i].tick); }
  AnimationPlacement::Placement at(s32 k, float t, bool normalise) const;
  void set(Animatable& target, int parameter, const AnimationPlacement::Placement& p) const;

  float tickRate() const { return m_tickRate; }
  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  f32 m_tickRate = 1.0f;
  f32 m_inverseTickRate = 1.0f;
  Point3_float m_offset;
  Point3_float m_step;
  Point3_float m_scaleOffset;
  Point3_float m_scaleStep;
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
