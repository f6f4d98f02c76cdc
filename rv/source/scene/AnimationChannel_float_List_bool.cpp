#include "rv/scene/AnimationChannel_float_List_bool.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

AnimationChannel* AnimationChannel_float_List_bool_creator::create(InputStream& stream) {
  auto channel = std::make_unique<AnimationChannel_float_List_bool>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_List_bool::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    key.time = s.fread_le_float();
    key.value = s.fread_u8() != 0;
  });
  m_keys = std::move(keys);
}

bool AnimationChannel_float_List_bool::value(float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return false;
  const s32 i = AnimationKeys::find(n, t, [k](s32 j) { return k[j].time; });
  return k[i < 0 ? 0 : i].value;
}

void AnimationChannel_float_List_bool::cut(float from, float to) {
  if (m_keys.isEmpty()) return;
  constexpr float kTolerance = 0.0001f;
  bool current = m_keys[0].value;
  DynamicArray<Key> kept;
  for (s32 i = 0; i < m_keys.count(); ++i) {
    const Key& key = m_keys[i];
    if (key.time < from) {
      current = key.value;
    } else if (key.time <= to + kTolerance) {
      if (kept.isEmpty() && i != 0 && key.time > from + kTolerance && key.value != current) kept.add({from, current});
      kept.add(key);
    }
  }
  if (kept.isEmpty()) kept.add({from, current});
  m_keys = kept;  // a copy has exactly the kept keys' length
}

void AnimationChannel_float_List_bool::getState(float t, Pointer& state) const {
  state.write<u32>(value(t) ? 1u : 0u);
}

void AnimationChannel_float_List_bool::interpolateState(Pointer& dest, float, ConstPointer& a,
                                                        ConstPointer& b) const {
  a.skip(4);
  dest.write<u32>(b.read<u32>());
}

void AnimationChannel_float_List_bool::applyState(ConstPointer& state, Animatable& target, int parameter) const {
  target.animatableSet(parameter, state.read<u32>() != 0);
}

int AnimationChannel_float_List_bool::regTo(Fp::AnimationBlender& blender, Animatable& target,
                                            int parameter) const {
  return blender.add_float(target, parameter);
}

void AnimationChannel_float_List_bool::setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                                                     Pointer&) const {
  blender.blend_float(node, weight, value(t) ? 1.0f : 0.0f);
}

void AnimationChannel_float_List_bool::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node,
                                                         float weight, Pointer&) const {
  blender.blend_float(node, weight, value(t) ? 1.0f : 0.0f);
}

}  // namespace Rv
