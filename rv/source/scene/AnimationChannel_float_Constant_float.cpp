/*
 * Plays a single float that does not change with time. The creator reads it from the stream, the
 * state methods pass it through one f32 slot, and the blend methods hand it to a float node made
 * by regTo, so neither t nor the cache is used.
 */
#include "rv/scene/AnimationChannel_float_Constant_float.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"

namespace Rv {

// The caller receives the raw pointer from new and so has to take ownership.
AnimationChannel* AnimationChannel_float_Constant_float_creator::create(InputStream& stream) {
  return new AnimationChannel_float_Constant_float(stream.fread_le_float());
}

AnimationChannel* AnimationChannel_float_Constant_float::clone() const {
  return new AnimationChannel_float_Constant_float(*this);
}

// Writes exactly one f32, the amount applyState reads back; the two must change together, or
// channels sharing the state block would read the wrong slots.
void AnimationChannel_float_Constant_float::getState(float, Pointer& state) const { state.write<f32>(m_value); }

void AnimationChannel_float_Constant_float::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                             ConstPointer& b) const {
  interpolateFloatState(dest, f, a, b);
}

void AnimationChannel_float_Constant_float::applyState(ConstPointer& state, Animatable& target,
                                                       int parameter) const {
  target.animatableSet(parameter, state.read<f32>());
}

int AnimationChannel_float_Constant_float::regTo(Fp::AnimationBlender& blender, Animatable& target,
                                                 int parameter) const {
  return blender.add_float(target, parameter);
}

void AnimationChannel_float_Constant_float::setToAndBlend(float, Fp::AnimationBlender& blender, int node,
                                                          float weight, Pointer&) const {
  blender.blend_float(node, weight, m_value);
}

void AnimationChannel_float_Constant_float::forwardToAndBlend(float, Fp::AnimationBlender& blender, int node,
                                                              float weight, Pointer&) const {
  blender.blend_float(node, weight, m_value);
}

}  // namespace Rv
