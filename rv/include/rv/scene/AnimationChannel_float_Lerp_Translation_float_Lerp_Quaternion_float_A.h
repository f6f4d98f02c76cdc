#pragma once
// Rv::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A
// (0x3225): the packed form of the translation + rotation placement: 16-bit
// tick times, translation codes on an offset and a step, and rotation codes
// (rv/AnimationChannel_Packed.h); optionally a constant scale.
//
// Record after the type id: f32 tick rate; f32 x 3 translation offset; f32
// x 3 translation step; u32 count word: with bit 31 set, u32 header flags
// follow and the key count is the low 31 bits, then (flag b0) f32 x 3
// constant scale; the two default steps minus one (u16 each); then one key
// code per key: the key flags byte F, F's time delta, the translation codes
// by the digits of F & 0x1F, and unless F has bit 5 a rotation flags byte
// and the rotation components.
//
// Translation component i = offset_i + step_i x code_i (codes unsigned;
// between keys the interpolated code); rotation as the packed rotation
// kind. Sets the placement matrix, with the constant scale when flag b0 is
// set. The cache block holds the key position (s32); state: translation and
// rotation (28 bytes). Blends translation, rotation and (b0) the constant
// scale into a transform node. No copies.
#include "rv/scene/AnimationChannel_KeyedPlacement.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A;

using AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A_creator =
    AnimationChannelLoader<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A,
                           AnimationChannel_float_creator>;

class AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A
    : public TypeInfoableDerived<
          0x3225,
          AnimationChannel_KeyedPlacement<AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A>,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A,
          AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A";
  static constexpr bool kStateScale = false;
  static constexpr u32 kScale = 1;  // header flag b0

  struct Key {
    u16 tick;
    u16 translation[3];
    s16 rotation[4];
  };

  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A() = default;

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
  u32 headerFlags() const { return m_flags; }
  const Point3_float& translationOffset() const { return m_offset; }
  const Point3_float& translationStep() const { return m_step; }
  const Scale3_float& constantScale() const { return m_scale; }
  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  void blend(Fp::AnimationBlender& blender, int node, float weight, const AnimationPlacement::Placement& p) const;

  f32 m_tickRate = 1.0f;
  f32 m_inverseTickRate = 1.0f;
  Point3_float m_offset;
  Point3_float m_step;
  Scale3_float m_scale;
  u32 m_flags = 0;
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
