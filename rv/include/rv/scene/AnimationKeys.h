#pragma once
// What the keyed channel kinds share: reading their key lists, the key
// search of random access and the forward step of forward play.
//
// Keys are sorted by time, t[0] <= t[1] <= ... <= t[n - 1]. A key position
// is the index lo with t[lo] <= t < t[lo + 1]; -1 stands for a time before
// the first key and n - 1 for one at or after the last. A time equal to a
// key's time selects the interval that starts at that key.
//
// The search functions take the key count and a function giving the time of
// key i; they never look outside 0 .. n - 1, whatever the times hold (a NaN
// time or unsorted keys give some position in range).
#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/Pointer.h"
#include "rv/SysError.h"
#include "rv/Types.h"

namespace Rv::AnimationKeys {

// More keys than any channel of a real animation holds: a count above it is
// corrupt data.
inline constexpr s32 kMaxKeys = 1 << 22;

// Checks a key count read from a record, and reads an s32 one. A count below 1 (the kinds read their first key at
// every evaluation) or above kMaxKeys goes to the stream's error handler as
// corrupt data.
inline s32 checkKeyCount(InputStream& stream, s64 n) {
  if (n < 1 || n > kMaxKeys) {
    stream.setLastError(SysError(SysError::CorruptData, 0));
    stream.failRead(n < 1 ? PureString("animation channel without keys") : PureString("animation key count too large"));
  }
  return static_cast<s32>(n);
}

inline s32 readKeyCount(InputStream& stream) { return checkKeyCount(stream, stream.fread_le_s32()); }

// Reads n keys with readKey(stream, key) into keys, which grows as the keys
// arrive, so that a count the data does not hold runs into the end of the
// data instead of allocating its size first.
template <class Key, class ReadKey>
void readKeys(InputStream& stream, s32 n, DynamicArray<Key>& keys, ReadKey&& readKey) {
  keys.removeAll();
  keys.reserve(n < 1024 ? n : 1024);
  for (s32 i = 0; i < n; ++i) readKey(stream, keys.add());
}

// The position of t between keys 0 and n - 1 (n >= 2), for a time known to
// lie inside: t[0] <= t < t[n - 1].
template <class TimeAt>
s32 bisect(s32 n, float t, TimeAt&& timeAt) {
  s32 lo = 0;
  s32 hi = n - 1;
  while (hi > lo + 1) {
    const s32 mid = lo + (hi - lo) / 2;
    if (t < timeAt(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

// The key position of t among n >= 1 keys: -1 before the first key, n - 1
// at or after the last, otherwise lo with t[lo] <= t < t[lo + 1].
template <class TimeAt>
s32 find(s32 n, float t, TimeAt&& timeAt) {
  if (t < timeAt(0)) return -1;
  if (n == 1 || t >= timeAt(n - 1)) return n - 1;
  return bisect(n, t, timeAt);
}

// Forward play: from position i, steps on while the next key's time is not
// after t. A position outside -1 .. n - 1 (a cache block that was never
// written for this channel) is found again by search.
template <class TimeAt>
s32 stepForward(s32 i, s32 n, float t, TimeAt&& timeAt) {
  if (i < -1 || i > n - 1) return find(n, t, timeAt);
  while (i < n - 1 && t >= timeAt(i + 1)) ++i;
  return i;
}

// The cached forms: the key position by search, or by forward step from
// the position in the cache block, written into the block (an s32) with the
// cursor moved past it. Without keys (a channel that was never loaded) the
// position is -1.
template <class TimeAt>
s32 findAndStore(s32 n, float t, TimeAt&& timeAt, Pointer& cache) {
  const s32 i = n > 0 ? find(n, t, timeAt) : -1;
  cache.write<s32>(i);
  return i;
}

template <class TimeAt>
s32 stepAndStore(s32 n, float t, TimeAt&& timeAt, Pointer& cache) {
  const s32 i = n > 0 ? stepForward(cache.peek<s32>(), n, t, timeAt) : -1;
  cache.write<s32>(i);
  return i;
}

}  // namespace Rv::AnimationKeys
