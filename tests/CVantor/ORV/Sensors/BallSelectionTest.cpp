// Ball selection: ball sets split into ball numbers, and the highest (or
// farthest) ball of a set chosen from the balls' physics positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Physics/PhysicsBall.h"
#include "Sensors/BallSelection.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

namespace {

using Strings = std::vector<std::string>;

// Balls 0 to 2 (none with number 3 or more) without gravity, the objects
// "split" (Bits2Balls) and "top" (BallSelector), both recorded.
struct SelectionTable {
  // The model and the shadow node are added before the script is parsed and the table initialized,
  // and each ball names the model as its geometry. In the script 0 is Ball, 1 is Bits2Balls and 2
  // is BallSelector, following the class list.
  SelectionTable() {
    t.addBallModel("steel", {});
    t.addNode("default_shadow", Rv::Point3_float(0.0f, 0.0f, 0.0f));
    std::string skeleton;
    for (int n = 0; n < 3; ++n) {
      const std::string id = "b" + std::to_string(n);
      skeleton += id + " = obj(0, \"Ball " + std::to_string(n) + "\")\n" + id + ".index = " + std::to_string(n) + "\n" +
                  id + ".Geometry = \"steel\"\n";
    }
    skeleton += "s = obj(1, \"split\")\nb = obj(2, \"top\")\n";
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"Ball", "Bits2Balls", "BallSelector"}, skeleton)));
    recorder = rvtest::SignalRecorder::Add(t);
    split = t.object<Bits2Balls>("split");
    top = t.object<BallSelector>("top");
    recorder->Watch(split);
    recorder->Watch(top);
    t.scene().setGravity(Rv::Vector3_float(0.0f, 0.0f, 0.0f));
    t.initialize();
  }

  // The balls at rest at these positions, held there by a physics step.
  void place(const std::vector<Rv::Point3_float>& positions) {
    for (size_t n = 0; n < positions.size(); ++n) {
      Physics::Ball* b = t.physicsBall(static_cast<s32>(n));
      ASSERT_NE(b, nullptr) << n;
      b->m_position = positions[n];
      b->m_velocity = Rv::Vector3_float();
      b->m_angularVelocity = Rv::Vector3_float();
    }
    // The step runs with zero speed and no gravity, so the balls should not move. The loop below
    // makes sure of it, as a shifted ball could change which one is chosen.
    t.frame();
    for (size_t n = 0; n < positions.size(); ++n) {
      ASSERT_EQ(t.physicsBall(static_cast<s32>(n))->m_position.y, positions[n].y) << n;
    }
  }

  Strings call(VTTarget* object, const char* slot, s64 value) {
    // Throws away what earlier calls left in the recorder, so the result holds this call's signals
    // alone.
    recorder->Take();
    rvtest::TestTable::call(object, slot, value);
    return recorder->Take();
  }

  rvtest::TestTable t;
  rvtest::SignalRecorder* recorder = nullptr;
  Bits2Balls* split = nullptr;
  BallSelector* top = nullptr;
};

}  // namespace

// 10 is binary 1010, so balls 1 and 3 are sent, in rising order. The first signal follows the
// first ball directly, and the count comes last. Bits from 32 upward are ignored: 0x700000000 sets
// only such bits and is reported as empty.
TEST(Bits2Balls, SplitsTheLow32BitsIntoBalls) {
  struct Case {
    s64 bits;
    Strings signals;
  };
  const Case cases[] = {
      {10, {"split.balls(1)", "split.first(1)", "split.balls(3)", "split.count(2)"}},
      {0, {"split.count(0)", "split.empty"}},
      {s64(0x700000000), {"split.count(0)", "split.empty"}},
      // Ball 31 as a bag delivers it: sign-extended.
      {s64(s32(0x80000001u)), {"split.balls(0)", "split.first(0)", "split.balls(31)", "split.count(2)"}},
      {s64(0x100000004), {"split.balls(2)", "split.first(2)", "split.count(1)"}},
  };
  SelectionTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(table.call(table.split, "bits", c.bits), c.signals);
  }
  // Every ball once.
  const Strings all = table.call(table.split, "bits", s64(-1));
  // 32 ball signals, one first and one count make 34. The first signal takes index 1, so ball n
  // stands at n + 1 from ball 1 on, ball 31 at 32 and the count at 33.
  ASSERT_EQ(all.size(), 34u);
  EXPECT_EQ(all[1], "split.first(0)");
  EXPECT_EQ(all[32], "split.balls(31)");
  EXPECT_EQ(all[33], "split.count(32)");
}

// A mask of 6 means balls 1 and 2, whose heights 0.05 and 0.20 make ball 2 the top one. Only a
// value of zero gives noBall. A value that is not zero but names no ball of the table, such as
// 0x300000000 or 0x40000020, gives topBall(-1).
TEST(BallSelector, ChoosesTheBallWithTheGreatestCoordinate) {
  struct Case {
    const char* slot;
    s64 bits;
    Strings signals;
  };
  // Ball 0 highest (y), ball 2 farthest (z), ball 1 lowest and nearest.
  const Case cases[] = {
      {"getTopBallfromBits", 7, {"top.topBall(0)"}},
      {"getTopBallfromBitsBy_Y", 7, {"top.topBall(0)"}},
      {"getTopBallfromBitsBy_Y", 6, {"top.topBall(2)"}},
      {"getTopBallfromBitsBy_Z", 7, {"top.topBall(2)"}},
      {"getTopBallfromBitsBy_Z", 3, {"top.topBall(0)"}},
      {"getTopBallfromBitsBy_Y", 2, {"top.topBall(1)"}},
      {"getTopBallfromBits", 0, {"top.noBall"}},
      {"getTopBallfromBitsBy_Z", 0, {"top.noBall"}},
      {"getTopBallfromBits", s64(0x300000000), {"top.topBall(-1)"}},
      // Balls 5 and 30 are not in the table: skipped.
      {"getTopBallfromBits", 0x21, {"top.topBall(0)"}},
      {"getTopBallfromBitsBy_Z", 0x40000002, {"top.topBall(1)"}},
      {"getTopBallfromBits", 0x40000020, {"top.topBall(-1)"}},
  };
  SelectionTable table;
  // The positions are set once for all cases, since choosing a ball moves none of them.
  table.place({{0.0f, 0.30f, 0.10f}, {0.5f, 0.05f, -0.20f}, {-0.5f, 0.20f, 0.40f}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + " " + std::to_string(c.bits));
    EXPECT_EQ(table.call(table.top, c.slot, c.bits), c.signals);
  }
}

TEST(BallSelector, ATieGoesToTheLowerBallNumber) {
  SelectionTable table;
  // Balls 1 and 2 share both height and depth, and ball 0 is lower and nearer. The expected 1 is
  // therefore the lowest number among the tied balls, not simply the lowest in the set.
  table.place({{0.0f, 0.1f, 0.0f}, {0.5f, 0.25f, 0.3f}, {-0.5f, 0.25f, 0.3f}});
  EXPECT_EQ(table.call(table.top, "getTopBallfromBitsBy_Y", 7), Strings{"top.topBall(1)"});
  EXPECT_EQ(table.call(table.top, "getTopBallfromBitsBy_Z", 6), Strings{"top.topBall(1)"});
}
