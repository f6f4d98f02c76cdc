/*
 * Compares three byte hashes with separate Python implementations and checks properties that need
 * no reference values. Blocks of random bytes travel to Python as hex text in a generated program,
 * and the printed numbers come back as one record per block, in the same order. The remaining
 * tests cover empty and null input, feeding the incremental hasher in pieces, independence from
 * the buffer's alignment, and sensitivity to the last byte.
 */
#include "rv/Hash.h"

#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Independent Python forms of the three hashes, printing one line per block:
// djb, incremental lookup2 (final value) and the fast lookup3 variant.
const char* kPythonHashes = R"(
M = 0xFFFFFFFF
def djb(data):
    h = 5381
    for x in data:
        h = (h * 31 + x) & M
    return h - (1 << 32) if h & 0x80000000 else h

def mix2(a, b, c):
    a = (a - b - c) & M; a ^= c >> 13
    b = (b - c - a) & M; b ^= (a << 8) & M
    c = (c - a - b) & M; c ^= b >> 13
    a = (a - b - c) & M; a ^= c >> 12
    b = (b - c - a) & M; b ^= (a << 16) & M
    c = (c - a - b) & M; c ^= b >> 5
    a = (a - b - c) & M; a ^= c >> 3
    b = (b - c - a) & M; b ^= (a << 10) & M
    c = (c - a - b) & M; c ^= b >> 15
    return a, b, c

def lookup2(data):
    w = [0x9E3779B9, 0x9E3779B9, 0]
    n = len(data)
    full = n - n % 12
    for i in range(0, full, 12):
        for k in range(3):
            w[k] = (w[k] + int.from_bytes(data[i + 4 * k:i + 4 * k + 4], 'little')) & M
        w = list(mix2(*w))
    for p, x in enumerate(data[full:]):
        w[p // 4] = (w[p // 4] + (x << (8 * (p % 4)))) & M
    w[2] = (w[2] + (n << 24)) & M
    return mix2(*w)[2]

def rot(x, k):
    return ((x << k) | (x >> (32 - k))) & M

def lookup3(data):
    n = len(data)
    a, b, c = 0xAF173990, 0xDEADBEEF, (0x3141592A + n) & M
    words = [int.from_bytes(data[i:i + 4], 'little') for i in range(0, n - n % 4, 4)]
    while len(words) > 3:
        a = (a + words[0]) & M; b = (b + words[1]) & M; c = (c + words[2]) & M
        words = words[3:]
        a = (a - c) & M; a ^= rot(c, 4);  c = (c + b) & M
        b = (b - a) & M; b ^= rot(a, 6);  a = (a + c) & M
        c = (c - b) & M; c ^= rot(b, 8);  b = (b + a) & M
        a = (a - c) & M; a ^= rot(c, 16); c = (c + b) & M
        b = (b - a) & M; b ^= rot(a, 19); a = (a + c) & M
        c = (c - b) & M; c ^= rot(b, 4);  b = (b + a) & M
    v = [a, b, c]
    for k, x in enumerate(words):
        v[k] = (v[k] + x) & M
    for k, x in enumerate(data[n - n % 4:]):
        v[k] = (v[k] + x) & M
    a, b, c = v
    c ^= b; c = (c - rot(b, 14)) & M
    a ^= c; a = (a - rot(c, 11)) & M
    b ^= a; b = (b - rot(a, 25)) & M
    c ^= b; c = (c - rot(b, 16)) & M
    a ^= c; a = (a - rot(c, 4)) & M
    b ^= a; b = (b - rot(a, 14)) & M
    c ^= b; c = (c - rot(b, 24)) & M
    return c

for h in BLOCKS:
    d = bytes.fromhex(h)
    print(djb(d), lookup2(d), lookup3(d))
)";

// One output line of the Python program. djb is signed because the Python form folds values with
// the top bit set to negative ones; the other two stay unsigned.
struct Expected {
  long long djb;
  unsigned long long lookup2, lookup3;
};

// Builds and runs one program for all blocks, so Python starts only once. Parsing ends at the
// first line that does not hold three numbers, so a failed run shows up as too few records, and
// the caller has to compare the counts.
std::vector<Expected> pythonHashes(const std::vector<std::string>& blocks) {
  // The list has to come first, because the loop at the end of kPythonHashes reads BLOCKS as soon
  // as it runs.
  std::string program = "BLOCKS = [\n";
  for (const std::string& b : blocks) program += "'" + rvtest::toHex(b) + "',\n";
  program += "]\n";
  program += kPythonHashes;
  std::istringstream lines(rvtest::runPython(program));
  std::vector<Expected> out;
  Expected e;
  while (lines >> e.djb >> e.lookup2 >> e.lookup3) out.push_back(e);
  return out;
}

// Hashes the whole block with a single add, the reference for input that arrives in pieces.
u32 jenkinsOf(const std::string& data) {
  Rv::JenkinsHasher hasher;
  hasher.add(data.data(), int(data.size()));
  return hasher.getValue();
}

}  // namespace

TEST(Hash, DjbHashValues) {
  // 5381 * 31 + 97 = 166908.
  EXPECT_EQ(Rv::djbHash("a", 1), 166908);
  EXPECT_EQ(Rv::djbHash("\xff", 1), 5381 * 31 + 255);  // bytes are unsigned
  // With no bytes to read, whether the length is zero or negative or the pointer is null, the
  // start value comes back.
  EXPECT_EQ(Rv::djbHash("abc", 0), 5381);
  EXPECT_EQ(Rv::djbHash("abc", -3), 5381);
  EXPECT_EQ(Rv::djbHash(nullptr, 4), 5381);
}

// All three hashes against Python for lengths 0 to 40 (every tail length of
// both word groupings) and a longer block.
TEST(Hash, MatchPythonForms) {
  std::vector<std::string> blocks;
  for (int n = 0; n <= 40; ++n) blocks.push_back(rvtest::randomBytes(n, 50 + n));
  blocks.push_back(rvtest::randomBytes(1000, 9));
  std::vector<Expected> expected = pythonHashes(blocks);
  // Without this check a short Python result would be indexed past its end below.
  ASSERT_EQ(expected.size(), blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::string& b = blocks[i];
    SCOPED_TRACE("length " + std::to_string(b.size()));
    EXPECT_EQ(Rv::djbHash(b.data(), int(b.size())), expected[i].djb);
    EXPECT_EQ(jenkinsOf(b), expected[i].lookup2);
    EXPECT_EQ(Rv::fastJenkinsHash(b.data(), int(b.size())), expected[i].lookup3);
  }
}

TEST(Hash, JenkinsHasherPiecesEqualOneCall) {
  // Twelve bytes are exactly one group of three words, so both hashers must have mixed it and be
  // back at position 0, with equal state and not just an equal final value.
  std::string data = rvtest::randomBytes(12, 3);
  Rv::JenkinsHasher once, bytewise;
  once.add(data.data(), 12);
  for (char c : data) bytewise.add(&c, 1);
  EXPECT_EQ(once.a(), bytewise.a());
  EXPECT_EQ(once.b(), bytewise.b());
  EXPECT_EQ(once.c(), bytewise.c());
  EXPECT_EQ(once.position(), 0);
  EXPECT_EQ(bytewise.position(), 0);
  EXPECT_EQ(once.total(), 12u);
  EXPECT_EQ(bytewise.total(), 12u);

  // Uneven pieces over group boundaries, and add_u32 as four little-endian bytes.
  std::string longer = rvtest::randomBytes(301, 4);
  Rv::JenkinsHasher pieces;
  std::size_t at = 0;
  // The steps run 1, 3, 5, ... 17, then 2, 4, ... 18, then 3 again, so pieces start at varied
  // positions in the 12-byte group and some are longer than a group. The last one is cut to the
  // bytes that remain.
  for (int step = 1; at < longer.size(); step = step % 17 + 2) {
    int piece = int(std::min<std::size_t>(step, longer.size() - at));
    pieces.add(longer.data() + at, piece);
    at += piece;
  }
  EXPECT_EQ(pieces.getValue(), jenkinsOf(longer));
  EXPECT_EQ(pieces.position(), 301 % 12);

  // The single byte in front shifts the word off a four-byte boundary, so add_u32 has to spread it
  // over two words of the group.
  Rv::JenkinsHasher words, wordBytes;
  words.add("x", 1);
  wordBytes.add("x", 1);
  words.add_u32(0x11223344u);
  wordBytes.add("\x44\x33\x22\x11", 4);
  EXPECT_EQ(words.getValue(), wordBytes.getValue());
  EXPECT_EQ(words.c(), wordBytes.c());
}

// The same bytes at every start offset give the same hash.
TEST(Hash, FastJenkinsHashAnyAlignment) {
  // The longest block at the largest offset ends at 63 + 7 = 70, inside the 72 bytes.
  std::string buffer(64 + 8, '\0');
  for (int n : {0, 1, 3, 4, 5, 12, 13, 15, 16, 17, 63}) {
    std::string data = rvtest::randomBytes(n, 70 + n);
    data.copy(&buffer[0], n);
    u32 aligned = Rv::fastJenkinsHash(buffer.data(), n);
    for (int offset = 1; offset < 8; ++offset) {
      data.copy(&buffer[offset], n);
      EXPECT_EQ(Rv::fastJenkinsHash(buffer.data() + offset, n), aligned)
          << "length " << n << " offset " << offset;
    }
  }
}

TEST(Hash, FastJenkinsHashSeesTheLastByte) {
  for (int n = 1; n <= 40; ++n) {
    std::string data = rvtest::randomBytes(n, 90 + n);
    std::set<u32> seen;
    for (int v = 0; v < 8; ++v) {
      // The eight values differ after narrowing to a byte: 7 * 37 = 259 becomes 3, which is not
      // among 0, 37, 74, ... 222. Equal hashes would therefore mean the last byte was ignored or
      // collided.
      data[n - 1] = char(v * 37);
      seen.insert(Rv::fastJenkinsHash(data.data(), n));
    }
    EXPECT_EQ(seen.size(), 8u) << "length " << n;
  }
}
