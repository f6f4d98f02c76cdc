// Occurrence counters: the six tests over inputs 1 .. 10, the typed
// passing of the input, the limit moved from a listener, state, reset.
#include "Values/CounterFilter.h"
#include "support/LogicFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// One expression with one limit. Character i - 1 of passes belongs to input i, so the string must
// have ten characters.
struct Outcomes {
  const char* expression;
  s64 limit;
  const char* passes;  // '1' for the inputs 1 .. 10 that leave on "true"
};

TEST(CounterFilter, TheTestsOverTenInputs) {
  // The comparison reads as limit, operator, count: ">= Occurrence" with limit 3 passes while 3 >=
  // count, which is the inputs 1 to 3. For the mod test the sign of the limit does not matter, and
  // a limit of 0 passes nothing. An unknown label still gives a working object that counts but
  // never passes.
  const Outcomes cases[] = {
      {"First Occurrence (=)", 1, "1000000000"},   {"First Occurrence (=)", 3, "0010000000"},
      {"Every Occurrence (mod)", 3, "0010010010"}, {"Every Occurrence (mod)", -3, "0010010010"},
      {"Every Occurrence (mod)", 0, "0000000000"}, {">= Occurrence", 3, "1110000000"},
      {"> Occurrence", 3, "1100000000"},           {"< Occurrence", 3, "0001111111"},
      {"<= Occurrence", 3, "0011111111"},          {"no such test", 3, "0000000000"},
  };
  for (const Outcomes& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expression << " " << c.limit);
    rvtest::LogicFixture t({"CounterFilterINT"}, {"c = obj(0, \"C\")", std::string("c.expression = \"") + c.expression +
                                                                             "\"", "c.limit = " + std::to_string(c.limit)});
    ASSERT_TRUE(t.ok());
    t.watch("c");
    Log expected;
    for (s64 i = 1; i <= 10; ++i) {
      // The argument is a hundred times the count, so the two numbers cannot be confused in the
      // log. The loop variable is an s64 because the slot's argument type is deduced from it.
      t.call("c", "input", i * 100);
      // The count leaves before the verdict at every input; the test with a listener further down
      // depends on this order.
      expected.push_back("c.count(" + std::to_string(i) + ")");
      expected.push_back(std::string(c.passes[i - 1] == '1' ? "c.true(" : "c.false(") + std::to_string(i * 100) + ")");
      // The state holds the latest verdict, 1 for passed and 0 for failed.
      EXPECT_EQ(t.as<CounterFilterBase>("c")->GetState(), c.passes[i - 1] == '1' ? 1 : 0);
    }
    EXPECT_EQ(t.take(), expected);
  }
}

TEST(CounterFilter, TypedInputsAndTheCounterSlots) {
  // "v" starts at 5, so its first input counts to 6 and meets its limit. The others run on the
  // defaults, an equality test with limit 1: the first input passes, and the second one of "f"
  // fails.
  rvtest::LogicFixture t({"CounterFilterVOID", "CounterFilterSTRING", "CounterFilterBOOL", "CounterFilterFLOAT"},
                         {"v = obj(0, \"V\")", "s = obj(1, \"S\")", "b = obj(2, \"B\")", "f = obj(3, \"F\")",
                          "v.counter = 5", "v.limit = 6"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"v", "s", "b", "f"}) t.watch(id);
  VTUcs2 hello;
  hello.Set("hello");
  t.call("v", "input");
  t.call("s", "input", hello);
  t.call("b", "input", true);
  t.call("f", "input", 2.5f);
  t.call("f", "input", 2.5f);
  EXPECT_EQ(t.take(), (Log{"v.count(6)", "v.true", "s.count(1)", "s.true(\"hello\")", "b.count(1)", "b.true(true)",
                           "f.count(1)", "f.true(2.500)", "f.count(2)", "f.false(2.500)"}));
  // resetCounter keeps a new limit; reset restores the limit.
  t.call("f", "setLimit", s64{3});
  t.call("f", "resetCounter");
  t.call("f", "input", 1.0f);
  t.call("f", "input", 1.0f);
  t.call("f", "input", 1.0f);
  t.call("f", "reset");
  t.call("f", "input", 1.0f);
  // With the new limit 3 and the counter at 0, the third input passes. After reset the limit is 1
  // again, so the very next input passes.
  EXPECT_EQ(t.take(), (Log{"f.count(1)", "f.false(1.000)", "f.count(2)", "f.false(1.000)", "f.count(3)",
                           "f.true(1.000)", "f.count(1)", "f.true(1.000)"}));
}

// The listener of "count" moves the limit (or clears the counter) before
// the test.
TEST(CounterFilter, ALimitSetFromCountDecides) {
  rvtest::LogicFixture t({"CounterFilterINT"}, {"c = obj(0, \"C\")", "c.limit = 1"});
  ASSERT_TRUE(t.ok());
  t.watch("c");
  // The handler runs inside the emission of "count", between counting and testing. At count 2 it
  // raises the limit to 2, so 2 = 2 passes. At count 3 it clears the counter, the test then sees 0
  // against 2 and fails, and the counter stays 0 afterwards.
  t.recorder().onEvent = [&](const std::string& e) {
    if (e == "c.count(2)") t.call("c", "setLimit", s64{2});
    if (e == "c.count(3)") t.call("c", "resetCounter");
  };
  t.call("c", "input", s64{7});
  t.call("c", "input", s64{8});
  t.call("c", "input", s64{9});
  t.recorder().onEvent = nullptr;
  EXPECT_EQ(t.take(), (Log{"c.count(1)", "c.true(7)", "c.count(2)", "c.true(8)", "c.count(3)", "c.false(9)"}));
  EXPECT_EQ(*t.as<CounterFilterBase>("c")->Getcounter(), 0);
}

// The limit taken at the initialization comes back whole.
TEST(CounterFilter, ResetRestoresTheWholeLimit) {
  // 2^32 + 5 would come back as 5 if the saved copy of the limit were 32 bits wide; -1 checks that
  // the sign survives.
  for (s64 limit : {(s64{1} << 32) + 5, s64{-1}}) {
    rvtest::LogicFixture t({"CounterFilterVOID"}, {"c = obj(0, \"C\")", "c.limit = " + std::to_string(limit)});
    ASSERT_TRUE(t.ok());
    auto* c = t.as<CounterFilterBase>("c");
    t.call("c", "setLimit", s64{9});
    t.call("c", "input");
    t.engine().Reset();
    EXPECT_EQ(*c->Getlimit(), limit);
    EXPECT_EQ(*c->Getcounter(), 0);
  }
}

}  // namespace
