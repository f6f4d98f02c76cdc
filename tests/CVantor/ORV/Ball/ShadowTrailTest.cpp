// The shadow box, the vapour trail and the last-launched record.
#include "Ball/DebugLastLaunched.h"
#include "Ball/ShadowBox.h"
#include "Ball/VapourTrail.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <string>

using Rv::Point3_float;
using rvtest::makeSkeleton;
using rvtest::BallProbe;
using rvtest::TestTable;

namespace {

struct Table {
  TestTable t;
  BallProbe* probe = nullptr;
  explicit Table(const std::string& lines, u32 arcadeFlags = 0) {
    // Set before the parse and initialize, so that the objects find the flags in place when they
    // start.
    t.hostArcadeFlags = arcadeFlags;
    t.addBallModel("steel", {"spark", "trail"});
    t.addNode("default_shadow", Point3_float(0.0f, 0.25f, 0.0f));
    t.addNode("ramp_level", Point3_float(3.0f, 0.4f, -1.0f));
    // The list position is the first argument of obj(): 1 is ShadowBox, 2 the trail and 3 the
    // last-launched record. The script name of the trail is "VapourTail", while its C++ class is
    // VapourTrail.
    EXPECT_TRUE(t.parse(makeSkeleton({"Ball", "ShadowBox", "VapourTail", "DebugLastLaunched", "BallProbe"},
                                     "b0 = obj(0, \"Ball 0\")\nb0.Geometry = \"steel\"\n"
                                     "b1 = obj(0, \"Ball 1\")\nb1.Geometry = \"steel\"\n"
                                     "b1.defaultShadowLevel = \"\"\n"
                                     "p = obj(4, \"probe\")\n" +
                                         lines)));
    t.initialize();
    probe = t.object<BallProbe>("probe");
  }
  // Emitter 1 is "trail", the second name given to addBallModel; emitter 0 is "spark".
  f32 trailThreshold(s32 n) { return t.physicsBall(n)->m_speedEmitters[1].threshold; }
};

}  // namespace

TEST(ShadowBox, MovesTheShadowPlaneAndBack) {
  Table table("s = obj(1, \"ramp\")\ns.geometry = \"ramp_level\"\n");
  auto* box = table.t.object<ShadowBox>("ramp");
  for (s64 n : {0, 1}) TestTable::call(box, "setShadowLevel", n);
  // The shadow height is the y of the box's node; its x and z play no part.
  EXPECT_FLOAT_EQ(table.t.physicsBall(0)->m_shadowHeight, 0.4f);
  EXPECT_FLOAT_EQ(table.t.physicsBall(1)->m_shadowHeight, 0.4f);
  // Number 2 names no ball and has to pass without effect.
  for (s64 n : {0, 1, 2}) TestTable::call(box, "resetShadowLevel", n);
  EXPECT_FLOAT_EQ(table.t.physicsBall(0)->m_shadowHeight, 0.25f);
  // Without a default level the ball keeps the last height, across resets.
  EXPECT_FLOAT_EQ(table.t.physicsBall(1)->m_shadowHeight, 0.4f);
  table.t.Reset();
  EXPECT_FLOAT_EQ(table.t.physicsBall(1)->m_shadowHeight, 0.4f);
}

TEST(VapourTrail, TrailsFollowTheChosenBallsAndTheSetting) {
  Table table("v = obj(2, \"trail\")\nv.fxname = \"trail\"\nv.thresholdVelocity = 0.5\n"
              "n = obj(2, \"none\")\nn.fxname = \"smoke\"\n");
  auto* trail = table.t.object<VapourTrail>("trail");
  // 1000 is the threshold of a trail that is off; one that is on has the thresholdVelocity of the
  // script, 0.5.
  EXPECT_FLOAT_EQ(table.trailThreshold(0), 1000.0f);
  TestTable::call(trail, "applyToBall", s64(1));
  // Bit 1 stands for ball 1. The choice is kept even while the setting is off.
  EXPECT_EQ(*trail->GetStates(), 2);
  EXPECT_FLOAT_EQ(table.trailThreshold(1), 1000.0f);  // the trail setting is off
  table.t.hostArcadeFlags = 3;
  // The changed flags are picked up by a frame. Once they are on, applyToBall and removeFromBall
  // change the threshold at once.
  table.t.frame();
  EXPECT_FLOAT_EQ(table.trailThreshold(1), 0.5f);
  EXPECT_FLOAT_EQ(table.trailThreshold(0), 1000.0f);
  TestTable::call(trail, "removeFromBall", s64(1));
  EXPECT_EQ(*trail->GetStates(), 0);
  EXPECT_FLOAT_EQ(table.trailThreshold(1), 1000.0f);
  TestTable::call(trail, "applyToBall", s64(0x100000000ll));  // ball 0
  EXPECT_FLOAT_EQ(table.trailThreshold(0), 0.5f);
  // The other emitter of the model is no trail; balls beyond 31 have no bit.
  EXPECT_FLOAT_EQ(table.t.physicsBall(0)->m_speedEmitters[0].threshold, 1e15f);
  TestTable::call(trail, "applyToBall", s64(40));
  // Only ball 0 is in the mask; 40 taken modulo 32 would have added bit 8 and given 257.
  EXPECT_EQ(*trail->GetStates(), 1);
  table.t.Reset();
  EXPECT_EQ(*trail->GetStates(), 0);
  // The reset turns the trail off through the cleared mask, as the setting is still on.
  EXPECT_FLOAT_EQ(table.trailThreshold(0), 1000.0f);
}

TEST(DebugLastLaunched, EachEngineKeepsItsOwnNumber) {
  const char lines[] = "d = obj(3, \"last\")\ne = obj(3, \"again\")\n";
  Table left(lines);
  Table right(lines);
  // The left table sets through "last" and reads through "again", which shows that the objects of
  // one engine share the number.
  TestTable::connect(left.t.object<VTTarget>("again"), "ball", left.probe, "s64");
  TestTable::connect(right.t.object<VTTarget>("last"), "ball", right.probe, "s64");
  TestTable::call(left.t.object<VTTarget>("last"), "setLast", s64(2));
  TestTable::call(left.t.object<VTTarget>("again"), "get");
  // Nothing was set in the right engine yet, so it reports 0 and not the 2 of the left one.
  TestTable::call(right.t.object<VTTarget>("last"), "get");
  // 2^32 + 3 is cut to its low 32 bits, 3; the -5 below keeps its sign.
  TestTable::call(right.t.object<VTTarget>("last"), "setLast", s64(0x100000002ll) + 1);
  TestTable::call(right.t.object<VTTarget>("last"), "get");
  TestTable::call(left.t.object<VTTarget>("last"), "setLast", s64(-5));
  TestTable::call(left.t.object<VTTarget>("again"), "get");
  EXPECT_EQ(left.probe->s64s, (std::vector<s64>{2, -5}));
  EXPECT_EQ(right.probe->s64s, (std::vector<s64>{0, 3}));
}
