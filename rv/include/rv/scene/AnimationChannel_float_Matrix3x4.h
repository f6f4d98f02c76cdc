#pragma once
// Rv::AnimationChannel_float_Matrix3x4 (0x3221): sampled placements held
// from key to key (no interpolation).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, 12 f32}: the three axis columns and the translation, three
// values each, of a placement whose fourth row is (0, 0, 0, 1). The value
// at t is the twelve floats of the last key not after t (the first key's
// before it), handed to animatableSet_3x4. The cache block holds the key
// position (s32); state: the twelve floats (48 bytes). Two states blend as
// placements (short-arc rotation, linear translation; scale is lost). No
// blending, no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Matrix3x4;
using AnimationChannel_float_Matrix3x4_creator =
    AnimationChannelLoader<AnimationChannel_float_Matrix3x4, AnimationChannel_float_creator>;

class AnimationChannel_float_Matrix3x4
    : public TypeInfoableDerived<0x3221, AnimationChannel_float, AnimationChannel_float_Matrix3x4,
                                 AnimationChannel_float_Matrix3x4_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Matrix3x4";

  struct Key {
    f32 time;
    f32 matrix[12];
  };

  AnimationChannel_float_Matrix3x4() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  int stateSize() const override { return 48; }
  int cacheSize() const override { return 4; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override;
  void apply(float t, Animatable& target, int parameter) const override;
  void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;

  // The twelve floats held at channel time t.
  const f32* value(float t) const;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  const f32* held(s32 k) const;

  DynamicArray<Key> m_keys;
};

}  // namespace Rv
