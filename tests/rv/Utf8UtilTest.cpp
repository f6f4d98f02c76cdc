/*
 * Checks conversion between UTF-8 bytes and code values in both directions. The bounded decoder
 * gets a hand-written table and then a bulk comparison with Python, both through one helper that
 * returns the value and the bytes used. The unbounded decoder and the encoder, which takes 16-bit
 * units, are checked on short texts. The comparison needs python3 on the command path and passes
 * its data through files in a temporary directory.
 */
#include "rv/Utf8Util.h"

#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Rv::Utf8Util;

namespace {

// A value of -1 means the input was rejected; consumed is still meaningful then and counts the
// bytes examined.
struct Decoded {
  s32 value;
  s32 consumed;
};

Decoded checked(const std::string& bytes) {
  const char* p = bytes.data();
  // The decoder moves p forward itself, so the distance from the start is the number of bytes
  // used.
  const s32 value = Utf8Util::getAndAdvance(p, bytes.data() + bytes.size());
  return {value, s32(p - bytes.data())};
}

}  // namespace

TEST(Utf8Util, CheckedDecoderTable) {
  struct Case {
    const char* hex;
    s32 value;
    s32 consumed;
  };
  // Accepted values join the payload bits: c3 a9 gives (3 << 6) | 0x29 = 0xE9. By the same sum f4
  // 90 80 80 would be 0x110000, one above the limit. Empty input is rejected without moving the
  // pointer.
  const Case cases[] = {
      {"c080", -1, 2},       // overlong
      {"eda080", 0xD800, 3},  // surrogate, accepted
      {"f4908080", -1, 4},   // above 0x10FFFF
      {"80", -1, 1},         // lone continuation byte
      {"41", 0x41, 1},       {"c3a9", 0xE9, 2},        {"e282ac", 0x20AC, 3}, {"f09f9880", 0x1F600, 4},
      {"f48fbfbf", 0x10FFFF, 4},                       {"e282", -1, 2},       // truncated
      {"e28241", -1, 3},     // bad continuation, examined
      {"e080af", -1, 3},     // overlong 3-byte
      {"f08f8080", -1, 4},   // overlong 4-byte
      {"f8", -1, 1},         {"ff", -1, 1},            {"", -1, 0},
  };
  for (const Case& c : cases) {
    const Decoded d = checked(rvtest::fromHex(c.hex));
    EXPECT_EQ(d.value, c.value) << c.hex;
    EXPECT_EQ(d.consumed, c.consumed) << c.hex;
  }
}

// Every one- and two-byte input and a spread of three- and four-byte inputs:
// a sequence that Python's decoder (surrogates passed) reads as exactly one
// code point decodes to it, using all bytes; anything else is rejected or
// stops short.
TEST(Utf8Util, CheckedDecoderAgreesWithPython) {
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a) inputs.push_back(std::string(1, char(a)));
  // Lead bytes below 0x80 are complete on their own, so pairs start at 0x80.
  for (int a = 0x80; a < 256; ++a)
    for (int b = 0; b < 256; ++b) inputs.push_back(std::string{char(a), char(b)});
  // These sit on both sides of the limits for a second byte: 0x80 to 0xBF in general, from 0xA0
  // after e0, from 0x90 after f0 and up to 0x8F after f4.
  const int seconds[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  const int lasts[] = {0x41, 0x80, 0xBF, 0xC0};
  for (int a = 0xE0; a < 0x100; ++a)
    for (int b : seconds)
      for (int c : lasts) {
        inputs.push_back(std::string{char(a), char(b), char(c)});
        for (int d : lasts) inputs.push_back(std::string{char(a), char(b), char(c), char(d)});
      }

  std::string all;
  // No input is empty, so splitting on spaces gives Python exactly one token per input and the
  // answers keep the same order.
  for (const std::string& in : inputs) all += rvtest::toHex(in) + " ";
  // The surrogatepass handler makes Python accept surrogates as the decoder does. An x stands for
  // an error or for more than one character.
  const std::string program =
      "import sys\n"
      "out = []\n"
      "for h in sys.stdin.read().split():\n"
      "    try:\n"
      "        s = bytes.fromhex(h).decode('utf-8', 'surrogatepass')\n"
      "        out.append(str(ord(s)) if len(s) == 1 else 'x')\n"
      "    except UnicodeDecodeError:\n"
      "        out.append('x')\n"
      "print(' '.join(out))\n";
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/inputs.txt", all);
  rvtest::writeFile(dir + "/decode.py", program);
  std::string output;
  ASSERT_EQ(rvtest::runCommand("python3 " + rvtest::shellQuote(dir + "/decode.py") + " < " +
                                   rvtest::shellQuote(dir + "/inputs.txt"),
                               output),
            0);
  std::istringstream answers(output);
  size_t checkedCount = 0;
  for (const std::string& in : inputs) {
    std::string answer;
    ASSERT_TRUE(answers >> answer);
    const Decoded d = checked(in);
    if (answer == "x") {
      // Stopping short is a valid outcome: e2 80 80 41 is two characters to Python, while the
      // decoder returns 0x2000 after 3 of the 4 bytes.
      EXPECT_FALSE(d.value >= 0 && d.consumed == s32(in.size())) << rvtest::toHex(in);
    } else {
      EXPECT_EQ(d.value, std::stoi(answer)) << rvtest::toHex(in);
      EXPECT_EQ(d.consumed, s32(in.size())) << rvtest::toHex(in);
    }
    ++checkedCount;
  }
  // The loops build 256 + 32768 + 6400 = 39424 inputs; the bound catches a list that came out far
  // too small.
  EXPECT_GT(checkedCount, 30000u);
}

TEST(Utf8Util, LeadByteLengthsAndUncheckedDecoding) {
  // The length comes from the lead byte alone; the continuation bytes are absent from these
  // literals.
  EXPECT_EQ(Utf8Util::advance("\x41"), 1);
  EXPECT_EQ(Utf8Util::advance("\xc3"), 2);
  EXPECT_EQ(Utf8Util::advance("\xe2"), 3);
  EXPECT_EQ(Utf8Util::advance("\xf0"), 4);
  const char text[] = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z";
  // Four characters of 1, 2, 3 and 4 bytes end at offset 10, where the z stands.
  EXPECT_EQ(Utf8Util::advance(text, 4), text + 10);

  // This overload takes no end pointer, so the loop depends on the terminating zero.
  const char* p = text;
  std::vector<s32> values;
  while (*p) values.push_back(Utf8Util::getAndAdvance(p));
  EXPECT_EQ(values, (std::vector<s32>{'a', 0xE9, 0x20AC, 0x1F600, 'z'}));
}

TEST(Utf8Util, EncodeReportsAFullBuffer) {
  const u16 e9 = 0xE9;
  char one[1];
  // 0xE9 needs two bytes. With room for one, encode fails as a whole, while encodeWhole returns
  // the bytes of the characters that fit, here none.
  EXPECT_EQ(Utf8Util::encode(&e9, 1, one, 1), -1);
  EXPECT_EQ(Utf8Util::encodeWhole(&e9, 1, one, 1), 0);

  const u16 text[] = {'a', 0xE9, 0x20AC, 0xD800};
  // 1 + 2 + 3 + 3 bytes; the lone surrogate takes three, and no terminator is counted.
  EXPECT_EQ(Utf8Util::encodedSize(text, 4), 9);
  char out[9];
  ASSERT_EQ(Utf8Util::encode(text, 4, out, 9), 9);
  EXPECT_EQ(rvtest::toHex(out, 9), "61c3a9e282aceda080");
  char small[5];
  EXPECT_EQ(Utf8Util::encode(text, 4, small, 5), -1);
  // The first two characters take 3 bytes and the next would end at 6, past the 5 available, so
  // nothing of it is kept.
  EXPECT_EQ(Utf8Util::encodeWhole(text, 4, small, 5), 3);
  EXPECT_EQ(rvtest::toHex(small, 3), "61c3a9");
}
