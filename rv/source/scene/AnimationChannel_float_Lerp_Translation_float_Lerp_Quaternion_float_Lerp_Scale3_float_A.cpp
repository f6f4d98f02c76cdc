/*
 * Plays placement keys that stay in packed form in memory and are decoded at each sample. Loading
 * takes the tick rate and the offsets and steps first, then the keys; at() needs those values to
 * decode the one or two keys around the time. The blend methods get a key index through the cache,
 * sample with at() and pass the three parts to the blender.
 */
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A.h"

#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_Packed.h"

namespace Rv {

using TqsA = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A;

void TqsA::load_(InputStream& stream) {
  m_tickRate = stream.fread_le_float();
  // Keys are timed in ticks while at() receives t, so this reciprocal goes into every segment
  // parameter. It must be derived again whenever m_tickRate changes.
  m_inverseTickRate = 1.0f / m_tickRate;
  m_offset.read_le(stream);
  m_step.read_le(stream);
  m_scaleOffset.read_le(stream);
  m_scaleStep.read_le(stream);
  const s32 n = AnimationKeys::readKeyCount(stream);
  AnimationPacked::PlacementDecoder codes;
  codes.begin(stream);
  // Declared outside the lambda so that the codes left by one key are still there when readTriple
  // handles the next one.
  u16 scale[3] = {0, 0, 0};
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [&](InputStream& s, Key& key) {
    // The order follows the stream: the decoder's part of the key comes first, then a byte for the
    // scale, then the scale codes that byte is passed along with.
    codes.next(s, key);
    AnimationPacked::readTriple(s, s.fread_u8(), scale);
    for (int c = 0; c < 3; ++c) key.scale[c] = scale[c];
  });
  m_keys = std::move(keys);
}

AnimationPlacement::Placement TqsA::at(s32 k, float t, bool normalise) const {
  AnimationPlacement::Placement p;
  const Key* keys = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return p;
  if (k < 0 || k >= n - 1) {
    // Outside the segments one key is decoded alone and held, the first for a negative k and the
    // last otherwise.
    const Key& key = keys[k < 0 ? 0 : n - 1];
    AnimationPacked::triple(p.translation, m_offset, m_step, key.translation);
    AnimationPacked::triple(p.scale, m_scaleOffset, m_scaleStep, key.scale);
    p.rotation = AnimationPacked::rotation(key.rotation);
    return p;
  }
  const Key& a = keys[k];
  const Key& b = keys[k + 1];
  const float u = AnimationPacked::tickParameter(t, m_inverseTickRate, a.tick, b.tick);
  AnimationPacked::tripleBetween(p.translation, m_offset, m_step, a.translation, b.translation, u);
  AnimationPacked::tripleBetween(p.scale, m_scaleOffset, m_scaleStep, a.scale, b.scale, u);
  p.rotation = AnimationPacked::rotationBetween(a.rotation, b.rotation, u, normalise);
  return p;
}

void TqsA::set(Animatable& target, int parameter, const AnimationPlacement::Placement& p) const {
  Matrix_float m;
  AnimationPlacement::buildMatrix(m, p.translation, p.rotation, p.scale);
  target.animatableSet(parameter, m);
}

int TqsA::regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const {
  return blender.add_tqs(target, parameter);
}

void TqsA::setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  // Passing false leaves the mixed rotation at whatever length it has when it reaches the blender.
  const AnimationPlacement::Placement p = at(positionStored(t, cache), t, false);
  blender.blend_tqs(node, weight, Point3_float(p.translation), p.rotation, Point3_float(p.scale));
}

void TqsA::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  const AnimationPlacement::Placement p = at(positionStepped(t, cache), t, false);
  blender.blend_tqs(node, weight, Point3_float(p.translation), p.rotation, Point3_float(p.scale));
}

}  // namespace Rv
