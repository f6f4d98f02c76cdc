// State holders and number variables: the set and test signal sequences,
// the arithmetic (expected values from Python with C semantics: truncating
// division, math.fmod, float32 through struct), the state conversions and
// the ranged numbers' clamping and draws.
#include "Values/Number.h"
#include "Values/RangedNumber.h"
#include "Values/StateHolder.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// The ends of the s64 range, where wrapping shows: the tables below expect kMax64 + 1 to come out
// as kMin64, while "pow" stops at kMax64.
constexpr s64 kMin64 = std::numeric_limits<s64>::min();
constexpr s64 kMax64 = std::numeric_limits<s64>::max();
const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// "name(value)" as the recorder writes a value of V.
std::string entry(const std::string& name, s64 value) { return name + "(" + std::to_string(value) + ")"; }
// Three decimals are kept, so 2.0f under "n.max" gives "n.max(2.000)". Numbers that differ only
// further down give the same entry, which is why the arithmetic tests read the number itself. The
// buffer suffices for the largest f32: sign, 39 digits, point, three decimals and two brackets
// make 46 characters.
std::string entry(const std::string& name, f32 value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.3f)", static_cast<double>(value));
  return name + buffer;
}

// Declared without a body, so a typed test run with a V other than s64 or f32 fails to compile
// instead of picking a wrong class.
template <class V>
struct Kind;
template <>
struct Kind<s64> {
  using Number = IntNumber;
  using Ranged = IntRangedNumber;
  // Handed to LogicFixture as the class of object 0; the script line "n = obj(0, ...)" refers to
  // it by that index.
  static constexpr const char* kClass = "IntNumber";
  static constexpr const char* kRanged = "IntRangedNumber";
};
template <>
struct Kind<f32> {
  using Number = FloatNumber;
  using Ranged = FloatRangedNumber;
  static constexpr const char* kClass = "FloatNumber";
  static constexpr const char* kRanged = "FloatRangedNumber";
};

// Holds no fixture of its own, as the class to load depends on V: each test builds its
// LogicFixture from Kind<V>.
template <class V>
class NumberTable : public testing::Test {};
using NumberTypes = testing::Types<s64, f32>;
TYPED_TEST_SUITE(NumberTable, NumberTypes);

// A set signals in the order "old", "setted", "changed". When the value stays the same, only
// "setted" comes.
TYPED_TEST(NumberTable, SetAnnouncesAssignmentAndChange) {
  using V = TypeParam;
  rvtest::LogicFixture t({Kind<V>::kClass}, {"n = obj(0, \"N\")", "n.Number = 3"});
  ASSERT_TRUE(t.ok());
  t.watch("n");
  auto* n = t.as<typename Kind<V>::Number>("n");
  t.call<V>("n", "set", V(5));
  // Taking the log also empties it, so each expectation lists just the signals since the previous
  // take.
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(3)), entry("n.setted", V(5)), entry("n.changed", V(5))}));
  t.call<V>("n", "set", V(5));
  EXPECT_EQ(t.take(), (Log{entry("n.setted", V(5))}));

  // A listener of "setted" that puts the old value back: the outer set
  // sees no change.
  t.recorder().onEvent = [&](const std::string& e) {
    // The nested set runs inside the outer one, between its "setted" and its check for a change.
    // The outer set started from 5 and finds 5 again, so the one "changed" in the log is the
    // nested set's, for 7 to 5. The test for 7 also ends the recursion, since the nested "setted"
    // carries 5.
    if (e == entry("n.setted", V(7))) t.call<V>("n", "set", V(5));
  };
  t.call<V>("n", "set", V(7));
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(5)), entry("n.setted", V(7)), entry("n.old", V(7)),
                           entry("n.setted", V(5)), entry("n.changed", V(5))}));
  t.recorder().onEvent = nullptr;

  // From "None" there is no "old"; "get" reports the number.
  n->SetNumber(Kind<V>::Number::kNone);
  t.call("n", "get");
  t.call("n", "inc1");
  // The integer "None" + 1 is a new value; the float one absorbs the 1.
  const V afterNone = *n->GetNumber();
  // Both calls are logged before the one take, so the "number" of "get" comes first. The expected
  // value is read back from the object because the result of None + 1 depends on V.
  Log expected{entry("n.number", Kind<V>::Number::kNone), entry("n.setted", afterNone)};
  if (afterNone != Kind<V>::Number::kNone) expected.push_back(entry("n.changed", afterNone));
  EXPECT_EQ(t.take(), expected);
}

// The steps of "test" run in a fixed order: equality, then which side is above, then the larger
// and the smaller of the two. An equal argument gives no "above" signal.
TYPED_TEST(NumberTable, TestComparesWithTheNumberOfEachStep) {
  using V = TypeParam;
  rvtest::LogicFixture t({Kind<V>::kClass}, {"n = obj(0, \"N\")", "n.Number = 4"});
  ASSERT_TRUE(t.ok());
  t.watch("n");
  t.call<V>("n", "test", V(4));
  EXPECT_EQ(t.take(), (Log{"n.equals", entry("n.max", V(4)), entry("n.min", V(4))}));
  t.call<V>("n", "test", V(9));
  EXPECT_EQ(t.take(), (Log{"n.notEquals", "n.N_above_Number", entry("n.max", V(9)), entry("n.min", V(4))}));
  t.call<V>("n", "test", V(1));
  EXPECT_EQ(t.take(), (Log{"n.notEquals", "n.Number_above_N", entry("n.max", V(4)), entry("n.min", V(1))}));

  // A listener of "notEquals" that sets the number to the argument: the
  // later steps compare with the new number.
  t.recorder().onEvent = [&](const std::string& e) {
    // By the time the "above" step runs, the number is 9 like the argument, so neither side is
    // above, and both "max" and "min" report 9 although "notEquals" has already gone out.
    if (e == "n.notEquals") t.call<V>("n", "set", V(9));
  };
  t.call<V>("n", "test", V(9));
  EXPECT_EQ(t.take(), (Log{"n.notEquals", entry("n.old", V(4)), entry("n.setted", V(9)), entry("n.changed", V(9)),
                           entry("n.max", V(9)), entry("n.min", V(9))}));
}

TEST(FloatNumber, NaNEqualsNothing) {
  rvtest::LogicFixture t({"FloatNumber"}, {"n = obj(0, \"N\")", "n.Number = 2.0"});
  ASSERT_TRUE(t.ok());
  t.watch("n");
  t.call<f32>("n", "test", kNaN);
  // Every ordered comparison with NaN is false, so neither "above" signal comes, and "max" and
  // "min" both fall back to the number, 2.
  EXPECT_EQ(t.take(), (Log{"n.notEquals", "n.max(2.000)", "n.min(2.000)"}));
  // A NaN number differs from itself, so every set of it is a change.
  t.call<f32>("n", "set", kNaN);
  // The log holds the text "nan", which can be compared; comparing the NaN values themselves with
  // EXPECT_EQ would fail.
  t.call<f32>("n", "set", kNaN);
  EXPECT_EQ(t.take(), (Log{"n.old(2.000)", "n.setted(nan)", "n.changed(nan)", "n.old(nan)", "n.setted(nan)",
                           "n.changed(nan)"}));
}

// One row: number is put in silently, slot is called with argument, expected is the number
// afterwards, and sets tells whether "setted" is sent.
struct IntStep {
  const char* slot;
  s64 number, argument, expected;
  bool sets;
};

TEST(IntNumber, ArithmeticWrapsAndNeverTraps) {
  // Overflow wraps in 64 bits: 3037000500 squared is 9223372037000250000, and less 2^64 that is
  // -9223372036709301616. The quotient kMin64 / -1 would be 2^63, one too many, and wraps back to
  // kMin64. "pow" saturates instead, so 10^30 ends at kMax64. A zero divisor leaves the number
  // alone and sends nothing.
  const IntStep steps[] = {
      {"add", kMax64, 1, kMin64, true},
      {"sub", kMin64, 1, kMax64, true},
      {"mul", 3037000500, 3037000500, -9223372036709301616, true},
      {"div", 7, -2, -3, true},
      {"div", kMin64, -1, kMin64, true},
      {"div", 5, 0, 5, false},
      {"mod", 10, 3, 1, true},  // the C remainder
      {"mod", -7, 2, -1, true},
      {"mod", kMin64, -1, 0, true},
      {"mod", 5, 0, 5, false},
      {"pow", 2, 10, 1024, true},
      {"pow", 2, -1, 0, true},
      {"pow", 1, -5, 1, true},
      {"pow", 0, 0, 1, true},
      {"pow", 0, -1, kMax64, true},  // +inf, saturated
      {"pow", -2, 63, kMin64, true},
      {"pow", 10, 30, kMax64, true},
      {"pow", -1, 0, 1, true},
      {"inc1", kMax64, 0, kMin64, true},
      {"dec1", kMin64, 0, kMax64, true},
  };
  rvtest::LogicFixture t({"IntNumber"}, {"n = obj(0, \"N\")"});
  ASSERT_TRUE(t.ok());
  auto* n = t.as<IntNumber>("n");
  // With "setted" alone watched, each row yields one entry or none, whether or not the value
  // changed.
  t.watch("n", {"setted"});
  for (const IntStep& s : steps) {
    SCOPED_TRACE(testing::Message() << s.number << " " << s.slot << " " << s.argument);
    // SetNumber sends no signal, so what is in the log afterwards comes from the slot call alone.
    // It also makes each row independent of the result before it.
    n->SetNumber(s.number);
    t.call<s64>("n", s.slot, s.argument);
    EXPECT_EQ(*n->GetNumber(), s.expected);
    EXPECT_EQ(t.take(), s.sets ? Log{entry("n.setted", s.expected)} : Log{});
  }
}

struct FloatStep {
  const char* slot;
  f32 number, argument, expected;
  bool sets;
};

// Zero divisors of either sign leave the number as it is and send nothing. "mod" takes the sign of
// the dividend: -7.5 by 2 leaves -1.5.
TEST(FloatNumber, ArithmeticInSinglePrecision) {
  const FloatStep steps[] = {
      {"add", 0.1f, 0.2f, 0.30000001192092896f, true},
      {"mul", 0.1f, 3.0f, 0.30000001192092896f, true},
      {"div", 7.0f, 2.0f, 3.5f, true},
      {"div", 7.0f, 0.0f, 7.0f, false},
      {"div", 7.0f, -0.0f, 7.0f, false},
      {"mod", 10.0f, 4.0f, 2.0f, true},
      {"mod", -7.5f, 2.0f, -1.5f, true},
      {"mod", 10.0f, -0.0f, 10.0f, false},
      {"pow", 2.0f, 10.0f, 1024.0f, true},
      {"pow", 2.0f, -1.0f, 0.5f, true},
  };
  rvtest::LogicFixture t({"FloatNumber"}, {"n = obj(0, \"N\")"});
  ASSERT_TRUE(t.ok());
  auto* n = t.as<FloatNumber>("n");
  t.watch("n", {"setted"});
  for (const FloatStep& s : steps) {
    SCOPED_TRACE(testing::Message() << s.number << " " << s.slot << " " << s.argument);
    n->SetNumber(s.number);
    t.call<f32>("n", s.slot, s.argument);
    // Comparing bits catches a result that is off by the last place, which the three decimals of
    // the log would hide, and would also tell -0 from 0.
    EXPECT_EQ(std::bit_cast<u32>(*n->GetNumber()), std::bit_cast<u32>(s.expected));
    // Only the count is checked here, since the value has just been compared exactly.
    EXPECT_EQ(t.take().size(), s.sets ? 1u : 0u);
  }
  n->SetNumber(1.5f);
  t.call("n", "inc1");
  t.call("n", "inc1");
  t.call("n", "dec1");
  // 1.5 + 1 + 1 - 1; every step is exact in binary, so plain equality is enough.
  EXPECT_EQ(*n->GetNumber(), 2.5f);
}

TEST(StateHolder, NumbersAndGetterReportTheirState) {
  rvtest::LogicFixture t({"StateHolder", "StateGetter", "IntNumber", "FloatNumber", "NumberBase", "NumberBaseINT",
                          "NumberBaseFLOAT", "IntRangedNumber", "FloatRangedNumber"},
                         {"h = obj(0, \"H\")", "g = obj(1, \"G\")", "i = obj(2, \"I\")", "f = obj(3, \"F\")",
                          "b = obj(4, \"B\")", "bi = obj(5, \"BI\")", "bf = obj(6, \"BF\")", "ri = obj(7, \"RI\")",
                          "rf = obj(8, \"RF\")", "g.stateHolder = i"});
  ASSERT_TRUE(t.ok());
  // Holders without a number of their own report state 0 in both forms.
  for (const char* plain : {"h", "b", "bi", "bf"}) {
    auto* holder = t.as<StateHolder>(plain);
    EXPECT_EQ(holder->GetState(), 0);
    EXPECT_EQ(holder->GetStateF(), 0.0f);
  }
  auto* i = t.as<IntNumber>("i");
  auto* f = t.as<FloatNumber>("f");
  // The integer state keeps the low 32 bits: 2^32 + 5 gives 5, and 2^31 gives the lowest s32. The
  // float state converts the whole number instead; near 2^32 an f32 steps by 512, so the 5 is lost
  // and 4294967296 remains.
  const struct {
    s64 number;
    s32 state;
    f32 stateF;
  } ints[] = {{(s64{1} << 32) + 5, 5, 4294967296.0f}, {-1, -1, -1.0f}, {s64{1} << 31, -2147483647 - 1, 2147483648.0f}};
  t.watch("g");
  for (const auto& c : ints) {
    i->SetNumber(c.number);
    EXPECT_EQ(i->GetState(), c.state);
    EXPECT_EQ(i->GetStateF(), c.stateF);
    t.call("g", "getState");
    EXPECT_EQ(t.take(), (Log{entry("g.state", static_cast<s64>(c.state))}));
  }
  // A float number becomes a state by rounding to the nearest integer with halves away from zero,
  // so 2.5 gives 3 and -2.5 gives -3. Values outside s32 stop at its ends, and NaN gives 0.
  const struct {
    f32 number;
    s32 state;
  } floats[] = {{2.5f, 3}, {-2.5f, -3}, {0.49f, 0}, {1e20f, 2147483647}, {-1e20f, -2147483647 - 1}, {kNaN, 0}};
  for (const auto& c : floats) {
    f->SetNumber(c.number);
    EXPECT_EQ(f->GetState(), c.state) << c.number;
  }
  f->SetNumber(-2.75f);
  EXPECT_EQ(f->GetStateF(), -2.75f);
  // Without a holder the getter is silent.
  t.as<StateGetter>("g")->SetstateHolder(nullptr);
  t.call("g", "getState");
  EXPECT_TRUE(t.take().empty());
}

TEST(StateHolder, AReferenceToAnotherClassReadsAsNone) {
  rvtest::LogicFixture t({"StateGetter", "StateGetter"},
                         {"a = obj(0, \"A\")", "b = obj(1, \"B\")", "a.stateHolder = b"});
  ASSERT_TRUE(t.ok());
  // b is a StateGetter and no StateHolder, so the reference reads as null, yet loading the script
  // still succeeds.
  EXPECT_EQ(*t.as<StateGetter>("a")->GetstateHolder(), nullptr);
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* desc = VTTarget::FindDesc("StateGetter");
  ASSERT_NE(desc, nullptr);
  ASSERT_EQ(desc->properties.count(), 1);
  EXPECT_EQ(desc->properties[0].signature, Rv::PureString("StateHolder"));
  EXPECT_EQ(desc->properties[0].provider->GetDefinition(0), Rv::PureString("ObjectSelector(StateHolder,True)"));
}

// Ranged numbers.

template <class V>
class RangedTable : public testing::Test {};
TYPED_TEST_SUITE(RangedTable, NumberTypes);

// The number is clamped before it is announced: "setted" carries 10 for a set of 12, and
// "overflow" or "underflow" follows last.
TYPED_TEST(RangedTable, SetsAreClampedAndReported) {
  using V = TypeParam;
  rvtest::LogicFixture t({Kind<V>::kRanged}, {"n = obj(0, \"N\")", "n.Min = 0", "n.Max = 10", "n.Number = 5"});
  ASSERT_TRUE(t.ok());
  auto* n = t.as<typename Kind<V>::Ranged>("n");
  t.watch("n");
  t.call<V>("n", "set", V(12));
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(5)), entry("n.setted", V(10)), entry("n.changed", V(10)), "n.overflow"}));
  t.call<V>("n", "set", V(12));
  // The clamped value equals the number already held, so not even "setted" comes, only "overflow".
  EXPECT_EQ(t.take(), (Log{"n.overflow"}));
  t.call("n", "setMin");
  t.call("n", "dec1");
  // The first three entries belong to "setMin". "dec1" then aims at -1, is clamped to the 0
  // already there and adds just "underflow".
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(10)), entry("n.setted", V(0)), entry("n.changed", V(0)), "n.underflow"}));
  t.call<V>("n", "add", V(4));
  t.call("n", "setMax");
  t.call("n", "setMax");
  // A repeated "setMax" does send "setted", as its value lies within the range; only a clamped set
  // that changes nothing leaves it out.
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(0)), entry("n.setted", V(4)), entry("n.changed", V(4)),
                           entry("n.old", V(4)), entry("n.setted", V(10)), entry("n.changed", V(10)),
                           entry("n.setted", V(10))}));

  // Moving the range takes the number along.
  n->SetNumber(V(5));
  // 5 still lies within [0, 8], so moving the bound sends nothing.
  t.call<V>("n", "setMaxValue", V(8));
  EXPECT_TRUE(t.take().empty());
  t.call<V>("n", "setMaxValue", V(3));
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(5)), entry("n.setted", V(3)), entry("n.changed", V(3)), "n.overflow"}));
  EXPECT_EQ(*n->GetMax(), V(3));
  // Like SetNumber, SetMax is silent, so the next log starts with the slot call.
  n->SetMax(V(10));
  n->SetNumber(V(5));
  // A minimum above the current Max of 10 takes Max along to 20, so the slots never leave the
  // range inverted here; "setMaxValue" with -4 does the same to Min below.
  t.call<V>("n", "setMinValue", V(20));
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(5)), entry("n.setted", V(20)), entry("n.changed", V(20)), "n.underflow"}));
  EXPECT_EQ(*n->GetMin(), V(20));
  EXPECT_EQ(*n->GetMax(), V(20));
  EXPECT_EQ(*n->GetNumber(), V(20));
  t.call<V>("n", "setMaxValue", V(-4));
  EXPECT_EQ(*n->GetMin(), V(-4));
  EXPECT_EQ(*n->GetMax(), V(-4));
  EXPECT_EQ(*n->GetNumber(), V(-4));
  t.take();

  // Reset: the skeleton's range and number, silently.
  t.engine().Reset();
  EXPECT_TRUE(t.take().empty());
  EXPECT_EQ(*n->GetMin(), V(0));
  EXPECT_EQ(*n->GetMax(), V(10));
  EXPECT_EQ(*n->GetNumber(), V(5));
}

TYPED_TEST(RangedTable, NoneComesInAtTheLowerBound) {
  using V = TypeParam;
  rvtest::LogicFixture t({Kind<V>::kRanged}, {"n = obj(0, \"N\")", "n.Min = 1", "n.Max = 6"});
  ASSERT_TRUE(t.ok());
  t.watch("n");
  t.call("n", "inc1");
  // None lies below the range, so None + 1 is raised to Min and reported as "underflow". There is
  // no "old", because there was no number before.
  EXPECT_EQ(t.take(), (Log{entry("n.setted", V(1)), entry("n.changed", V(1)), "n.underflow"}));
}

// An inverted range can only come from the skeleton: it holds Min alone.
TYPED_TEST(RangedTable, AnInvertedRangeHoldsMin) {
  using V = TypeParam;
  rvtest::LogicFixture t({Kind<V>::kRanged}, {"n = obj(0, \"N\")", "n.Min = 5", "n.Max = 2", "n.Number = 3"});
  ASSERT_TRUE(t.ok());
  auto* n = t.as<typename Kind<V>::Ranged>("n");
  t.watch("n");
  t.call<V>("n", "set", V(9));
  // "overflow" and "underflow" still tell on which side of Min the argument lay: 9 gives the
  // first, 0 the second.
  EXPECT_EQ(t.take(), (Log{entry("n.old", V(3)), entry("n.setted", V(5)), entry("n.changed", V(5)), "n.overflow"}));
  t.call<V>("n", "set", V(0));
  EXPECT_EQ(t.take(), (Log{"n.underflow"}));
  t.call<V>("n", "set", V(5));
  EXPECT_EQ(t.take(), (Log{entry("n.setted", V(5))}));
  for (int i = 0; i < 20; ++i) {
    t.call("n", "setRandom");
    EXPECT_EQ(*n->GetNumber(), V(5));
  }
  EXPECT_EQ(t.take(), Log(20, entry("n.setted", V(5))));
  // It holds no other value: setDifferentRandom neither draws nor sets.
  const Rv::GoodRandom before = t.engine().GetRandom();
  t.call("n", "setDifferentRandom");
  EXPECT_TRUE(t.take().empty());
  EXPECT_EQ(t.engine().GetRandom().z1(), before.z1());
}

// Generators equal in state.
bool sameState(const Rv::GoodRandom& a, const Rv::GoodRandom& b) {
  // Used to count draws: a copy of the generator is advanced by the expected number of draws and
  // must then match the engine's own.
  return a.z1() == b.z1() && a.z2() == b.z2() && a.z3() == b.z3() && a.z4() == b.z4();
}

TEST(IntRangedNumber, RandomDraws) {
  rvtest::LogicFixture t({"IntRangedNumber"}, {"n = obj(0, \"N\")", "n.Min = 4", "n.Max = 4"});
  ASSERT_TRUE(t.ok());
  auto* n = t.as<IntRangedNumber>("n");
  // A reference, so seeding acts on the engine's generator, while expected below is a separate
  // copy that the calls do not advance.
  Rv::GoodRandom& random = t.engine().GetRandom();
  random.setSeed(1234);
  Rv::GoodRandom expected = random;
  t.call("n", "setRandom");
  EXPECT_EQ(*n->GetNumber(), 4);
  expected.getU32();
  expected.getU32();
  EXPECT_TRUE(sameState(random, expected));  // one pair of draws

  // Min = Max: setDifferentRandom draws nothing and sets nothing.
  t.watch("n");
  t.call("n", "setDifferentRandom");
  EXPECT_TRUE(t.take().empty());
  EXPECT_TRUE(sameState(random, expected));

  // [0, 1] from 0: always 1; [-3, 3]: the value is Min + getU64(Max - Min).
  n->SetMin(0);
  n->SetMax(1);
  // Draws that hit the present 0 are repeated, so their number varies and the generator's state is
  // not compared in this loop.
  for (int i = 0; i < 20; ++i) {
    n->SetNumber(0);
    t.call("n", "setDifferentRandom");
    EXPECT_EQ(*n->GetNumber(), 1);
  }
  n->SetMin(-3);
  n->SetMax(3);
  bool seen[7] = {};
  for (int i = 0; i < 200; ++i) {
    // Copied before the call, so the same draw can be repeated on it. getU64(6) includes its
    // bound: 0 to 6 gives -3 to 3, and adding 3 gives the index into seen.
    Rv::GoodRandom copy = random;
    t.call("n", "setRandom");
    EXPECT_EQ(*n->GetNumber(), -3 + static_cast<s64>(copy.getU64(6)));
    EXPECT_TRUE(sameState(random, copy));
    seen[*n->GetNumber() + 3] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // The whole 64-bit range wraps without trapping.
  n->SetMin(kMin64);
  n->SetMax(kMax64);
  // Any s64 is a valid result here, so the call only has to return.
  t.call("n", "setRandom");
}

TEST(FloatRangedNumber, RandomDraws) {
  rvtest::LogicFixture t({"FloatRangedNumber"}, {"n = obj(0, \"N\")", "n.Min = 0", "n.Max = 1"});
  ASSERT_TRUE(t.ok());
  auto* n = t.as<FloatRangedNumber>("n");
  Rv::GoodRandom& random = t.engine().GetRandom();
  random.setSeed(99);
  for (int i = 0; i < 500; ++i) {
    Rv::GoodRandom copy = random;
    t.call("n", "setRandom");
    const f32 v = *n->GetNumber();
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    // Scaling by a power of two is exact. The draw keeps its upper 23 bits, 0 to 8388607, over
    // 2^23, so 1 itself is not reached.
    const f32 steps = v * 8388608.0f;  // 2^23
    EXPECT_EQ(steps, std::floor(steps));
    EXPECT_EQ(steps, static_cast<f32>(copy.getU32() >> 9));
    EXPECT_TRUE(sameState(random, copy));  // one draw
  }
  // A range whose draws all give the number itself: after 64 draws the
  // other bound.
  n->SetMin(-3e38f);
  n->SetMax(3e38f);
  n->SetNumber(std::numeric_limits<f32>::infinity());
  Rv::GoodRandom expected = random;
  t.call("n", "setDifferentRandom");
  EXPECT_EQ(*n->GetNumber(), -3e38f);
  for (int i = 0; i < 64; ++i) expected.getU32();
  EXPECT_TRUE(sameState(random, expected));
}

}  // namespace
