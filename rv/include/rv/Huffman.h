#pragma once
// Huffman decoders of the compressed package members, over
// Rv::InputBitStream_Memory (codes are read most significant bit first).
//
// - Rv::HuffmanDecoder: the tables of LZ and Huffman chunks. With L the
//   longest length, the first code of length L is 0 and the first code of
//   length l - 1 is (first code of length l + codes of length l) / 2, so the
//   longest codes take the smallest values.
// - Rv::HuffmanDecoderr16: the tables of T1 chunks, canonical as in
//   DEFLATE: the first code of length 1 is 0 and the first code of length
//   l + 1 is (first code of length l + codes of length l) * 2.
//
// In both, codes of one length go to the symbols in increasing order.
// Lengths run from 1 to 15 (0: the symbol has no code). A set of lengths
// whose codes would overlap is refused; codes left unassigned decode as -1.
#include "rv/DynamicArray.h"
#include "rv/InputBitStream.h"
#include "rv/Types.h"

namespace Rv {

namespace Private {

// A two-level lookup table over codes that go most significant bit first:
// a root table indexed by the first rootBits bits, and for the longer codes
// one second-level table per root entry.
class HuffmanLookup {
 public:
  // Fills the table; firstCode[l] is the code of the first symbol of length
  // l. The caller has checked that the codes do not overlap.
  void build(const u8* lengths, s32 count, const u32 firstCode[16], int maxLength, int rootLimit);

  // Decodes one symbol and consumes its code; -1 for an unassigned code.
  // Needs at least 15 valid bits in the reader.
  s32 decode(InputBitStream_Memory& bits) const {
    u32 entry = m_entries[bits.peek(m_rootBits)];
    if (entry & kLink) {
      const int sub = static_cast<int>(entry & 15);
      entry = m_entries[(entry >> 8) + (bits.peek(m_rootBits + sub) & ((1u << sub) - 1))];
    }
    const int length = static_cast<int>(entry & 31);
    if (length == 0) return -1;
    bits.consume(length);
    return static_cast<s32>(entry >> 8);
  }

 private:
  static constexpr u32 kLink = 0x80;
  // Leaf: symbol << 8 | length (0: no code). Link: offset << 8 | kLink |
  // bits of the second-level table.
  DynamicArray<u32> m_entries;
  int m_rootBits = 1;
};

}  // namespace Private

class HuffmanDecoder {
 public:
  // Builds the table from count code lengths. False when the codes would
  // overlap or a length exceeds 15 (the decoder is then unusable).
  bool buildFromLengths(const u8* lengths, s32 count);
  s32 decode(InputBitStream_Memory& bits) const { return m_lookup.decode(bits); }

 private:
  Private::HuffmanLookup m_lookup;
};

class HuffmanDecoderr16 {
 public:
  // Builds the table from count code lengths. False when the lengths
  // oversubscribe the code space or one exceeds 15.
  bool build(const u8* lengths, s32 count);
  s32 decode(InputBitStream_Memory& bits) const { return m_lookup.decode(bits); }

 private:
  Private::HuffmanLookup m_lookup;
};

// Reads one table of an LZ and Huffman chunk: a 16-bit symbol count N, 19
// code lengths of 3 bits for the code-length alphabet, then N code lengths in
// that alphabet (0-15 a length, which becomes the previous one; 16 repeats
// the previous length 3 + 2 bits times; 17 writes 3 + 3 bits zeros; 18
// writes 11 + 7 bits zeros). lengths receives the N lengths; lengthDecoder
// is scratch. False on malformed data (a bad code, a run past N, bits past
// the end).
bool read_m1(InputBitStream_Memory& bits, DynamicArray<u8>& lengths, HuffmanDecoder& lengthDecoder);

}  // namespace Rv
