/*
 * Plays a point along a curve shaped by each key's tension, continuity, bias and ease values.
 * Outside the keys the nearest end is held; inside, the time is turned into an eased segment
 * parameter, from which x, y and z are computed separately.
 */
#include "rv/scene/AnimationChannel_float_MaxTcb_Point3_float.h"

#include "rv/scene/AnimationChannel_Tcb.h"
#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

AnimationChannel* AnimationChannel_float_MaxTcb_Point3_float_creator::create(InputStream& stream) {
  auto channel = std::make_unique<AnimationChannel_float_MaxTcb_Point3_float>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_MaxTcb_Point3_float::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    for (f32* f : {&key.time, &key.value[0], &key.value[1], &key.value[2], &key.tension, &key.continuity, &key.bias,
                   &key.easeTo, &key.easeFrom})
      *f = s.fread_le_float();
  });
  m_keys = std::move(keys);
}

Point3_float AnimationChannel_float_MaxTcb_Point3_float::value(float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return {};
  const s32 i = AnimationKeys::find(n, t, [k](s32 j) { return k[j].time; });
  // Picks the end key to hold, or -1 for a real segment. With four keys, i = -1 gives 0, i = 3
  // gives 3 and i = 1 gives -1.
  const s32 held = i < 0 ? 0 : i == n - 1 ? n - 1 : -1;
  if (held >= 0) return {k[held].value[0], k[held].value[1], k[held].value[2]};
  const float u = (t - k[i].time) / (k[i + 1].time - k[i].time);
  // Easing depends on the keys and not on the component, so one h serves all three and keeps them
  // in step.
  const float h = AnimationTcb::ease(k[i], k[i + 1], u);
  float out[3];
  for (int c = 0; c < 3; ++c) out[c] = AnimationTcb::segmentValue(k, n, i, h, [k, c](s32 j) { return k[j].value[c]; });
  return {out[0], out[1], out[2]};
}

}  // namespace Rv
