// The speed keeper and the ball speed informers.
#include "Ball/BallSpeedInformers.h"
#include "Ball/WackySpeedKeeper.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Rv::Vector3_float;
using rvtest::makeSkeleton;
using rvtest::BallProbe;
using rvtest::TestTable;

namespace {

// Checks how attached balls are pulled back into a speed band and how two informers answer a
// request with a ball's speed. The fixture builds two balls, a keeper and a probe from skeleton
// text; a test attaches balls by number, writes their velocities directly and runs the keeper's
// queue once per pass. The keeper's list of balls decides whether it is processed at all, so
// attaching, detaching, resetting and loading are each checked against both the list and the
// enabled state.
struct Table {
  TestTable t;
  WackySpeedKeeper* keeper = nullptr;
  BallProbe* probe = nullptr;
  explicit Table(const std::string& lines = "") {
    t.addBallModel("steel", {});
    Rv::Matrix_float scaled;
    // The rail's x axis points along world z with length 2 instead of 1, so a test can tell
    // whether the directional speed is scaled by the axis.
    scaled.setColumn(0, Vector3_float(0.0f, 0.0f, 2.0f));
    t.addNode("rail", scaled);
    EXPECT_TRUE(t.parse(makeSkeleton({"Ball", "WackySpeedKeeper", "BallInformator", "DirectionalSpeed", "BallProbe"},
                                     "b0 = obj(0, \"Ball 0\")\nb0.Geometry = \"steel\"\n"
                                     "b1 = obj(0, \"Ball 1\")\nb1.Geometry = \"steel\"\n"
                                     "k = obj(1, \"keeper\")\np = obj(4, \"probe\")\n" +
                                         lines)));
    t.initialize();
    keeper = t.object<WackySpeedKeeper>("keeper");
    probe = t.object<BallProbe>("probe");
  }
  // One pass of the keeper's queue.
  void process() { t.ProcessQueue(kVTProcessInterpolators, 1.0f / 60.0f); }
  Physics::Ball& ball(s32 n, const Vector3_float& velocity) {
    Physics::Ball& b = *t.physicsBall(n);
    b.m_velocity = velocity;
    return b;
  }
};

void expectNear(const Vector3_float& a, const Vector3_float& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

}  // namespace

TEST(WackySpeedKeeper, BringsBallsOutsideTheBandToTheTargetSpeed) {
  struct Case {
    Vector3_float before, after;
  };
  // A speed of 0.1 is raised to 0.3 and 6 is lowered to 0.3, while 0.2 and 5 stay as they are. A
  // ball at rest has no direction to keep and is sent off along (1, 1, 0), which gives 0.3 /
  // sqrt(2) on each axis.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.3f}},
      {{0.0f, 6.0f, 0.0f}, {0.0f, 0.3f, 0.0f}},  // toward speed, not max_speed
      {{0.0f, 0.0f, 0.0f}, {0.3f / std::sqrt(2.0f), 0.3f / std::sqrt(2.0f), 0.0f}},
      {{0.2f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -5.0f}},
      {{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before.x << " " << c.before.y << " " << c.before.z);
    Table table;
    TestTable::call(table.keeper, "attach", s64(1));
    Physics::Ball& b = table.ball(1, c.before);
    table.ball(0, c.before);
    table.process();
    expectNear(b.m_velocity, c.after);
    EXPECT_EQ(table.t.physicsBall(0)->m_velocity, c.before);  // not attached
  }
}

TEST(WackySpeedKeeper, SmoothChangeApproachesTheTargetGeometrically) {
  Table table("k.smooth_change = 0.5\nk.min_speed = 2\n");
  TestTable::call(table.keeper, "attach", s64(0));
  Physics::Ball& b = table.ball(0, Vector3_float(1.0f, 0.0f, 0.0f));
  // With min_speed at 2 the ball stays below the band, so every pass acts on it. Each one keeps
  // half the speed and adds half the target: 0.5 * 1 + 0.5 * 0.3 = 0.65, then 0.325 + 0.15 =
  // 0.475.
  table.process();
  EXPECT_FLOAT_EQ(b.m_velocity.x, 0.65f);
  table.process();
  EXPECT_FLOAT_EQ(b.m_velocity.x, 0.475f);
  // A new speed waits for the reset; a new smooth_change does not.
  table.keeper->Setspeed(1.0f);
  table.process();
  EXPECT_FLOAT_EQ(b.m_velocity.x, 0.475f * 0.5f + 0.15f);
  // The added term of 0.15 was fixed at the last reset, while the kept share is read on each pass.
  // With a share of 0 the ball drops to 0.15 alone; the reset then works out the term anew as (1 -
  // 0) * 1 = 1.
  table.keeper->Setsmooth_change(0.0f);
  table.process();
  EXPECT_FLOAT_EQ(b.m_velocity.x, 0.15f);
  table.t.Reset();
  EXPECT_FLOAT_EQ(table.keeper->GetBlendTerm(), 1.0f);
}

TEST(WackySpeedKeeper, ProcessingRunsExactlyWhileABallIsAttached) {
  Table table;
  WackySpeedKeeper* k = table.keeper;
  TestTable::call(k, "enableProcess");
  EXPECT_FALSE(k->IsEnabled());
  // Attaching does not need an existing ball: the table has only balls 0 and 1, yet number 2 is
  // listed, and only once for two calls.
  TestTable::call(k, "attach", s64(2));
  TestTable::call(k, "attach", s64(2));
  EXPECT_EQ(k->GetBalls()->count(), 1);
  EXPECT_TRUE(k->IsEnabled());
  EXPECT_TRUE(*k->GetprocessEnabled());
  TestTable::call(k, "detach", s64(7));
  EXPECT_TRUE(k->IsEnabled());
  TestTable::call(k, "detach", s64(2));
  EXPECT_TRUE(k->GetBalls()->isEmpty());
  EXPECT_FALSE(k->IsEnabled());

  TestTable::call(k, "attach", s64(0));
  TestTable::call(k, "attach", s64(1));
  // Disabling also empties the list, so enabled and empty cannot occur together.
  TestTable::call(k, "disableProcess");
  EXPECT_TRUE(k->GetBalls()->isEmpty());
  EXPECT_FALSE(*k->GetprocessEnabled());

  // A ball number that names no ball is passed over.
  TestTable::call(k, "attach", s64(5));
  TestTable::call(k, "attach", s64(1));
  Physics::Ball& b = table.ball(1, Vector3_float(0.0f, 0.0f, 0.1f));
  table.process();
  EXPECT_FLOAT_EQ(b.m_velocity.z, 0.3f);
  table.t.Reset();
  EXPECT_TRUE(k->GetBalls()->isEmpty());
  EXPECT_FALSE(k->IsEnabled());
}

TEST(WackySpeedKeeper, ALoadFollowsTheLoadedBalls) {
  Table original;
  TestTable::call(original.keeper, "attach", s64(1));
  const std::string attached = original.t.saveEngine();
  TestTable::call(original.keeper, "detach", s64(1));
  const std::string detached = original.t.saveEngine();

  Table copy;
  ASSERT_TRUE(copy.t.loadEngine(attached));
  EXPECT_EQ(copy.keeper->GetBalls()->count(), 1);
  EXPECT_TRUE(copy.keeper->IsEnabled());
  Physics::Ball& b = copy.ball(1, Vector3_float(0.0f, 0.1f, 0.0f));
  copy.process();
  EXPECT_FLOAT_EQ(b.m_velocity.y, 0.3f);
  // This load goes over a table that still has ball 1 attached: the loaded list replaces the old
  // one, and processing stops with it. Saving again must give the same text.
  ASSERT_TRUE(copy.t.loadEngine(detached));
  EXPECT_FALSE(copy.keeper->IsEnabled());
  EXPECT_EQ(copy.t.saveEngine(), detached);
}

TEST(BallSpeedInformers, AnswerWithTheSpeed) {
  Table table("i = obj(2, \"informer\")\nd = obj(3, \"directional\")\nd.geometry = \"rail\"\n");
  TestTable::connect(table.t.object<VTTarget>("informer"), "ballSpeed", table.probe, "float");
  TestTable::connect(table.t.object<VTTarget>("directional"), "speed", table.probe, "float");
  table.ball(1, Vector3_float(3.0f, 4.0f, 0.0f));
  TestTable::call(table.t.object<VTTarget>("informer"), "getSpeed", s64(1));
  table.ball(0, Vector3_float(1.0f, 0.0f, 3.0f));
  TestTable::call(table.t.object<VTTarget>("directional"), "getSpeed", s64(0));
  // Numbers that name no ball answer nothing.
  TestTable::call(table.t.object<VTTarget>("informer"), "getSpeed", s64(2));
  TestTable::call(table.t.object<VTTarget>("directional"), "getSpeed", s64(-1));
  // The informer answers with the length of (3, 4, 0), which is 5. The directional one answers
  // with the dot product of (1, 0, 3) and the rail's axis (0, 0, 2), which is 6, not 3.
  EXPECT_EQ(table.probe->floats, (std::vector<f32>{5.0f, 6.0f}));
}
