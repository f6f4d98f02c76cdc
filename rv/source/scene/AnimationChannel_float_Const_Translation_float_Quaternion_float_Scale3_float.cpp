/*
 * Supplies one fixed placement whatever the time, so t and the cache have no influence. load_
 * reads a flags word that says which of translation, rotation and scale follow. Direct application
 * and blending choose their output form from those flags, while the state path carries all three
 * parts and rebuilds a full matrix from them.
 */
#include "rv/scene/AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_Placement.h"

namespace Rv {

using Const = AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float;

void Const::load_(InputStream& stream) {
  m_flags = stream.fread_le_u32();
  // Parts absent from the stream keep these neutral values, which matters because getState writes
  // all three whatever the flags say.
  m_translation = {0.0f, 0.0f, 0.0f};
  m_rotation = Quaternion_float::identity;
  m_scale = {1.0f, 1.0f, 1.0f};
  if (m_flags & kTranslation) m_translation.read_le(stream);
  if (m_flags & kRotation) m_rotation.read_le(stream);
  if (m_flags & kScale) m_scale.read_le(stream);
}

void Const::apply(float, Animatable& target, int parameter) const {
  // Without a rotation nothing is set, even if other flags are on. A rotation without translation
  // goes out as a bare quaternion, and scale is looked at only when a translation is present too.
  if (!(m_flags & kRotation)) return;
  if (!(m_flags & kTranslation)) {
    target.animatableSet(parameter, m_rotation);
    return;
  }
  Matrix_float m;
  if (m_flags & kScale) {
    AnimationPlacement::buildMatrix(m, m_translation, m_rotation, m_scale);
  } else {
    AnimationPlacement::buildMatrix(m, m_translation, m_rotation);
  }
  target.animatableSet(parameter, m);
}

void Const::setToAndApply(float t, Animatable& target, int parameter, Pointer&) const { apply(t, target, parameter); }

void Const::forwardToAndApply(float t, Animatable& target, int parameter, Pointer&) const {
  apply(t, target, parameter);
}

void Const::getState(float, Pointer& state) const {
  AnimationPlacement::write3(state, m_translation);
  AnimationPlacement::writeRotation(state, m_rotation);
  AnimationPlacement::write3(state, m_scale);
}

void Const::interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const {
  AnimationPlacement::interpolatePlacement(dest, f, a, b, true);
}

void Const::applyState(ConstPointer& state, Animatable& target, int parameter) const {
  // The reads follow the order in which getState wrote: translation, rotation, scale. They stay
  // separate statements because function arguments may be evaluated in another order.
  const Tuple3_float t = AnimationPlacement::read3(state);
  const Quaternion_float q = AnimationPlacement::readRotation(state);
  const Tuple3_float s = AnimationPlacement::read3(state);
  Matrix_float m;
  AnimationPlacement::buildMatrix(m, t, q, s);
  target.animatableSet(parameter, m);
}

int Const::regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const {
  return blender.add_tqs(target, parameter);
}

void Const::setToAndBlend(float, Fp::AnimationBlender& blender, int node, float weight, Pointer&) const {
  if (!(m_flags & kRotation)) return;
  if (!(m_flags & kTranslation)) {
    blender.blend_q(node, weight, m_rotation);
  } else if (m_flags & kScale) {
    blender.blend_tqs(node, weight, m_translation, m_rotation, Point3_float(m_scale));
  } else {
    blender.blend_tq(node, weight, m_translation, m_rotation);
  }
}

void Const::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  setToAndBlend(t, blender, node, weight, cache);
}

}  // namespace Rv
