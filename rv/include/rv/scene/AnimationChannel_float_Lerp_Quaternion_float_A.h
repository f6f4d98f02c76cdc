#pragma once
// Rv::AnimationChannel_float_Lerp_Quaternion_float_A (0x3083): the packed
// form of the linearly interpolated rotation, with 16-bit tick times and
// 16-bit rotation codes (rv/AnimationChannel_Packed.h); optionally a
// constant translation and scale that turn its value into a whole
// placement.
//
// Record after the type id: f32 tick rate (ticks per unit of channel time);
// u32 count word: with bit 31 set, u32 header flags follow and the key
// count is the low 31 bits, then (flag b0) f32 x 3 constant translation and
// (flag b1) f32 x 3 constant scale; the two default steps minus one (u16
// each); then one key code per key: the key flags byte F (which is also the
// rotation flags byte), F's time delta, and the rotation components.
//
// Between keys the codes are interpolated as floats and normalised; before
// the first and at or after the last key the codes times 1/32767. With
// header flags 0 the cached paths and applyState set the rotation; with any
// flag set they set the placement matrix of the rotation, the constant
// translation and (b1) the constant scale. apply always sets the rotation
// alone. The cache block holds the key position (s32); state: the rotation
// (16 bytes). Blends into a transform node: the rotation (flags 0), with the
// translation (b1 clear), or with translation and scale (b1); the blended
// rotation is not normalised. No copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"
#include "rv/Scale3.h"

namespace Rv {

struct Matrix_float;

class AnimationChannel_float_Lerp_Quaternion_float_A;
using AnimationChannel_float_Lerp_Quaternion_float_A_creator =
    AnimationChannelLoader<AnimationChannel_float_Lerp_Quaternion_float_A,
                           AnimationChannel_float_Quaternion_float_creator>;

class AnimationChannel_float_Lerp_Quaternion_float_A
    : public TypeInfoableDerived<0x3083, AnimationChannel_float_Quaternion_float,
                                 AnimationChannel_float_Lerp_Quaternion_float_A,
                                 AnimationChannel_float_Lerp_Quaternion_float_A_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Lerp_Quaternion_float_A";

  static constexpr u32 kTranslation = 1;  // header flag b0
  static constexpr u32 kScale = 2;        // header flag b1

  struct Key {
    u16 tick;
    s16 rotation[4];  // x, y, z, w codes
  };

  AnimationChannel_float_Lerp_Quaternion_float_A() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  int stateSize() const override { return 16; }
  int cacheSize() const override { return 4; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override;
  void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                         Pointer& cache) const override;

  Quaternion_float value(float t) const override;
  // The rotation at key position k and channel time t; between keys
  // normalised or (for blending) not.
  Quaternion_float rotationAt(s32 k, float t, bool normalise) const;
  // The key position of channel time t.
  s32 find(float t) const;

  float tickRate() const { return m_tickRate; }
  u32 headerFlags() const { return m_flags; }
  const Point3_float& translation() const { return m_translation; }
  const Scale3_float& scale() const { return m_scale; }
  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  // What the cached paths and applyState set: by the header flags.
  void set(Animatable& target, int parameter, const Quaternion_float& q) const;
  void blend(Fp::AnimationBlender& blender, int node, float weight, const Quaternion_float& q) const;

  f32 m_tickRate = 1.0f;
  f32 m_inverseTickRate = 1.0f;
  Point3_float m_translation;
  Scale3_float m_scale;
  u32 m_flags = 0;
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
