#pragma once
// Rv::AnimationChannel_float_Linear_float (0x3003): a float interpolated
// linearly between keys.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, f32 value}, sorted by time. Before the first key the value is
// the first key's, at or after the last key the last key's. State: one f32;
// no cache (every evaluation searches); blends into a float node.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Linear_float_creator : public AnimationChannel_float_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_Linear_float
    : public TypeInfoableDerived<0x3003, AnimationChannel_float_float, AnimationChannel_float_Linear_float,
                                 AnimationChannel_float_Linear_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Linear_float";

  struct Key {
    f32 time;
    f32 value;
  };

  AnimationChannel_float_Linear_float() = default;
  AnimationChannel_float_Linear_float(const AnimationChannel_float_Linear_float&) = default;

  // Reads the record (after the type id). A key count below 1 or beyond any
  // real animation, and a short stream, go to the stream's error handler
  // and leave the keys as they were.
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
  float valueState(ConstPointer& state) const override;
  void addToValues(float d) override;
  void multiplyValues(float m) override;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
