/*
 * Compares the CRC-32 code with Python's zlib, which serves as an independent reference. Random
 * blocks are passed to a Python process as hex, and its answers are matched by position with the
 * results for the same bytes. The one-shot function, the accumulator and the bare kernel must
 * agree with one another.
 */
#include "rv/Crc32.h"

#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns one checksum per block, in order. Callers check the count first, since a script that
// stopped early would give fewer lines.
std::vector<u32> zlibCrcs(const std::vector<std::string>& blocks) {
  std::string program = "import zlib\nfor b in [\n";
  for (const std::string& b : blocks) program += "'" + rvtest::toHex(b) + "',\n";
  program += "]:\n    print(zlib.crc32(bytes.fromhex(b)))\n";
  std::istringstream lines(rvtest::runPython(program));
  std::vector<u32> crcs;
  for (std::string line; std::getline(lines, line);) crcs.push_back(u32(std::stoul(line)));
  return crcs;
}

}  // namespace

TEST(Crc32, CheckValue) {
  EXPECT_EQ(Rv::crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Rv::crc32("", 0), 0u);
  // A negative length is treated as empty.
  EXPECT_EQ(Rv::crc32("abc", -1), 0u);
}

// Lengths around the 16-byte step and its tail, at every alignment of the
// start within a word pair.
TEST(Crc32, MatchesZlibAtAllLengthsAndAlignments) {
  std::vector<int> lengths;
  for (int n = 0; n <= 70; ++n) lengths.push_back(n);
  for (int n : {255, 256, 1000, 4095, 4096, 4097, 65537}) lengths.push_back(n);
  std::vector<std::string> blocks;
  for (std::size_t i = 0; i < lengths.size(); ++i)
    blocks.push_back(rvtest::randomBytes(lengths[i], 300 + u32(i)));
  std::vector<u32> expected = zlibCrcs(blocks);
  ASSERT_EQ(expected.size(), blocks.size());

  // The 16 spare bytes leave room for the longest block at offset 7.
  std::string buffer(65537 + 16, '\0');
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (int offset = 0; offset < 8; ++offset) {
      blocks[i].copy(&buffer[offset], blocks[i].size());
      EXPECT_EQ(Rv::crc32(&buffer[offset], lengths[i]), expected[i])
          << "length " << lengths[i] << " offset " << offset;
    }
  }
}

TEST(Crc32, PiecesEqualTheWhole) {
  std::string data = rvtest::randomBytes(10000, 5);
  std::vector<u32> expected = zlibCrcs({data});
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_EQ(Rv::crc32(data.data(), int(data.size())), expected[0]);

  Rv::Crc32 accumulator;
  u32 state = 0xFFFFFFFFu;
  std::size_t at = 0;
  // Piece sizes run 0, 5, 70, 42 and so on, below 97, so an empty piece is covered and the
  // boundaries fall unevenly.
  for (int step = 0; at < data.size(); step = (step * 13 + 5) % 97) {
    int piece = int(std::min<std::size_t>(step, data.size() - at));
    accumulator.add(data.data() + at, piece);
    Rv::crc32Kernel(data.data() + at, piece, state);
    at += piece;
  }
  EXPECT_EQ(accumulator.getValue(), expected[0]);
  // state() is the running value before the final inversion that getValue() applies, so it can be
  // compared directly with the kernel's.
  EXPECT_EQ(accumulator.state(), state);
  EXPECT_EQ(state ^ 0xFFFFFFFFu, expected[0]);

  accumulator.reset();
  EXPECT_EQ(accumulator.getValue(), 0u);
}
