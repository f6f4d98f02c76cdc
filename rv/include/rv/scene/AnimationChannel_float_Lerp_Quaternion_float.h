#pragma once
// Rv::AnimationChannel_float_Lerp_Quaternion_float (0x3082): a rotation
// interpolated linearly between keys and normalised, without a hemisphere
// test (keys of opposite sign take the long way round).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, rotation x, y, z, w}, in increasing time. Before the first key
// the first rotation, at or after the last the last one, as stored. Sets
// the quaternion setter. The cache block holds the key position (s32). State:
// the rotation (16 bytes; two states blend in one hemisphere, normalised).
// No blending, no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/scene/AnimationChannel_float_Slerp_Quaternion_float.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Lerp_Quaternion_float_creator : public AnimationChannel_float_Quaternion_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_Lerp_Quaternion_float
    : public TypeInfoableDerived<0x3082, AnimationChannel_float_Quaternion_float,
                                 AnimationChannel_float_Lerp_Quaternion_float,
                                 AnimationChannel_float_Lerp_Quaternion_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Lerp_Quaternion_float";

  using Key = AnimationChannel_float_Slerp_Quaternion_float::Key;

  AnimationChannel_float_Lerp_Quaternion_float() = default;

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

  Quaternion_float value(float t) const override;
  // The rotation at key position k (-1 to n - 1) and time t.
  Quaternion_float valueAt(s32 k, float t) const;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
