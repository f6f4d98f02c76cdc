#pragma once
// Rv::AnimationChannel_float_IndependentEulerAngles3_float (0x3201): a
// rotation built from three angle channels (radians) in one of the twelve
// axis orders of Rv::loadRotate_Matrix_float.
//
// Record after the type id: three channels of the scalar family, all
// required, then the u32 rotation order, 0 to 11 (Xyx, Xyz, Xzx, Xzy, Yxy,
// Yxz, Yzx, Yzy, Zxy, Zxz, Zyx, Zyz). A missing angle channel or an order
// outside that range goes to the stream's error handler.
//
// apply, setToAndApply and applyState hand the rotation matrix to
// animatableSet_3x3; forwardToAndApply hands its quaternion to the
// quaternion setter. State and cache blocks are the angle channels', one
// after another (applyState needs angle kinds that read their states back).
// No blending, no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/EmbeddedArray.h"

namespace Rv {

struct Matrix_float;

class AnimationChannel_float_IndependentEulerAngles3_float;
using AnimationChannel_float_IndependentEulerAngles3_creator =
    AnimationChannelLoader<AnimationChannel_float_IndependentEulerAngles3_float, AnimationChannel_float_creator>;

class AnimationChannel_float_IndependentEulerAngles3_float
    : public TypeInfoableDerived<0x3201, AnimationChannel_float, AnimationChannel_float_IndependentEulerAngles3_float,
                                 AnimationChannel_float_IndependentEulerAngles3_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_IndependentEulerAngles3_float";

  AnimationChannel_float_IndependentEulerAngles3_float() = default;

  // Reads the three angle channels and the rotation order.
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

  // The rotation of the three angles in this channel's order.
  void rotation(Matrix_float& out, float a, float b, float c) const;

  s32 order() const { return m_order; }
  const SharedPointer<AnimationChannel_float_float>& channel(s32 i) const { return m_channels[i]; }

 private:
  EmbeddedArray<SharedPointer<AnimationChannel_float_float>, 3> m_channels;
  s32 m_order = 0;
  s32 m_stateSize = 0;
  s32 m_cacheSize = 0;
};

}  // namespace Rv
