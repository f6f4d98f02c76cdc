/*
 * Plays a single float along a curve shaped by each key's tension, continuity, bias and ease
 * values, holding the end keys outside their range. The loaded values can also be shifted or
 * scaled in place.
 */
#include "rv/scene/AnimationChannel_float_MaxTcb_float.h"

#include "rv/scene/AnimationChannel_Tcb.h"
#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

AnimationChannel* AnimationChannel_float_MaxTcb_float_creator::create(InputStream& stream) {
  auto channel = std::make_unique<AnimationChannel_float_MaxTcb_float>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_MaxTcb_float::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    for (f32* f : {&key.time, &key.value, &key.tension, &key.continuity, &key.bias, &key.easeTo, &key.easeFrom})
      *f = s.fread_le_float();
  });
  m_keys = std::move(keys);
}

AnimationChannel* AnimationChannel_float_MaxTcb_float::clone() const {
  return new AnimationChannel_float_MaxTcb_float(*this);
}

float AnimationChannel_float_MaxTcb_float::value(float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return 0.0f;
  const s32 i = AnimationKeys::find(n, t, [k](s32 j) { return k[j].time; });
  if (i < 0) return k[0].value;
  // A lone key is caught here as well, so k[i + 1] below exists.
  if (i == n - 1) return k[n - 1].value;
  const float u = (t - k[i].time) / (k[i + 1].time - k[i].time);
  // u is the plain fraction of the segment, 0.25 for t = 1 between keys at 0 and 4; the ease
  // values of both keys then reshape it.
  const float h = AnimationTcb::ease(k[i], k[i + 1], u);
  // The whole array and its length go in, which lets the curve take keys beyond the segment's two
  // into account.
  return AnimationTcb::segmentValue(k, n, i, h, [k](s32 j) { return k[j].value; });
}

void AnimationChannel_float_MaxTcb_float::addToValues(float d) {
  for (Key& key : m_keys) key.value += d;
}

void AnimationChannel_float_MaxTcb_float::multiplyValues(float m) {
  // Times and the curve-shaping values keep their loaded numbers.
  for (Key& key : m_keys) key.value *= m;
}

}  // namespace Rv
