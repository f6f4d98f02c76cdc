#pragma once
// Hash-chain match finder for the chunk writers' LZ parsers.
#include "rv/Types.h"

#include <vector>

namespace RvTools {

class LzMatchFinder {
 public:
  struct Match {
    s32 length = 0;
    s32 distance = 0;
  };

  // Over size bytes; every search looks at most maxChain earlier positions
  // with the same three leading bytes.
  LzMatchFinder(const u8* data, s32 size, s32 maxChain);

  // Makes every position below pos searchable.
  void insertUpTo(s32 pos);

  // The longest match at pos (at least 3 bytes, at most maxLength) whose
  // distance is at most maxDistance and a multiple of unit (a power of two),
  // among the positions inserted so far. Length 0: none.
  Match find(s32 pos, s32 maxLength, s32 maxDistance, s32 unit = 1) const;

  // The length of the match at pos against distance (0 when the distance
  // reaches before the data), at most maxLength.
  s32 lengthAt(s32 pos, s32 distance, s32 maxLength) const;

 private:
  u32 hash(s32 pos) const {
    const u32 v = u32(m_data[pos]) | (u32(m_data[pos + 1]) << 8) | (u32(m_data[pos + 2]) << 16);
    return (v * 2654435761u) >> (32 - m_hashBits);
  }

  const u8* m_data;
  s32 m_size;
  s32 m_maxChain;
  int m_hashBits;  // 10 to 16, by the data's size
  s32 m_inserted = 0;
  std::vector<s32> m_head;
  std::vector<s32> m_previous;
};

}  // namespace RvTools
