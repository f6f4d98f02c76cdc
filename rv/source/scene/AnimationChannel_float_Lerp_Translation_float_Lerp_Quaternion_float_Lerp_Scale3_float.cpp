/*
 * Plays keys that each hold a time, a translation, a rotation and a scale. Loading reads them into
 * one array, at() turns a key index and a time into a placement by straight-line mixing, and set()
 * composes that placement into a matrix for the target. The index k given to at() must belong to
 * t: it names the key that starts the segment, and a negative k stands for a time before the first
 * key.
 */
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float.h"

#include <memory>

namespace Rv {

using Tqs = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float;

AnimationChannel* AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_creator::create(
    InputStream& stream) {
  auto channel = std::make_unique<Tqs>();
  channel->load_(stream);
  return channel.release();
}

void Tqs::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    key.time = s.fread_le_float();
    for (f32* f : {&key.translation.x, &key.translation.y, &key.translation.z, &key.rotation.x, &key.rotation.y,
                   &key.rotation.z, &key.rotation.w, &key.scale.x, &key.scale.y, &key.scale.z})
      *f = s.fread_le_float();
  });
  m_keys = std::move(keys);
}

AnimationPlacement::Placement Tqs::at(s32 k, float t, bool normalise) const {
  AnimationPlacement::Placement p;
  const s32 n = m_keys.count();
  if (n == 0) return p;
  // A lone key is also handled here, since k = 0 is not below n - 1 = 0, so k + 1 below stays
  // inside the array.
  if (k < 0 || k >= n - 1) {
    const Key& key = m_keys[k < 0 ? 0 : n - 1];
    p.translation = key.translation;
    p.rotation = key.rotation;
    p.scale = key.scale;
    return p;
  }
  const Key& a = m_keys[k];
  const Key& b = m_keys[k + 1];
  const float u = (t - a.time) / (b.time - a.time);
  p.translation = AnimationPlacement::lerp(a.translation, b.translation, u);
  p.rotation = AnimationPlacement::lerp(a.rotation, b.rotation, u);
  // Mixing two unit quaternions component by component generally gives a shorter one, so the
  // length is restored for callers that ask for it.
  if (normalise) p.rotation = AnimationPlacement::normalized(p.rotation);
  p.scale = AnimationPlacement::lerp(a.scale, b.scale, u);
  return p;
}

void Tqs::set(Animatable& target, int parameter, const AnimationPlacement::Placement& p) const {
  Matrix_float m;
  AnimationPlacement::buildMatrix(m, p.translation, p.rotation, p.scale);
  target.animatableSet(parameter, m);
}

}  // namespace Rv
