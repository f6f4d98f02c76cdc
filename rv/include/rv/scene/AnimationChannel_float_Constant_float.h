#pragma once
// Rv::AnimationChannel_float_Constant_float (0x3006): one float at every
// time.
//
// Record after the type id: the f32 value, read by the creator. State: one
// f32; no cache; blends into a float node.
#include "rv/scene/AnimationChannel.h"

namespace Rv {

class AnimationChannel_float_Constant_float_creator : public AnimationChannel_float_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_Constant_float
    : public TypeInfoableDerived<0x3006, AnimationChannel_float_float, AnimationChannel_float_Constant_float,
                                 AnimationChannel_float_Constant_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Constant_float";

  explicit AnimationChannel_float_Constant_float(float value = 0.0f) : m_value(value) {}
  AnimationChannel_float_Constant_float(const AnimationChannel_float_Constant_float&) = default;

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

  float value(float) const override { return m_value; }
  float valueState(ConstPointer& state) const override { return state.read<f32>(); }
  void addToValues(float d) override { m_value += d; }
  void multiplyValues(float m) override { m_value *= m; }

 private:
  f32 m_value;
};

}  // namespace Rv
