/*
 * Plays rotations from float-timed keys, turning from one to the next by spherical interpolation.
 * Sampling holds the end keys outside their range. Saved states use the same interpolation as the
 * keys, and one pair of helpers writes and reads them, so their layout stays consistent between
 * saving, mixing and applying.
 */
#include "rv/scene/AnimationChannel_float_Slerp_Quaternion_float.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationChannel_Placement.h"
#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

namespace detail {

// The key list of the float-keyed rotation kinds.
void readRotationKeys(InputStream& stream, DynamicArray<AnimationChannel_float_Slerp_Quaternion_float::Key>& out) {
  // Takes only the key type from the channel and touches none of its members, so the same list can
  // be read into another holder. The count comes first in the stream.
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<AnimationChannel_float_Slerp_Quaternion_float::Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, AnimationChannel_float_Slerp_Quaternion_float::Key& key) {
    // Each key is five floats: the time, then x, y, z and finally w.
    key.time = s.fread_le_float();
    key.rotation.x = s.fread_le_float();
    key.rotation.y = s.fread_le_float();
    key.rotation.z = s.fread_le_float();
    key.rotation.w = s.fread_le_float();
  });
  // Replaces whatever the array held before, and only after reading has finished.
  out = std::move(keys);
}

}  // namespace detail

AnimationChannel* AnimationChannel_float_Slerp_Quaternion_float_creator::create(InputStream& stream) {
  auto channel = std::make_unique<AnimationChannel_float_Slerp_Quaternion_float>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_Slerp_Quaternion_float::load_(InputStream& stream) {
  detail::readRotationKeys(stream, m_keys);
}

Quaternion_float AnimationChannel_float_Slerp_Quaternion_float::value(float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  // Without keys the result is a default-constructed quaternion.
  if (n == 0) return {};
  const s32 i = AnimationKeys::find(n, t, [k](s32 j) { return k[j].time; });
  if (i < 0) return k[0].rotation;
  if (i == n - 1) return k[n - 1].rotation;
  // For keys at times 2 and 6, t = 3 gives u = 0.25. The cases above have made sure that key i + 1
  // exists.
  const float u = (t - k[i].time) / (k[i + 1].time - k[i].time);
  return k[i].rotation.getSlerp_acute(k[i + 1].rotation, u);
}

void AnimationChannel_float_Slerp_Quaternion_float::getState(float t, Pointer& state) const {
  AnimationPlacement::writeRotation(state, value(t));
}

void AnimationChannel_float_Slerp_Quaternion_float::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                                     ConstPointer& b) const {
  // a and b are cursors, so each is read exactly once and the results are kept for the mix.
  const Quaternion_float qa = AnimationPlacement::readRotation(a);
  const Quaternion_float qb = AnimationPlacement::readRotation(b);
  AnimationPlacement::writeRotation(dest, qa.getSlerp_acute(qb, f));
}

void AnimationChannel_float_Slerp_Quaternion_float::applyState(ConstPointer& state, Animatable& target,
                                                               int parameter) const {
  target.animatableSet(parameter, AnimationPlacement::readRotation(state));
}

}  // namespace Rv
