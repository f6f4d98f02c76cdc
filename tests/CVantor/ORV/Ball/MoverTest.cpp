// Ball movers and the velocity collider.
#include "Ball/BallMover.h"
#include "Ball/RawVelocityController.h"

#include "support/PhysicsMeshes.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::makeSkeleton;
using rvtest::TestTable;

namespace {

// The launcher: turned a quarter about z (its x axis along +y), scaled by
// 2, at (0.1, 0.2, 0.3).
const Rv::Matrix_float kLauncher({0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 0.1f, 0.2f, 0.3f, 1});
// The same three numbers as the translation at the end of kLauncher; the two have to be changed
// together.
const Point3_float kLauncherPosition(0.1f, 0.2f, 0.3f);

// Two balls, a sound and the lines given.
void build(TestTable& t, const std::string& lines) {
  // The model and the node are added before the script that names them is parsed. A test with
  // further nodes adds them before it calls build().
  t.addBallModel("steel", {});
  t.addNode("launcher", kLauncher);
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only build(), not the
  // test that called it. The position in this list is the first argument of obj(): 2 is BallMover,
  // 3 BallMoverNG, 4 DBG_BallMover and 5 RawVelocityController.
  ASSERT_TRUE(t.parse(makeSkeleton({"Ball", "Sample", "BallMover", "BallMoverNG", "DBG_BallMover",
                                    "RawVelocityController"},
                                   "b0 = obj(0, \"Ball 0\")\nb0.Geometry = \"steel\"\n"
                                   "b1 = obj(0, \"Ball 1\")\nb1.Geometry = \"steel\"\n"
                                   "s = obj(1, \"sound\")\n" +
                                       lines)));
  t.initialize();
}

// Ball 1 somewhere else, moving and spinning.
Physics::Ball& moving(TestTable& t) {
  // This is the same ball on every call, so a test may call moving() again just to restore the
  // state and go on using its earlier reference.
  Physics::Ball& b = *t.physicsBall(1);
  b.m_position = Point3_float(-0.5f, 0.0f, 0.5f);
  // A unit quaternion, 0.36 + 0.64 = 1, about x. The launcher turns about z, so a ball that was
  // placed cannot be mistaken for one that was not.
  b.m_orientation = Rv::Quaternion_float(0.6f, 0.0f, 0.0f, 0.8f);
  b.m_velocity = Vector3_float(1.0f, 0.0f, 0.0f);
  b.m_angularVelocity = Vector3_float(0.0f, 3.0f, 0.0f);
  return b;
}

// The position has to match exactly, the rotation within 1e-6. Half of the quarter turn is 45
// degrees, whose sine and cosine are both the root of 0.5, hence equal z and w.
void expectAtLauncher(const Physics::Ball& b) {
  EXPECT_EQ(b.m_position, kLauncherPosition);
  // A quarter turn about z (the node's scale left out).
  EXPECT_NEAR(b.m_orientation.z, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(b.m_orientation.w, std::sqrt(0.5f), 1e-6f);
}

}  // namespace

TEST(BallMover, Launches) {
  struct Case {
    const char* name;
    bool justLaunch;
    f32 power;
    const char* slot;
    // True when the ball should end up at the launcher, false when it should stay where moving()
    // put it.
    bool placed;
    Vector3_float velocity;
    // Also the expected number of sound starts, since the two come together here.
    size_t vibrations;
  };
  // Placement is left out in a single case, a launch with justLaunch and a power other than 0; a
  // move or a launch at power 0 places the ball regardless. The launch velocity is the direction
  // of the node's x axis times the power: the axis (0, 2, 0) counts as (0, 1, 0), so power 2 gives
  // (0, 2, 0) and not 4.
  const Case cases[] = {
      {"move", false, 2.0f, "move", true, {0, 0, 0}, 0},
      {"move, just launch", true, 2.0f, "move", true, {0, 0, 0}, 0},
      {"launch at power 0", false, 0.0f, "launch", true, {0, 0, 0}, 0},
      {"launch at power 0, just launch", true, 0.0f, "launch", true, {0, 0, 0}, 0},
      {"launch", false, 2.0f, "launch", true, {0, 2, 0}, 1},
      {"launch, just launch", true, 2.0f, "launch", false, {0, 2, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each case, so that the vibrations and sound starts are counted from zero.
    TestTable t;
    build(t, std::string("m = obj(2, \"mover\")\nm.Geometry = \"launcher\"\nm.sound = s\nm.Power = ") +
                 std::to_string(c.power) + "\nm.justLaunch = " + (c.justLaunch ? "True" : "False") + "\n");
    Physics::Ball& b = moving(t);
    TestTable::call(t.object<BallMover>("mover"), c.slot, s64(1));
    if (c.placed) {
      expectAtLauncher(b);
    } else {
      EXPECT_EQ(b.m_position, Point3_float(-0.5f, 0.0f, 0.5f));
      EXPECT_EQ(b.m_orientation.x, 0.6f);
    }
    EXPECT_EQ(b.m_velocity, c.velocity);
    // The spin is cleared in all six cases, even where the ball is not moved to the launcher.
    EXPECT_EQ(b.m_angularVelocity, Vector3_float());
    // ASSERT, because the first elements are read below and must exist.
    ASSERT_EQ(t.vibrations.size(), c.vibrations);
    ASSERT_EQ(t.audio.starts.size(), c.vibrations);
    if (c.vibrations) {
      EXPECT_FLOAT_EQ(t.vibrations[0].duration, 0.1f);
      EXPECT_FLOAT_EQ(t.vibrations[0].strength, 1.0f);
      // The sound starts at the launcher; its voice is released at once.
      const rvtest::RecordingSfxPlayer::Start& start = t.audio.starts[0];
      EXPECT_EQ(start.kind, rvtest::RecordingSfxPlayer::Kind::kPositioned);
      EXPECT_EQ(start.position, kLauncherPosition);
      EXPECT_NE(start.voice, nullptr);
      EXPECT_TRUE(t.audio.allReleased());
    }
    // Ball 0 was not touched.
    EXPECT_EQ(t.physicsBall(0)->m_position, Point3_float());
  }
}

TEST(BallMoverNG, StepsFollowTheSwitches) {
  TestTable t;
  build(t,
        "a = obj(3, \"additive\")\na.Geometry = \"launcher\"\na.autoStopVelocity = False\n"
        "a.autoMoveBeforeLaunch = False\na.launchVibration = False\n"
        "k = obj(3, \"keeping\")\nk.Geometry = \"launcher\"\nk.autoStopVelocity = False\n"
        "k.autoStopAngularVelocity = False\nk.sound = s\n"
        "z = obj(3, \"zero\")\nz.Geometry = \"launcher\"\nz.launchPower = 0\nz.sound = s\n");
  // A reference to the live list: its size grows over the three parts of this test.
  const std::vector<rvtest::RecordingSfxPlayer::Start>& sound = t.audio.starts;
  // Additive: the launch adds to the velocity; nothing else happens.
  Physics::Ball& b = moving(t);
  TestTable::call(t.object<BallMoverNG>("additive"), "launch", s64(1));
  // The old velocity (1, 0, 0) plus the axis (0, 1, 0) at the default launch power of 1.
  EXPECT_EQ(b.m_velocity, Vector3_float(1.0f, 1.0f, 0.0f));
  // autoStopAngularVelocity was not switched off for "additive", so the spin is still cleared.
  EXPECT_EQ(b.m_angularVelocity, Vector3_float());
  EXPECT_EQ(b.m_position, Point3_float(-0.5f, 0.0f, 0.5f));
  EXPECT_TRUE(t.vibrations.empty());
  EXPECT_EQ(sound.size(), 0u);

  // Move without the auto-stops: placed, both velocities kept, the sound.
  moving(t);
  TestTable::call(t.object<BallMoverNG>("keeping"), "move", s64(1));
  expectAtLauncher(b);
  EXPECT_EQ(b.m_velocity, Vector3_float(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(b.m_angularVelocity, Vector3_float(0.0f, 3.0f, 0.0f));
  // The move alone starts the sound, without any launch.
  EXPECT_EQ(sound.size(), 1u);
  // The stop slots work although the matching auto-stop switches are off, and each clears only its
  // own velocity.
  TestTable::call(t.object<BallMoverNG>("keeping"), "stopAngularVelocity", s64(1));
  EXPECT_EQ(b.m_angularVelocity, Vector3_float());
  TestTable::call(t.object<BallMoverNG>("keeping"), "stopVelocity", s64(1));
  EXPECT_EQ(b.m_velocity, Vector3_float());

  // Power 0 with the defaults: placed and stopped, and still the vibration
  // and the sound.
  moving(t);
  TestTable::call(t.object<BallMoverNG>("zero"), "launch", s64(1));
  expectAtLauncher(b);
  EXPECT_EQ(b.m_velocity, Vector3_float());
  EXPECT_EQ(b.m_angularVelocity, Vector3_float());
  // This is the first vibration of the test: "additive" has it switched off, and the move made
  // none.
  EXPECT_EQ(t.vibrations.size(), 1u);
  // One start from the move of "keeping" and one from this launch.
  EXPECT_EQ(sound.size(), 2u);
}

TEST(BallMoverNG, TheLaunchPowerLastsUntilTheReset) {
  TestTable t;
  build(t, "m = obj(3, \"mover\")\nm.Geometry = \"launcher\"\nm.launchPower = 1.5\n");
  auto* mover = t.object<BallMoverNG>("mover");
  // The slot overrides the 1.5 of the script until the table is reset.
  TestTable::call(mover, "setLaunchPower", 3.0f);
  TestTable::call(mover, "launch", s64(0));
  EXPECT_EQ(t.physicsBall(0)->m_velocity, Vector3_float(0.0f, 3.0f, 0.0f));
  t.Reset();
  EXPECT_FLOAT_EQ(*mover->GetlaunchPower(), 1.5f);
  TestTable::call(mover, "launch", s64(0));
  // 1.5 and not 4.5: nothing of the first launch's speed of 3 is left.
  EXPECT_EQ(t.physicsBall(0)->m_velocity, Vector3_float(0.0f, 1.5f, 0.0f));
}

TEST(DBG_BallMover, PutsTheBallAtRestAtItsPosition) {
  TestTable t;
  build(t,
        "d = obj(4, \"debug\")\nd.Pos_X = 50\nd.Pos_Y = 2\nd.Pos_Z = -30\n"
        "p = obj(4, \"powered\")\np.Power = 0.5\n");
  Physics::Ball& b = moving(t);
  TestTable::call(t.object<DBG_BallMover>("debug"), "move", s64(1));
  // The Pos values are hundredths of the physics unit: 50, 2 and -30 become 0.5, 0.02 and -0.3.
  EXPECT_EQ(b.m_position, Point3_float(0.5f, 0.02f, -0.3f));
  EXPECT_EQ(b.m_velocity, Vector3_float());
  EXPECT_EQ(b.m_angularVelocity, Vector3_float());
  // Only the position and the two velocities are set; the orientation stays as moving() left it.
  EXPECT_EQ(b.m_orientation.x, 0.6f);
  moving(t);
  // "debug" sets no Power, so its launch does the same as its move and gives no vibration.
  TestTable::call(t.object<DBG_BallMover>("debug"), "launch", s64(1));
  EXPECT_EQ(b.m_position, Point3_float(0.5f, 0.02f, -0.3f));
  EXPECT_EQ(b.m_velocity, Vector3_float());
  EXPECT_TRUE(t.vibrations.empty());
  TestTable::call(t.object<DBG_BallMover>("powered"), "launch", s64(1));
  // "powered" sets no position, so the ball goes to the origin; its Power of 0.5 is what brings
  // the vibration.
  EXPECT_EQ(b.m_position, Point3_float());
  EXPECT_EQ(t.vibrations.size(), 1u);
}

TEST(BallMovers, NumbersThatNameNoBallDoNothing) {
  TestTable t;
  build(t,
        "m = obj(2, \"mover\")\nm.Geometry = \"launcher\"\nm.Power = 1\nm.sound = s\n"
        "n = obj(3, \"ng\")\nn.Geometry = \"launcher\"\nn.sound = s\n"
        "d = obj(4, \"debug\")\nd.Power = 1\nd.Pos_X = 10\n"
        "u = obj(2, \"nowhere\")\nu.Geometry = \"missing\"\nu.Power = 1\n");
  // The table has balls 0 and 1: 2 is the first number past them, -1 is negative and 0x7FFFFFFF is
  // the largest signed 32-bit number.
  for (s64 n : {s64(2), s64(-1), s64(0x7FFFFFFF)}) {
    for (const char* object : {"mover", "ng", "debug"})
      for (const char* slot : {"move", "launch"}) TestTable::call(t.object<VTTarget>(object), slot, n);
  }
  // Here the ball exists but the mover's node does not, which also has to stop the launch before
  // the vibration.
  TestTable::call(t.object<VTTarget>("nowhere"), "launch", s64(0));
  EXPECT_TRUE(t.vibrations.empty());
  EXPECT_TRUE(t.audio.starts.empty());
  for (s32 i = 0; i < 2; ++i) EXPECT_EQ(t.physicsBall(i)->m_position, Point3_float());
}

TEST(RawVelocityController, TheSlotSetsTheBodysVelocity) {
  const rvtest::MeshTriangles box = rvtest::boxTriangles({-0.05, -0.01, -0.05}, {0.05, 0.01, 0.05});
  std::unique_ptr<Physics::Mesh> mesh = rvtest::makeMesh(box);
  TestTable t;
  // The shape and the node have to be there before build(), whose script names "paddle" for both
  // controllers.
  t.setNodeShape("paddle", *mesh);
  Rv::Matrix_float pose;
  pose.setColumn(0, Vector3_float(0.0f, 0.0f, 3.0f));  // x axis along +z, length 3
  pose.setColumn(2, Vector3_float(-1.0f, 0.0f, 0.0f));
  pose.setTranslation(Point3_float(0.0f, 0.5f, 0.0f));
  t.addNode("paddle", pose);
  build(t,
        "r = obj(5, \"controller\")\nr.geometry = \"paddle\"\nr.maxVelocity = 2\n"
        "z = obj(5, \"unset\")\nz.geometry = \"paddle\"\n");
  auto* controller = t.object<RawVelocityController>("controller");
  Collider* body = controller->GetBody();
  ASSERT_NE(body, nullptr);
  t.scene().makeClean();
  // One body for each controller, although both use the same node.
  EXPECT_EQ(t.scene().allBodies().count(), 2);
  EXPECT_EQ(body->m_contactThreshold, 0.0f);
  EXPECT_EQ(body->m_node, t.node("paddle"));
  EXPECT_EQ(body->m_followsNode, 1);

  // 0.5 times the maxVelocity of 2 gives 1 along the node's x axis, here +z; the axis length of 3
  // does not count.
  TestTable::call(controller, "setVelocity", 0.5f);
  EXPECT_EQ(body->m_velocity, Vector3_float(0.0f, 0.0f, 1.0f));
  // While it is driven the body no longer follows its node; the reset slot and the table's Reset
  // both turn that on again and clear the velocity.
  EXPECT_EQ(body->m_followsNode, 0);
  TestTable::call(controller, "reset");
  EXPECT_EQ(body->m_velocity, Vector3_float());
  EXPECT_EQ(body->m_followsNode, 1);
  TestTable::call(controller, "setVelocity", -1.0f);
  t.Reset();
  EXPECT_EQ(body->m_velocity, Vector3_float());
  EXPECT_EQ(body->m_followsNode, 1);

  Collider* unset = t.object<RawVelocityController>("unset")->GetBody();
  // Without a maxVelocity in the script the velocity comes out as zero, yet the call still takes
  // the body off its node.
  TestTable::call(t.object<RawVelocityController>("unset"), "setVelocity", 0.5f);
  EXPECT_EQ(unset->m_velocity, Vector3_float());
  EXPECT_EQ(unset->m_followsNode, 0);

  // The physics frame keeps the velocity; following its node again, the
  // body rests with the node.
  TestTable::call(controller, "setVelocity", 0.5f);
  t.frame(0.012f);
  EXPECT_EQ(body->m_velocity, Vector3_float(0.0f, 0.0f, 1.0f));
  TestTable::call(controller, "reset");
  t.frame(0.012f);
  EXPECT_EQ(body->m_velocity, Vector3_float());
  // The controller gives up its body here, so the local pointers `body` and `unset` must not be
  // used after this line.
  t.DestroyGeometry();
  EXPECT_EQ(controller->GetBody(), nullptr);
}
