/*
 * Checks the pattern formatter from its parameters to its output streams: which parameter a
 * placeholder picks, how numbers, texts, floats and user types are printed, and how the text ends
 * up in 8-bit or UCS-2 form. The helpers turn literals into the library's strings and run a
 * pattern into a recording stream, whose text the tests compare. Later tests send the same
 * formatter into growing strings, fixed buffers, array streams and widening wrappers, where
 * cutting at the capacity matters most. Parameters refer to their values, so those values have to
 * outlive the print call. The print counter and the C locale are process-wide, so the tests that
 * use them set or restore them.
 */
#include "rv/ArrayOutputStream.h"
#include "rv/EmbeddedString.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"
#include "rv/IString.h"
#include "rv/StaticString.h"
#include "rv/StaticUcs2.h"
#include "rv/String.h"
#include "rv/Ucs2.h"
#include "rv/Ucs2OutputStream.h"

#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using Rv::FormatParameter;
using Rv::PureString;
using Rv::PureUcs2;
using rvtest::StringOutputStream;

namespace {

// Null gets a text of its own, so a comparison can tell it from an empty string.
std::string str(const PureString& s) { return s.isNull() ? std::string("<null>") : std::string(s.data(), size_t(s.length())); }

std::vector<u16> units(const char16_t* text) {
  std::vector<u16> out;
  for (; *text; ++text) out.push_back(u16(*text));
  return out;
}
std::u16string text16(const PureUcs2& s) {
  std::u16string out;
  for (u16 unit : s) out.push_back(char16_t(unit));
  return out;
}
// Only points into the vector, which must stay alive and unchanged while the view is used.
PureUcs2 view(const std::vector<u16>& u) { return PureUcs2(u.data(), s32(u.size())); }

// Takes the count and array form of print, which also parses the pattern when the list is empty.
// Temporaries in the caller's braces live until the whole expression ends, so the references held
// by the parameters stay valid during the call.
std::string format8(const char* pattern, std::initializer_list<FormatParameter> parameters) {
  StringOutputStream out;
  Rv::print(out, PureString(pattern), s32(parameters.size()), parameters.begin());
  return out.text();
}

// Copies the bits, since a cast through a pointer would break the aliasing rules. It gives access
// to values no literal can express, such as the NaN 0x7F800001.
float floatFromBits(u32 bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// A type of one's own, printable once PrintObject is specialised; it counts
// how often it was formatted.
struct Counted {
  int value;
};
int countedPrints = 0;

}  // namespace

// The formatter passes a user's value as an untyped pointer, so the cast must name the same type
// as the specialisation. The nested print writes straight into the stream of the outer one.
template <>
struct Rv::PrintObject<Counted> {
  static void print(Rv::OutputStream& out, const void* object) {
    ++countedPrints;
    Rv::print(out, "<%n>", static_cast<const Counted*>(object)->value);
  }
};

TEST(Format, ExamplesTable) {
  const int three = 3;
  const char* ab = "ab";
  const char* a = "a";
  const char* b = "b";
  const char* c = "c";
  const char* x = "x";
  const char* twelve[12] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11", "p12"};
  const u16 smile[] = {0x41, 0x263A};
  // Parameters refer to their values: the records live as long as the table.
  const Rv::fs32 minus255Hex(-1, 0, -255, 16);
  const Rv::fs32 sevenLeft(3, Rv::alignLeft, 7);
  const Rv::fs32 sevenRight(3, Rv::alignRight, 7);
  const Rv::fs32 sevenZeros(3, Rv::alignZeros, 7);
  // Zeros are put before the finished text, sign included: "-12" in width 5 becomes "00-12" and
  // not "-0012" as with printf.
  const Rv::fs32 minus12Zeros(5, Rv::alignZeros, -12);
  const Rv::fs32 narrow(1, Rv::alignZeros, 123);  // a width never cuts
  // The high-bit value below it is the longest plain 32-bit number, with 32 binary digits.
  const Rv::fu32 fiveBinary(-1, 0, 5u, 2);
  const Rv::fu32 highBitBinary(-1, 0, 0x80000000u, 2);
  const Rv::fs32 wideLeft(40, Rv::alignLeft, 123);
  const Rv::fpointer nullPointer(nullptr);
  const Rv::ffloat specialNaN(floatFromBits(0x7F800001u));
  const Rv::ffloat oneAndAHalf(1.5f);
  // The unit 0x263A has no 8-bit form here and comes out as an asterisk.
  const Rv::fucs2 smileText(PureUcs2(smile, 2));
  struct Case {
    const char* pattern;
    std::vector<FormatParameter> parameters;
    std::string expected;
  };
  // %n takes the parameter after the last one used, so "%2 %1 %n" prints b, a and b again. A
  // number may be closed by a percent sign: "%1%n" is parameter 1 followed by a plain n, hence
  // "an", and "%1%5" gives "x5" in the same way.
  const std::vector<Case> cases = {
      {"%n-%n", {three, ab}, "3-ab"},
      {"%2 %1 %n", {a, b, c}, "b a b"},
      {"%1%n", {a}, "an"},
      {"100%%", {}, "100%"},
      {"%1%5", {x}, "x5"},
      {"%12", {twelve[0], twelve[1], twelve[2], twelve[3], twelve[4], twelve[5], twelve[6], twelve[7], twelve[8],
               twelve[9], twelve[10], twelve[11]},
       "p12"},
      {"%n", {minus255Hex}, "-ff"},
      {"[%n]", {sevenLeft}, "[7  ]"},
      {"[%n]", {sevenRight}, "[  7]"},
      {"[%n]", {sevenZeros}, "[007]"},
      {"%n", {minus12Zeros}, "00-12"},
      {"%n", {narrow}, "123"},
      {"%n", {fiveBinary}, "101"},
      {"%n", {highBitBinary}, std::string("1") + std::string(31, '0')},
      {"%n|", {wideLeft}, std::string("123") + std::string(37, ' ') + "|"},
      {"%n", {nullPointer}, "0x00000000"},
      {"%n", {specialNaN}, "specNaN"},
      {"%n", {oneAndAHalf}, "1.500000"},
      {"%n", {smileText}, "A*"},
  };
  for (const Case& k : cases) {
    StringOutputStream out;
    Rv::print(out, k.pattern, s32(k.parameters.size()), k.parameters.data());
    EXPECT_EQ(out.text(), k.expected) << k.pattern;
  }

  // The same formatter over UCS-2 patterns into UCS-2 output.
  const std::vector<u16> pattern = units(u"%n-%n \u263a %1%n %%");
  StringOutputStream wide;
  Rv::print(wide, view(pattern), three, ab);
  EXPECT_EQ(wide.units(), u"3-ab \u263a 3n %");
}

TEST(Format, DefaultForms) {
  const char bytes[4] = {'a', 'b', 'c', 'd'};  // no terminator: bounded by the array
  const Rv::String owned("own");
  const Rv::ConstString cursor("cur");
  Rv::EmbeddedString<8> inlineText(PureString("emb"));
  const Rv::IString interned("int");
  const u16 wideUnits[] = {'w', 0xE9};
  const Rv::Ucs2 wide(wideUnits, 2);
  Rv::EmbeddedUcs2<4> inlineWide;
  inlineWide.set("ew");
  const void* pointer = reinterpret_cast<const void*>(std::uintptr_t(0x1234));
  EXPECT_EQ(format8("%n %n %n %n", {int(-5), 7u, short(-2), static_cast<unsigned short>(65535)}), "-5 7 -2 65535");
  EXPECT_EQ(format8("%n %n %n", {-9000000000ll, 18446744073709551615ull, s64(-1)}),
            "-9000000000 18446744073709551615 -1");
  EXPECT_EQ(format8("%n %n %n", {2.25f, 'q', static_cast<u8>(200)}), "2.250000 q 200");
  // A null text prints nothing, so the last field stays empty.
  EXPECT_EQ(format8("%n|%n|%n", {"lit", bytes, static_cast<const char*>(nullptr)}), "lit|abcd|");
  EXPECT_EQ(format8("%n %n %n %n", {owned, cursor, inlineText, interned}), "own cur emb int");
  EXPECT_EQ(format8("%n %n", {wide, inlineWide}), "w* ew");
  EXPECT_EQ(format8("%n", {pointer}), "0x00001234");
  // The counter is global and may hold prints of other tests. Two calls for two values show that
  // each is formatted once, with no extra pass to measure the length.
  countedPrints = 0;
  EXPECT_EQ(format8("%n%n", {Counted{4}, Counted{5}}), "<4><5>");
  EXPECT_EQ(countedPrints, 2);
}

// A pattern from data may ask for more parameters than were given: the
// missing ones print nothing, and nothing is read past the array.
TEST(Format, MissingParametersPrintNothing) {
  const char* a = "a";
  EXPECT_EQ(format8("%n|%n|%n", {a}), "a||");
  // Parameter numbers start at 1, so 0 is as much out of range as 3. The long number does not fit
  // into 32 bits and must not wrap round to a valid index.
  EXPECT_EQ(format8("<%3><%0><%99999999999>", {a}), "<><><>");
  EXPECT_EQ(format8("%n", {}), "");
  Rv::String s;
  // The single parameter fills the first %n and the second finds none. "%2%" is a closed number
  // that is missing as well, which leaves the plain n at the end.
  s.format("%n and %n and %2%n", 1);
  EXPECT_EQ(str(s), "1 and  and n");
  const std::vector<u16> pattern = units(u"%n+%n");
  Rv::Ucs2 w;
  w.format(view(pattern), 2);
  EXPECT_EQ(text16(w), u"2+");
}

TEST(Format, PercentSignsThatAreNotPlaceholders) {
  EXPECT_EQ(format8("50%", {}), "50%");
  EXPECT_EQ(format8("%x%", {}), "%x%");
  // Pairs are read from the left: the first two signs make one percent sign, and the third begins
  // %n.
  EXPECT_EQ(format8("a%%%n", {1}), "a%1");
  StringOutputStream out;
  // This overload does not parse the pattern at all, so even the double sign stays double. Passing
  // a count of 0, as format8 does with an empty list, turns "100%%" into "100%".
  Rv::print(out, "%n %% stays");  // no parameters: written unchanged
  EXPECT_EQ(out.text(), "%n %% stays");
}

TEST(Format, NumbersTextsAndFloats) {
  const u16 units8[] = {'h', 0x0169, '!'};
  EXPECT_EQ(format8("%n %n %n", {Rv::fs64(-1, 0, -0x1F, 16), Rv::fu64(-1, 0, ~0ull, 16), Rv::fu32(-1, 0, 255u, 16)}),
            "-1f ffffffffffffffff ff");
  // Written as a subtraction because 2147483648 does not fit into an int. For the same reason its
  // magnitude cannot be had by negating it as an int.
  EXPECT_EQ(format8("%n", {Rv::fs32(-1, 0, -2147483647 - 1, 10)}), "-2147483648");
  EXPECT_EQ(format8("%n", {Rv::fs32(0)}), "0");
  // Wider than the stack buffer: padded through fill.
  StringOutputStream wide;
  Rv::print(wide, "%n", Rv::fs32(2000, Rv::alignRight, 5));
  EXPECT_EQ(wide.text(), std::string(1999, ' ') + "5");
  EXPECT_FALSE(wide.fills().empty());

  // A width of 2 does not cut "abcdef". For text the alignment value 3 prints nothing at all, not
  // even the text without padding.
  EXPECT_EQ(format8("[%n][%n][%n][%n]", {Rv::fstring("ab", 5, Rv::alignRight), Rv::fstring("ab", 5, Rv::alignLeft),
                                         Rv::fstring("ab", 5, 3), Rv::fstring("abcdef", 2)}),
            "[   ab][ab   ][][abcdef]");
  // With a width, a unit is cut to its low byte: 0x0169 becomes 0x69, which is i. Alignment 0 pads
  // on the right, like alignLeft.
  EXPECT_EQ(format8("[%n][%n]", {Rv::fucs2(PureUcs2(units8, 3), 5, Rv::alignRight), Rv::fucs2(PureUcs2(units8, 3), 4, 0)}),
            "[  hi!][hi! ]");

  // The second argument is what follows the percent sign in a printf float conversion, so "05.2f"
  // means zeros up to width 5 with two decimals.
  EXPECT_EQ(format8("%n|%n|%n|%n", {Rv::ffloat(1.5f, ".2f"), Rv::ffloat(1.5f, "05.2f"), Rv::ffloat(0.5f, "e"),
                                    Rv::ffloat(2.0f, ".0f")}),
            "1.50|01.50|5.000000e-01|2");
  // Only float conversions are used as given.
  EXPECT_EQ(format8("%n|%n|%n", {Rv::ffloat(1.5f, "s"), Rv::ffloat(1.5f, "n"), Rv::ffloat(1.5f, ".2f%s")}),
            "1.500000|1.500000|1.500000");
  EXPECT_EQ(format8("%n", {Rv::ffloat(1.5f, Rv::ConstString("0123456789.3f"))}), "1.500000");  // cut at 10: no conversion letter
  const Rv::ffloat cut(1.0f, "+.3fxxxxxxxxxx");
  // The stored conversion is a percent sign and the first 10 characters given: "+.3f" and six of
  // the x. The f lies within the cut.
  EXPECT_STREQ(cut.conversion, "%+.3fxxxxxx");
}

// Widths and precisions beyond the 127 characters a float prints to count
// as 127: the C library is never asked for the 10^8 digits of %.99999999e.
TEST(Format, FloatFieldsAreHeldToWhatThePrintedTextHolds) {
  // Each expected text is exactly 127 characters long. For example, "1." is followed by 125 zeros,
  // and 115 spaces stand before the 12 characters of "2.000000e+00". In the last row the width 128
  // is only one too many and is held to 127 too.
  const struct {
    const char* pattern;
    f32 value;
    std::string printed;
  } cases[] = {
      {".99999999e", 1.0f, "1." + std::string(125, '0')},
      {".99999999f", -3.4e38f, "-339999995214436424907732413799364296704." + std::string(86, '0')},
      {"99999999e", 2.0f, std::string(115, ' ') + "2.000000e+00"},
      {"-999999.1g", 2.0f, "2" + std::string(126, ' ')},
      {"0128.0f", 7.0f, std::string(126, '0') + "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const std::string printed = format8("%n", {Rv::ffloat(c.value, c.pattern)});
    EXPECT_EQ(printed, c.printed);
  }
}

TEST(Format, FloatsIgnoreTheProcessLocale) {
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
  bool switched = false;
  // setlocale returns null for a locale that is not installed. The decimal point is checked as
  // well, because a locale that keeps the dot would let the test pass without proving anything.
  for (const char* name : candidates)
    if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) switched = true;
  ASSERT_TRUE(switched) << "no comma-decimal locale installed (scripts/setup generates de_DE.UTF-8)";
  EXPECT_EQ(format8("%n %n", {1.5f, Rv::ffloat(-0.25f, ".2e")}), "1.500000 -2.50e-01");
  // The locale belongs to the whole process, so it is set back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

TEST(Format, Ucs2OutputWidensEightBitForms) {
  const std::vector<u16> pattern = units(u"%n|%n|%n|%n|%n");
  const u16 smile[] = {0x263A, 'x'};
  StringOutputStream out;
  // 8-bit text is widened as signed char: the byte 0xE9 becomes 0xFFE9. The UCS-2 parameters keep
  // 0x263A here, where 8-bit output would show an asterisk.
  Rv::print(out, view(pattern), Rv::fs32(4, Rv::alignZeros, -3), "\xe9t", Rv::fucs2(PureUcs2(smile, 2), 4, Rv::alignRight),
            Rv::fucs2(PureUcs2(smile, 2), 3, Rv::alignLeft), 'c');
  EXPECT_EQ(out.units(), std::u16string(u"00-3|\uffe9t|  \u263ax|\u263ax |c"));

  // Into a buffered stream: the inline widening path, and a type of one's
  // own without UCS-2 forms printed through its 8-bit form.
  StringOutputStream target;
  Rv::BufferedOutputStream buffered(&target, 64, false);
  const Rv::fs32 twelve(12);
  const Rv::fucs2 smileText(PureUcs2(smile, 2));
  const Counted counted{9};
  const Rv::FormatParameter_Ucs2 number(twelve);
  const Rv::FormatParameter_Ucs2 text(smileText);
  const Rv::FormatParameter_Ucs2 own(counted);
  number.printUcs2(buffered);
  text.printUcs2(buffered);
  own.printUcs2(buffered);
  // The seven units take 14 of the 64 buffer bytes, so the target need not have seen them before
  // the flush.
  buffered.flush();
  EXPECT_EQ(target.units(), u"12\u263ax<9>");
}

TEST(Format, OwningStringsAreSizedExactly) {
  Rv::String s("old");
  s.format("%n=%n", "x", Rv::fs32(3, Rv::alignZeros, 7));
  EXPECT_EQ(str(s), "x=007");
  // Longer than the 1024 inline bytes of the buffer.
  const std::string big(1500, 'b');
  s.format("<%n>", PureString(big.c_str()));
  EXPECT_EQ(str(s), "<" + big + ">");
  // A parameter may be the string itself.
  s.format("%n!", Rv::String("self"));
  // Both parameters refer to the string being assigned. The result has to be complete before the
  // old content is released, or the second copy would read lost memory.
  s.format("%n%n", s, s);
  EXPECT_EQ(str(s), "self!self!");

  Rv::Ucs2 u;
  const std::vector<u16> pattern = units(u"%n\u00e9%n");
  u.format(view(pattern), 1, Rv::String("z"));
  EXPECT_EQ(text16(u), u"1\u00e9z");
  // The lone byte 0xFF is not valid UTF-8 and becomes the replacement character U+FFFD. StaticUcs2
  // treats an 8-bit pattern differently and widens each byte.
  u.format("\xc3\xa9 %n \xff", 5);  // an 8-bit pattern decoded as UTF-8
  EXPECT_EQ(text16(u), u"\u00e9 5 \ufffd");
}

// Fixed-capacity strings cut what does not fit instead of writing past
// their storage.
TEST(Format, FixedCapacityStringsTruncate) {
  char buffer[8];
  // Bytes 6 and 7 lie behind the capacity of 6 given to the string. The mark in byte 6 must
  // survive, so not even a terminator may be written there.
  std::memset(buffer, '#', sizeof buffer);
  Rv::StaticString s(buffer, 6);
  EXPECT_TRUE(s.format("%n-%n", 12, 34));
  EXPECT_EQ(str(s), "12-34");
  // The full text "abcd:efgh" has 9 characters. The first 6 are kept, and the false result is the
  // sign that something was cut.
  EXPECT_FALSE(s.format("%n:%n", "abcd", "efgh"));
  EXPECT_EQ(str(s), "abcd:e");
  EXPECT_EQ(buffer[6], '#');

  Rv::EmbeddedString<4> e;
  EXPECT_FALSE(e.format("%n%n", 123, 456));
  EXPECT_EQ(str(e), "1234");

  // The fifth unit is a guard behind the capacity of 4.
  u16 wideBuffer[5] = {0, 0, 0, 0, 0x5555};
  Rv::StaticUcs2 w(wideBuffer, 4);
  EXPECT_TRUE(w.format("\xe9%n", 7));  // the 8-bit pattern is widened (signed)
  EXPECT_EQ(text16(w), u"\uffe97");
  EXPECT_FALSE(w.format("%n%n", 123, 456));
  EXPECT_EQ(text16(w), u"1234");
  EXPECT_EQ(wideBuffer[4], 0x5555);
  const std::vector<u16> pattern = units(u"[%n]");
  EXPECT_TRUE(w.format(view(pattern), 'a'));
  EXPECT_EQ(text16(w), u"[a]");

  Rv::EmbeddedUcs2<3> inlineWide;
  EXPECT_FALSE(inlineWide.format("%n%n", 12, Rv::fstring("xyz")));
  EXPECT_EQ(text16(inlineWide), u"12x");
  // Here the pattern alone is far longer than the capacity of 3, so its plain text has to be cut
  // too, not just the parameters.
  const std::string longPattern(2000, '.');
  EXPECT_FALSE(inlineWide.format(PureString(longPattern.c_str()), 1));
  EXPECT_EQ(text16(inlineWide), u"...");
}

TEST(Format, ArrayOutputStreams) {
  Rv::CompoundArray<> growable;
  Rv::ArrayOutputStream<Rv::CompoundArray<>> toGrowable(growable);
  const std::string piece(1000, 'g');
  toGrowable.writeSafe(piece.data(), 1000);
  // Of these 100 bytes, 24 fill the head up to 1024 and the other 76 go to the tail.
  toGrowable.writeSafe(piece.data(), 100);
  EXPECT_EQ(toGrowable.position(), 1100);
  EXPECT_EQ(growable.head().count(), 1024);
  EXPECT_EQ(growable.tail().count(), 76);

  u16 unitsBuffer[3];
  Rv::StaticArray<u16> unitsView(unitsBuffer);
  Rv::ArrayOutputStream<Rv::StaticArrayBase<u16>> toUnits(unitsView);
  const u16 four[] = {1, 2, 3, 4};
  // writeSafe counts bytes while position counts array elements, so 3 bytes hold one whole u16.
  // Dropping the odd byte does not count as an overflow.
  toUnits.writeSafe(four, 3);  // one unit; the odd byte is dropped
  EXPECT_EQ(toUnits.position(), 1);
  EXPECT_FALSE(toUnits.overflowed());
  // Eight bytes are four units but only two places are left. The array then holds 1, 1, 2, and the
  // lost units set the overflow mark.
  toUnits.writeSafe(four, 8);
  EXPECT_EQ(toUnits.position(), 3);
  EXPECT_TRUE(toUnits.overflowed());
  EXPECT_EQ(unitsBuffer[2], 2);

  Rv::EmbeddedFenceArray<char, 4> fence;
  Rv::ArrayOutputStream<Rv::EmbeddedFenceArray<char, 4>> toFence(fence);
  Rv::print(toFence, "%n", 123456);
  EXPECT_EQ(std::string(fence.items(), size_t(fence.count())), "1234");
  EXPECT_TRUE(toFence.overflowed());

  Rv::FenceArray<char> fixed;
  fixed.allocate(5);
  Rv::FixedArrayOutputStream toFixed(fixed);
  toFixed.writeSafe("abc", 3);
  // Only two of the ten fill characters fit behind "abc"; fill is cut at the capacity just as
  // writeSafe is.
  toFixed.fill('-', 10);
  EXPECT_EQ(std::string(fixed.items(), size_t(fixed.count())), "abc--");
  EXPECT_EQ(toFixed.position(), 5);
  EXPECT_TRUE(toFixed.overflowed());
}

TEST(Format, WideningAdapters) {
  StringOutputStream target;
  Rv::CharToUcs2_OutputStream_OutputStreamWrapper wide(target);
  const std::string bytes = std::string(599, 'a') + "\x80";
  wide.writeSafe(bytes.data(), 600);
  // 600 characters become 1200 bytes, passed on in pieces of at most 512 bytes, which is 256
  // characters each: 512 + 512 + 176. The last character 0x80 is widened as signed and becomes
  // 0xFF80.
  EXPECT_EQ(target.writes(), (std::vector<s32>{512, 512, 176}));
  EXPECT_EQ(target.units().size(), 600u);
  EXPECT_EQ(target.units()[599], u'\uff80');
  EXPECT_EQ(wide.position(), 1200);
  // The result counts the 8-bit characters taken, 1, and not the 2 bytes written. position() above
  // does count the widened bytes.
  EXPECT_EQ(wide.writeRaw("b", 1), 1);
  wide.close();

  StringOutputStream second;
  Rv::BufferedOutputStream buffered(&second, 8, false);
  // Three characters make 6 bytes, which fit into the 8-byte buffer. The position counts them
  // already, although the target gets them only with the flush.
  Rv::CharToUcs2_BufferedOutputStream_OutputStreamWrapper unitByUnit(buffered);
  unitByUnit.writeSafe("xy\xff", 3);
  EXPECT_EQ(unitByUnit.position(), 6);  // all still waiting in the buffer
  buffered.flush();
  EXPECT_EQ(second.units(), u"xy\uffff");
}
