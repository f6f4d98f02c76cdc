/*
 * Checks the owning strings, the fixed-capacity strings, their 16-bit counterparts, file name
 * ordering and base64 encoding against literal results and, for base64, against Python's output.
 * The tests are independent and share only two helpers, which copy a view into a standard
 * container for comparison. Two rules recur: null and empty are different states, and a set that
 * cannot take its whole input returns false. What a failed set leaves behind depends on the type:
 * the fixed buffers keep the part that fits, while Ucs2 keeps its old content.
 */
#include "rv/Base64.h"
#include "rv/EmbeddedString.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/FilenameCompare.h"
#include "rv/StaticString.h"
#include "rv/StaticUcs2.h"
#include "rv/String.h"
#include "rv/Ucs2.h"

#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using Rv::PureString;
using Rv::PureUcs2;

namespace {

// The marker keeps a null view from comparing equal to an empty one, and keeps a null pointer out
// of the std::string constructor.
std::string str(const PureString& s) { return s.isNull() ? std::string("<null>") : std::string(s.data(), size_t(s.length())); }
std::vector<u16> units(const PureUcs2& s) { return std::vector<u16>(s.begin(), s.end()); }

}  // namespace

TEST(String, OwnsExactCopiesAndKeepsNullApartFromEmpty) {
  Rv::String null;
  Rv::String alsoNull(static_cast<const char*>(nullptr));
  Rv::String empty("");
  EXPECT_TRUE(null.isNull());
  EXPECT_TRUE(alsoNull.isNull());
  EXPECT_FALSE(empty.isNull());
  EXPECT_NE(null, empty);

  Rv::String copyOfNull(null);
  EXPECT_TRUE(copyOfNull.isNull());
  Rv::String copyOfEmpty(empty);
  EXPECT_FALSE(copyOfEmpty.isNull());

  Rv::String a("hello");
  Rv::String b(a);
  EXPECT_EQ(b, "hello");
  // Equal text at different addresses shows that the copy has its own storage.
  EXPECT_NE(a.data(), b.data());
  b.set("xy", 1);
  EXPECT_EQ(b, "x");
  b.set(static_cast<const char*>(nullptr));
  EXPECT_TRUE(b.isNull());

  // A source inside the string itself.
  a.set(a.data() + 1, 3);
  // Three characters from offset 1 of "hello" give "ell", so set must not lose the old buffer
  // before it has copied from it.
  EXPECT_EQ(a, "ell");

  Rv::String moved(std::move(a));
  EXPECT_EQ(moved, "ell");
  EXPECT_TRUE(a.isNull());
}

TEST(String, AppendAllocatesTheSum) {
  Rv::String s;
  s += PureString("");
  EXPECT_TRUE(s.isNull());  // appending an empty view changes nothing
  s += PureString();
  EXPECT_TRUE(s.isNull());
  s += "ab";
  s += "cd";
  EXPECT_EQ(s, "abcd");
  // The source is the string's own buffer, so its bytes must stay readable until both halves are
  // written.
  s += s;
  EXPECT_EQ(s, "abcdabcd");
  const char* before = s.data();
  s += "";
  EXPECT_EQ(s.data(), before);
}

TEST(StaticString, WritesWithinItsBuffer) {
  // The string is told of 3 characters only; the fourth is a guard that a write past the capacity,
  // even of a terminator, would change.
  char buffer[4] = {'.', '.', '.', '.'};
  Rv::StaticString s(buffer, 3);
  EXPECT_TRUE(s.set("ab"));
  EXPECT_EQ(s, "ab");
  EXPECT_FALSE(s.set("wxyz"));
  EXPECT_EQ(s, "wxy");
  EXPECT_EQ(buffer[3], '.');
  s.setLength(99);
  EXPECT_EQ(s.length(), 3);
}

TEST(Ucs2, SetFromUtf8DecodesOrKeepsTheOldContent) {
  // The euro's bytes e2 82 ac carry the bits 2, 02 and 2c: (2 << 12) + (2 << 6) + 0x2c = 0x20AC.
  Rv::Ucs2 s("a\xc3\xa9\xe2\x82\xac");  // a, e-acute, euro
  EXPECT_EQ(units(s), (std::vector<u16>{0x61, 0xE9, 0x20AC}));

  // A 4-byte sequence (above 0xFFFF) fails as a whole.
  const char smiley[] = "x\xf0\x9f\x98\x80y";
  EXPECT_FALSE(s.set(smiley, 6));
  EXPECT_EQ(units(s), (std::vector<u16>{0x61, 0xE9, 0x20AC}));
  // So does any malformed sequence.
  EXPECT_FALSE(s.set("ab\xc3", 3));
  EXPECT_FALSE(s.set("\xed\xa0", 2));
  EXPECT_EQ(s.length(), 3);

  // Surrogates in 3-byte form are accepted.
  EXPECT_TRUE(s.set("\xed\xa0\x80", 3));
  // (0xD << 12) + (0x20 << 6) = 0xD800, stored as a lone unit.
  EXPECT_EQ(units(s), (std::vector<u16>{0xD800}));

  // The pointer, not the count, decides between empty and null here, and both calls succeed.
  EXPECT_TRUE(s.set("", 0));
  EXPECT_FALSE(s.isNull());
  EXPECT_EQ(s.length(), 0);
  EXPECT_TRUE(s.set(static_cast<const char*>(nullptr), 0));
  EXPECT_TRUE(s.isNull());

  // A constructor cannot return false, so failed decoding shows as a null string.
  Rv::Ucs2 bad("\xff");
  EXPECT_TRUE(bad.isNull());
}

TEST(Ucs2, ViewsCompareAndParse) {
  const u16 a[] = {'a', 'b'};
  const u16 high[] = {0x80FF};
  EXPECT_EQ(PureUcs2(a, 2).compare(PureUcs2(a, 1)), 1);
  // As a signed 16-bit value 0x80FF would be negative and order before 'a'.
  EXPECT_EQ(PureUcs2(high, 1).compare(PureUcs2(a, 2)), 1);  // unsigned units
  EXPECT_TRUE(PureUcs2(a, 1) < PureUcs2(a, 2));
  EXPECT_TRUE(PureUcs2(high, 1) > PureUcs2(a, 2));
  EXPECT_FALSE(PureUcs2() == PureUcs2(a, 0));
  EXPECT_TRUE(PureUcs2(a, 2) == Rv::Ucs2(a, 2));

  // The low byte of 0x0131 is 0x31, the digit '1'; parsing then takes '2' and stops at 'x', which
  // gives 12.
  const u16 number[] = {0x0131, '2', 'x'};  // 0x0131 narrows to '1'
  EXPECT_EQ(PureUcs2(number, 3).asS32(), 12);
  const u16 decimal[] = {'-', '1', '.', '2', '5'};
  EXPECT_EQ(PureUcs2(decimal, 5).asFloat(), -1.25f);

  Rv::Ucs2 copy(PureUcs2(a, 2));
  copy.writable().toUpperCase();
  EXPECT_EQ(units(copy), (std::vector<u16>{'A', 'B'}));

  u16 buffer[2];
  // The capacity comes from the array's type, so two of the five units are kept.
  Rv::StaticUcs2 fixed(buffer);
  EXPECT_FALSE(fixed.set(PureUcs2(decimal, 5)));
  EXPECT_EQ(units(fixed), (std::vector<u16>{'-', '1'}));
}

TEST(EmbeddedUcs2, WidensBytesAsSignedValues) {
  Rv::EmbeddedUcs2<8> s;
  // The byte 0xE9 is -23 as a signed char, which widens to 0xFFE9 and not to 0x00E9.
  EXPECT_TRUE(s.set("A\xe9"));
  EXPECT_EQ(units(s), (std::vector<u16>{0x41, 0xFFE9}));
  EXPECT_TRUE(s.set(PureString()));
  EXPECT_EQ(s.count(), 0);
  // Longer than the capacity: cut at N units.
  EXPECT_FALSE(s.set("0123456789"));
  EXPECT_EQ(s.count(), 8);
  EXPECT_EQ(s.data()[7], u16('7'));
}

TEST(EmbeddedUcs2, SetAsUtf8StopsAtTheCapacityAndTheInput) {
  Rv::EmbeddedUcs2<3> s;
  // Seven bytes hold five characters, of which three fit. The literal is split because "bcd" would
  // otherwise be read as more hex digits of \xac.
  s.setAsUtf8("a\xe2\x82\xac" "bcd", 7);
  EXPECT_EQ(units(s), (std::vector<u16>{'a', 0x20AC, 'b'}));
  // Low 16 bits of a 4-byte code point.
  s.setAsUtf8("\xf0\x9f\x98\x80", 4);
  // The four bytes decode to 0x1F600; no surrogate pair is made.
  EXPECT_EQ(units(s), (std::vector<u16>{0xF600}));
  // A sequence cut by the end of the input ends the text.
  s.setAsUtf8("a\xe2\x82", 3);
  EXPECT_EQ(units(s), (std::vector<u16>{'a'}));
  s.setAsUtf8("abc", 0);
  EXPECT_EQ(s.count(), 0);
  s.setAsUtf8("abc", -4);
  EXPECT_EQ(s.count(), 0);
}

TEST(EmbeddedString, SetAsUtf8KeepsWholeSequencesThatFit) {
  const u16 text[] = {'a', 0x20AC, 'b'};
  Rv::EmbeddedString<4> four;
  // 'a' takes one byte and the euro three, which fills the four exactly and leaves no room for
  // 'b'.
  EXPECT_FALSE(four.setAsUtf8(PureUcs2(text, 3)));
  EXPECT_EQ(str(four), "a\xe2\x82\xac");
  Rv::EmbeddedString<3> three;
  // Two bytes remain after 'a', too few for the euro. Writing stops there, although 'b' alone
  // would still fit.
  EXPECT_FALSE(three.setAsUtf8(PureUcs2(text, 3)));
  EXPECT_EQ(str(three), "a");
  Rv::EmbeddedString<16> roomy;
  EXPECT_TRUE(roomy.setAsUtf8(PureUcs2(text, 3)));
  EXPECT_EQ(str(roomy), "a\xe2\x82\xac" "b");
  EXPECT_TRUE(roomy.setAsUtf8(PureUcs2()));
  EXPECT_EQ(roomy.count(), 0);
  EXPECT_FALSE(roomy.view().isNull());

  EXPECT_FALSE(three.set("abcdef"));
  EXPECT_EQ(str(three), "abc");
  EXPECT_TRUE(three == PureString("abc"));
}

TEST(FilenameCompare, DirectoryThenExtensionThenName) {
  std::vector<PureString> names = {"b/x.png", "a/y.tga", "a/z.png"};
  std::sort(names.begin(), names.end(),
            [](const PureString& a, const PureString& b) { return Rv::directoryExtensionFilenameCompare(a, b) < 0; });
  std::vector<std::string> sorted;
  for (const PureString& n : names) sorted.push_back(str(n));
  EXPECT_EQ(sorted, (std::vector<std::string>{"a/z.png", "a/y.tga", "b/x.png"}));

  auto cmp = [](const char* a, const char* b) { return Rv::directoryExtensionFilenameCompare(a, b); };
  EXPECT_GT(cmp("a/b", "a/c.png"), 0);  // no '.': all extension, and '/' is above '.'
  EXPECT_LT(cmp("x.png", "a/x.png"), 0);  // no directory part orders first
  EXPECT_LT(cmp("a\\b.png", "a\\c.png"), 0);
  EXPECT_EQ(cmp("a/b.png", "a/b.png"), 0);
  EXPECT_GT(cmp("a/b.c.png", "a/b.png"), 0);  // same extension (from the last '.'), name /b.c after /b
  EXPECT_LT(cmp("a/b.png", "a/a.tga"), 0);  // the extension decides before the name
  // Null orders before empty, so the two are distinct as sort keys too.
  EXPECT_LT(Rv::directoryExtensionFilenameCompare(PureString(), ""), 0);
  EXPECT_GT(Rv::directoryExtensionFilenameCompare("", PureString()), 0);
  EXPECT_EQ(Rv::directoryExtensionFilenameCompare(PureString(), PureString()), 0);
}

TEST(Base64, MatchesPythonWithCrLfLines) {
  std::vector<std::string> inputs;
  // 57 bytes encode to exactly 76 characters and 114 to two such lines, so these sizes and their
  // neighbours test whether a break is added only when more text follows. Sizes 1 to 3 cover each
  // padding length.
  for (size_t n : {1, 2, 3, 4, 5, 56, 57, 58, 114, 115, 300})
    inputs.push_back(rvtest::randomBytes(n, 40 + u32(n)));
  // One Python run serves all cases. Results travel as hex because the encoded text contains line
  // breaks itself, and getline needs one line per case.
  std::string program = "import base64\nfor h, line in [\n";
  for (const std::string& in : inputs) {
    program += "('" + rvtest::toHex(in) + "', 76),\n";
    program += "('" + rvtest::toHex(in) + "', 8),\n";
  }
  program +=
      "]:\n"
      "    s = base64.b64encode(bytes.fromhex(h)).decode()\n"
      "    print('\\r\\n'.join(s[i:i + line] for i in range(0, len(s), line)).encode().hex())\n";
  std::istringstream expected(rvtest::runPython(program));
  for (const std::string& in : inputs) {
    // The order 76, then 8 must match the order in which the program lists its cases, since
    // results are paired by position alone.
    for (s32 line : {76, 8}) {
      std::string hex;
      std::getline(expected, hex);
      Rv::String encoded = Rv::getBase64Encoded(in.data(), s32(in.size()), line);
      EXPECT_EQ(rvtest::toHex(encoded.data(), size_t(encoded.length())), hex) << in.size() << " bytes, lines of " << line;
    }
  }
  EXPECT_TRUE(Rv::getBase64Encoded("", 0, 76).isNull());
  // A line length of 0 turns breaks off: 16 bytes become 24 characters in one line.
  EXPECT_EQ(str(Rv::getBase64Encoded("abcdefghijklmnop", 16, 0)), "YWJjZGVmZ2hpamtsbW5vcA==");
  // A line length that is not a multiple of 4 breaks after the group that reaches it.
  EXPECT_EQ(str(Rv::getBase64Encoded("abcdefghijklmnop", 16, 6)), "YWJjZGVm\r\nZ2hpamts\r\nbW5vcA==");
}
