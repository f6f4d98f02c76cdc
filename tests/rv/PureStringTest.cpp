/*
 * Checks string views that carry a pointer and a length: null against empty, ordering, searching,
 * number parsing, and editing through a cursor or a writable view. The number tests pair a value
 * parser, which reads the longest valid prefix, with a predicate that tells whether the whole text
 * was used. Expected values come from tables, and for 64 bits also from the C library. One test
 * changes the process-wide locale and sets it to "C" at its end, because other code in the process
 * would see the change.
 */
#include "rv/PureString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

using Rv::ConstString;
using Rv::PureString;

namespace {

// Gives null a visible text of its own, so a comparison can tell it from an empty string and a
// failure message shows which one it was.
std::string str(const PureString& s) { return s.isNull() ? std::string("<null>") : std::string(s.data(), size_t(s.length())); }

}  // namespace

TEST(PureString, NullDiffersFromEmpty) {
  const PureString null;
  const PureString nullFromC(static_cast<const char*>(nullptr));
  const PureString empty("");
  EXPECT_TRUE(null.isNull());
  EXPECT_TRUE(nullFromC.isNull());
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(null == nullFromC);
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null != empty);
  EXPECT_TRUE(empty == "");
  // Null equals another null, but not a string of length zero, although both hold no characters.
  EXPECT_FALSE(null == "");
  EXPECT_TRUE(null == static_cast<const char*>(nullptr));
  // The length decides where the view ends: of "abc" only the first two characters take part.
  EXPECT_TRUE(PureString("abc", 2) == "ab");
  EXPECT_FALSE(PureString("abc") == "abd");
}

TEST(PureString, CompareOrdersNullFirstAndBytesSigned) {
  // Expected order: null, empty, bytes 0x80-0xFF (signed, so 0x80 < 0xFF),
  // ASCII, and a proper prefix before its extensions.
  const std::vector<PureString> ordered = {PureString(), "", "\x80", "\xff", "A", "a", "ab", "b"};
  // Compares every pair in both directions, and each entry with itself, so an order that isn't
  // symmetric fails too.
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      // Expects exactly -1, 0 or 1 and not just the sign, so returning a byte difference would
      // fail.
      EXPECT_EQ(ordered[i].compare(ordered[j]), expected) << i << " vs " << j;
      EXPECT_EQ(ordered[i] < ordered[j], i < j);
    }
  }
  const char text[] = "same";
  EXPECT_EQ(PureString(text, 4).compare(PureString(text, 4)), 0);
}

TEST(PureString, SearchesAndAffixes) {
  const PureString s("path/to/file.png");
  EXPECT_TRUE(s.startsWith("path/"));
  EXPECT_TRUE(s.endsWith(".png"));
  EXPECT_FALSE(s.endsWith(".tga"));
  EXPECT_TRUE(s.startsWith(""));
  EXPECT_TRUE(PureString().startsWith(""));
  EXPECT_TRUE(PureString().endsWith(PureString()));
  EXPECT_FALSE(PureString().startsWith("a"));
  EXPECT_FALSE(PureString("ab").startsWith("abc"));
  EXPECT_EQ(s.firstIndexOf("/"), 4);
  EXPECT_EQ(s.firstIndexOf("file"), 8);
  // The first three characters match at the very end of the text, and the search must stop there
  // without reading a fourth.
  EXPECT_EQ(s.firstIndexOf("png!"), -1);
  EXPECT_EQ(s.firstIndexOf(""), 0);
  // An empty needle is found at 0 in a string that exists, but a null string has no position to
  // return.
  EXPECT_EQ(PureString().firstIndexOf(""), -1);
  EXPECT_EQ(s.lastIndexOf('/'), 7);
  EXPECT_EQ(str(s.sub(5, 2)), "to");
  // The text has 16 characters, so just two remain from index 14; a count that is too large is cut
  // to what is there.
  EXPECT_EQ(str(s.sub(14, 100)), "ng");
  EXPECT_TRUE(PureString().sub(0, 3).isNull());
}

TEST(PureString, IntegerParsersTable) {
  struct Case {
    const char* text;
    s32 value;
    bool whole;
  };
  // The last column says whether the number used up the text. Leading white space is allowed,
  // trailing white space is not. "08" gives 0 and isn't whole, because the leading 0 selects octal
  // and 8 is no octal digit. "0x" without a hex digit reads just the 0. Saturated values still
  // count as whole.
  const Case cases[] = {
      {"0x1F", 31, true},       {"010", 8, true},        {"12abc", 12, false},   {"", 0, false},
      {"  -42", -42, true},     {"+7", 7, true},         {"42 ", 42, false},     {"0x", 0, false},
      {"0xg", 0, false},        {"08", 0, false},        {"-", 0, false},        {"  ", 0, false},
      {"-0x10", -16, true},     {"0X7fffffff", 0x7FFFFFFF, true},               {"\t\n12", 12, true},
      {"abc", 0, false},        {"0", 0, true},          {"007", 7, true},
      // Out of range: saturated as a 32-bit long conversion does.
      {"2147483647", 2147483647, true},                  {"2147483648", 2147483647, true},
      {"-2147483648", -2147483647 - 1, true},            {"-2147483649", -2147483647 - 1, true},
      {"0xFFFFFFFF", 2147483647, true},                  {"99999999999999999999999", 2147483647, true},
      {"-99999999999999999999999", -2147483647 - 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PureString(c.text).asS32(), c.value) << c.text;
    EXPECT_EQ(PureString(c.text).isS32(), c.whole) << c.text;
  }
  EXPECT_EQ(PureString().asS32(), 0);
  EXPECT_FALSE(PureString().isS32());
  // The view ends where its length says, not at a terminator.
  EXPECT_EQ(PureString("123456", 3).asS32(), 123);
  EXPECT_TRUE(PureString("123456", 3).isS32());
}

TEST(PureString, UnsignedAnd64BitParsersSaturate) {
  EXPECT_EQ(PureString("4294967295").asU32(), 0xFFFFFFFFu);
  EXPECT_EQ(PureString("4294967296").asU32(), 0xFFFFFFFFu);
  EXPECT_EQ(PureString("0x80000000").asU32(), 0x80000000u);
  EXPECT_EQ(PureString("-1").asU32(), 0xFFFFFFFFu);
  // A minus sign negates modulo 2 to the 32nd: 4294967296 - 5 is 4294967291, or 0xFFFFFFFB.
  EXPECT_EQ(PureString("-5").asU32(), 0xFFFFFFFBu);
  // The magnitude no longer fits in 32 bits, so the result saturates; wrapping would have given 0.
  EXPECT_EQ(PureString("-4294967296").asU32(), 0xFFFFFFFFu);
  EXPECT_EQ(PureString("9223372036854775807").asS64(), INT64_MAX);
  EXPECT_EQ(PureString("9223372036854775808").asS64(), INT64_MAX);
  EXPECT_EQ(PureString("-9223372036854775808").asS64(), INT64_MIN);
  EXPECT_EQ(PureString("-9223372036854775809").asS64(), INT64_MIN);
  EXPECT_EQ(PureString("18446744073709551615").asU64(), UINT64_MAX);
  EXPECT_EQ(PureString("18446744073709551616").asU64(), UINT64_MAX);
  EXPECT_EQ(PureString("-1").asU64(), UINT64_MAX);
  EXPECT_TRUE(PureString("0x7fffffffffffffff").isS64());
}

// On this platform long long and unsigned long long are 64 bits wide, so
// the C library answers for the 64-bit parsers directly.
TEST(PureString, SixtyFourBitParsersMatchTheCLibrary) {
  // The last entry is the byte 0x80 followed by the digit 1, since an octal escape takes at most
  // three digits. It checks that a byte above ASCII isn't skipped as white space.
  const char* texts[] = {"0", "17", "-17", "0x1f", "0X1F", "-0x1f", "017", "09", "0x", "0xz", "  +12", "\v\f\r 5",
                         "12abc", "-", "+", "", " ", "0x8000000000000000", "9223372036854775807",
                         "9223372036854775808", "-9223372036854775809", "18446744073709551615",
                         "18446744073709551616", "123456789012345678901234567890", "-0", "0777777777777777777777",
                         "01777777777777777777777", "02000000000000000000000", "1 2", "\2001"};
  for (const char* t : texts) {
    char* end = nullptr;
    errno = 0;
    const long long sv = std::strtoll(t, &end, 0);
    // Without any digits strtoll sets end back to the start, so "-" isn't whole. The empty text
    // needs its own check, because there the start is already the terminator.
    const bool whole = *t != '\0' && *end == '\0';
    EXPECT_EQ(PureString(t).asS64(), sv) << t;
    EXPECT_EQ(PureString(t).isS64(), whole) << t;
    const unsigned long long uv = std::strtoull(t, &end, 0);
    EXPECT_EQ(PureString(t).asU64(), uv) << t;
  }
}

TEST(PureString, FloatParser) {
  struct Case {
    const char* text;
    float value;
    bool whole;
  };
  const Case cases[] = {{"1.5", 1.5f, true},   {"  -2.25e1x", -22.5f, false}, {".5", 0.5f, true},
                        {"0x1p3", 8.0f, true}, {"", 0.0f, false},             {"abc", 0.0f, false},
                        {"3", 3.0f, true},     {"1e-2", 0.01f, true},         {"1,5", 1.0f, false}};
  for (const Case& c : cases) {
    // Compares floats for exact equality, so the parser has to round to the same value as the
    // compiler does for the literal.
    EXPECT_EQ(PureString(c.text).asFloat(), c.value) << c.text;
    EXPECT_EQ(PureString(c.text).isFloat(), c.whole) << c.text;
  }
  EXPECT_TRUE(std::isinf(PureString("inf").asFloat()));
  // 1e40 is above the largest float, about 3.4e38, and overflows to infinity.
  EXPECT_TRUE(std::isinf(PureString("1e40").asFloat()));
  EXPECT_TRUE(std::isnan(PureString("nan").asFloat()));
  // Longer than the inline scratch buffer.
  std::string longText = "2.5" + std::string(600, '0');
  EXPECT_EQ(PureString(longText.c_str()).asFloat(), 2.5f);
  EXPECT_TRUE(PureString(longText.c_str()).isFloat());
  // A view that ends in its own NUL is parsed in place: the NUL is not a digit.
  EXPECT_EQ(PureString("4.25", 5).asFloat(), 4.25f);
  // Length 5 counts the terminator behind the four characters. The value is still read, but one
  // byte remains unused, so the text isn't whole.
  EXPECT_FALSE(PureString("4.25", 5).isFloat());
}

// The parsers ignore the process locale: under a comma-decimal locale "1.5"
// still reads as 1.5.
TEST(PureString, ParsingIgnoresTheProcessLocale) {
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  const char* chosen = nullptr;
  for (const char* name : candidates) {
    // setlocale returns null for a locale that isn't installed. Checking the decimal point as well
    // makes sure that the one chosen can expose a dependence on the locale.
    if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
      chosen = name;
      break;
    }
  }
  ASSERT_NE(chosen, nullptr) << "no comma-decimal locale installed (scripts/setup generates de_DE.UTF-8)";
  char check[16];
  std::snprintf(check, sizeof check, "%.1f", 1.5);
  EXPECT_STREQ(check, "1,5");  // the locale is really in effect
  // A control: the C library does follow the locale here, so the expectations below would fail for
  // a parser that simply used strtof.
  EXPECT_EQ(std::strtof("1,5", nullptr), 1.5f);

  EXPECT_EQ(PureString("1.5").asFloat(), 1.5f);
  EXPECT_TRUE(PureString("1.5").isFloat());
  EXPECT_EQ(PureString("1,5").asFloat(), 1.0f);
  EXPECT_FALSE(PureString("1,5").isFloat());
  EXPECT_EQ(PureString("-0x1F").asS32(), -31);
  // The locale belongs to the whole process; left in place, it would change number conversions in
  // tests that run later.
  std::setlocale(LC_ALL, "C");
}

TEST(PureString, ChopS32LeavesTheRemainder) {
  ConstString rest;
  EXPECT_EQ(PureString("12,rest").chopS32(rest), 12);
  EXPECT_EQ(str(rest), ",rest");
  EXPECT_EQ(PureString("  -3 x").chopS32(rest), -3);
  EXPECT_EQ(str(rest), " x");
  EXPECT_EQ(PureString("abc").chopS32(rest), 0);
  // When no number is found, the remainder is the whole text. That is how a caller tells this 0
  // from a parsed one.
  EXPECT_EQ(str(rest), "abc");
  EXPECT_EQ(PureString("0x10").chopS32(rest), 16);
  EXPECT_TRUE(rest.isEmpty());
  // After using up everything, the remainder is empty but not null, so it still counts as an
  // existing string.
  EXPECT_FALSE(rest.isNull());
}

TEST(ConstString, RemoveLeadingWhiteSpaceAndComments) {
  struct Case {
    const char* text;
    const char* rest;
    s32 lines;
  };
  // The last column counts the line feeds passed over, including those that end comments. The
  // third case passes four before it stops at y. A comment without a line feed runs to the end and
  // adds none, and white space after the first real character stays.
  const Case cases[] = {
      {"  # comment\n\tx", "x", 1},
      {"# no line feed", "", 0},
      {"\n\n # a\n# b\n  y z", "y z", 4},
      {"\r\n\r\n", "", 2},
      {"x  ", "x  ", 0},
      {"", "", 0},
      {" \t#\n#\n", "", 2},
  };
  for (const Case& c : cases) {
    ConstString cursor(c.text);
    // Starting at 10 rather than 0 shows that the count is added to the caller's line number and
    // doesn't replace it.
    s32 line = 10;
    cursor.removeLeading_wsnlhc(line);
    EXPECT_EQ(str(cursor), c.rest) << c.text;
    EXPECT_EQ(line, 10 + c.lines) << c.text;
  }
  ConstString null;
  s32 line = 0;
  null.removeLeading_wsnlhc(line);
  EXPECT_TRUE(null.isNull());
}

TEST(PureStaticString, UpperCasesAsciiLettersOnly) {
  // A writable array, because the conversion changes the characters in place. The length 6 leaves
  // out the terminator, and the byte 0xE9 has to come through unchanged.
  char text[] = "ab-z\xe9Q";
  Rv::PureStaticString(text, 6).toUpperCase();
  EXPECT_STREQ(text, "AB-Z\xe9Q");
}
