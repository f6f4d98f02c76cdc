#pragma once
// Huffman tables for the chunk writers: length-limited code lengths from
// symbol counts, the two code assignments of the readers, and the
// run-length form of a table's code lengths.
#include "lib/BitWriter.h"
#include "rv/Types.h"

#include <vector>

namespace RvTools {

// Code lengths for the given counts, none above maxLength; symbols with a
// count of 0 get no code (length 0). A single used symbol gets length 1;
// otherwise the code is complete.
std::vector<u8> huffmanLengths(const std::vector<u32>& counts, int maxLength);

// Codes as the T1 tables assign them (canonical, shortest codes first).
std::vector<u32> canonicalCodes(const std::vector<u8>& lengths);
// Codes as the LZ and Huffman tables assign them: the longest codes take
// the smallest values.
std::vector<u32> reversedCodes(const std::vector<u8>& lengths);

// A table of code lengths in the code-length alphabet: 0-15 literally, 16
// repeats the length just written, 17 and 18 write runs of zeros.
struct CodeLengthSymbol {
  u8 symbol;
  u8 extra;  // the run's extra bits (16: 2 bits, 17: 3, 18: 7)
};
void runLengthCode(const u8* lengths, s32 count, std::vector<CodeLengthSymbol>& out);

// Which code assignment a table uses.
enum class CodeOrder { Canonical, Reversed };

// Writes 19 code lengths of 3 bits for the code-length alphabet built from
// the symbols, then the symbols with their extra bits.
void writeCodeLengths(BitWriter& bits, const std::vector<CodeLengthSymbol>& symbols, CodeOrder order);

}  // namespace RvTools
