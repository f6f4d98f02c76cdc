// The display clearer: both arms up clear the interfaces at the top of the
// list that allow a user clear.
#include "DotMatrix/DotMatrixClearer.h"

#include "support/DotMatrixDoubles.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

using Log = std::vector<std::string>;

// Probe `id` at the priority; `flags` holds 'u' (userClearAllowed), 's'
// (stopProcess) and 'l' (leaves the list when cleared).
std::string probe(const std::string& id, int priority, const std::string& flags) {
  // The first argument of obj is a position in the type list given to build, so 0 makes a
  // DisplayProbe here and the 1 in Rig makes the DotMatrixClearer. Reordering that list changes
  // what the lines create.
  std::string s = id + " = obj(0, \"" + id + "\")\n" + id + ".Priority = " + std::to_string(priority) + "\n";
  s += id + ".userClearAllowed = " + (flags.find('u') != std::string::npos ? "True" : "False") + "\n";
  s += id + ".stopProcess = " + (flags.find('s') != std::string::npos ? "True" : "False") + "\n";
  if (flags.find('l') != std::string::npos) s += id + ".leaves = True\n";
  return s;
}

struct Rig {
  explicit Rig(const std::string& lines) {
    ok = table.build({"DisplayProbe", "DotMatrixClearer"}, "C = obj(1, \"C\")\n" + lines);
    VTTypeManager::Iterator it = table.GetTypeManager().GetIterator(Rv::PureString("DisplayProbe"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) static_cast<DMInterfaceBase*>(object)->On();
    // Switching the probes on may already have logged something, so the log starts empty for the
    // test's own calls.
    DisplayTable::log().clear();
  }
  DotMatrixClearer& clearer() { return *table.as<DotMatrixClearer>("C"); }
  // The log is reached through a static call rather than through this table, so it is emptied
  // after the copy. Each check then sees only what happened since the previous one.
  Log take() {
    Log log = DisplayTable::log();
    DisplayTable::log().clear();
    return log;
  }
  DisplayTable table;
  bool ok = false;
};

TEST(DotMatrixClearer, BothArmsUpClear) {
  // Without 'l' the probe stays listed after a clear, which lets the same A be cleared again by
  // later steps.
  Rig rig(probe("A", 50, "us"));
  ASSERT_TRUE(rig.ok);
  DotMatrixClearer& c = rig.clearer();
  struct Step {
    void (DotMatrixClearer::*slot)();
    bool clears;
  };
  // A clear comes only from an up event that finds the other arm up already. Arm 1 alone does
  // nothing, arm 2 then clears, and a down event never does.
  const Step steps[] = {
      {&DotMatrixClearer::SlotHandlerarm_1_up, false},   {&DotMatrixClearer::SlotHandlerarm_2_up, true},
      {&DotMatrixClearer::SlotHandlerarm_2_down, false}, {&DotMatrixClearer::SlotHandlerarm_1_down, false},
      {&DotMatrixClearer::SlotHandlerarm_2_up, false},   // arm 1 is down
      {&DotMatrixClearer::SlotHandlerarm_1_up, true},    // pressed again while arm 2 is up
      {&DotMatrixClearer::SlotHandlerarm_1_down, false}, {&DotMatrixClearer::SlotHandlerarm_1_up, true},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    (c.*step.slot)();
    EXPECT_EQ(rig.take(), step.clears ? Log{"A.clear"} : Log{});
  }
  // The last step leaves both arms up, so Reset starts from a used object rather than a fresh one.
  c.Reset();
  EXPECT_FALSE(*c.GetState1());
  EXPECT_FALSE(*c.GetState2());
}

TEST(DotMatrixClearer, TheWalkStopsAtUnclearableAndStoppingInterfaces) {
  struct Case {
    const char* name;
    std::string lines;
    bool ignoreUnclearable;
    Log cleared;
  };
  // In the third case A is cleared, but its stopProcess keeps the walk from reaching B. In the
  // fourth the flag lets the walk pass A's missing permission, yet not its stopProcess, so the log
  // stays empty.
  const Case cases[] = {
      {"an unclearable top protects those below", probe("A", 50, "") + probe("B", 30, "u"), false, {}},
      {"unless the flag is set", probe("A", 50, "") + probe("B", 30, "u"), true, {"B.clear"}},
      {"a stopping interface ends the walk", probe("A", 50, "us") + probe("B", 30, "u"), false, {"A.clear"}},
      {"an unclearable stopping one too, with the flag", probe("A", 50, "s") + probe("B", 30, "u"), true, {}},
      {"interfaces that let the others through are all cleared",
       probe("A", 50, "ul") + probe("B", 30, "ul") + probe("D", 10, "u"), false, {"A.clear", "B.clear", "D.clear"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing can shorten the list and the flag stays set, so a shared rig would carry one case
    // into the next.
    Rig rig(c.lines);
    ASSERT_TRUE(rig.ok);
    rig.clearer().Setignore_unclearable_background_interfaces(c.ignoreUnclearable);
    rig.clearer().SlotHandlerclear();
    EXPECT_EQ(rig.take(), c.cleared);
  }
  // With only the clearer in the table there is no interface to look at, and the slot has to cope
  // with an empty list.
  Rig empty("");
  empty.clearer().SlotHandlerclear();
  EXPECT_EQ(empty.take(), Log{});
}

}  // namespace
