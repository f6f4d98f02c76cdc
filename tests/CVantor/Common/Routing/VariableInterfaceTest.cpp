// Variable access objects: every change goes through the variable's own
// set (a ranged number clamps and reports), "setted" always follows and
// "changed" only when the value moved; division by zero does nothing
// anywhere; "test" emits exactly one comparison; "VariableInterface" is
// the integer form under a second name; without a variable nothing is
// emitted.
#include "Routing/VariableInterface.h"
#include "support/LogicFixture.h"

#include "Values/Number.h"
#include "Values/RangedNumber.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

constexpr s64 kMin64 = std::numeric_limits<s64>::min();
constexpr s64 kMax64 = std::numeric_limits<s64>::max();
const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// An access object a of class cls on the number n (class number, value
// initial); both objects' signals are recorded.
struct Access {
  // The class list and the obj indices must agree: cls is index 0 for a, number is index 1 for n.
  // Watching starts after the skeleton lines are loaded, so assigning the initial value leaves no
  // entry in a later log. A failed load is only reported here, because gtest's ASSERT macros
  // cannot be used in a constructor.
  Access(const char* cls, const char* number, const std::string& initial,
         const std::vector<std::string>& extra = {})
      : t({cls, number}, lines(initial, extra)) {
    EXPECT_TRUE(t.ok());
    t.watch("a");
    t.watch("n", {"setted", "changed", "old"});
  }
  // Static because it runs in the initializer list, before t exists. n is created before a.Number
  // refers to it, and the extra lines come last.
  static std::vector<std::string> lines(const std::string& initial, const std::vector<std::string>& extra) {
    std::vector<std::string> l = {"a = obj(0, \"A\")", "n = obj(1, \"N\")", "n.Number = " + initial, "a.Number = n"};
    l.insert(l.end(), extra.begin(), extra.end());
    return l;
  }
  rvtest::LogicFixture t;
};

// One call on a fresh pair of objects: log is the complete expected sequence of both objects'
// signals, after the value n must hold at the end.
struct IntCase {
  const char* what;
  const char* slot;
  s64 initial;
  s64 argument;
  s64 after;
  Log log;
};

// Signals of n come before those of a, since the write passes through n first. Adding 1 to the
// maximum wraps to the minimum, and -7 / 2 gives -3, not -4, because the quotient is cut towards
// zero. The minimum divided by -1 would be 2^63, which s64 cannot hold; the case expects the
// minimum again, so nothing moved and changed is missing. For test, argument 5 against a value of
// 3 gives N_above_Number.
TEST(VariableInterface, IntegerSlots) {
  const std::string k = std::to_string(kMax64);
  const IntCase cases[] = {
      {"set same", "set", 3, 3, 3, {"n.setted(3)", "a.setted(3)"}},
      {"set other", "set", 3, 8, 8, {"n.old(3)", "n.setted(8)", "n.changed(8)", "a.setted(8)", "a.changed(8)"}},
      {"add wraps", "add", kMax64, 1, kMin64,
       {"n.old(" + k + ")", "n.setted(" + std::to_string(kMin64) + ")", "n.changed(" + std::to_string(kMin64) + ")",
        "a.setted(" + std::to_string(kMin64) + ")", "a.changed(" + std::to_string(kMin64) + ")"}},
      {"sub", "sub", 3, 5, -2, {"n.old(3)", "n.setted(-2)", "n.changed(-2)", "a.setted(-2)", "a.changed(-2)"}},
      {"mul", "mul", -4, 3, -12, {"n.old(-4)", "n.setted(-12)", "n.changed(-12)", "a.setted(-12)", "a.changed(-12)"}},
      {"div truncates", "div", -7, 2, -3, {"n.old(-7)", "n.setted(-3)", "n.changed(-3)", "a.setted(-3)", "a.changed(-3)"}},
      {"div min by -1", "div", kMin64, -1, kMin64,
       {"n.setted(" + std::to_string(kMin64) + ")", "a.setted(" + std::to_string(kMin64) + ")"}},
      {"div by 0", "div", -7, 0, -7, {}},
      {"test below", "test", 3, 5, 3, {"a.N_above_Number"}},
      {"test above", "test", 5, 3, 5, {"a.Number_above_N"}},
      {"test equal", "test", 4, 4, 4, {"a.equals"}},
  };
  for (const char* cls : {"VariableInterfaceInt", "VariableInterface"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(cls) + " " + c.what);
      // Built anew for each case, so neither the value nor the log carries over.
      Access x(cls, "IntNumber", std::to_string(c.initial));
      x.t.call<s64>("a", c.slot, c.argument);
      EXPECT_EQ(x.t.take(), c.log);
      EXPECT_EQ(*x.t.as<IntNumber>("n")->GetNumber(), c.after);
    }
  }
}

// take() returns the entries since the last take, so the second check lists only what inc1 caused.
// get leaves n silent and reports through a alone. From 7, one inc1 and two dec1 end at 6.
TEST(VariableInterface, VoidSlots) {
  Access x("VariableInterfaceInt", "IntNumber", "7");
  x.t.call("a", "get");
  EXPECT_EQ(x.t.take(), (Log{"a.number(7)"}));
  x.t.call("a", "inc1");
  EXPECT_EQ(x.t.take(), (Log{"n.old(7)", "n.setted(8)", "n.changed(8)", "a.setted(8)", "a.changed(8)"}));
  x.t.call("a", "dec1");
  x.t.call("a", "dec1");
  EXPECT_EQ(*x.t.as<IntNumber>("n")->GetNumber(), 6);

  // Both calls are made before the log is taken, so one list holds the step from 1.5 to 2.5 and
  // then get's answer.
  Access f("VariableInterfaceFloat", "FloatNumber", "1.5");
  f.t.call("a", "inc1");
  f.t.call("a", "get");
  EXPECT_EQ(f.t.take(), (Log{"n.old(1.500)", "n.setted(2.500)", "n.changed(2.500)", "a.setted(2.500)",
                             "a.changed(2.500)", "a.number(2.500)"}));
}

TEST(VariableInterface, RangedVariableKeepsItsRange) {
  // Beyond the maximum: the variable stores its maximum and reports the
  // overflow; "setted" carries the maximum, "changed" follows only when
  // the maximum differs from the old value.
  for (const auto& [initial, log] :
       {std::pair{std::string("4"), Log{"n.old(4)", "n.setted(10)", "n.changed(10)", "n.overflow", "a.setted(10)",
                                        "a.changed(10)"}},
        std::pair{std::string("10"), Log{"n.overflow", "a.setted(10)"}}}) {
    SCOPED_TRACE(initial);
    // Min and Max stand before Number, so the initial value is assigned with the range already in
    // place; Access would append them after it.
    rvtest::LogicFixture t({"VariableInterfaceInt", "IntRangedNumber"},
                           {"a = obj(0, \"A\")", "n = obj(1, \"N\")", "n.Min = 0", "n.Max = 10", "n.Number = " + initial,
                            "a.Number = n"});
    ASSERT_TRUE(t.ok());
    t.watch("a");
    t.watch("n", {"overflow", "old", "setted", "changed"});
    t.call<s64>("a", "set", 50);
    // Starting from 10, n emits overflow alone while a still emits setted(10), so a's signal is
    // not a mere relay of n's setted.
    EXPECT_EQ(t.take(), log);
    EXPECT_EQ(*t.as<IntRangedNumber>("n")->GetNumber(), 10);
  }
}

TEST(VariableInterface, FloatSlots) {
  {
    Access x("VariableInterfaceFloat", "FloatNumber", "2");
    // -0.0f compares equal to 0.0f, so both count as division by zero. The later n.old(2.000)
    // shows that the value stayed 2.
    for (f32 zero : {0.0f, -0.0f}) x.t.call<f32>("a", "div", zero);
    EXPECT_TRUE(x.t.take().empty());
    x.t.call<f32>("a", "div", 4.0f);
    EXPECT_EQ(x.t.take(), (Log{"n.old(2.000)", "n.setted(0.500)", "n.changed(0.500)", "a.setted(0.500)",
                               "a.changed(0.500)"}));
    // Ordered comparisons with NaN are false, so neither side is above and the outcome is equals.
    // Then 0.25 lies below the stored 0.5 and gives Number_above_N.
    x.t.call<f32>("a", "test", kNaN);
    x.t.call<f32>("a", "test", 0.25f);
    x.t.call<f32>("a", "test", 0.5f);
    EXPECT_EQ(x.t.take(), (Log{"a.equals", "a.Number_above_N", "a.equals"}));
  }
  {
    // NaN never equals itself: "changed" both times.
    Access x("VariableInterfaceFloat", "FloatNumber", "2");
    x.t.watch("n", {"setted", "changed"});
    x.t.call<f32>("a", "set", kNaN);
    x.t.call<f32>("a", "set", kNaN);
    const Log got = x.t.take();
    // Matching only the start of an entry keeps the counts independent of how NaN is printed.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& e) { return e.rfind("a.changed", 0) == 0; }),
              2);
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& e) { return e.rfind("a.setted", 0) == 0; }),
              2);
    EXPECT_TRUE(std::isnan(*x.t.as<FloatNumber>("n")->GetNumber()));
    x.t.call<f32>("a", "test", 1.0f);
    EXPECT_EQ(x.t.take(), (Log{"a.equals"}));
  }
}

TEST(VariableInterface, ASettedListenerIsSeenByChanged) {
  // A listener of the access object's "setted" that puts the old value
  // back: the value read again equals the old one, so no "changed".
  Access x("VariableInterfaceInt", "IntNumber", "3");
  // The hook matches only a's signal for 9. Onset(3) goes directly to n, so it does not raise
  // a.setted(9) again and the hook does not call itself endlessly. The write lands while a is
  // still inside its set, between setted and the comparison that decides on changed.
  x.t.recorder().onEvent = [&](const std::string& e) {
    if (e == "a.setted(9)") x.t.as<IntNumber>("n")->Onset(3);
  };
  x.t.call<s64>("a", "set", 9);
  x.t.recorder().onEvent = nullptr;
  const Log got = x.t.take();
  // Neither the value that was set nor the one put back may be reported as changed.
  EXPECT_EQ(std::count(got.begin(), got.end(), "a.changed(9)"), 0);
  EXPECT_EQ(std::count(got.begin(), got.end(), "a.changed(3)"), 0);
}

TEST(VariableInterface, EmptyReferenceEmitsNothing) {
  for (const auto& [cls, isFloat] : {std::pair{"VariableInterfaceInt", false}, std::pair{"VariableInterface", false},
                                     std::pair{"VariableInterfaceFloat", true}}) {
    SCOPED_TRACE(cls);
    rvtest::LogicFixture t({cls}, {"a = obj(0, \"A\")", "a.Number = None"});
    ASSERT_TRUE(t.ok());
    t.watch("a");
    for (const char* slot : {"set", "test", "add", "sub", "mul", "div"}) {
      if (isFloat) {
        t.call<f32>("a", slot, 2.0f);
      } else {
        t.call<s64>("a", slot, 2);
      }
    }
    for (const char* slot : {"inc1", "dec1", "get"}) t.call("a", slot);
    EXPECT_TRUE(t.take().empty());
  }
}

TEST(VariableInterface, Members) {
  // No fixture is created in this test, so the types are initialized here before FindDesc looks
  // them up.
  VTTypeInitializer::Get().InitializeTypes();
  for (const auto& [cls, number, type] : {std::tuple{"VariableInterfaceInt", "IntNumber", "Rv::s64"},
                                          std::tuple{"VariableInterfaceFloat", "FloatNumber", "float"}}) {
    SCOPED_TRACE(cls);
    const VTTargetDesc* d = VTTarget::FindDesc(cls);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->properties.count(), 1);
    EXPECT_EQ(text(d->properties[0].name), "Number");
    EXPECT_EQ(text(d->properties[0].signature), number);
    EXPECT_EQ(d->properties[0].flags, 0);
    const char* const slots[] = {"set", "test", "add", "sub", "mul", "div", "inc1", "dec1", "get"};
    ASSERT_EQ(d->slots.count(), 9);
    // Positions are checked along with names, so reordering the registered slots fails the test.
    // The first six take a value, the last three are void.
    for (s32 i = 0; i < 9; ++i) {
      EXPECT_EQ(text(d->slots[i].name), slots[i]);
      EXPECT_EQ(text(d->slots[i].valueType), i < 6 ? std::string(type) : std::string("void"));
    }
    const char* const signals[] = {"changed", "setted", "equals", "Number_above_N", "N_above_Number", "number"};
    ASSERT_EQ(d->signals.count(), 6);
    for (s32 i = 0; i < 6; ++i) {
      EXPECT_EQ(text(d->signals[i].name), signals[i]);
      // Indices 0, 1 and 5 are changed, setted and number, which carry the value; equals and the
      // two above signals carry none.
      const bool valued = i < 2 || i == 5;
      EXPECT_EQ(text(d->signals[i].valueType), valued ? std::string(type) : std::string("void"));
    }
  }
}

TEST(VariableInterface, SecondNameCopiesTheIntegerForm) {
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* alias = VTTarget::FindDesc("VariableInterface");
  const VTTargetDesc* parent = VTTarget::FindDesc("VariableInterfaceInt");
  ASSERT_NE(alias, nullptr);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(text(alias->name), "VariableInterface");
  // The member tables below must match entry by entry, but each name needs a factory of its own.
  EXPECT_NE(alias->factory, parent->factory);
  ASSERT_EQ(alias->properties.count(), parent->properties.count());
  for (s32 i = 0; i < parent->properties.count(); ++i) {
    EXPECT_EQ(alias->properties[i].name, parent->properties[i].name);
    EXPECT_EQ(alias->properties[i].signature, parent->properties[i].signature);
    EXPECT_EQ(alias->properties[i].flags, parent->properties[i].flags);
    EXPECT_EQ(alias->properties[i].provider, parent->properties[i].provider);
  }
  ASSERT_EQ(alias->slots.count(), parent->slots.count());
  for (s32 i = 0; i < parent->slots.count(); ++i) {
    EXPECT_EQ(alias->slots[i].name, parent->slots[i].name);
    EXPECT_EQ(alias->slots[i].valueType, parent->slots[i].valueType);
  }
  ASSERT_EQ(alias->signals.count(), parent->signals.count());
  for (s32 i = 0; i < parent->signals.count(); ++i) {
    EXPECT_EQ(alias->signals[i].name, parent->signals[i].name);
    EXPECT_EQ(alias->signals[i].valueType, parent->signals[i].valueType);
  }
}

}  // namespace
