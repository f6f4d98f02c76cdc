#pragma once
// Rv::AnimationChannel_float_Channel3 (0x3200): three channels side by side,
// on parameters p, p + 1 and p + 2.
//
// Record after the type id: three channels of the float-channel family,
// each its type id and record; id 0 leaves that place empty. Every
// operation goes to the present sub-channels in order, with the parameter
// of their place; state and cache blocks are theirs, one after another.
// No blending, no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/EmbeddedArray.h"

namespace Rv {

class AnimationChannel_float_Channel3;
using AnimationChannel_float_Channel3_creator =
    AnimationChannelLoader<AnimationChannel_float_Channel3, AnimationChannel_float_creator>;

class AnimationChannel_float_Channel3
    : public TypeInfoableDerived<0x3200, AnimationChannel_float, AnimationChannel_float_Channel3,
                                 AnimationChannel_float_Channel3_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Channel3";

  AnimationChannel_float_Channel3() = default;

  // Reads the three sub-channels.
  void load_(InputStream& stream);

  int stateSize() const override { return m_stateSize; }
  int cacheSize() const override { return m_cacheSize; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override;
  void apply(float t, Animatable& target, int parameter) const override;
  void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;
  void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override;

  // Sub-channel i (0 to 2); empty when the record had none there.
  const SharedPointer<AnimationChannel_float>& channel(s32 i) const { return m_channels[i]; }

 private:
  EmbeddedArray<SharedPointer<AnimationChannel_float>, 3> m_channels;
  s32 m_stateSize = 0;
  s32 m_cacheSize = 0;
};

}  // namespace Rv
