#include "rv/Sha256.h"

#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string digestHex(const Rv::Sha256& sha) {
  u32 words[8];
  sha.getValue(words);
  unsigned char bytes[32];
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = (unsigned char)(words[i] >> (24 - 8 * k));
  return rvtest::toHex(bytes, 32);
}

std::string sha256Hex(const std::string& message) {
  Rv::Sha256 sha;
  sha.add(message.data(), int(message.size()));
  return digestHex(sha);
}

// hashlib's digest of each message, in order.
std::vector<std::string> hashlibDigests(const std::vector<std::string>& messages) {
  std::string program = "import hashlib\nfor m in [\n";
  for (const std::string& m : messages) program += "'" + rvtest::toHex(m) + "',\n";
  program += "]:\n    print(hashlib.sha256(bytes.fromhex(m)).hexdigest())\n";
  std::istringstream lines(rvtest::runPython(program));
  std::vector<std::string> digests;
  for (std::string line; std::getline(lines, line);) digests.push_back(line);
  return digests;
}

}  // namespace

TEST(Sha256, PublishedDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// Every length from 0 to 130 crosses the padding boundaries (55/56 bytes in
// the last block, 63/64 whole blocks). Each message is added in one call,
// byte by byte, and in two pieces with a getValue between them.
TEST(Sha256, MatchesHashlibForLengths0To130) {
  std::vector<std::string> messages;
  for (int n = 0; n <= 130; ++n) messages.push_back(rvtest::randomBytes(n, 100 + n));
  std::vector<std::string> expected = hashlibDigests(messages);
  ASSERT_EQ(expected.size(), messages.size());

  for (int n = 0; n <= 130; ++n) {
    SCOPED_TRACE("length " + std::to_string(n));
    const std::string& m = messages[n];

    Rv::Sha256 whole;
    whole.add(m.data(), n);
    EXPECT_EQ(digestHex(whole), expected[n]);
    EXPECT_EQ(digestHex(whole), expected[n]) << "second getValue differs";

    Rv::Sha256 bytewise;
    for (int i = 0; i < n; ++i) bytewise.add(&m[i], 1);
    EXPECT_EQ(digestHex(bytewise), expected[n]);

    for (int split : {n / 3, n / 2, n - 1}) {
      if (split < 0) continue;
      Rv::Sha256 pieces;
      pieces.add(m.data(), split);
      digestHex(pieces);  // reading the value must not disturb the state
      pieces.add(m.data() + split, n - split);
      EXPECT_EQ(digestHex(pieces), expected[n]) << "split at " << split;
    }
  }
}

// A longer message in uneven pieces, so whole blocks are taken both from the
// buffer and straight from the caller's bytes.
TEST(Sha256, LongMessageInUnevenPieces) {
  std::string m = rvtest::randomBytes(20000, 7);
  std::vector<std::string> expected = hashlibDigests({m});
  ASSERT_EQ(expected.size(), 1u);

  Rv::Sha256 sha;
  std::size_t at = 0;
  for (int step = 1; at < m.size(); step = step * 7 % 211 + 1) {
    int piece = int(std::min<std::size_t>(step, m.size() - at));
    sha.add(m.data() + at, piece);
    at += piece;
  }
  EXPECT_EQ(digestHex(sha), expected[0]);
  EXPECT_EQ(sha256Hex(m), expected[0]);
}

TEST(Sha256, NonPositiveLengthAddsNothing) {
  Rv::Sha256 sha;
  sha.add("abc", 0);
  sha.add("abc", -5);
  sha.add(nullptr, 3);
  EXPECT_EQ(digestHex(sha), sha256Hex(""));
}
