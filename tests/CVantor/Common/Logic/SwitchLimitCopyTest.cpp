// The switch-limit copy: what it writes into float and integer arrays and
// where it stops, the copy at reset, missing references; and the saved
// references of the three selection classes over arrays, switches, rows
// and numbers.
#include "Logic/SwitchLimitCopy.h"

#include "Logic/FlagPointer.h"
#include "Logic/SelectionLog.h"
#include "Logic/WeightedChoice.h"

#include "support/LogCapture.h"
#include "support/LogicFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using rvtest::LogicFixture;

namespace {

constexpr f32 kNoLimit = std::numeric_limits<f32>::lowest();

// A copy "c" from a switch "s" into an array "a", created after them (or
// before them).
struct Copy {
  Copy(const std::string& switchClass, const std::string& arrayClass, const std::vector<std::string>& extra,
       bool copyFirst = false)
      : t({"SetupArrayFromSwitchForPravix", switchClass, arrayClass}, lines(extra, copyFirst)) {
    EXPECT_TRUE(t.ok());
  }
  static std::vector<std::string> lines(const std::vector<std::string>& extra, bool copyFirst) {
    std::vector<std::string> out = {"a = obj(2, \"a\")", "s = obj(1, \"s\")"};
    out.insert(copyFirst ? out.begin() : out.end(), "c = obj(0, \"c\")");
    out.insert(out.end(), {"c.switch = s", "c.array = a"});
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }
  ArrayBase* array() { return t.as<ArrayBase>("a"); }
  std::vector<f32> floats(s32 count) {
    std::vector<f32> out;
    for (s32 i = 0; i < count; ++i) out.push_back(array()->GetItemAsFloat(static_cast<unsigned>(i)));
    return out;
  }
  std::vector<s64> ints(s32 count) {
    std::vector<s64> out;
    for (s32 i = 0; i < count; ++i) out.push_back(array()->GetItemAsInt(static_cast<unsigned>(i)));
    return out;
  }

  LogicFixture t;
};

// As many items as the switch has limits, from item 0; the rest keep their
// values, also past the array's size when the switch has more limits.
TEST(SwitchLimitCopy, CopiesTheSwitchsLimitsFromItemZero) {
  Copy c("SwitchFloatX3", "ArrayFLOATX6",
         {"s.limit_1 = 1.5", "s.limit_2 = -2.25", "s.limit_4 = 8", "a.Item0 = 9", "a.Item1 = 9", "a.Item2 = 9",
          "a.Item3 = 9", "a.Item5 = 9"});
  c.t.call("c", "copy");
  EXPECT_EQ(c.floats(6), (std::vector<f32>{1.5f, -2.25f, kNoLimit, 9.0f, kNoLimit, 9.0f}));

  Copy past("SwitchFloatX4", "ArrayFLOATX2", {"s.limit_1 = 1", "s.limit_2 = 2", "s.limit_3 = 3", "a.Item2 = 7"});
  past.t.call("c", "copy");
  EXPECT_EQ(past.floats(4), (std::vector<f32>{1.0f, 2.0f, 7.0f, kNoLimit}));
}

// An integer array stores each limit plus 0.5, truncated toward zero.
TEST(SwitchLimitCopy, AnIntegerArrayRoundsTheLimitsItsWay) {
  Copy c("SwitchIntX6", "ArrayINTX6",
         {"s.limit_1 = 1.4", "s.limit_2 = 1.5", "s.limit_3 = -1.5", "s.limit_4 = -0.4", "s.limit_5 = 2.6",
          "s.limit_6 = 100"});
  c.t.call("c", "copy");
  EXPECT_EQ(c.ints(6), (std::vector<s64>{1, 2, -1, 0, 3, 100}));
}

// At the table's reset it copies when autoCopy is set (the default), also
// when it comes before the array, whose own reset puts back its initial
// items; without autoCopy "copy" still works.
TEST(SwitchLimitCopy, CopiesAtResetWhenAutoCopyIsSet) {
  for (const auto& [autoCopy, copyFirst] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
    SCOPED_TRACE(std::to_string(autoCopy) + (copyFirst ? " before the array" : " after the array"));
    std::vector<std::string> lines = {"s.limit_1 = 4", "s.limit_2 = 5", "a.Item0 = 1", "a.Item1 = 1"};
    if (!autoCopy) lines.push_back("c.autoCopy = False");
    Copy c("SwitchVOIDX2", "ArrayFLOATX3", lines, copyFirst);
    c.t.engine().Reset();
    const std::vector<f32> copied = {4.0f, 5.0f, kNoLimit};
    EXPECT_EQ(c.floats(3), autoCopy ? copied : (std::vector<f32>{1.0f, 1.0f, kNoLimit}));
    c.t.call("c", "copy");
    EXPECT_EQ(c.floats(3), (std::vector<f32>{4.0f, 5.0f, kNoLimit}));
  }
}

// Without a switch or an array nothing is copied, at reset or on request;
// building the table says so.
TEST(SwitchLimitCopy, MissingReferencesDoNothingAndAreReported) {
  for (const char* missing : {"switch", "array"}) {
    SCOPED_TRACE(missing);
    rvtest::LogCapture log(log_selection);
    Copy c("SwitchFloatX2", "ArrayFLOATX2", {"s.limit_1 = 4", "a.Item0 = 1", std::string("c.") + missing + " = None"});
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(std::string("\"") + missing + "\""), std::string::npos) << log.messages[0];
    c.t.engine().Reset();
    c.t.call("c", "copy");
    EXPECT_EQ(c.floats(2), (std::vector<f32>{1.0f, kNoLimit}));
  }
}

// The references of the three classes and their other properties ride the
// saved state: a state loaded into a table whose objects point elsewhere
// (or nowhere) brings them back.
TEST(SelectionObjects, SavedStateKeepsTheirReferences) {
  const std::vector<std::string> types = {"SemiAutomaticCircularSwitchControllOverABooleanField",
                                          "WeightedChoice",
                                          "SetupArrayFromSwitchForPravix",
                                          "BooleanFieldX4",
                                          "IntNumber",
                                          "ArrayFLOATX3",
                                          "ArrayINTX3",
                                          "SwitchFloatX2"};
  const std::vector<std::string> lines = {
      "p = obj(0, \"p\")",        "w = obj(1, \"w\")",       "c = obj(2, \"c\")",      "f = obj(3, \"f\")",
      "n = obj(4, \"n\")",        "wf = obj(5, \"wf\")",     "wm = obj(6, \"wm\")",    "s = obj(7, \"s\")",
      "p.filed = f",              "p.pointer = n",           "p.selectableValue = True", "w.field = wf",
      "w.memory = wm",            "w.memoryLength = 2",      "c.switch = s",           "c.array = wm",
      "c.autoCopy = False"};
  LogicFixture saved(types, lines);
  ASSERT_TRUE(saved.ok());
  const std::vector<u8> state = saved.save();

  LogicFixture loaded(types, lines);
  ASSERT_TRUE(loaded.ok());
  auto* p = loaded.as<SemiAutomaticCircularSwitchControllOverABooleanField>("p");
  auto* w = loaded.as<WeightedChoice>("w");
  auto* c = loaded.as<SetupArrayFromSwitchForPravix>("c");
  p->Setfiled(nullptr);
  p->Setpointer(nullptr);
  p->SetselectableValue(false);
  w->Setfield(loaded.as<ArrayBase>("wm"));
  w->Setmemory(nullptr);
  w->SetmemoryLength(0);
  c->Setswitch(nullptr);
  c->Setarray(loaded.as<ArrayBase>("wf"));
  c->SetautoCopy(true);
  ASSERT_TRUE(loaded.load(state));

  EXPECT_EQ(*p->Getfiled(), loaded.obj("f"));
  EXPECT_EQ(*p->Getpointer(), loaded.obj("n"));
  EXPECT_TRUE(*p->GetselectableValue());
  EXPECT_EQ(*w->Getfield(), loaded.obj("wf"));
  EXPECT_EQ(*w->Getmemory(), loaded.obj("wm"));
  EXPECT_EQ(*w->GetmemoryLength(), 2);
  EXPECT_EQ(*c->Getswitch(), loaded.obj("s"));
  EXPECT_EQ(*c->Getarray(), loaded.obj("wm"));
  EXPECT_FALSE(*c->GetautoCopy());
}

}  // namespace
