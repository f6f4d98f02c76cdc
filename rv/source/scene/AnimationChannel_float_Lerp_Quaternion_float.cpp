/*
 * Rotates a target along timed quaternion keys, blending neighbours linearly and then normalizing.
 * A lookup finds a key index, by search or by stepping on from the cached one, and valueAt turns
 * index and time into a rotation. The state methods carry a single rotation, so stored states can
 * be blended and applied without the keys.
 */
#include "rv/scene/AnimationChannel_float_Lerp_Quaternion_float.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationChannel_Placement.h"
#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

namespace detail {
// Takes the Slerp channel's key type, so Key here has to be that same type for m_keys to be
// passed.
void readRotationKeys(InputStream& stream, DynamicArray<AnimationChannel_float_Slerp_Quaternion_float::Key>& out);
}

AnimationChannel* AnimationChannel_float_Lerp_Quaternion_float_creator::create(InputStream& stream) {
  // Held by unique_ptr until loading is done, so an exception from load_ frees the channel;
  // release then hands ownership to the caller.
  auto channel = std::make_unique<AnimationChannel_float_Lerp_Quaternion_float>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_Lerp_Quaternion_float::load_(InputStream& stream) {
  detail::readRotationKeys(stream, m_keys);
}

Quaternion_float AnimationChannel_float_Lerp_Quaternion_float::valueAt(s32 i, float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return {};
  if (i < 0) return k[0].rotation;
  // The last key has no successor to blend with, so its rotation is held; this also covers a
  // single key.
  if (i >= n - 1) return k[n - 1].rotation;
  // For keys at times 2 and 4, t = 2.5 gives u = 0.25.
  const float u = (t - k[i].time) / (k[i + 1].time - k[i].time);
  // A straight blend falls inside the unit sphere: halfway between two perpendicular unit
  // quaternions the length is about 0.707, hence the normalizing.
  return AnimationPlacement::normalized(AnimationPlacement::lerp(k[i].rotation, k[i + 1].rotation, u));
}

Quaternion_float AnimationChannel_float_Lerp_Quaternion_float::value(float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return {};
  return valueAt(AnimationKeys::find(n, t, [k](s32 j) { return k[j].time; }), t);
}

void AnimationChannel_float_Lerp_Quaternion_float::setToAndApply(float t, Animatable& target, int parameter,
                                                                 Pointer& cache) const {
  const Key* k = m_keys.items();
  const s32 i = AnimationKeys::findAndStore(m_keys.count(), t, [k](s32 j) { return k[j].time; }, cache);
  target.animatableSet(parameter, valueAt(i, t));
}

void AnimationChannel_float_Lerp_Quaternion_float::forwardToAndApply(float t, Animatable& target, int parameter,
                                                                     Pointer& cache) const {
  const Key* k = m_keys.items();
  const s32 i = AnimationKeys::stepAndStore(m_keys.count(), t, [k](s32 j) { return k[j].time; }, cache);
  target.animatableSet(parameter, valueAt(i, t));
}

void AnimationChannel_float_Lerp_Quaternion_float::getState(float t, Pointer& state) const {
  AnimationPlacement::writeRotation(state, value(t));
}

void AnimationChannel_float_Lerp_Quaternion_float::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                                    ConstPointer& b) const {
  const Quaternion_float qa = AnimationPlacement::readRotation(a);
  const Quaternion_float qb = AnimationPlacement::readRotation(b);
  AnimationPlacement::writeRotation(dest, AnimationPlacement::blendStates(qa, qb, f));
}

void AnimationChannel_float_Lerp_Quaternion_float::applyState(ConstPointer& state, Animatable& target,
                                                              int parameter) const {
  target.animatableSet(parameter, AnimationPlacement::readRotation(state));
}

}  // namespace Rv
