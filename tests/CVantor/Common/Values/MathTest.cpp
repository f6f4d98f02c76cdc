// Arithmetic objects: one table of (class, const, slot, input) -> outcome
// and result, the integer and float expectations from math_reference.py
// (C semantics: truncating division, remainder with the dividend's sign,
// wrap to 64 bits, single-precision powers, math.fmod / math.log rounded
// through struct.pack('f')); the number-operand classes read their number
// at every call; empty references and unconnected signals are quiet.
#include "Values/Math.h"
#include "Values/Number.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// The wrap rows need this value: 1 + 9223372036854775807 must come out as kMin64, and kMin64
// divided by -1 must come out as kMin64 again.
constexpr s64 kMin64 = std::numeric_limits<s64>::min();
const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
const f32 kInf = std::numeric_limits<f32>::infinity();

// For the two error outcomes the row's result is a filler 0, because runRow returns before it
// reads the number.
enum Outcome { kOutput, kDivisionByZero, kUnknownOperation };

// c is the object's own operand and x the slot's input. A plain slot puts x on the left and its
// inv_ twin puts c there. With c = 5, sub of 3 gives 3 - 5 = -2 and inv_sub gives 5 - 3 = 2; pow
// of 2 gives 2^5 = 32 and inv_pow gives 5^2 = 25.
template <class V>
struct MathRow {
  const char* cls;
  V c;
  const char* slot;
  V x;
  Outcome outcome;
  V result;
};

// clang-format off
const MathRow<s64> kIntRows[] = {
    {"ConstMathINT", 5, "add", 3, kOutput, 8},
    {"ConstMathINT", 5, "sub", 3, kOutput, -2},
    {"ConstMathINT", 5, "inv_sub", 3, kOutput, 2},
    {"ConstMathINT", 5, "mul", -3, kOutput, -15},
    {"ConstMathINT", 5, "div", 17, kOutput, 3},
    {"ConstMathINT", 5, "inv_div", 2, kOutput, 2},
    {"ConstMathINT", 5, "mod", 17, kOutput, 2},
    {"ConstMathINT", 5, "mod", -17, kOutput, -2},
    {"ConstMathINT", 5, "inv_mod", 3, kOutput, 2},
    {"ConstMathINT", 5, "pow", 2, kOutput, 32},
    {"ConstMathINT", 5, "inv_pow", 2, kOutput, 25},
    {"ConstMathINT", 5, "abs", -7, kOutput, 7},
    {"BaseMathINT", 0, "div", 9, kDivisionByZero, 0},
    {"BaseMathINT", 0, "mod", 9, kDivisionByZero, 0},
    {"BaseMathINT", 0, "inv_div", 7, kOutput, 0},
    {"BaseMathINT", 0, "inv_mod", 7, kOutput, 0},
    {"BaseMathINT", 0, "inv_div", 0, kDivisionByZero, 0},
    {"BaseMathINT", 0, "inv_mod", 0, kDivisionByZero, 0},
    {"BaseMathINT", 3, "pow", -2, kOutput, -8},
    {"BaseMathINT", 3, "pow", 2000, kOutput, 2147483647},
    {"BaseMathINT", -1, "pow", 2, kOutput, 1},
    {"BaseMathINT", -1, "pow", 0, kOutput, 2147483647},
    {"BaseMathINT", -1, "inv_pow", 0, kOutput, 1},
    {"BaseMathINT", 2, "inv_pow", -1, kOutput, 1},
    {"BaseMathINT", 4, "inv_pow", -1, kOutput, 0},
    {"BaseMathINT", -3, "div", 7, kOutput, -2},
    {"BaseMathINT", 2, "div", -7, kOutput, -3},
    {"BaseMathINT", 3, "mod", -7, kOutput, -1},
    {"BaseMathINT", -3, "mod", 7, kOutput, 1},
    {"BaseMathINT", 1, "add", 9223372036854775807, kOutput, kMin64},
    {"BaseMathINT", 3, "mul", 4611686018427387904, kOutput, -4611686018427387904},
    {"BaseMathINT", -1, "abs", kMin64, kOutput, kMin64},
    {"BaseMathINT", -1, "div", kMin64, kOutput, kMin64},
    {"BaseMathINT", -1, "mod", kMin64, kOutput, 0},
    {"BaseMathINT", kMin64, "inv_div", -1, kOutput, kMin64},
    {"BaseMathINT", kMin64, "inv_mod", -1, kOutput, 0},
};

// Hex literals fix the exact bits, which runRow compares. A const of -0.0 counts as zero, while a
// NaN const goes through to output. log_const takes the logarithm of x to base c: base 2 of 8 is
// 3. An x of zero, below zero or NaN, or a base of 0, gives unknownOperation. Base 1 still reports
// through output although its logarithm is 0: x = 8 gives infinity, 0.5 gives minus infinity and 1
// gives NaN.
const MathRow<f32> kFloatRows[] = {
    {"BaseMathFLOAT", 0x0.0p+0f, "div", 0x1.8000000000000p+1f, kDivisionByZero, 0x0.0p+0f},
    {"BaseMathFLOAT", 0x0.0p+0f, "mod", 0x1.8000000000000p+1f, kDivisionByZero, 0x0.0p+0f},
    {"BaseMathFLOAT", -0x0.0p+0f, "div", 0x1.8000000000000p+1f, kDivisionByZero, 0x0.0p+0f},
    {"BaseMathFLOAT", -0x0.0p+0f, "mod", 0x1.8000000000000p+1f, kDivisionByZero, 0x0.0p+0f},
    {"BaseMathFLOAT", kNaN, "div", 0x1.8000000000000p+1f, kOutput, kNaN},
    {"BaseMathFLOAT", kNaN, "mod", 0x1.8000000000000p+1f, kOutput, kNaN},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "inv_div", -0x0.0p+0f, kDivisionByZero, 0x0.0p+0f},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "inv_mod", 0x0.0p+0f, kDivisionByZero, 0x0.0p+0f},
    {"ConstMathFLOAT", 0x1.0000000000000p+1f, "log_const", 0x1.0000000000000p+3f, kOutput, 0x1.8000000000000p+1f},
    {"ConstMathFLOAT", 0x1.0000000000000p+1f, "log_const", 0x0.0p+0f, kUnknownOperation, 0x0.0p+0f},
    {"ConstMathFLOAT", 0x1.0000000000000p+1f, "log_const", -0x1.0000000000000p+0f, kUnknownOperation, 0x0.0p+0f},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "log_const", kNaN, kUnknownOperation, 0x0.0p+0f},
    {"BaseMathFLOAT", 0x0.0p+0f, "log_const", 0x1.0000000000000p+3f, kUnknownOperation, 0x0.0p+0f},
    {"BaseMathFLOAT", 0x1.4000000000000p+3f, "log_const", 0x1.0000000000000p+1f, kOutput, 0x1.3441360000000p-2f},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "mod", -0x1.6000000000000p+2f, kOutput, -0x1.8000000000000p+0f},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "mod", 0x1.6000000000000p+2f, kOutput, 0x1.8000000000000p+0f},
    {"BaseMathFLOAT", -0x1.0000000000000p+1f, "mod", 0x1.6000000000000p+2f, kOutput, 0x1.8000000000000p+0f},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "inv_mod", 0x1.8000000000000p-1f, kOutput, 0x1.0000000000000p-1f},
    {"BaseMathFLOAT", 0x1.99999a0000000p-4f, "mod", 0x1.0000000000000p+0f, kOutput, 0x1.9999960000000p-4f},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "abs", -0x0.0p+0f, kOutput, 0x0.0p+0f},
    {"BaseMathFLOAT", 0x1.0000000000000p+1f, "abs", -0x1.4000000000000p+1f, kOutput, 0x1.4000000000000p+1f},
    {"BaseMathFLOAT", 0x1.0000000000000p+0f, "log_const", 0x1.0000000000000p+3f, kOutput, kInf},
    {"BaseMathFLOAT", 0x1.0000000000000p+0f, "log_const", 0x1.0000000000000p-1f, kOutput, -kInf},
    {"BaseMathFLOAT", 0x1.0000000000000p+0f, "log_const", 0x1.0000000000000p+0f, kOutput, kNaN},
};
// clang-format on

template <class V>
struct Sink;
// The primary template is only declared, so runRow compiles just for the two value types
// specialised here. Base serves the Const rows too, since runRow reaches Setconst through it for
// both classes.
template <>
struct Sink<s64> {
  static constexpr const char* kClass = "IntNumber";
  using Number = IntNumber;
  using Base = BaseMathINT;
};
template <>
struct Sink<f32> {
  static constexpr const char* kClass = "FloatNumber";
  using Number = FloatNumber;
  using Base = BaseMathFLOAT;
};

// The object m of the row's class with the row's const; its "output" sets
// the number s, whose "setted" and m's void signals are recorded.
template <class V>
void runRow(const MathRow<V>& row) {
  SCOPED_TRACE(std::string(row.cls) + " " + row.slot);
  // Each row gets a fresh fixture, so no const or number carries over from the row before.
  rvtest::LogicFixture t({row.cls, Sink<V>::kClass},
                         {"m = obj(0, \"M\")", "s = obj(1, \"S\")", "m.connect(\"output\", s, \"set\")"});
  // A failed ASSERT returns from runRow alone; the loop in the calling test goes on with the next
  // row.
  ASSERT_TRUE(t.ok());
  // Setting the operand from C++ passes NaN, -0.0 and kMin64 as typed values, with no script
  // literal in between.
  t.as<typename Sink<V>::Base>("m")->Setconst(row.c);
  t.watch("m", {"divisionByZero"});
  // Only the FLOAT classes have an unknownOperation signal. The output signal is left out of both
  // lists because its value shows up as s.setted, and each row expects exactly one log entry.
  if (std::string(row.cls).find("FLOAT") != std::string::npos) t.watch("m", {"divisionByZero", "unknownOperation"});
  t.watch("s", {"setted"});
  t.call<V>("m", row.slot, row.x);
  const Log log = t.take();
  switch (row.outcome) {
    case kDivisionByZero:
      // Comparing the whole log also proves that no output was sent, since that would add an
      // s.setted entry.
      EXPECT_EQ(log, (Log{"m.divisionByZero"}));
      return;
    case kUnknownOperation:
      EXPECT_EQ(log, (Log{"m.unknownOperation"}));
      return;
    case kOutput:
      ASSERT_EQ(log.size(), 1u);
      // rfind with position 0 is a prefix test. The logged argument is ignored here because the
      // log shows floats with three decimals, too coarse for these rows; the exact value is read
      // from s below.
      EXPECT_EQ(log[0].rfind("s.setted", 0), 0u) << log[0];
      break;
  }
  const V got = *t.as<typename Sink<V>::Number>("s")->GetNumber();
  // The branch must be if constexpr: bit_cast from a 64-bit integer to u32 would not compile for
  // the s64 rows.
  if constexpr (std::is_same_v<V, f32>) {
    // NaN is unequal to itself and has many bit patterns, so it gets a test of its own.
    if (std::isnan(row.result)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      // Bits tell 0.0 from -0.0, which == does not: abs of -0.0 has to give 0.0.
      EXPECT_EQ(std::bit_cast<u32>(got), std::bit_cast<u32>(row.result)) << got << " vs " << row.result;
    }
  } else {
    EXPECT_EQ(got, row.result);
  }
}

// Products wrap: 3 * 2^62 becomes -2^62. Powers behave differently: they stop at 2147483647
// (2000^3, and 0^-1) and round fractions, so 2^-1 = 0.5 gives 1 while 4^-1 = 0.25 gives 0.
TEST(Math, IntegerTable) {
  for (const auto& row : kIntRows) runRow(row);
}

TEST(Math, FloatTable) {
  for (const auto& row : kFloatRows) runRow(row);
}

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// Lists a class as text in descriptor order: "p" for properties, "s" for slots, "g" for signals.
// An unknown class gives an empty list.
std::vector<std::string> members(const char* cls) {
  // The lookup below needs the types registered, and the member test calls this without building a
  // fixture first.
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* d = VTTarget::FindDesc(cls);
  std::vector<std::string> out;
  if (!d) return out;
  for (s32 i = 0; i < d->properties.count(); ++i) {
    // The flags come last, after a space, so that callers can cut them off at the final space.
    out.push_back("p " + text(d->properties[i].name) + " " + text(d->properties[i].signature) + " " +
                  std::to_string(d->properties[i].flags));
  }
  for (s32 i = 0; i < d->slots.count(); ++i) out.push_back("s " + text(d->slots[i].name) + " " + text(d->slots[i].valueType));
  for (s32 i = 0; i < d->signals.count(); ++i) {
    out.push_back("g " + text(d->signals[i].name) + " " + text(d->signals[i].valueType));
  }
  return out;
}

TEST(Math, MembersOfTheSixClasses) {
  const Log intSlots = {"add", "sub", "inv_sub", "mul", "div", "inv_div", "pow", "inv_pow", "mod", "inv_mod", "abs"};
  // The flags are copied from the real descriptor, so this line fixes the property's name and type
  // but not its flags. ConstMathINT is then held to the same flags as BaseMathINT.
  Log expectInt = {"p const s64 " + members("BaseMathINT")[0].substr(members("BaseMathINT")[0].rfind(' ') + 1)};
  for (const auto& s : intSlots) expectInt.push_back("s " + s + " Rv::s64");
  expectInt.push_back("g output Rv::s64");
  expectInt.push_back("g divisionByZero void");
  EXPECT_EQ(members("BaseMathINT"), expectInt);
  EXPECT_EQ(members("ConstMathINT"), expectInt);

  Log expectFloat = {"p const float " + members("BaseMathFLOAT")[0].substr(members("BaseMathFLOAT")[0].rfind(' ') + 1)};
  for (const char* s : {"add", "sub", "inv_sub", "mul", "div", "inv_div", "pow", "log_const", "inv_pow", "mod",
                        "inv_mod", "abs"}) {
    expectFloat.push_back(std::string("s ") + s + " float");
  }
  expectFloat.push_back("g output float");
  expectFloat.push_back("g divisionByZero void");
  expectFloat.push_back("g unknownOperation void");
  EXPECT_EQ(members("BaseMathFLOAT"), expectFloat);
  EXPECT_EQ(members("ConstMathFLOAT"), expectFloat);

  // The number-operand classes have no pow, inv_pow or log_const, and so no unknownOperation in
  // the float one either.
  const Log numberSlots = {"add", "sub", "inv_sub", "mul", "div", "inv_div", "mod", "inv_mod", "abs"};
  for (const auto& [cls, number, type] : {std::tuple{"MathINT", "IntNumber", "Rv::s64"},
                                          std::tuple{"MathFLOAT", "FloatNumber", "float"}}) {
    SCOPED_TRACE(cls);
    const Log got = members(cls);
    // Guards the got[0] below against a class that was not found.
    ASSERT_FALSE(got.empty());
    // This substr starts at the space itself, so the space separates type and flags.
    Log expect = {std::string("p number ") + number + got[0].substr(got[0].rfind(' '))};
    for (const auto& s : numberSlots) expect.push_back("s " + s + " " + type);
    expect.push_back(std::string("g output ") + type);
    expect.push_back("g divisionByZero void");
    EXPECT_EQ(got, expect);
  }
  // const and number are saved alike.
  EXPECT_EQ(members("BaseMathINT")[0].back(), members("MathINT")[0].back());
  const VTTargetDesc* ci = VTTarget::FindDesc("ConstMathINT");
  ASSERT_NE(ci, nullptr);
  // The member lists are equal, so the factory is what shows that these are two separate classes.
  EXPECT_NE(ci->factory, VTTarget::FindDesc("BaseMathINT")->factory);
}

TEST(Math, NumberOperandIsReadAtEveryCall) {
  rvtest::LogicFixture t({"MathINT", "IntNumber", "IntNumber"},
                         {"m = obj(0, \"M\")", "n = obj(1, \"N\")", "s = obj(2, \"S\")", "n.Number = 4",
                          "m.number = n", "m.connect(\"output\", s, \"set\")"});
  ASSERT_TRUE(t.ok());
  t.watch("s", {"setted"});
  t.call<s64>("m", "add", 1);
  t.call<s64>("n", "set", 6);
  t.call<s64>("m", "add", 1);
  // 1 + 4 = 5, then 1 + 6 = 7 once n has changed; a value kept from the first call would give 5
  // twice.
  EXPECT_EQ(t.take(), (Log{"s.setted(5)", "s.setted(7)"}));
  // The number is read, never changed.
  EXPECT_EQ(*t.as<IntNumber>("n")->GetNumber(), 6);
}

TEST(Math, FloatNumberOperand) {
  rvtest::LogicFixture t({"MathFLOAT", "FloatNumber"},
                         {"m = obj(0, \"M\")", "n = obj(1, \"N\")", "n.Number = 2", "m.number = n"});
  ASSERT_TRUE(t.ok());
  t.watch("m");
  t.call<f32>("m", "mod", 5.5f);
  t.call<f32>("m", "inv_mod", 0.0f);
  t.call<f32>("m", "abs", -2.5f);
  t.call<f32>("n", "set", 0.0f);
  t.call<f32>("m", "div", 3.0f);
  // 5.5 mod 2 is 1.5, 2 mod 0 divides by zero, and abs ignores the operand. After n is set to 0, 3
  // / 0 divides by zero as well.
  EXPECT_EQ(t.take(), (Log{"m.output(1.500)", "m.divisionByZero", "m.output(2.500)", "m.divisionByZero"}));
}

// With no connection and no watch, both signals are sent to no receiver; the test passes when the
// calls return.
TEST(Math, UnconnectedSignalsCompleteSilently) {
  for (const char* cls : {"BaseMathINT", "ConstMathINT"}) {
    rvtest::LogicFixture t({cls}, {"m = obj(0, \"M\")"});
    ASSERT_TRUE(t.ok());
    t.call<s64>("m", "div", 3);   // divisionByZero, unconnected
    t.call<s64>("m", "add", 3);   // output, unconnected
    EXPECT_TRUE(t.take().empty());
  }
}

TEST(Math, EmptyNumberEmitsNothing) {
  for (const auto& [cls, isFloat] : {std::pair{"MathINT", false}, std::pair{"MathFLOAT", true}}) {
    SCOPED_TRACE(cls);
    rvtest::LogicFixture t({cls}, {"m = obj(0, \"M\")", "m.number = None"});
    ASSERT_TRUE(t.ok());
    t.watch("m");
    for (const char* slot : {"add", "sub", "inv_sub", "mul", "div", "inv_div", "mod", "inv_mod", "abs"}) {
      // An input of 0 would be a zero divisor for inv_div and inv_mod, so silence there shows that
      // the empty reference is handled before the zero check. Even abs, which needs no operand,
      // stays quiet.
      for (int input : {0, 3}) {
        if (isFloat) {
          t.call<f32>("m", slot, static_cast<f32>(input));
        } else {
          t.call<s64>("m", slot, input);
        }
      }
    }
    EXPECT_TRUE(t.take().empty());
  }
}

TEST(Math, NumberReferenceIsSavedAndRestored) {
  const std::vector<std::string> lines = {"m = obj(0, \"M\")", "n = obj(1, \"N\")", "k = obj(2, \"K\")",
                                          "n.Number = 10", "k.Number = 100", "m.number = n"};
  rvtest::LogicFixture a({"MathINT", "IntNumber", "IntNumber"}, lines);
  rvtest::LogicFixture b({"MathINT", "IntNumber", "IntNumber"}, lines);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  // Both fixtures start with m pointing at n. Only a is moved to k, so b can reach k only through
  // the loaded state.
  a.as<MathINT>("m")->Setnumber(a.as<IntNumber>("k"));
  ASSERT_TRUE(b.load(a.save()));
  // Compares identity, not value: the restored reference must be b's own k, not a pointer into a.
  EXPECT_EQ(*b.as<MathINT>("m")->Getnumber(), b.as<IntNumber>("k"));
}

}  // namespace
