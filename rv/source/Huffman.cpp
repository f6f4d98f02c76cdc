/*
 * Builds Huffman decoding tables from code lengths and reads such lengths from a bit stream. Both
 * decoders derive the first code of each length, check that the codes fit, and let
 * HuffmanLookup::build fill a root table with second-level tables for longer codes. read_m1 uses a
 * small decoder of this kind to unpack a run-length coded list of lengths.
 */
#include "rv/Huffman.h"

#include "rv/RvzFormat.h"

namespace Rv {

namespace Private {

void HuffmanLookup::build(const u8* lengths, s32 count, const u32 firstCode[16], int maxLength, int rootLimit) {
  // At least one root bit even without codes; the array below limits the root to 11 bits.
  const int root = maxLength < 1 ? 1 : (maxLength < rootLimit ? maxLength : rootLimit);
  m_rootBits = root;
  const s32 rootSize = s32(1) << root;

  // The longest code under every root prefix sizes its second-level table.
  u8 subLength[1 << 11] = {};
  u32 next[16];
  if (maxLength > root) {
    for (int l = 0; l < 16; ++l) next[l] = firstCode[l];
    for (s32 s = 0; s < count; ++s) {
      const int l = lengths[s];
      if (l <= root) continue;
      // Codes of one length are numbered in symbol order, and the top root bits choose the table.
      // The fill loop below must number them in the same way.
      const u32 prefix = next[l]++ >> (l - root);
      if (subLength[prefix] < l) subLength[prefix] = static_cast<u8>(l);
    }
  }
  s32 total = rootSize;
  for (s32 prefix = 0; prefix < rootSize; ++prefix) {
    if (subLength[prefix]) total += s32(1) << (subLength[prefix] - root);
  }
  // The storage only grows, so a rebuild can reuse it. Entries in use are cleared, and a zero
  // entry means that no code leads there.
  if (m_entries.count() < total) m_entries.resize(total);
  u32* const entries = m_entries.items();
  for (s32 i = 0; i < total; ++i) entries[i] = 0;

  // Links from the root to the second-level tables.
  s32 offset = rootSize;
  for (s32 prefix = 0; prefix < rootSize; ++prefix) {
    if (!subLength[prefix]) continue;
    const int bits = subLength[prefix] - root;
    // A link holds the table's offset above bit 8 and its index width in the low bits; a leaf
    // holds symbol and code length in the same places.
    entries[prefix] = (u32(offset) << 8) | kLink | u32(bits);
    offset += s32(1) << bits;
  }

  // Every code fills the range of entries that start with it.
  for (int l = 0; l < 16; ++l) next[l] = firstCode[l];
  for (s32 s = 0; s < count; ++s) {
    const int l = lengths[s];
    if (l == 0) continue;
    const u32 code = next[l]++;
    const u32 leaf = (u32(s) << 8) | u32(l);
    u32* first;
    s32 span;
    if (l <= root) {
      // With root 3, the two-bit code 10 fills entries 4 and 5, whatever the third bit is.
      first = entries + (code << (root - l));
      span = s32(1) << (root - l);
    } else {
      const u32 link = entries[code >> (l - root)];
      const int bits = static_cast<int>(link & 15);
      const int rest = l - root;
      // With root 10 and a table of 3 bits, a code of length 12 has 2 bits left and fills two
      // entries.
      first = entries + (link >> 8) + ((code & ((1u << rest) - 1)) << (bits - rest));
      span = s32(1) << (bits - rest);
    }
    for (s32 i = 0; i < span; ++i) first[i] = leaf;
  }
}

}  // namespace Private

namespace {

// Counts the codes of every length; false for a length above 15.
bool countLengths(const u8* lengths, s32 count, s32 perLength[16], int& maxLength, int& minLength) {
  for (int l = 0; l < 16; ++l) perLength[l] = 0;
  maxLength = 0;
  minLength = 16;
  for (s32 s = 0; s < count; ++s) {
    const int l = lengths[s];
    if (l > Rvz::kMaxCodeLength) return false;
    if (l == 0) continue;
    ++perLength[l];
    if (l > maxLength) maxLength = l;
    if (l < minLength) minLength = l;
  }
  return true;
}

}  // namespace

bool HuffmanDecoder::buildFromLengths(const u8* lengths, s32 count) {
  s32 perLength[16];
  int maxLength;
  int minLength;
  if (!countLengths(lengths, count, perLength, maxLength, minLength)) return false;
  u32 first[16] = {};
  if (maxLength > 0) {
    // From the longest codes up. The codes of length l and the longer ones
    // must fill whole nodes of length l - 1, or the next shorter code would
    // start inside one of them; the shortest must fit the code space.
    first[maxLength] = 0;
    // Lengths 1, 2, 2 give first[2] = 0 and first[1] = 1, thus the codes 1, 00 and 01.
    for (int l = maxLength; l > minLength; --l) {
      const u32 used = first[l] + u32(perLength[l]);
      if (used & 1) return false;
      first[l - 1] = used >> 1;
    }
    if (first[minLength] + u32(perLength[minLength]) > (1u << minLength)) return false;
  }
  m_lookup.build(lengths, count, first, maxLength, 10);
  return true;
}

bool HuffmanDecoderr16::build(const u8* lengths, s32 count) {
  s32 perLength[16];
  int maxLength;
  int minLength;
  if (!countLengths(lengths, count, perLength, maxLength, minLength)) return false;
  u32 first[16] = {};
  s64 left = 1;
  u32 code = 0;
  // Here the shortest codes come first: lengths 1, 2, 2 give 0, 10 and 11. left counts the free
  // codes of each length; below zero there are too many, while unused ones are accepted.
  for (int l = 1; l < 16; ++l) {
    left = 2 * left - perLength[l];
    if (left < 0) return false;
    first[l] = code;
    code = (code + u32(perLength[l])) << 1;
  }
  m_lookup.build(lengths, count, first, maxLength, 10);
  return true;
}

bool read_m1(InputBitStream_Memory& bits, DynamicArray<u8>& lengths, HuffmanDecoder& lengthDecoder) {
  bits.refill();
  const s32 n = static_cast<s32>(bits.take(16));
  u8 alphabet[Rvz::kCodeLengthSymbols];
  for (s32 i = 0; i < Rvz::kCodeLengthSymbols; ++i) {
    bits.refill();
    alphabet[i] = static_cast<u8>(bits.take(3));
  }
  if (bits.overran() || !lengthDecoder.buildFromLengths(alphabet, Rvz::kCodeLengthSymbols)) return false;

  lengths.resize(n);
  u8* const out = lengths.items();
  // Only a literal length changes this, so symbol 16 after a run of zeros repeats the length
  // before that run.
  u8 previous = 0;
  s32 i = 0;
  while (i < n) {
    // One refill serves the symbol and its extra bits, at most 7 + 7, as the 3-bit lengths above
    // limit codes to 7 bits.
    bits.refill();
    const s32 symbol = lengthDecoder.decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      previous = static_cast<u8>(symbol);
      out[i++] = previous;
      continue;
    }
    s32 run;
    u8 value = 0;
    if (symbol == 16) {
      run = 3 + static_cast<s32>(bits.take(2));
      value = previous;
    } else if (symbol == 17) {
      run = 3 + static_cast<s32>(bits.take(3));
    } else {
      run = 11 + static_cast<s32>(bits.take(7));
    }
    // A run must end within the n lengths, or it would write past the array.
    if (run > n - i) return false;
    for (s32 k = 0; k < run; ++k) out[i++] = value;
  }
  return !bits.overran();
}

}  // namespace Rv
