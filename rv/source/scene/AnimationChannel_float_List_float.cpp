/*
 * Plays a float that jumps from key to key without mixing: value() finds the key for a time and
 * returns its number unchanged. The same number can go out as a state, which is saved, mixed and
 * applied later, or straight to a blender through the cached lookups. Two further methods edit the
 * loaded values in place.
 */
#include "rv/scene/AnimationChannel_float_List_float.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

AnimationChannel* AnimationChannel_float_List_float_creator::create(InputStream& stream) {
  // The smart pointer frees the channel if loading throws; release() then hands ownership to the
  // caller.
  auto channel = std::make_unique<AnimationChannel_float_List_float>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_List_float::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    key.time = s.fread_le_float();
    key.value = s.fread_le_float();
  });
  m_keys = std::move(keys);
}

AnimationChannel* AnimationChannel_float_List_float::clone() const {
  // The caller owns the copy.
  return new AnimationChannel_float_List_float(*this);
}

float AnimationChannel_float_List_float::value(float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return 0.0f;
  const s32 i = AnimationKeys::find(n, t, [k](s32 j) { return k[j].time; });
  // A negative index means t lies before the first key, whose value is used early. With keys (1,
  // 5) and (2, 8), t = 0 gives 5, t = 1.9 still gives 5 and t = 2.5 gives 8.
  return k[i < 0 ? 0 : i].value;
}

void AnimationChannel_float_List_float::getState(float t, Pointer& state) const { state.write<f32>(value(t)); }

void AnimationChannel_float_List_float::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                         ConstPointer& b) const {
  interpolateFloatState(dest, f, a, b);
}

void AnimationChannel_float_List_float::applyState(ConstPointer& state, Animatable& target, int parameter) const {
  // Reading moves the cursor past one float, matching the single float getState() writes.
  target.animatableSet(parameter, state.read<f32>());
}

int AnimationChannel_float_List_float::regTo(Fp::AnimationBlender& blender, Animatable& target,
                                             int parameter) const {
  return blender.add_float(target, parameter);
}

void AnimationChannel_float_List_float::setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                                                      Pointer& cache) const {
  blender.blend_float(node, weight, setToAndValue(t, cache));
}

void AnimationChannel_float_List_float::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node,
                                                          float weight, Pointer& cache) const {
  blender.blend_float(node, weight, forwardToAndValue(t, cache));
}

void AnimationChannel_float_List_float::addToValues(float d) {
  // The stored keys themselves change, so repeated calls add up and key times stay as they are.
  for (Key& key : m_keys) key.value += d;
}

void AnimationChannel_float_List_float::multiplyValues(float m) {
  for (Key& key : m_keys) key.value *= m;
}

}  // namespace Rv
