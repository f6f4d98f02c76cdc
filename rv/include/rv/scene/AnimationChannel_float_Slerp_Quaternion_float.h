#pragma once
// Rv::AnimationChannel_float_Slerp_Quaternion_float (0x3081): a rotation
// interpolated spherically between keys, on the short arc
// (Rv::Quaternion_float::getSlerp_acute, not renormalised).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, rotation x, y, z, w}, in increasing time. Before the first key
// the first rotation, at or after the last the last one, as stored. Sets
// the quaternion setter. State: the rotation (16 bytes; two states blend on
// the short arc). No cache: every evaluation searches. No blending, no
// copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Slerp_Quaternion_float_creator : public AnimationChannel_float_Quaternion_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_Slerp_Quaternion_float
    : public TypeInfoableDerived<0x3081, AnimationChannel_float_Quaternion_float,
                                 AnimationChannel_float_Slerp_Quaternion_float,
                                 AnimationChannel_float_Slerp_Quaternion_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Slerp_Quaternion_float";

  struct Key {
    f32 time;
    Quaternion_float rotation;
  };

  AnimationChannel_float_Slerp_Quaternion_float() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  int stateSize() const override { return 16; }
  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override;

  Quaternion_float value(float t) const override;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
