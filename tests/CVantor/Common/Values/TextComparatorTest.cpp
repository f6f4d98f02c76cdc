// Text variables, comparators and variable testers.
#include "Values/Comparator.h"
#include "Values/CounterFilter.h"
#include "Values/Number.h"
#include "Values/VTString.h"
#include "Values/VariableTester.h"
#include "support/LogicFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Each character of a plain C text becomes one unit, so "abcd" has length 4.
VTUcs2 text(const char* s) {
  VTUcs2 t;
  t.Set(s);
  return t;
}

// Text variables send "setted", then "changed" if the text differs, without the "old" of the
// numbers. Adding an empty text still counts as an assignment.
TEST(VTString, SetAddAndCharacters) {
  rvtest::LogicFixture t({"String", "StringBase"},
                         {"s = obj(0, \"S\")", "s.Value = \"ab\"", "b = obj(1, \"B\")", "b.Value = \"keep\""});
  ASSERT_TRUE(t.ok());
  auto* s = t.as<VTString>("s");
  t.watch("s");
  t.call("s", "add", text("cd"));
  t.call("s", "getLength");
  EXPECT_EQ(t.take(), (Log{"s.setted(\"abcd\")", "s.changed(\"abcd\")", "s.length(4)"}));
  t.call("s", "set", text("abcd"));
  t.call("s", "add", text(""));
  EXPECT_EQ(t.take(), (Log{"s.setted(\"abcd\")", "s.setted(\"abcd\")"}));
  // Valid indices run from 0 to length - 1; with four characters, 4 is already out of range.
  for (s64 i : {s64{-1}, s64{0}, s64{3}, s64{4}}) t.call("s", "getChar", i);
  EXPECT_EQ(t.take(), (Log{"s.outOfRange", "s.char(\"a\")", "s.char(\"d\")", "s.outOfRange"}));
  t.call("s", "get");
  EXPECT_EQ(t.take(), (Log{"s.String(\"abcd\")"}));
  EXPECT_EQ(s->Get(), text("abcd"));

  // The walk reads the text at every step: a listener that shortens it
  // ends the walk early.
  t.recorder().onEvent = [&](const std::string& e) {
    // After index 1 the text is "xy" with length 2, so the next index, 2, ends the walk and
    // neither "x" nor "y" is reported.
    if (e == "s.char(\"b\")") t.call("s", "set", text("xy"));
  };
  t.call("s", "getAllChars");
  t.recorder().onEvent = nullptr;
  EXPECT_EQ(t.take(), (Log{"s.char(\"a\")", "s.char(\"b\")", "s.setted(\"xy\")", "s.changed(\"xy\")"}));

  // A listener of "setted" that puts the text back: no "changed".
  t.recorder().onEvent = [&](const std::string& e) {
    // The single "changed" comes from the nested set, "new" to "xy". The outer set finds the "xy"
    // it started from and sends none.
    if (e == "s.setted(\"new\")") t.call("s", "set", text("xy"));
  };
  t.call("s", "set", text("new"));
  t.recorder().onEvent = nullptr;
  EXPECT_EQ(t.take(), (Log{"s.setted(\"new\")", "s.setted(\"xy\")", "s.changed(\"xy\")"}));

  // Reset empties the variable only.
  t.engine().Reset();
  EXPECT_TRUE(t.take().empty());
  EXPECT_EQ(s->Get().length(), 0);
  t.call("s", "getAllChars");
  t.call("s", "getChar", s64{0});
  EXPECT_EQ(t.take(), (Log{"s.outOfRange"}));
  EXPECT_EQ(t.as<VTStringBase>("b")->Get(), text("keep"));
}

// Each test sends exactly one of "under", "equals" and "over"; the _VOID classes send it without
// the value.
TEST(Comparator, IntegersFloatsAndTexts) {
  rvtest::LogicFixture t({"TestINT", "TestINT_VOID", "TestFLOAT", "TestFLOAT_VOID", "TestSTR", "TestSTR_VOID"},
                         {"i = obj(0, \"I\")", "iv = obj(1, \"IV\")", "f = obj(2, \"F\")", "fv = obj(3, \"FV\")",
                          "s = obj(4, \"S\")", "sv = obj(5, \"SV\")"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"i", "iv", "f", "fv", "s", "sv"}) t.watch(id);
  // The defaults: the lowest values and 46 question marks.
  t.call("i", "test", s64{0});
  t.call("i", "test", std::numeric_limits<s64>::min());
  t.call("f", "test", -std::numeric_limits<f32>::infinity());
  t.call("f", "test", -3.4028235e38f);
  // NaN is neither below nor above the limit, and what is neither counts as equal here, unlike in
  // the numbers' own "test".
  t.call("f", "test", kNaN);
  t.call("s", "test", text(""));
  t.call("s", "test", text(std::string(46, '?').c_str()));
  EXPECT_EQ(t.take(), (Log{"i.over(0)", "i.equals(-9223372036854775808)", "f.under(-inf)",
                           "f.equals(-340282346638528859811704183484516925440.000)", "f.equals(nan)", "s.under(\"\")",
                           "s.equals(\"" + std::string(46, '?') + "\")"}));

  for (const char* id : {"i", "iv"}) t.call(id, "setLimit", s64{10});
  for (s64 v : {s64{9}, s64{10}, s64{11}}) {
    t.call("i", "test", v);
    t.call("iv", "test", v);
  }
  EXPECT_EQ(t.take(), (Log{"i.under(9)", "iv.under", "i.equals(10)", "iv.equals", "i.over(11)", "iv.over"}));

  for (const char* id : {"f", "fv"}) t.call(id, "setLimit", 0.5f);
  // The first and third values are the direct neighbours of 0.5f, so the comparison has no
  // tolerance.
  for (f32 v : {0.49999997f, 0.5f, 0.50000006f, kNaN}) t.call("fv", "test", v);
  EXPECT_EQ(t.take(), (Log{"fv.under", "fv.equals", "fv.over", "fv.equals"}));
  t.call("f", "setLimit", kNaN);
  t.call("f", "test", 1.0f);
  EXPECT_EQ(t.take(), (Log{"f.equals(1.000)"}));

  t.call("s", "setLimit", text("abc"));
  t.call("sv", "setLimit", text("abc"));
  // Texts compare unit by unit, and a text that is the start of another is below it: "ab" is under
  // "abc" and "abcd" over it. Case counts, since 'A' (65) is below 'a' (97).
  for (const char* v : {"abd", "abb", "ab", "abcd", "ABC", "abc"}) t.call("s", "test", text(v));
  EXPECT_EQ(t.take(), (Log{"s.over(\"abd\")", "s.under(\"abb\")", "s.under(\"ab\")", "s.over(\"abcd\")",
                           "s.under(\"ABC\")", "s.equals(\"abc\")"}));
  // Units above 0x7FFF are large, not negative.
  const u16 high[] = {'a', 'b', 0x8000};
  VTUcs2 wide;
  // The length is passed because the array has no terminator. The third unit decides against 'c':
  // 0x8000 is over it, where a signed reading would put it under.
  wide.Set(high, 3);
  t.call("sv", "test", wide);
  EXPECT_EQ(t.take(), (Log{"sv.over"}));

  // A reset brings back the limit of the initialization.
  t.engine().Reset();
  t.call("i", "test", s64{0});
  t.call("s", "test", text("abc"));
  EXPECT_EQ(t.take(), (Log{"i.over(0)", "s.over(\"abc\")"}));  // 'a' is above '?'
}

// A tester reads its holder at each "test". It sends "over" or "under" followed by "notEquals", or
// "equals" alone.
TEST(VariableTester, StatesAgainstTheLimit) {
  rvtest::LogicFixture t({"VariableTesterINT_INT", "VariableTesterINT_VOID", "VariableTesterFLOAT_INT",
                          "VariableTesterFLOAT_VOID", "IntNumber", "FloatNumber", "CounterFilterVOID"},
                         {"ii = obj(0, \"II\")", "iv = obj(1, \"IV\")", "fi = obj(2, \"FI\")", "fv = obj(3, \"FV\")",
                          "n = obj(4, \"N\")", "x = obj(5, \"X\")", "c = obj(6, \"C\")", "ii.Number = n",
                          "ii.limit = 5", "fi.Number = x", "fi.limit = 3.0", "fv.Number = x", "iv.Number = c",
                          "iv.limit = 1"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"ii", "iv", "fi", "fv"}) t.watch(id);
  auto* n = t.as<IntNumber>("n");
  auto* x = t.as<FloatNumber>("x");
  for (s64 v : {s64{7}, s64{5}, s64{-3}}) {
    n->SetNumber(v);
    t.call("ii", "test");
  }
  EXPECT_EQ(t.take(), (Log{"ii.over(7)", "ii.notEquals(7)", "ii.equals(5)", "ii.under(-3)", "ii.notEquals(-3)"}));

  // The signalled value is cut towards zero, not rounded like GetState: 2.7 gives 2 and -2.7 gives
  // -2. 1e30 stops at the largest s64. NaN is shown as 0 but sends only "notEquals".
  for (f32 v : {2.7f, 3.0f, -2.7f, 1e30f, kNaN}) {
    x->SetNumber(v);
    t.call("fi", "test");
  }
  EXPECT_EQ(t.take(), (Log{"fi.under(2)", "fi.notEquals(2)", "fi.equals(3)", "fi.under(-2)", "fi.notEquals(-2)",
                           "fi.over(9223372036854775807)", "fi.notEquals(9223372036854775807)", "fi.notEquals(0)"}));
  // x still holds the NaN from the end of the loop, so neither "over" nor "under" comes.
  t.call("fv", "test");
  EXPECT_EQ(t.take(), (Log{"fv.notEquals"}));

  // The state of a counter: 1 while its test holds.
  t.call("iv", "test");
  // Against the limit 1, the counter's state goes 0, 1, 0 over the two inputs, which gives under,
  // equals, under.
  t.call("c", "input");
  t.call("iv", "test");
  t.call("c", "input");
  t.call("iv", "test");
  EXPECT_EQ(t.take(), (Log{"iv.under", "iv.notEquals", "iv.equals", "iv.under", "iv.notEquals"}));

  // A listener of "under" that moves the limit to the state: "equals".
  n->SetNumber(-3);
  t.recorder().onEvent = [&](const std::string& e) {
    // The limit is read again for the equality step, so after the move from 5 to -3 the state
    // matches and "equals" takes the place of "notEquals".
    if (e == "ii.under(-3)") t.call("ii", "setLimit", s64{-3});
  };
  t.call("ii", "test");
  t.recorder().onEvent = nullptr;
  EXPECT_EQ(t.take(), (Log{"ii.under(-3)", "ii.equals(-3)"}));

  // Reset restores the limit and keeps the reference; no holder, no signal.
  t.call("ii", "setLimit", s64{9});
  t.engine().Reset();
  // 5 is the limit from the script; the 9 set through the slot is gone.
  EXPECT_EQ(*t.as<VariableTesterINT_INT>("ii")->Getlimit(), 5);
  EXPECT_EQ(*t.as<VariableTesterINT_INT>("ii")->GetNumber(), n);
  t.as<VariableTesterINT_INT>("ii")->SetNumber(nullptr);
  t.call("ii", "test");
  EXPECT_TRUE(t.take().empty());
}

}  // namespace
