// The type adapters, casts, score text and constant sources: what each
// emits for the values that matter (rounding at the halves and the 32-bit
// limits, padding, the lookup of texts through the host) and that format
// texts from tables are handled within their bounds.
#include "Values/Casts.h"
#include "Values/Constants.h"
#include "support/HostStubs.h"
#include "support/LogicFixture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Keeps the low byte of each UCS-2 unit, so a comparison through this helper is exact for ASCII
// texts, which is what the tables below hold. A unit above 255 would be cut silently and could
// match a wrong expectation.
std::string narrow(const Rv::PureUcs2& text) {
  std::string out;
  for (s32 i = 0; i < text.length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// Hands over pointer and length rather than relying on a terminator, so the empty format ""
// arrives as a text of length 0.
VTUcs2 wide(const std::string& text) {
  VTUcs2 out;
  out.Set(text.data(), static_cast<u32>(text.size()));
  return out;
}

// Widens the format, runs the formatter and narrows the result, so the tables below can be written
// as plain literals. The value stays 64 bits wide up to the call: cutting it to 32 bits is the
// formatter's work and part of what is tested.
std::string formatInt(const std::string& format, s64 value) { return narrow(CastFormatInteger(wide(format), value)); }
std::string formatFloat(const std::string& format, f32 value) { return narrow(CastFormatFloat(wide(format), value)); }

// Builds the recorder's form of a signal with an integer argument: entry("a.trunc", -1) gives
// "a.trunc(-1)", which is compared as text with what the fixture recorded.
std::string entry(const std::string& signal, s64 value) { return signal + "(" + std::to_string(value) + ")"; }

// Rounding of both float-to-integer converters; expected values from
// Python: math.trunc, and floor(abs(x) + 0.5) with the sign of x, clamped
// to the 32-bit range (NaN 0).
TEST(FloatToInteger, TruncatesAndRoundsHalfAwayFromZeroSaturated) {
  const f32 inf = std::numeric_limits<f32>::infinity();
  struct Case {
    f32 x;
    s64 trunc;
    s64 round;
  };
  // The two columns differ where the fraction is at least a half: -2.5 truncates to -2, but
  // floor(2.5 + 0.5) = 3 with the sign put back gives -3. 2.4999 + 0.5 stays below 3, so both
  // columns hold 2. The values of 3e9 and the infinities lie outside the 32-bit range and must end
  // at its limits, because a plain C++ conversion of such a float, or of NaN, to an integer is
  // undefined.
  const Case cases[] = {
      {-1.6f, -1, -2},
      {-2.5f, -2, -3},
      {-0.7f, 0, -1},
      {2.5f, 2, 3},
      {2.4999f, 2, 2},
      {3e9f, 2147483647, 2147483647},
      {-3e9f, -2147483648LL, -2147483648LL},
      {std::numeric_limits<f32>::quiet_NaN(), 0, 0},
      {inf, 2147483647, 2147483647},
      {-inf, -2147483648LL, -2147483648LL},
  };
  // The first argument of obj is an index into the type list, so "a" is a FLOAT2INT and "c" a
  // Cast_FLOAT_INT. The first emits both conversions of one input, the second just the rounded
  // one.
  rvtest::LogicFixture t({"FLOAT2INT", "Cast_FLOAT_INT"}, {"a = obj(0, \"A\")", "c = obj(1, \"C\")"});
  ASSERT_TRUE(t.ok());
  t.watch("a");
  t.watch("c");
  for (const Case& c : cases) {
    t.call<f32>("a", "input", c.x);
    t.call<f32>("c", "cast", c.x);
    // Taking the log also empties it, so a case sees its own three signals and nothing from the
    // case before. The comparison fixes their order too: trunc leaves before round.
    EXPECT_EQ(t.take(), (Log{entry("a.trunc", c.trunc), entry("a.round", c.round), entry("c.signal", c.round)})) << c.x;
  }
}

TEST(FloatToInteger, IntegerToFloatIsTheNearestFloat) {
  rvtest::LogicFixture t({"Cast_INT_FLOAT"}, {"c = obj(0, \"C\")"});
  ASSERT_TRUE(t.ok());
  t.watch("c");
  // 16777217 is 2^24 + 1, the first positive integer a 32-bit float cannot hold. It lies halfway
  // between 16777216 and 16777218, and the tie goes to the even mantissa, so 16777216 is expected.
  t.call<s64>("c", "cast", 16777217);
  EXPECT_EQ(t.take(), (Log{"c.signal(16777216.000)"}));
  t.call<s64>("c", "cast", -3);
  EXPECT_EQ(t.take(), (Log{"c.signal(-3.000)"}));
}

// Expected strings from Python's % operator on the low 32 bits.
TEST(IntegerFormat, PaddingFlagsAndSurroundingText) {
  struct Case {
    const char* format;
    s64 value;
    const char* text;
  };
  // (1 << 32) + 5 has the low 32 bits 5, and 0xFFFFFFFF read as a signed 32-bit number is -1. The
  // rows without a proper "%d" fix behaviour that differs from printf: "%%" is no escape, so
  // "100%%" stays as it is and "%%d" becomes "%4"; "%5" still pads although no letter follows; the
  // letter in "%x" is consumed without selecting hexadecimal. In the last row the lowest 32-bit
  // number has no positive counterpart in 32 bits, so its digits cannot come from a plain
  // negation.
  const Case cases[] = {
      {"%3d", 5, "  5"},
      {"%3d", 1234, "1234"},
      {"%3d", -5, " -5"},
      {"%03d", 7, "007"},
      {"%-3d", 7, "7  "},
      {"Ball %d left", 3, "Ball 3 left"},
      {"%d", (1LL << 32) + 5, "5"},
      {"%d", 0xFFFFFFFFLL, "-1"},
      {"100%%", 9, "100%%"},
      {"%%d", 4, "%4"},
      {"%d and %d", 1, "1 and %d"},
      {"no directive", 1, "no directive"},
      {"", 1, ""},
      {"%", 1, "%"},
      {"%5", 42, "   42"},
      {"%x", 42, "42"},
      {"%05d", -7, "-0007"},
      {"%01d", -2147483648LL, "-2147483648"},
  };
  // The stream after the comparison names the failing row by its format, since the rows share one
  // source line.
  for (const Case& c : cases) EXPECT_EQ(formatInt(c.format, c.value), c.text) << c.format;
}

TEST(IntegerFormat, WidthIsBoundedByTheTextCapacity) {
  // The text holds 2048 characters. The width of 99999 is therefore cut so that 2047 spaces and
  // the digit fill it exactly, and the digit, which comes last, is not the part that gets lost.
  const std::string text = formatInt("%99999d", 7);
  ASSERT_EQ(text.size(), 2048u);
  EXPECT_EQ(text.back(), '7');
  EXPECT_EQ(text.find_first_not_of(' '), 2047u);
  // Text around the directive keeps its place; the padding gives way.
  const std::string framed = formatInt("<%099999999999d>", -7);
  ASSERT_EQ(framed.size(), 2048u);
  // Of the 2048 characters the two brackets take 2, leaving 2046 for the number: the sign, 2044
  // zeros and the 7. The zeros stand between sign and digit, so the text starts "<-0" and ends
  // "7>". The width has more digits than a 32-bit number can hold, so reading it must not overflow
  // either.
  EXPECT_EQ(framed.substr(0, 3), "<-0");
  EXPECT_EQ(framed.substr(framed.size() - 2), "7>");
}

// Expected strings from Python's % formatting.
TEST(FloatFormat, DirectiveFormattedInTheCLocale) {
  struct Case {
    const char* format;
    f32 value;
    const char* text;
  };
  // -0.25 is exact in binary and lies halfway between -0.2 and -0.3; the tie goes to the even
  // digit, giving "-0.2". 1234.5 is such a tie as well and prints 1.234e+03. With its sign that is
  // 10 characters, more than the width of 8, so the zero flag adds nothing. Percent pairs are
  // copied unchanged, and a second directive stays as text because there is a single value.
  const Case cases[] = {
      {"%0.2f", 3.14159f, "3.14"},
      {"%0.0f", 7.6f, "8"},
      {"%0.1f", -0.25f, "-0.2"},
      {"a%5.1fb", 2.0f, "a  2.0b"},
      {"%+08.3e!", 1234.5f, "+1.234e+03!"},
      {"%g", 0.0001f, "0.0001"},
      {"%%%0.1f%%", 1.0f, "%%1.0%%"},
      {"x %0.2f %0.2f", 1.0f, "x 1.00 %0.2f"},
      {"plain", 1.0f, "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFloat(c.format, c.value), c.text) << c.format;

  // With a null second argument setlocale just reports the current locale. The string it returns
  // may be overwritten by the next call, so it is copied before the locale is changed.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "scripts/setup generates de_DE.UTF-8";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // The same table runs again while the decimal separator is a comma. A formatter that followed
  // the process locale would give "3,14" in the first row.
  for (const Case& c : cases) EXPECT_EQ(formatFloat(c.format, c.value), c.text) << c.format;
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one in the same binary.
  std::setlocale(LC_ALL, saved.c_str());
}

// A float directive other than a plain e, f or g conversion of at most 11
// characters, which a table's text may hold, is never formatted.
TEST(FloatFormat, OtherDirectivesAreEmittedUnchanged) {
  // Several of these would make a printf-style call read an argument that was not passed: "%s" and
  // "%n" expect a pointer, "%*f" an extra width. "%0123456789.2f" is a valid directive but has 14
  // characters, over the limit of 11. "%5.1" lacks its conversion letter, and "%.2.3f" has two
  // precisions.
  for (const char* format : {"%s %f", "%n%f", "%0123456789.2f", "%d", "%5.1", "%lf", "%0.2F", "%*f", "%.2.3f"}) {
    EXPECT_EQ(formatFloat(format, 1.5f), format) << format;
  }
  // The boundary from the accepted side: "%0000014.6f" has exactly 11 characters. 1.5 with six
  // decimals takes 8 characters, and the width of 14 adds six zeros in front.
  EXPECT_EQ(formatFloat("%0000014.6f", 1.5f), "0000001.500000") << "11 characters are formatted";
}

// A table's text may ask for any width or precision in 11 characters: the
// formatter holds them to the 127 characters a float prints to.
TEST(FloatFormat, HugeWidthsAndPrecisionsAreHeld) {
  const std::string digits = formatFloat("%.99999999e", 1.0f);
  // The oversized request must give the same text as one for 127, which checks the limit without
  // spelling out the digits.
  EXPECT_EQ(digits, formatFloat("%.127e", 1.0f));
  // rfind with start position 0 can match at the beginning alone, so this is a test for the
  // prefix.
  EXPECT_EQ(digits.rfind("1.000", 0), 0u) << digits;
  // Holding the precision to 127 is not enough by itself: "%.127e" of 1.0 would need 1 + 1 + 127 +
  // 4 = 133 characters, so the printed text has to be bounded as well.
  EXPECT_LE(digits.size(), 127u);
  EXPECT_EQ(formatFloat("a%99999999fb", 1.0f), formatFloat("a%127fb", 1.0f));
}

// A host with an English and a second-language table.
class CastTexts : public ::testing::Test {
 protected:
  // The two tables differ on purpose, so a result shows which one it came from: "Score" is
  // zero-padded to five digits in English and unpadded in the second language. "%0.1f" exists in
  // the English table alone, which makes the lookup of that id fall back to English while
  // localisation is on.
  CastTexts() {
    host.englishTexts = {{"Million", "million"}, {"Million_s", "millions"}, {"Greeting", "Hello"},
                         {"Score", "Score %05d"}, {"%0.1f", "a%5.1fb"}};
    host.localizedTexts = {{"Million_s", "millionen"}, {"Greeting", "Hallo"}, {"Score", "Punkte %d"}};
  }

  rvtest::TestHostInterface host;
  // Declared after the host because members are built in order and destroyed in reverse: the host
  // exists before its address is taken and outlives this holder.
  rvtest::ScopedHostInterface installed{&host};
};

TEST_F(CastTexts, VoidToStringLooksTheIdUp) {
  rvtest::LogicFixture t({"Cast_VOID_STRING"},
                         {"g = obj(0, \"G\")", "g.data = \"Greeting\"", "u = obj(0, \"U\")", "u.data = \"NoSuchText\"",
                          "e = obj(0, \"E\")"});
  ASSERT_TRUE(t.ok());
  t.watch("g");
  t.watch("u");
  t.watch("e");
  // Localisation on in engine and host: the second language.
  t.call("g", "cast");
  t.call("u", "cast");
  t.call("e", "cast");
  // "u" has an id that neither table knows and emits the id itself; "e" has no id and emits an
  // empty text.
  EXPECT_EQ(t.take(), (Log{"g.signal(\"Hallo\")", "u.signal(\"NoSuchText\")", "e.signal(\"\")"}));
  // The host disables localisation: English.
  host.localizationEnabled = false;
  t.call("g", "cast");
  // The same object now gives another text without being initialized again, so the lookup has to
  // happen at the cast and its result must not be kept from the first one.
  EXPECT_EQ(t.take(), (Log{"g.signal(\"Hello\")"}));
  // The engine's switch off: English whatever the host says.
  host.localizationEnabled = true;
  // The host's switch is on again at this point, so the English result below can come from the
  // engine's switch alone.
  t.engine().SetLocalize(false);
  t.call("g", "cast");
  EXPECT_EQ(t.take(), (Log{"g.signal(\"Hello\")"}));
  // The property keeps its id.
  EXPECT_EQ(narrow(*t.as<Cast_VOID_STRING>("g")->Getdata()), "Greeting");
}

TEST_F(CastTexts, TextCastsRegisterTheirTextsOnceAtInitialize) {
  rvtest::LogicFixture t({"Cast_VOID_STRING", "Cast_INT_STRING", "Cast_FLOAT_STRING", "Cast_INT_VOID"},
                         {"g = obj(0, \"G\")", "g.data = \"Greeting\"", "i = obj(1, \"I\")", "i.formating = \"Score\"",
                          "f = obj(2, \"F\")", "f.formating = \"%0.1f\"", "v = obj(3, \"V\")"});
  ASSERT_TRUE(t.ok());
  // No cast has run yet, so these registrations come from building the fixture. The ids themselves
  // are registered, not their translations, in the order of the objects. "v" has no text and adds
  // nothing, and comparing the whole vector would reveal a second registration.
  EXPECT_EQ(host.registeredStrings, (std::vector<std::string>{"Greeting", "Score", "%0.1f"}));
}

TEST_F(CastTexts, NumberFormatsComeThroughTheLookup) {
  rvtest::LogicFixture t({"Cast_INT_STRING", "Cast_FLOAT_STRING"},
                         {"i = obj(0, \"I\")", "i.formating = \"Score\"", "d = obj(0, \"D\")", "f = obj(1, \"F\")",
                          "f.formating = \"%0.1f\"", "g = obj(1, \"G\")"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"i", "d", "f", "g"}) t.watch(id);
  t.call<s64>("i", "cast", 42);
  t.call<s64>("d", "cast", 5);
  t.call<f32>("f", "cast", 2.0f);
  t.call<f32>("g", "cast", 3.14159f);
  // "i" goes through two steps: the id "Score" is looked up as "Punkte %d", then 42 is formatted
  // with that. "d" and "g" have no format set and show the defaults: an integer padded to three
  // places and a float with two decimals.
  EXPECT_EQ(t.take(), (Log{"i.signal(\"Punkte 42\")", "d.signal(\"  5\")", "f.signal(\"a  2.0b\")", "g.signal(\"3.14\")"}));
  t.engine().SetLocalize(false);
  t.call<s64>("i", "cast", 42);
  // The English entry is "Score %05d", hence the zeros; the same object switched formats between
  // two casts.
  EXPECT_EQ(t.take(), (Log{"i.signal(\"Score 00042\")"}));
  EXPECT_EQ(narrow(*t.as<Cast_INT_STRING>("i")->Getformating()), "Score");
}

TEST_F(CastTexts, ScoreText) {
  // The fixture's second-language table has "millionen" and no singular. Both entries are set here
  // so that singular and plural can be told apart in the expected texts.
  host.localizedTexts["Million_s"] = "millions";
  host.localizedTexts["Million"] = "million";
  rvtest::LogicFixture t({"Point2Str"}, {"p = obj(0, \"P\")", "f = obj(0, \"F\")", "f.convertMillion = False",
                                         "u = obj(0, \"U\")", "u.upperCase = True"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"p", "f", "u"}) t.watch(id);
  t.call<s64>("p", "point", 0);
  t.call<s64>("p", "point", 1234567);
  t.call<s64>("p", "point", 3000000);
  t.call<s64>("p", "point", 1000000);
  t.call<s64>("f", "point", 3000000);
  t.call<s64>("u", "point", 3000000);
  t.call<s64>("u", "point", 1234);
  // A whole multiple of a million becomes the quotient and a word: 3000000 gives 3 with the text
  // of "Million_s", 1000000 gives 1 with that of "Million". 1234567 is no multiple and is grouped
  // by commas, as 3000000 is for "f", where the conversion is off. Upper case changes the word and
  // leaves a plain number such as "1,234" alone.
  EXPECT_EQ(t.take(), (Log{"p.str(\"0\")", "p.str(\"1,234,567\")", "p.str(\"3 millions\")", "p.str(\"1 million\")",
                           "f.str(\"3,000,000\")", "u.str(\"3 MILLIONS\")", "u.str(\"1,234\")"}));
}

// Every adapter and constant once, from a skeleton without values and
// with them; constants emit at every get.
TEST(AdaptersAndConstants, EmitWhatTheyAreGiven) {
  // The ids ending in 0 are the objects without a value; they must emit 0 or an empty text.
  // 9000000000 does not fit into 32 bits, so it shows that ConstINT keeps the full 64-bit value
  // from the skeleton to the signal.
  rvtest::LogicFixture t(
      {"VOID2BOOL", "BOOL2VOID", "Cast_VOID_BOOL", "Cast_VOID_INT", "Cast_VOID_FLOAT", "Cast_BOOL_VOID", "Cast_INT_VOID",
       "Cast_FLOAT_VOID", "Cast_STRING_VOID", "ConstBOOL", "ConstINT", "ConstFLOAT", "ConstSTRING", "IntConst"},
      {"vb = obj(0, \"VB\")", "bv = obj(1, \"BV\")", "cb = obj(2, \"CB\")", "cb.data = True", "ci = obj(3, \"CI\")",
       "ci.data = -12", "ci0 = obj(3, \"CI0\")", "cf = obj(4, \"CF\")", "cf.data = 2.5", "xb = obj(5, \"XB\")",
       "xi = obj(6, \"XI\")", "xf = obj(7, \"XF\")", "xs = obj(8, \"XS\")", "kb = obj(9, \"KB\")", "kb.Const = True",
       "ki = obj(10, \"KI\")", "ki.Const = 9000000000", "ki0 = obj(10, \"KI0\")", "kf = obj(11, \"KF\")",
       "kf.Const = -0.5", "ks = obj(12, \"KS\")", "ks.Const = \"text\"", "ks0 = obj(12, \"KS0\")",
       "n = obj(13, \"N\")", "n.Number = 77", "n0 = obj(13, \"N0\")"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"vb", "bv", "cb", "ci", "ci0", "cf", "xb", "xi", "xf", "xs", "kb", "ki", "ki0", "kf", "ks",
                         "ks0", "n", "n0"}) {
    t.watch(id);
  }
  t.call("vb", "false");
  t.call("vb", "true");
  t.call<bool>("bv", "boolean", true);
  t.call<bool>("bv", "boolean", false);
  t.call("cb", "cast");
  t.call("ci", "cast");
  t.call("ci0", "cast");
  t.call("cf", "cast");
  t.call<bool>("xb", "cast", true);
  t.call<s64>("xi", "cast", 5);
  t.call<f32>("xf", "cast", 1.0f);
  t.call<VTUcs2>("xs", "cast", wide("x"));
  // A bool leaves "bv" as one of two signals without an argument, and "vb" turns the slot that was
  // called back into a bool. The four casts to VOID drop their input and emit a bare signal.
  EXPECT_EQ(t.take(), (Log{"vb.out(false)", "vb.out(true)", "bv.true", "bv.false", "cb.signal(true)", "ci.signal(-12)",
                           "ci0.signal(0)", "cf.signal(2.500)", "xb.signal", "xi.signal", "xf.signal", "xs.signal"}));
  // Two identical rounds: a constant must not hold back a signal because its value is unchanged
  // since the last get.
  for (int i = 0; i < 2; ++i) {
    for (const char* id : {"kb", "ki", "ki0", "kf", "ks", "ks0", "n", "n0"}) t.call(id, "get");
  }
  const Log once = {"kb.number(true)",   "ki.number(9000000000)", "ki0.number(0)",  "kf.number(-0.500)",
                    "ks.number(\"text\")", "ks0.number(\"\")",      "n.number(77)", "n0.number(0)"};
  Log twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(t.take(), twice);
}

}  // namespace
