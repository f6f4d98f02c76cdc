/*
 * Plays rotation keys stored as ticks and 16-bit codes, with an optional constant translation and
 * scale for the whole channel. load_ expands the stream's key encoding into m_keys, the lookups
 * work on t times the tick rate, and rotationAt decodes just the one or two keys it needs. The
 * result goes through set or blend, which add the constants according to m_flags. The apply
 * methods ask for a normalized rotation, the blend methods do not.
 */
#include "rv/scene/AnimationChannel_float_Lerp_Quaternion_float_A.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_Packed.h"
#include "rv/scene/AnimationChannel_Keyed.h"
#include "rv/scene/AnimationKeys.h"

namespace Rv {

void AnimationChannel_float_Lerp_Quaternion_float_A::load_(InputStream& stream) {
  m_tickRate = stream.fread_le_float();
  m_inverseTickRate = 1.0f / m_tickRate;
  const u32 word = stream.fread_le_u32();
  m_translation = {0.0f, 0.0f, 0.0f};
  m_scale = {1.0f, 1.0f, 1.0f};
  m_flags = 0;
  // The top bit says that a flags word follows, and the low 31 bits are the key count: 0x80000005
  // means five keys preceded by flags and whichever constants they announce. With the bit clear,
  // m_flags stays 0 and the neutral constants stand.
  if (word & 0x80000000u) {
    m_flags = stream.fread_le_u32();
    if (m_flags & kTranslation) m_translation.read_le(stream);
    if (m_flags & kScale) m_scale.read_le(stream);
  }
  const s32 n = AnimationKeys::checkKeyCount(stream, word & 0x7FFFFFFFu);
  AnimationPacked::TickDecoder ticks;
  ticks.begin(stream);
  // The codes and the tick decoder live outside the lambda and carry over from key to key, so keys
  // must be decoded in stream order, none skipped.
  s16 codes[4] = {0, 0, 0, 0};
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [&](InputStream& s, Key& key) {
    const u8 flags = s.fread_u8();
    // The flags byte goes to both calls, and the tick precedes the rotation in the stream, so the
    // two cannot be swapped.
    key.tick = ticks.next(s, flags);
    AnimationPacked::readRotation(s, flags, codes);
    for (int c = 0; c < 4; ++c) key.rotation[c] = codes[c];
  });
  m_keys = std::move(keys);
}

s32 AnimationChannel_float_Lerp_Quaternion_float_A::find(float t) const {
  if (m_keys.isEmpty()) return -1;
  // With a tick rate of 30, t = 0.5 is looked up as tick 15.
  return AnimationKeys::find(m_keys.count(), t * m_tickRate, AnimationPacked::tickTimes(m_keys.items()));
}

Quaternion_float AnimationChannel_float_Lerp_Quaternion_float_A::rotationAt(s32 i, float t, bool normalise) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return {};
  // Before the first key and from the last key on, that key's rotation is decoded alone; normalise
  // matters only for blends between two keys.
  if (i < 0 || i >= n - 1) return AnimationPacked::rotation(k[i < 0 ? 0 : n - 1].rotation);
  const float u = AnimationPacked::tickParameter(t, m_inverseTickRate, k[i].tick, k[i + 1].tick);
  return AnimationPacked::rotationBetween(k[i].rotation, k[i + 1].rotation, u, normalise);
}

Quaternion_float AnimationChannel_float_Lerp_Quaternion_float_A::value(float t) const {
  return rotationAt(find(t), t, true);
}

void AnimationChannel_float_Lerp_Quaternion_float_A::set(Animatable& target, int parameter,
                                                         const Quaternion_float& q) const {
  // With no flags the target gets a bare quaternion; any flag switches it to a matrix. If only
  // kScale is set, m_translation is still the zero from load_, so the scaled matrix is built
  // without an offset.
  if (m_flags == 0) {
    target.animatableSet(parameter, q);
    return;
  }
  Matrix_float m;
  if (m_flags & kScale) {
    AnimationPlacement::buildMatrix(m, m_translation, q, m_scale);
  } else {
    AnimationPlacement::buildMatrix(m, m_translation, q);
  }
  target.animatableSet(parameter, m);
}

void AnimationChannel_float_Lerp_Quaternion_float_A::blend(Fp::AnimationBlender& blender, int node, float weight,
                                                           const Quaternion_float& q) const {
  if (m_flags == 0) {
    blender.blend_q(node, weight, q);
  } else if (m_flags & kScale) {
    blender.blend_tqs(node, weight, m_translation, q, Point3_float(m_scale));
  } else {
    blender.blend_tq(node, weight, m_translation, q);
  }
}

void AnimationChannel_float_Lerp_Quaternion_float_A::setToAndApply(float t, Animatable& target, int parameter,
                                                                   Pointer& cache) const {
  const s32 i = AnimationKeys::findAndStore(m_keys.count(), t * m_tickRate, AnimationPacked::tickTimes(m_keys.items()), cache);
  set(target, parameter, rotationAt(i, t, true));
}

void AnimationChannel_float_Lerp_Quaternion_float_A::forwardToAndApply(float t, Animatable& target, int parameter,
                                                                       Pointer& cache) const {
  const s32 i = AnimationKeys::stepAndStore(m_keys.count(), t * m_tickRate, AnimationPacked::tickTimes(m_keys.items()), cache);
  set(target, parameter, rotationAt(i, t, true));
}

void AnimationChannel_float_Lerp_Quaternion_float_A::getState(float t, Pointer& state) const {
  // Only the rotation goes into the state; the constant parts do not depend on time, and
  // applyState gets them back through set.
  AnimationPlacement::writeRotation(state, value(t));
}

void AnimationChannel_float_Lerp_Quaternion_float_A::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                                      ConstPointer& b) const {
  AnimationValue<Quaternion_float>::interpolate(dest, f, a, b);
}

void AnimationChannel_float_Lerp_Quaternion_float_A::applyState(ConstPointer& state, Animatable& target,
                                                                int parameter) const {
  set(target, parameter, AnimationPlacement::readRotation(state));
}

int AnimationChannel_float_Lerp_Quaternion_float_A::regTo(Fp::AnimationBlender& blender, Animatable& target,
                                                          int parameter) const {
  return blender.add_tqs(target, parameter);
}

void AnimationChannel_float_Lerp_Quaternion_float_A::setToAndBlend(float t, Fp::AnimationBlender& blender, int node,
                                                                   float weight, Pointer& cache) const {
  const s32 i = AnimationKeys::findAndStore(m_keys.count(), t * m_tickRate, AnimationPacked::tickTimes(m_keys.items()), cache);
  blend(blender, node, weight, rotationAt(i, t, false));
}

void AnimationChannel_float_Lerp_Quaternion_float_A::forwardToAndBlend(float t, Fp::AnimationBlender& blender,
                                                                       int node, float weight, Pointer& cache) const {
  const s32 i = AnimationKeys::stepAndStore(m_keys.count(), t * m_tickRate, AnimationPacked::tickTimes(m_keys.items()), cache);
  blend(blender, node, weight, rotationAt(i, t, false));
}

}  // namespace Rv
