#pragma once
// The tension/continuity/bias curves of the MaxTcb channel kinds: Hermite
// segments between keys whose tangents follow from the neighbouring keys'
// values, with the arrival at and the departure from a key slowed by its
// ease values.
//
// Keys hold time, tension T, continuity C, bias B, easeTo and easeFrom;
// the value of key j (one component) comes from a function, so that the
// point kind shares everything but its values.
#include "rv/Types.h"

#include <cmath>

namespace Rv::AnimationTcb {

// The eased segment parameter: u of the segment from key i, slowed by i's
// easeFrom and the next key's easeTo.
template <class Key>
float ease(const Key& from, const Key& to, float u) {
  float a = from.easeFrom;
  float b = to.easeTo;
  const float s = a + b;
  if (s == 0.0f) return u;
  if (s > 1.0f) {
    a /= s;
    b /= s;
  }
  const float k = 1.0f / (2.0f - a - b);
  if (u < a) return (k / a) * u * u;
  if (u < 1.0f - b) return k * (2.0f * u - a);
  return 1.0f - (k / b) * (1.0f - u) * (1.0f - u);
}

// The value at eased parameter h on the segment from key i to i + 1 of n
// keys (n >= 2), value(j) giving key j's value.
template <class Key, class Value>
float segmentValue(const Key* k, s32 n, s32 i, float h, Value&& value) {
  // The scale of a tangent by the key's spacing, for keys with neighbours
  // on both sides.
  auto spacing = [&](s32 j, float d) {
    return (1.0f - std::fabs(k[j].continuity)) * (d / (k[j + 1].time - k[j - 1].time) - 0.5f) + 0.5f;
  };
  // Outgoing (DS) and incoming (DD) tangents of an inner key j.
  auto outgoing = [&](s32 j) {
    const float c = k[j].continuity, b = k[j].bias;
    return (1.0f - k[j].tension) *
           ((1.0f + c) * (1.0f + b) * (value(j) - value(j - 1)) + (1.0f - c) * (1.0f - b) * (value(j + 1) - value(j))) *
           spacing(j, k[j + 1].time - k[j].time);
  };
  auto incoming = [&](s32 j) {
    const float c = k[j].continuity, b = k[j].bias;
    return (1.0f - k[j].tension) *
           ((1.0f - c) * (1.0f + b) * (value(j) - value(j - 1)) + (1.0f + c) * (1.0f - b) * (value(j + 1) - value(j))) *
           spacing(j, k[j].time - k[j - 1].time);
  };

  float ds, dd;
  if (n == 2) {
    ds = (1.0f - k[0].tension) * (value(1) - value(0));
    dd = (1.0f - k[1].tension) * (value(1) - value(0));
  } else {
    ds = i == 0 ? (1.0f - k[0].tension) * (1.5f * (value(1) - value(0)) - 0.5f * incoming(1)) : outgoing(i);
    dd = i + 1 == n - 1
             ? (1.0f - k[n - 1].tension) * (1.5f * (value(n - 1) - value(n - 2)) - 0.5f * outgoing(n - 2))
             : incoming(i + 1);
  }
  const float h2 = h * h;
  const float h3 = h2 * h;
  return value(i) * (2.0f * h3 - 3.0f * h2 + 1.0f) + ds * (h3 - 2.0f * h2 + h) + value(i + 1) * (-2.0f * h3 + 3.0f * h2) +
         dd * (h3 - h2);
}

// The value at key position i (-1 to n - 1, as the key search gives it)
// and time t: the first or the last key's outside the keys, else the eased
// segment from key i.
template <class Key, class Value>
float at(const Key* k, s32 n, s32 i, float t, Value&& value) {
  if (i < 0) return value(0);
  if (i == n - 1) return value(n - 1);
  const float u = (t - k[i].time) / (k[i + 1].time - k[i].time);
  return segmentValue(k, n, i, ease(k[i], k[i + 1], u), value);
}

}  // namespace Rv::AnimationTcb
