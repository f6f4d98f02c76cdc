/*
 * Moves and turns a target along keys that pair a translation with a rotation at one time.
 * positionStored and positionStepped supply a key index, at blends that key with the next one, and
 * the result becomes a matrix in set or goes to the blender as translation and rotation. The blend
 * methods pass the interpolated rotation on unnormalized.
 */
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float.h"

#include "rv/scene/AnimationBlender.h"

#include <memory>

namespace Rv {

using Tq = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float;

AnimationChannel* AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_creator::create(
    InputStream& stream) {
  auto channel = std::make_unique<Tq>();
  channel->load_(stream);
  return channel.release();
}

void Tq::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    // Eight floats per key, in this order: time, translation x y z, rotation x y z w. A changed
    // order would still load but scramble the keys.
    key.time = s.fread_le_float();
    for (f32* f : {&key.translation.x, &key.translation.y, &key.translation.z, &key.rotation.x, &key.rotation.y,
                   &key.rotation.z, &key.rotation.w})
      *f = s.fread_le_float();
  });
  m_keys = std::move(keys);
}

AnimationPlacement::Placement Tq::at(s32 k, float t, bool normalise) const {
  AnimationPlacement::Placement p;
  const s32 n = m_keys.count();
  // No keys give a default Placement, and this test must come first because the end case below
  // indexes m_keys.
  if (n == 0) return p;
  if (k < 0 || k >= n - 1) {
    const Key& key = m_keys[k < 0 ? 0 : n - 1];
    p.translation = key.translation;
    p.rotation = key.rotation;
    return p;
  }
  const Key& a = m_keys[k];
  const Key& b = m_keys[k + 1];
  // One u serves both parts: between keys at 1 and 3, t = 1.5 gives 0.25.
  const float u = (t - a.time) / (b.time - a.time);
  p.translation = AnimationPlacement::lerp(a.translation, b.translation, u);
  p.rotation = AnimationPlacement::lerp(a.rotation, b.rotation, u);
  if (normalise) p.rotation = AnimationPlacement::normalized(p.rotation);
  return p;
}

void Tq::set(Animatable& target, int parameter, const AnimationPlacement::Placement& p) const {
  Matrix_float m;
  AnimationPlacement::buildMatrix(m, p.translation, p.rotation);
  target.animatableSet(parameter, m);
}

int Tq::regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const {
  return blender.add_tqs(target, parameter);
}

void Tq::setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  const AnimationPlacement::Placement p = at(positionStored(t, cache), t, false);
  blender.blend_tq(node, weight, Point3_float(p.translation), p.rotation);
}

void Tq::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  const AnimationPlacement::Placement p = at(positionStepped(t, cache), t, false);
  blender.blend_tq(node, weight, Point3_float(p.translation), p.rotation);
}

}  // namespace Rv
