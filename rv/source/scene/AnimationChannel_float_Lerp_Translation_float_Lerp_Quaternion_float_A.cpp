/*
 * Plays keys that hold translation and rotation codes against a tick, with an optional scale
 * constant for the channel. load_ expands the stream's key encoding into m_keys but leaves the
 * values as codes; at decodes them on demand, using m_offset and m_step for the translation. set
 * and blend then add the scale if its flag is on. The two cached blend methods differ only in how
 * they obtain the key index.
 */
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A.h"

#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_Packed.h"

namespace Rv {

using TqA = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A;

void TqA::load_(InputStream& stream) {
  m_tickRate = stream.fread_le_float();
  m_inverseTickRate = 1.0f / m_tickRate;
  m_offset.read_le(stream);
  m_step.read_le(stream);
  const u32 word = stream.fread_le_u32();
  m_flags = 0;
  m_scale = {1.0f, 1.0f, 1.0f};
  // A set top bit means a flags word follows, and the remaining bits count the keys: 0x80000003 is
  // three keys with flags, 3 is three keys without.
  if (word & 0x80000000u) {
    m_flags = stream.fread_le_u32();
    if (m_flags & kScale) m_scale.read_le(stream);
  }
  const s32 n = AnimationKeys::checkKeyCount(stream, word & 0x7FFFFFFFu);
  // One decoder serves the whole run and is started once, so keys have to pass through next in
  // stream order.
  AnimationPacked::PlacementDecoder codes;
  codes.begin(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [&](InputStream& s, Key& key) { codes.next(s, key); });
  m_keys = std::move(keys);
}

AnimationPlacement::Placement TqA::at(s32 k, float t, bool normalise) const {
  AnimationPlacement::Placement p;
  const Key* keys = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return p;
  // With a single key every index lands here, so keys[k + 1] below stays in range.
  if (k < 0 || k >= n - 1) {
    const Key& key = keys[k < 0 ? 0 : n - 1];
    AnimationPacked::triple(p.translation, m_offset, m_step, key.translation);
    p.rotation = AnimationPacked::rotation(key.rotation);
    return p;
  }
  const Key& a = keys[k];
  const Key& b = keys[k + 1];
  const float u = AnimationPacked::tickParameter(t, m_inverseTickRate, a.tick, b.tick);
  AnimationPacked::tripleBetween(p.translation, m_offset, m_step, a.translation, b.translation, u);
  p.rotation = AnimationPacked::rotationBetween(a.rotation, b.rotation, u, normalise);
  return p;
}

void TqA::set(Animatable& target, int parameter, const AnimationPlacement::Placement& p) const {
  Matrix_float m;
  if (m_flags & kScale) {
    AnimationPlacement::buildMatrix(m, p.translation, p.rotation, m_scale);
  } else {
    AnimationPlacement::buildMatrix(m, p.translation, p.rotation);
  }
  target.animatableSet(parameter, m);
}

int TqA::regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const {
  return blender.add_tqs(target, parameter);
}

void TqA::blend(Fp::AnimationBlender& blender, int node, float weight, const AnimationPlacement::Placement& p) const {
  if (m_flags & kScale) {
    blender.blend_tqs(node, weight, Point3_float(p.translation), p.rotation, Point3_float(m_scale));
  } else {
    blender.blend_tq(node, weight, Point3_float(p.translation), p.rotation);
  }
}

void TqA::setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  // The false leaves a rotation interpolated between two keys unnormalized.
  blend(blender, node, weight, at(positionStored(t, cache), t, false));
}

void TqA::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  blend(blender, node, weight, at(positionStepped(t, cache), t, false));
}

}  // namespace Rv
