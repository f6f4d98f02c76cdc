#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A.h"

#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_Packed.h"

#include <memory>

namespace Rv {

using TqsA = AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A;

AnimationChannel*
AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A_creator::create(
    InputStream& stream) {
  auto channel = std::make_unique<TqsA>();
  channel->load_(stream);
  return channel.release();
}

void TqsA::load_(InputStream& stream) {
  m_tickRate = stream.fread_le_float();
  m_inverseTickRate = 1.0f / m_tickRate;
  m_offset.read_le(stream);
  m_step.read_le(stream);
  m_scaleOffset.read_le(stream);
  m_scaleStep.read_le(stream);
  const s32 n = AnimationKeys::readKeyCount(stream);
  AnimationPacked::TickDecoder ticks;
  ticks.begin(stream);
  u16 translation[3] = {0, 0, 0};
  s16 rotation[4] = {0, 0, 0, 0};
  u16 scale[3] = {0, 0, 0};
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [&](InputStream& s, Key& key) {
    const u8 flags = s.fread_u8();
    key.tick = ticks.next(s, flags);
    AnimationPacked::readTriple(s, flags, translation);
    if (!(flags & AnimationPacked::kSameRotation)) AnimationPacked::readRotation(s, s.fread_u8(), rotation);
    AnimationPacked::readTriple(s, s.fread_u8(), scale);
    for (int c = 0; c < 3; ++c) key.translation[c] = translation[c];
    for (int c = 0; c < 4; ++c) key.rotation[c] = rotation[c];
    for (int c = 0; c < 3; ++c) key.scale[c] = scale[c];
  });
  m_keys = std::move(keys);
}

AnimationPlacement::Placement TqsA::at(s32 k, float t, bool normalise) const {
  AnimationPlacement::Placement p;
  const Key* keys = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return p;
  constexpr float s = AnimationPacked::kRotationScale;
  if (k < 0 || k >= n - 1) {
    const Key& key = keys[k < 0 ? 0 : n - 1];
    for (int c = 0; c < 3; ++c) {
      p.translation[c] = m_offset[c] + m_step[c] * key.translation[c];
      p.scale[c] = m_scaleOffset[c] + m_scaleStep[c] * key.scale[c];
    }
    const s16* r = key.rotation;
    p.rotation = {r[0] * s, r[1] * s, r[2] * s, r[3] * s};
    return p;
  }
  const Key& a = keys[k];
  const Key& b = keys[k + 1];
  const float step = m_inverseTickRate;
  const float u = (t - step * a.tick) / (step * static_cast<float>(b.tick - a.tick));
  const float v = 1.0f - u;
  for (int c = 0; c < 3; ++c) {
    p.translation[c] = m_offset[c] + m_step[c] * (v * a.translation[c] + u * b.translation[c]);
    p.scale[c] = m_scaleOffset[c] + m_scaleStep[c] * (v * a.scale[c] + u * b.scale[c]);
  }
  const Quaternion_float q(v * a.rotation[0] + u * b.rotation[0], v * a.rotation[1] + u * b.rotation[1],
                           v * a.rotation[2] + u * b.rotation[2], v * a.rotation[3] + u * b.rotation[3]);
  p.rotation = normalise ? AnimationPlacement::normalized(q) : q * s;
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
  const AnimationPlacement::Placement p = at(positionStored(t, cache), t, false);
  blender.blend_tqs(node, weight, Point3_float(p.translation), p.rotation, Point3_float(p.scale));
}

void TqsA::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const {
  const AnimationPlacement::Placement p = at(positionStepped(t, cache), t, false);
  blender.blend_tqs(node, weight, Point3_float(p.translation), p.rotation, Point3_float(p.scale));
}

}  // namespace Rv
