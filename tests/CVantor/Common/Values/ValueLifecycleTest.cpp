// The value objects over a table's life: a reset brings back the
// skeleton's values silently, hot-seat snapshots leave shared numbers out,
// and a game saved mid-run goes on identically in a fresh engine.
#include "Values/Comparator.h"
#include "Values/CounterFilter.h"
#include "Values/Number.h"
#include "Values/RangedNumber.h"
#include "Values/StateHolder.h"
#include "Values/VTString.h"
#include "Values/VariableTester.h"
#include "support/LogicFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// The first argument of obj in kLines is a position in this list, so obj(3, "C") makes a
// CounterFilterINT. Reordering the names changes the classes of the objects.
const std::vector<std::string> kTypes = {"IntNumber",  "IntRangedNumber", "FloatRangedNumber",   "CounterFilterINT",
                                         "String",     "TestSTR",         "TestINT",             "VariableTesterINT_INT",
                                         "StateGetter", "FloatNumber",    "VariableTesterFLOAT_VOID"};

// The objects lean on one another: vt refers to r, vf to x and g to c, while the signal of n
// enters c, whose own signals set r at random and test ti. One call on n can thus move several
// objects.
const std::vector<std::string> kLines = {
    "n = obj(0, \"N\")",  "n.Number = 0",     "r = obj(1, \"R\")",   "r.Min = 0",
    "r.Max = 9",          "r.Number = 2",     "f = obj(2, \"F\")",   "f.Min = 0",
    "f.Max = 1",          "c = obj(3, \"C\")", "c.expression = \"Every Occurrence (mod)\"",
    "c.limit = 3",        "c.counter = 1",    "s = obj(4, \"S\")",   "s.Value = \"start\"",
    "ts = obj(5, \"TS\")", "ts.limit = \"xxx\"", "ti = obj(6, \"TI\")", "ti.limit = 5",
    "vt = obj(7, \"VT\")", "vt.Number = r",   "vt.limit = 4",        "g = obj(8, \"G\")",
    "g.stateHolder = c",  "x = obj(9, \"X\")", "x.Number = 1.5",     "x.skipHotseat = True",
    "vf = obj(10, \"VF\")", "vf.Number = x",  "vf.limit = 2.0",
    "n.connect(\"setted\", c, \"input\")",   "c.connect(\"true\", r, \"setRandom\")",
    "c.connect(\"count\", ti, \"test\")",
};

const char* const kIds[] = {"n", "r", "f", "c", "s", "ts", "ti", "vt", "g", "x", "vf"};

void watchAll(rvtest::LogicFixture& t) {
  for (const char* id : kIds) t.watch(id);
}

// Step k of a run: every class gets inputs, some of them from the others.
void play(rvtest::LogicFixture& t, int k) {
  VTUcs2 unit;
  unit.Set(k % 2 ? "y" : "z");
  t.call("n", "add", static_cast<s64>(k));
  t.call("f", "setDifferentRandom");
  t.call("s", "add", unit);
  // Tests the text as it stands after this step's add, so the call must come after that one.
  t.call("ts", "test", *t.as<VTString>("s")->GetValue());
  t.call("vt", "test");
  t.call("g", "getState");
  t.call("x", "mul", 1.5f);
  t.call("vf", "test");
  // The limits move at different intervals, so their changes overlap in varying ways: over steps
  // 10 to 24, ti changes at 11, 15, 19 and 23, r at 14, 19 and 24, and ts at 13 and 20.
  if (k % 4 == 3) t.call("ti", "setLimit", static_cast<s64>(k));
  if (k % 5 == 4) t.call("r", "setMaxValue", static_cast<s64>(k));
  if (k % 7 == 6) t.call("ts", "setLimit", unit);
}

TEST(ValueLifecycle, ResetBringsBackTheSkeletonSilently) {
  rvtest::LogicFixture t(kTypes, kLines);
  ASSERT_TRUE(t.ok());
  watchAll(t);
  const std::vector<u8> fresh = t.save();
  t.engine().GetRandom().setSeed(3);
  for (int k = 0; k < 12; ++k) play(t, k);
  // Guards the comparison at the end: had the run changed nothing, an equal save after the reset
  // would prove nothing. The take that follows also empties the log, so that whatever is found
  // after Reset comes from the reset itself.
  ASSERT_NE(t.save(), fresh);
  ASSERT_FALSE(t.take().empty());
  t.engine().Reset();
  EXPECT_TRUE(t.take().empty());
  EXPECT_EQ(*t.as<IntNumber>("n")->GetNumber(), 0);
  EXPECT_EQ(*t.as<IntRangedNumber>("r")->GetMax(), 9);
  EXPECT_EQ(*t.as<FloatNumber>("x")->GetNumber(), 1.5f);
  // The text variable empties and the counter starts from 0; everything
  // else is as the skeleton set it.
  EXPECT_EQ(t.as<VTString>("s")->Get().length(), 0);
  EXPECT_EQ(*t.as<CounterFilterBase>("c")->Getcounter(), 0);
  // Puts back by hand the two values that the reset leaves different, so that the whole save can
  // be compared byte for byte with the fresh one.
  t.as<CounterFilterBase>("c")->Setcounter(1);
  VTUcs2 start;
  start.Set("start");
  t.as<VTString>("s")->SetValue(start);
  EXPECT_EQ(t.save(), fresh);
}

TEST(ValueLifecycle, SharedNumbersStayOutOfHotseatSnapshots) {
  rvtest::LogicFixture t(kTypes, kLines);
  ASSERT_TRUE(t.ok());
  t.call("x", "set", 8.0f);
  t.call("n", "set", s64{40});
  t.engine().hotseat = true;
  const std::vector<u8> snapshot = t.save();
  t.engine().hotseat = false;
  const std::vector<u8> whole = t.save();
  // The shared number's properties are not in the snapshot at all.
  EXPECT_LT(snapshot.size(), whole.size());

  rvtest::LogicFixture again(kTypes, kLines);
  // The flag has the same value here as when the snapshot was saved, and is turned off again for
  // the whole save, because the two kinds of save hold different sets of properties.
  again.engine().hotseat = true;
  ASSERT_TRUE(again.load(snapshot));
  EXPECT_EQ(*again.as<FloatNumber>("x")->GetNumber(), 1.5f);  // shared: untouched
  EXPECT_EQ(*again.as<IntNumber>("n")->GetNumber(), 40);
  again.engine().hotseat = false;
  ASSERT_TRUE(again.load(whole));
  EXPECT_EQ(*again.as<FloatNumber>("x")->GetNumber(), 8.0f);
}

TEST(ValueLifecycle, AGameSavedMidRunGoesOnIdentically) {
  rvtest::LogicFixture a(kTypes, kLines);
  ASSERT_TRUE(a.ok());
  a.engine().GetRandom().setSeed(11);
  for (int k = 0; k < 10; ++k) play(a, k);
  const std::vector<u8> mid = a.save();
  // A copy taken before a plays on and draws further numbers. It is handed to b after the load, so
  // that both engines draw the same numbers from step 10.
  const Rv::GoodRandom generator = a.engine().GetRandom();
  // Watching starts after the first ten steps, so logA covers steps 10 to 24, the same stretch
  // that b plays.
  watchAll(a);
  for (int k = 10; k < 25; ++k) play(a, k);
  const Log logA = a.take();
  const std::vector<u8> endA = a.save();

  rvtest::LogicFixture b(kTypes, kLines);
  ASSERT_TRUE(b.load(mid));
  EXPECT_EQ(b.save(), mid);
  b.engine().GetRandom() = generator;
  watchAll(b);
  for (int k = 10; k < 25; ++k) play(b, k);
  EXPECT_EQ(b.take(), logA);
  EXPECT_EQ(b.save(), endA);
  EXPECT_GT(logA.size(), 100u);
}

}  // namespace
