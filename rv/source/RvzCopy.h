#pragma once
// Match copies shared by the chunk decoders.
#include "rv/RvzCodecs.h"
#include "rv/Types.h"

#include <cstring>

namespace Rv::Private {

// Copies len bytes from dist bytes behind output + at, one byte after the
// other in effect (the source may overlap the destination). The output
// holds end bytes; the caller has checked 1 <= dist <= at and len <= end - at.
inline void copyMatch(u8* output, s32 at, s32 dist, s32 len, s32 end) {
  u8* d = output + at;
  const u8* s = d - dist;
  if (dist >= 8 && end - at >= len + 8) {
    // Eight bytes at a time; the last step may write up to 7 bytes past the
    // match, which are inside the output and are written again later.
    u8* const stop = d + len;
    do {
      std::memcpy(d, s, 8);
      d += 8;
      s += 8;
    } while (d < stop);
  } else if (dist == 1) {
    std::memset(d, *s, static_cast<std::size_t>(len));
  } else {
    for (s32 i = 0; i < len; ++i) d[i] = s[i];
  }
}

// The part of a match that lies before the chunk, in the history ring:
// copies min(len, dist - at) bytes and returns their count. The caller has
// checked dist <= at + history.fill.
inline s32 copyFromHistory(u8* output, s32 at, s32 dist, s32 len, const RvzHistory& history) {
  const s32 before = dist - at;
  const s32 n = len < before ? len : before;
  const u32 mask = static_cast<u32>(history.size - 1);
  u32 from = history.position - static_cast<u32>(before);
  for (s32 i = 0; i < n; ++i) output[at + i] = history.ring[(from++) & mask];
  return n;
}

}  // namespace Rv::Private
