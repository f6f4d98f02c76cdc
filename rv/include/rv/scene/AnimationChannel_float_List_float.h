#pragma once
// Rv::AnimationChannel_float_List_float (0x3007): a float that holds each
// key's value until the next key (a stepped curve).
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, f32 value}, sorted by time. Before the first key the value is
// the first key's. State: one f32 (not read back by valueState); no cache;
// blends into a float node.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_List_float_creator : public AnimationChannel_float_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_List_float
    : public TypeInfoableDerived<0x3007, AnimationChannel_float_float, AnimationChannel_float_List_float,
                                 AnimationChannel_float_List_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_List_float";

  struct Key {
    f32 time;
    f32 value;
  };

  AnimationChannel_float_List_float() = default;
  AnimationChannel_float_List_float(const AnimationChannel_float_List_float&) = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  int stateSize() const override { return 4; }
  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override;

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                         Pointer& cache) const override;

  float value(float t) const override;
  void addToValues(float d) override;
  void multiplyValues(float m) override;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
