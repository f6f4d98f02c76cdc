/*
 * Plays a three-component value from float-timed keys, mixing linearly between neighbours and
 * holding the first and last keys outside their range. An empty key list gives a default point.
 */
#include "rv/scene/AnimationChannel_float_Linear_Point3_float.h"

#include "rv/scene/AnimationKeys.h"

#include <memory>

namespace Rv {

AnimationChannel* AnimationChannel_float_Linear_Point3_float_creator::create(InputStream& stream) {
  auto channel = std::make_unique<AnimationChannel_float_Linear_Point3_float>();
  channel->load_(stream);
  return channel.release();
}

void AnimationChannel_float_Linear_Point3_float::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    key.time = s.fread_le_float();
    key.value.x = s.fread_le_float();
    key.value.y = s.fread_le_float();
    key.value.z = s.fread_le_float();
  });
  m_keys = std::move(keys);
}

Point3_float AnimationChannel_float_Linear_Point3_float::value(float t) const {
  const Key* k = m_keys.items();
  const s32 n = m_keys.count();
  if (n == 0) return {};
  const s32 lo = AnimationKeys::find(n, t, [k](s32 i) { return k[i].time; });
  if (lo < 0) return k[0].value;
  // Returning here keeps k[lo + 1] within the array, also when there is a single key.
  if (lo == n - 1) return k[n - 1].value;
  // With keys at times 1 and 3 and x values 10 and 20, t = 1.5 gives u = 0.25 and x = 20 * 0.25 +
  // 10 * 0.75 = 12.5.
  const float u = (t - k[lo].time) / (k[lo + 1].time - k[lo].time);
  const Point3_float& a = k[lo].value;
  const Point3_float& b = k[lo + 1].value;
  return {b.x * u + a.x * (1.0f - u), b.y * u + a.y * (1.0f - u), b.z * u + a.z * (1.0f - u)};
}

}  // namespace Rv
