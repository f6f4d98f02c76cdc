#pragma once
// Generated tables for the route tests: a mechanism "m" (150 states) whose
// state i plays clip "c<i>" of an animation made for the slots (one clip
// per slot, of the slot's time, end to end), and a resolver "r" (128
// slots) over it whose slot i goes from the slot's start state to its end
// state (a state left out of the skeleton when it is unset). Further lines
// add objects of the type table's later classes.
#include "Sensors/MechanicsResolver.h"
#include "Sensors/MechanicsRoutes.h"

#include "support/TableDoubles.h"

#include "lib/RvaWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace routetest {

inline constexpr s64 kUnset = SemiAbstractResolver_::kUnset;

struct Slot {
  s64 start;
  s64 end;
  f32 time;  // seconds of the slot's clip
};

// Type indices 0 MechanicsBaseX150, 1 SemiAbstractResolver_X128, 2
// SpecialSolutionX2, 3 IntNumber, 4 ArrayFLOATX8, 5 SpecialSolution.
inline const std::vector<std::string> kClasses = {"MechanicsBaseX150", "SemiAbstractResolver_X128", "SpecialSolutionX2",
                                                  "IntNumber", "ArrayFLOATX8", "SpecialSolution"};

inline std::string slotAnimation(const std::vector<Slot>& slots) {
  RvTools::RvaAnimation a;
  f32 at = 0.0f;
  for (size_t i = 0; i < slots.size(); ++i) {
    a.addClip("c" + std::to_string(i), at, at + slots[i].time);
    at += slots[i].time;
  }
  a.length = at > 0.0f ? at : 1.0f;
  a.rate = 1.0f;
  a.addNode(0, 0, RvTools::RvaChannel::linearFloat({{0.0f, 0.0f}, {a.length, 1.0f}}));
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(a, bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

inline std::string slotLines(const std::vector<Slot>& slots) {
  std::string lines = "m = obj(0, \"m\")\nm.Animation = \"slots.rva\"\nr = obj(1, \"r\")\nr.mechanics = m\n";
  for (size_t i = 0; i < slots.size(); ++i) {
    const std::string n = std::to_string(i);
    lines += "m.clip" + n + " = \"c" + n + "\"\n";
    if (slots[i].start != kUnset) lines += "r.possibility_" + n + "_START_state = " + std::to_string(slots[i].start) + "\n";
    if (slots[i].end != kUnset) lines += "r.possibility_" + n + "_END_state = " + std::to_string(slots[i].end) + "\n";
  }
  return lines;
}

class RouteTable {
 public:
  explicit RouteTable(const std::vector<Slot>& slots, const std::string& lines = std::string()) {
    t.addToy("toy");
    EXPECT_TRUE(t.addAnimation("slots.rva", slotAnimation(slots)));
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(kClasses, slotLines(slots) + lines)));
    m = t.object<MechanicsBase>("m");
    r = t.object<SemiAbstractResolver_>("r");
    t.initialize();
  }

  Solution* solution() const { return r ? *r->GetspecialSolution() : nullptr; }

  rvtest::TestTable t;
  MechanicsBase* m = nullptr;
  SemiAbstractResolver_* r = nullptr;
};

}  // namespace routetest
