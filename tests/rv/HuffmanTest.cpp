// The Huffman decoders of the chunk codecs, and hand-built LZ and Huffman
// and T1 chunks whose expected bytes follow from the format by hand.
#include "lib/BitWriter.h"
#include "lib/HuffmanWriter.h"
#include "rv/Huffman.h"
#include "rv/RvzCodecs.h"
#include "rv/RvzFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<u8> bitsFrom(const std::string& digits) {
  RvTools::BitWriter bits;
  for (char c : digits) {
    if (c == '0' || c == '1') bits.put(c == '1' ? 1 : 0, 1);
  }
  bits.alignToByte();
  return bits.bytes();
}

template <class Decoder>
std::vector<s32> decodeAll(const Decoder& decoder, const std::string& digits, int symbols) {
  const std::vector<u8> bytes = bitsFrom(digits);
  Rv::InputBitStream_Memory bits(bytes.data(), s32(bytes.size()));
  std::vector<s32> out;
  for (int i = 0; i < symbols; ++i) {
    bits.refill();
    out.push_back(decoder.decode(bits));
  }
  return out;
}

std::string text(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

// Lengths 2, 1, 3, 3 for the symbols 0-3. LZ and Huffman tables give the
// longest codes the smallest values: 2 = 000, 3 = 001, 0 = 01, 1 = 1. T1
// tables are canonical: 1 = 0, 0 = 10, 2 = 110, 3 = 111.
TEST(Huffman, TheTwoCodeAssignments) {
  const u8 lengths[] = {2, 1, 3, 3};
  Rv::HuffmanDecoder reversed;
  ASSERT_TRUE(reversed.buildFromLengths(lengths, 4));
  EXPECT_EQ(decodeAll(reversed, "000 001 01 1 1 000", 6), (std::vector<s32>{2, 3, 0, 1, 1, 2}));
  Rv::HuffmanDecoderr16 canonical;
  ASSERT_TRUE(canonical.build(lengths, 4));
  EXPECT_EQ(decodeAll(canonical, "110 111 10 0 0 110", 6), (std::vector<s32>{2, 3, 0, 1, 1, 2}));

  // Long codes go through the second-level tables.
  std::vector<u8> deep(16, 0);
  for (int l = 1; l <= 15; ++l) deep[std::size_t(l)] = u8(l);
  deep[0] = 15;  // lengths 15, 1, 2, ..., 15: a complete code
  ASSERT_TRUE(canonical.build(deep.data(), 16));
  // Canonical: l = l - 1 ones and a zero; 0 and 15 take the two codes of 15.
  EXPECT_EQ(decodeAll(canonical, "0 10 11111111111110 111111111111110 111111111111111 1111111110", 6),
            (std::vector<s32>{1, 2, 14, 0, 15, 10}));
  ASSERT_TRUE(reversed.buildFromLengths(deep.data(), 16));
  // Reversed: 0 = 000000000000000, 15 = 000000000000001, and l = l - 1
  // zeros and a one.
  EXPECT_EQ(decodeAll(reversed, "000000000000001 000000000000000 1 01 00000001", 5),
            (std::vector<s32>{15, 0, 1, 2, 8}));
}

TEST(Huffman, RefusesOverlappingCodes) {
  struct Case {
    std::vector<u8> lengths;
    bool reversed;
    bool canonical;
  };
  const Case cases[] = {
      {{1, 1}, true, true},
      {{1}, true, true},           // one code, half the space unused
      {{}, true, true},            // no code at all
      {{1, 1, 2}, false, false},   // oversubscribed
      {{1, 3, 3}, false, true},    // the gap under 0 leaves 1 inside 000/001
      {{2, 2, 2}, true, true},     // gap at the top: 11 unused
      {{16, 1}, false, false},     // longer than 15
  };
  for (const Case& c : cases) {
    Rv::HuffmanDecoder reversed;
    Rv::HuffmanDecoderr16 canonical;
    EXPECT_EQ(reversed.buildFromLengths(c.lengths.data(), s32(c.lengths.size())), c.reversed) << c.lengths.size();
    EXPECT_EQ(canonical.build(c.lengths.data(), s32(c.lengths.size())), c.canonical) << c.lengths.size();
  }
  // Unassigned codes decode as -1.
  const u8 one[] = {1};
  Rv::HuffmanDecoderr16 canonical;
  ASSERT_TRUE(canonical.build(one, 1));
  EXPECT_EQ(decodeAll(canonical, "0 1", 2), (std::vector<s32>{0, -1}));
  Rv::HuffmanDecoder empty;
  ASSERT_TRUE(empty.buildFromLengths(one, 0));
  EXPECT_EQ(decodeAll(empty, "0", 1), (std::vector<s32>{-1}));
}

// read_m1: a symbol count, 19 code-length lengths, then the lengths; 16
// repeats the previous length (which a literal 0 also sets), 17 and 18 write
// zeros without changing it.
TEST(Huffman, ReadM1) {
  RvTools::BitWriter bits;
  bits.put(12, 16);
  // The code-length alphabet: 0, 3, 16, 17, 18 with 3 bits each would be
  // incomplete; give 0, 2, 3 length 2 and 16, 17 length 3.
  std::vector<u8> alphabet(19, 0);
  alphabet[0] = 2;
  alphabet[2] = 2;
  alphabet[3] = 2;
  alphabet[16] = 3;
  alphabet[17] = 3;
  for (u8 l : alphabet) bits.put(l, 3);
  const std::vector<u32> codes = RvTools::reversedCodes(alphabet);
  auto sym = [&](int s) { bits.put(codes[std::size_t(s)], alphabet[std::size_t(s)]); };
  sym(3);  // 3
  sym(16);  // 3 3 3
  bits.put(0, 2);
  sym(17);  // 0 0 0 0
  bits.put(1, 3);
  sym(16);  // still repeats 3: 3 3 3
  bits.put(0, 2);
  sym(0);  // 0
  bits.alignToWord();
  std::vector<u8> packed = bits.bytes();
  Rv::InputBitStream_Memory in(packed.data(), s32(packed.size()));
  Rv::DynamicArray<u8> lengths;
  Rv::HuffmanDecoder scratch;
  ASSERT_TRUE(Rv::read_m1(in, lengths, scratch));
  ASSERT_EQ(lengths.count(), 12);
  const u8 expected[] = {3, 3, 3, 3, 0, 0, 0, 0, 3, 3, 3, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lengths[i], expected[i]) << i;

  // A run past the symbol count fails.
  RvTools::BitWriter over;
  over.put(2, 16);
  for (u8 l : alphabet) over.put(l, 3);
  over.put(codes[17], alphabet[17]);
  over.put(0, 3);
  over.alignToWord();
  packed = over.bytes();
  Rv::InputBitStream_Memory in2(packed.data(), s32(packed.size()));
  EXPECT_FALSE(Rv::read_m1(in2, lengths, scratch));
}

// An LZ and Huffman chunk built by hand: literal table of 286 symbols with
// 'a' = 1, 'b' = 2, 257 (length 4) = 3 and 285 (2 bytes from distance 2) =
// 3 bits, which the reversed assignment codes as a = 1, b = 01, 257 = 000,
// 285 = 001; distance table of 5 symbols with only 4 (distances 5-6) = "0".
TEST(Huffman, HandBuiltLzHuffmanChunk) {
  std::vector<u8> literal(286, 0);
  literal['a'] = 1;
  literal['b'] = 2;
  literal[257] = 3;
  literal[285] = 3;
  std::vector<u8> distance(5, 0);
  distance[4] = 1;
  RvTools::BitWriter bits;
  for (const std::vector<u8>* table : {&literal, &distance}) {
    bits.put(u32(table->size()), 16);
    std::vector<RvTools::CodeLengthSymbol> symbols;
    RvTools::runLengthCode(table->data(), s32(table->size()), symbols);
    RvTools::writeCodeLengths(bits, symbols, RvTools::CodeOrder::Reversed);
  }
  // a b a b | 285: "ab" | 257 + distance symbol 4, extra bit 0: four bytes
  // from distance 5.
  for (const char* code : {"1", "01", "1", "01", "001", "000", "0", "0"}) {
    for (const char* c = code; *c; ++c) bits.put(*c == '1', 1);
  }
  bits.alignToWord();
  const std::vector<u8> packed = bits.bytes();

  std::vector<u8> out(10);
  Rv::RvzLzHuffmanDecoder decoder;
  ASSERT_TRUE(decoder.decompress(packed.data(), s32(packed.size()), out.data(), 10, Rv::RvzHistory{}));
  EXPECT_EQ(text(out), "abababbaba");

  // The same chunk asked for more bytes than it holds runs past its bits.
  std::vector<u8> longer(40);
  EXPECT_FALSE(decoder.decompress(packed.data(), s32(packed.size()), longer.data(), 40, Rv::RvzHistory{}));

  // A match reaching into the history ring: the first bytes come from the
  // ring at position - distance.
  const std::string ringText = "0123456789ABCDEF";
  const Rv::RvzHistory history{reinterpret_cast<const u8*>(ringText.data()), 16, 16 + 16 + 3, 16};
  RvTools::BitWriter ringBits;
  for (const std::vector<u8>* table : {&literal, &distance}) {
    ringBits.put(u32(table->size()), 16);
    std::vector<RvTools::CodeLengthSymbol> symbols;
    RvTools::runLengthCode(table->data(), s32(table->size()), symbols);
    RvTools::writeCodeLengths(ringBits, symbols, RvTools::CodeOrder::Reversed);
  }
  for (const char* code : {"000", "0", "1", "1", "01"}) {  // 257 at distance 6, then a b
    for (const char* c = code; *c; ++c) ringBits.put(*c == '1', 1);
  }
  ringBits.alignToWord();
  std::vector<u8> fromRing(6);
  ASSERT_TRUE(decoder.decompress(ringBits.bytes().data(), s32(ringBits.bytes().size()), fromRing.data(), 6, history));
  // Ring position 35, distance 6: from ring[(35 - 6) % 16 = 13] on.
  EXPECT_EQ(text(fromRing), "DEF0ab");
  // Without that history the match reaches before the member.
  EXPECT_FALSE(decoder.decompress(ringBits.bytes().data(), s32(ringBits.bytes().size()), fromRing.data(), 6,
                                  Rv::RvzHistory{}));
}

// A T1 coded block built by hand, exercising the four recent offsets.
TEST(Huffman, HandBuiltT1Block) {
  std::vector<u8> main(Rv::Rvz::kT1MainSymbols, 0);
  for (int s : {int('a'), int('b'), int('c'), int('d'), int('x'), int('y'), 256, 257}) main[std::size_t(s)] = 3;  // complete: 8 codes
  std::vector<u8> offsets(Rv::Rvz::kT1OffsetSymbols, 0);
  for (int s : {0, 1, 2, 3, 6, 7}) offsets[std::size_t(s)] = 3;
  const std::vector<u32> mainCodes = RvTools::canonicalCodes(main);
  const std::vector<u32> offsetCodes = RvTools::canonicalCodes(offsets);

  struct Item {
    int main;
    int offset;  // -1: a literal
  };
  // Recent offsets start as 1, 1, 1, 1.
  const Item items[] = {
      {'a', -1}, {'b', -1}, {'c', -1}, {'d', -1},  // abcd
      {256, 7},   // length 2, offset symbol 7: slot 0, low 3: offset 4 -> "ab"; recent 4 1 1 1
      {257, 6},   // length 3, offset 3 -> "dab"; recent 3 4 1 1
      {256, 1},   // r1 = 4 swaps with r0 -> "bd"; recent 4 3 1 1
      {'c', -1},  // c
      {256, 2},   // r2 = 1 to the front -> "cc"; recent 1 4 3 1
      {257, 3},   // r3 = 1 to the front -> "ccc"; recent 1 1 4 3
      {'x', -1}, {'y', -1},
      {256, 3},   // r3 = 3 to the front -> "cx"; recent 3 1 1 4
      {256, 3},   // r3 = 4 to the front -> "xy"; recent 4 3 1 1
      {256, 0},   // r0 = 4 -> "cx"
  };
  const std::string expected = "abcdabdabbdccccccxycxxycx";

  RvTools::BitWriter bits;
  bits.put(1, 1);
  bits.put(u32(expected.size()), 24);
  bits.put(1, 1);  // coded
  std::vector<RvTools::CodeLengthSymbol> symbols;
  RvTools::runLengthCode(main.data(), s32(main.size()), symbols);
  RvTools::runLengthCode(offsets.data(), s32(offsets.size()), symbols);
  RvTools::writeCodeLengths(bits, symbols, RvTools::CodeOrder::Canonical);
  for (const Item& item : items) {
    bits.put(mainCodes[std::size_t(item.main)], 3);
    if (item.offset >= 0) bits.put(offsetCodes[std::size_t(item.offset)], 3);
  }
  bits.alignToByte();
  const std::vector<u8> packed = bits.bytes();

  std::vector<u8> out(expected.size());
  ASSERT_TRUE(Rv::rvzDecompressT1(packed.data(), s32(packed.size()), out.data(), s32(out.size())));
  EXPECT_EQ(text(out), expected);

  // The same block with the first match before the literals refers to
  // bytes before the chunk.
  RvTools::BitWriter early;
  early.put(1, 1);
  early.put(2, 24);
  early.put(1, 1);
  RvTools::writeCodeLengths(early, symbols, RvTools::CodeOrder::Canonical);
  early.put(mainCodes[256], 3);
  early.put(offsetCodes[0], 3);
  early.alignToByte();
  EXPECT_FALSE(Rv::rvzDecompressT1(early.bytes().data(), s32(early.bytes().size()), out.data(), 2));
}
