// The pointer controller over a row of flags: steps with their wraps, the
// pointer's "None", the random jumps against the engine's generator, the
// signal order with one candidate and with none, a ranged pointer that
// clamps, and missing references.
#include "Logic/FlagPointer.h"

#include "Logic/BooleanField.h"
#include "Logic/SelectionLog.h"

#include "support/LogCapture.h"
#include "support/LogicFixture.h"

#include "Values/Number.h"

#include "rv/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using rvtest::LogicFixture;

namespace {

using Log = std::vector<std::string>;
using Controller = SemiAutomaticCircularSwitchControllOverABooleanField;

// A controller "c" over a BooleanField "f" of that size and flags, with
// an IntNumber "p" (or another number class) holding the pointer.
struct Pointer {
  Pointer(s32 size, s32 flags, bool selectable, const std::string& pointer,
          const std::string& numberClass = "IntNumber", const std::vector<std::string>& extra = {})
      : t({"SemiAutomaticCircularSwitchControllOverABooleanField", "BooleanFieldX" + std::to_string(size),
           numberClass},
          lines(flags, selectable, pointer, extra)) {
    EXPECT_TRUE(t.ok());
  }
  static std::vector<std::string> lines(s32 flags, bool selectable, const std::string& pointer,
                                        const std::vector<std::string>& extra) {
    std::vector<std::string> out = {"c = obj(0, \"c\")",
                                    "f = obj(1, \"f\")",
                                    "p = obj(2, \"p\")",
                                    "c.filed = f",
                                    "c.pointer = p",
                                    std::string("c.selectableValue = ") + (selectable ? "True" : "False"),
                                    "f.Field = " + std::to_string(flags),
                                    "p.Number = " + pointer};
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }
  s64 number() { return *t.as<IntNumber>("p")->GetNumber(); }
  // Runs the slot; the pointer afterwards.
  s64 step(const std::string& slot) {
    t.call("c", slot);
    return number();
  }

  LogicFixture t;
};

// Steps over a row of five flags from a starting pointer: each slot's
// result in turn.
TEST(FlagPointer, StepsToTheNextSelectableFlagAndWraps) {
  struct Case {
    s32 flags;
    bool selectable;
    const char* start;
    std::vector<std::pair<std::string, s64>> steps;
  };
  const std::vector<Case> cases = {
      // Candidates 1, 2, 4.
      {0b10110, true, "2", {{"setNext", 4}, {"setNext", 1}, {"setPrev", 4}, {"setPrev", 2}, {"setPrev", 1}}},
      // From a flag that is off.
      {0b10110, true, "3", {{"setNext", 4}}},
      {0b10110, true, "3", {{"setPrev", 2}}},
      // Past either end of the row.
      {0b10110, true, "9", {{"setNext", 1}}},
      {0b10110, true, "-7", {{"setPrev", 4}}},
      {0b10110, true, "-7", {{"setNext", 1}}},
      // The flags that are off: candidates 0 and 3; "None" counts as 0.
      {0b10110, false, "None", {{"setNext", 3}}},
      {0b10110, false, "None", {{"setPrev", 3}}},
      // Only the low 32 bits of the pointer count: 2^32 + 1 is 1.
      {0b10110, true, "4294967297", {{"setNext", 2}}},
      {0b10110, true, "4294967297", {{"setPrev", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " from " + c.start);
    Pointer p(5, c.flags, c.selectable, c.start);
    for (const auto& [slot, expected] : c.steps) EXPECT_EQ(p.step(slot), expected) << slot;
  }
}

// setRandom picks candidate getU32(n - 1) of the engine's own generator;
// setDifferentRandom draws again while it hits the pointer, so it never
// stays and with two candidates always takes the other one.
TEST(FlagPointer, RandomJumpsDrawFromTheEngineGenerator) {
  Pointer p(8, 0b10110101, true, "0");
  const std::vector<s64> candidates = {0, 2, 4, 5, 7};
  p.t.engine().SetRandomSeed(4321);
  Rv::GoodRandom expected = p.t.engine().GetRandom();
  const u32 globalBefore = Rv::goodRandom.z1();
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(p.step("setRandom"), candidates[expected.getU32(4)]) << i;
  }
  std::set<s64> seen;
  for (int i = 0; i < 200; ++i) {
    const s64 before = p.number();
    const s64 now = p.step("setDifferentRandom");
    EXPECT_NE(now, before) << i;
    seen.insert(now);
  }
  EXPECT_EQ(seen, std::set<s64>(candidates.begin(), candidates.end()));
  EXPECT_EQ(Rv::goodRandom.z1(), globalBefore) << "the global generator is not the one to draw from";

  Pointer two(5, 0b10010, true, "4");
  for (int i = 0; i < 50; ++i) {
    two.t.call("c", "setDifferentRandom");
    EXPECT_EQ(two.number(), 1);
    two.t.as<IntNumber>("p")->SetNumber(4);
  }
}

// One candidate: "cantStep" first, then the number's own signals from its
// set, then "pointerValue" with the number; every slot still sets it.
// None: "allCasesClosed" alone, and the number stays silent.
TEST(FlagPointer, OneCandidateStillSetsTheNumberAndNoneLeavesItAlone) {
  struct Case {
    s32 flags;
    const char* start;
    Log log;
  };
  const std::vector<Case> cases = {
      {0b00100, "1", {"c.cantStep", "p.old(1)", "p.setted(2)", "p.changed(2)", "c.pointerValue(2)"}},
      {0b00100, "2", {"c.cantStep", "p.setted(2)", "c.pointerValue(2)"}},
      {0b00100, "None", {"c.cantStep", "p.setted(2)", "p.changed(2)", "c.pointerValue(2)"}},
      {0b00000, "1", {"c.allCasesClosed"}},
  };
  for (const Case& c : cases) {
    for (const char* slot : {"setRandom", "setDifferentRandom", "setNext", "setPrev"}) {
      SCOPED_TRACE(std::to_string(c.flags) + " from " + c.start + " by " + slot);
      Pointer p(5, c.flags, true, c.start);
      p.t.watch("c");
      p.t.watch("p", {"old", "setted", "changed"});
      p.t.call("c", slot);
      EXPECT_EQ(p.t.take(), c.log);
    }
  }
  // selectableValue false over a row that is all on: no candidate either.
  Pointer p(3, 0b111, false, "1");
  p.t.watch("c");
  p.t.watch("p");
  p.t.call("c", "setNext");
  EXPECT_EQ(p.t.take(), (Log{"c.allCasesClosed"}));
  EXPECT_EQ(p.number(), 1);
}

// A listener of "cantStep" that runs the controller again over a row it
// has just emptied: the outer slot still sets the candidate it found.
TEST(FlagPointer, AListenerThatStepsAgainInsideCantStep) {
  Pointer p(5, 0b01000, true, "0");
  p.t.watch("c", {"cantStep", "allCasesClosed", "pointerValue"});
  bool once = false;
  p.t.recorder().onEvent = [&](const std::string& entry) {
    if (entry != "c.cantStep" || once) return;
    once = true;
    p.t.as<BooleanField>("f")->SetField(0);
    p.t.call("c", "setNext");
  };
  p.t.call("c", "setNext");
  EXPECT_EQ(p.t.take(), (Log{"c.cantStep", "c.allCasesClosed", "c.pointerValue(3)"}));
  EXPECT_EQ(p.number(), 3);
}

// A ranged number clamps what it is set to: "pointerValue" carries the
// clamped number, read after the set.
TEST(FlagPointer, PointerValueCarriesTheClampedNumber) {
  Pointer p(5, 0b10000, true, "1", "IntRangedNumber", {"p.Min = 0", "p.Max = 2"});
  p.t.watch("c", {"pointerValue"});
  p.t.watch("p", {"overflow"});
  p.t.call("c", "setNext");
  EXPECT_EQ(p.t.take(), (Log{"p.overflow", "c.pointerValue(2)"}));
  EXPECT_EQ(p.number(), 2);
}

// Without a row or a pointer the slots do nothing; building the table says
// so.
TEST(FlagPointer, MissingReferencesDoNothingAndAreReported) {
  for (const char* missing : {"filed", "pointer"}) {
    SCOPED_TRACE(missing);
    rvtest::LogCapture log(log_selection);
    Pointer p(5, 0b10110, true, "2", "IntNumber", {std::string("c.") + missing + " = None"});
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(std::string("\"") + missing + "\""), std::string::npos) << log.messages[0];
    p.t.watch("c");
    p.t.watch("p");
    for (const char* slot : {"setRandom", "setDifferentRandom", "setNext", "setPrev"}) p.t.call("c", slot);
    EXPECT_EQ(p.t.take(), Log{});
    EXPECT_EQ(p.number(), 2);
  }
}

}  // namespace
