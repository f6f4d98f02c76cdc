#pragma once
// Rv::AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float
// (0x3227): a constant placement; time is ignored.
//
// Record after the type id: u32 part flags (b0 translation, b1 rotation,
// b2 scale), then the parts present: f32 translation x, y, z; f32 rotation
// x, y, z, w; f32 scale x, y, z. A part that is not present reads as zero
// translation, the identity rotation or the unit scale.
//
// What it sets: without a rotation nothing; a rotation alone the
// quaternion; translation and rotation the placement matrix, with the scale
// when present. Blending follows the same parts (rotation; translation and
// rotation; all three). State: all three parts (40 bytes), and applying a
// state always sets the full matrix. No cache, no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/Scale3.h"

namespace Rv {

class AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float;
using AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float_creator =
    AnimationChannelLoader<AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float,
                           AnimationChannel_float_creator>;

class AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float
    : public TypeInfoableDerived<0x3227, AnimationChannel_float,
                                 AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float,
                                 AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float";

  static constexpr u32 kTranslation = 1;
  static constexpr u32 kRotation = 2;
  static constexpr u32 kScale = 4;

  AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float() = default;

  // Reads the record.
  void load_(InputStream& stream);

  int stateSize() const override { return 40; }
  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override;
  void apply(float t, Animatable& target, int parameter) const override;
  void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                         Pointer& cache) const override;

  u32 partFlags() const { return m_flags; }
  const Point3_float& translation() const { return m_translation; }
  const Quaternion_float& rotation() const { return m_rotation; }
  const Scale3_float& scale() const { return m_scale; }

 private:
  u32 m_flags = 0;
  Point3_float m_translation;
  Quaternion_float m_rotation;
  Scale3_float m_scale;
};

}  // namespace Rv
