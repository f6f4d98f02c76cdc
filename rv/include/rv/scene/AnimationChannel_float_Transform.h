#pragma once
// Rv::AnimationChannel_float_Transform (0x3220): two channels that set one
// placement together, for example a translation channel and a rotation
// channel.
//
// Record after the type id: two channels of the float-channel family, each
// its type id and record; id 0 leaves that half empty. Both halves get the
// composite's own target and parameter, the first half first; state and
// cache blocks are theirs, one after another. apply ends with the unit
// scale (also when both halves are empty); the cached paths do not. No
// blending, no copies.
#include "rv/scene/AnimationChannel.h"

namespace Rv {

class AnimationChannel_float_Transform;
using AnimationChannel_float_Transform_creator =
    AnimationChannelLoader<AnimationChannel_float_Transform, AnimationChannel_float_creator>;

class AnimationChannel_float_Transform
    : public TypeInfoableDerived<0x3220, AnimationChannel_float, AnimationChannel_float_Transform,
                                 AnimationChannel_float_Transform_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Transform";

  AnimationChannel_float_Transform() = default;
  ~AnimationChannel_float_Transform() override;

  // Reads the two halves.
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

  const SharedPointer<AnimationChannel_float>& first() const { return m_first; }
  const SharedPointer<AnimationChannel_float>& second() const { return m_second; }

 private:
  SharedPointer<AnimationChannel_float> m_first;
  SharedPointer<AnimationChannel_float> m_second;
  s32 m_stateSize = 0;
  s32 m_cacheSize = 0;
};

}  // namespace Rv
