/*
 * Finds earlier occurrences of the bytes at a position through hash chains over three-byte
 * prefixes. m_head holds the newest inserted position of a hash and m_previous links each position
 * to the next older one, with -1 as the end. Positions must be inserted with insertUpTo before
 * find can return them.
 */
#include "lib/LzMatchFinder.h"

namespace RvTools {

namespace {

int hashBitsFor(s32 size) {
  int bits = 10;
  while (bits < 16 && (s32(1) << bits) < size) ++bits;
  return bits;
}

}  // namespace

LzMatchFinder::LzMatchFinder(const u8* data, s32 size, s32 maxChain)
    : m_data(data), m_size(size), m_maxChain(maxChain), m_hashBits(hashBitsFor(size)),
      m_head(size_t(1) << m_hashBits, -1), m_previous(static_cast<size_t>(size > 0 ? size : 0), -1) {}

void LzMatchFinder::insertUpTo(s32 pos) {
  // The hash reads three bytes, so the last two positions are never linked.
  const s32 last = pos < m_size - 2 ? pos : m_size - 2;
  for (; m_inserted < last; ++m_inserted) {
    const u32 h = hash(m_inserted);
    m_previous[static_cast<size_t>(m_inserted)] = m_head[h];
    m_head[h] = m_inserted;
  }
  if (m_inserted < pos) m_inserted = pos;
}

s32 LzMatchFinder::lengthAt(s32 pos, s32 distance, s32 maxLength) const {
  if (distance <= 0 || distance > pos) return 0;
  if (maxLength > m_size - pos) maxLength = m_size - pos;
  const u8* a = m_data + pos;
  const u8* b = a - distance;
  s32 n = 0;
  while (n < maxLength && a[n] == b[n]) ++n;
  return n;
}

LzMatchFinder::Match LzMatchFinder::find(s32 pos, s32 maxLength, s32 maxDistance, s32 unit) const {
  Match best;
  if (maxLength > m_size - pos) maxLength = m_size - pos;
  if (maxLength < 3 || pos + 3 > m_size) return best;
  const u8* const here = m_data + pos;
  s32 candidate = m_head[hash(pos)];
  for (s32 chain = 0; candidate >= 0 && chain < m_maxChain; ++chain) {
    const s32 distance = pos - candidate;
    if (distance <= 0) {  // inserted ahead of pos by a trial parse
      candidate = m_previous[static_cast<size_t>(candidate)];
      continue;
    }
    // Chains run from newer to older positions, so the distances beyond this one are larger still.
    if (distance > maxDistance) break;
    if ((distance & (unit - 1)) == 0) {
      const u8* there = m_data + candidate;
      // A longer match must also agree at the byte after the best one. That index is below
      // maxLength, since a full-length match ends the search.
      if (there[best.length] == here[best.length] || best.length == 0) {
        s32 n = 0;
        while (n < maxLength && there[n] == here[n]) ++n;
        if (n >= 3 && n > best.length) {
          best.length = n;
          best.distance = distance;
          if (n == maxLength) break;
        }
      }
    }
    candidate = m_previous[static_cast<size_t>(candidate)];
  }
  return best;
}

}  // namespace RvTools
