// Ball constraints, capture and spline attachment, and the distance meter.
#include "Ball/AttachBallToSpline.h"
#include "Ball/BallCaptureInterface.h"
#include "Ball/DistanceMeter.h"
#include "Ball/VTPendulumBallConstraint.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <string>

using Rv::Point3_float;
using rvtest::makeSkeleton;
using rvtest::BallProbe;
using rvtest::TestTable;

namespace {

// A probe, the lines' objects, balls 0 to count - 1, then the lines after
// them; the anchor and target nodes and a spline.
struct Table {
  TestTable t;
  // Stays null until the constructor has parsed and initialized the table, so the tests may use it
  // only on a finished Table.
  BallProbe* probe = nullptr;
  // `lines` stand before the balls in the script and `after` behind them. A setting that names a
  // ball variable, such as c.ballCenter = b3, has to go into `after`, because b3 is assigned only
  // in the balls' part.
  Table(const std::string& lines, int count = 4, const std::string& after = "") {
    t.addBallModel("steel", {});
    t.addNode("anchor", Point3_float(0.0f, 1.0f, 0.0f));
    t.addNode("target", Point3_float(1.0f, 2.0f, 2.0f));
    t.addSpline("ramp", {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}});
    std::string balls;
    for (int i = 0; i < count; ++i) {
      const std::string id = "b" + std::to_string(i);
      balls += id + " = obj(0, \"Ball " + std::to_string(i) + "\")\n" + id + ".Geometry = \"steel\"\n";
    }
    // The first argument of obj() counts into this list: 0 is Ball, 1 the pendulum, 2 the capture
    // interface, 3 the spline attachment, 4 the meter and 5 the probe. Reordering the names would
    // change the type of every object in the scripts below.
    EXPECT_TRUE(t.parse(makeSkeleton({"Ball", "PendulumBallConstraint", "BallCaptureInterface", "AttachBallToSpline",
                                      "DistanceMeter", "BallProbe"},
                                     "p = obj(5, \"probe\")\n" + lines + balls + after)));
    t.initialize();
    probe = t.object<BallProbe>("probe");
  }
  VTPendulumBallConstraint* pendulum(const char* name) { return t.object<VTPendulumBallConstraint>(name); }
  // The value is a mask with bit n set for ball n: ball 3 alone reads 8, balls 0 and 2 together
  // read 5.
  s32 attached(const char* name) { return *pendulum(name)->GetAttached(); }
  // How often ball n carries the pendulum's constraint.
  int carries(s32 n, const char* name) {
    const Physics::Ball& b = *t.physicsBall(n);
    int count = 0;
    // Each match adds 1, so a constraint entered twice would show as 2 rather than pass as merely
    // present.
    for (s32 i = 0; i < b.m_constraintCount; ++i) count += b.m_constraints[i] == pendulum(name)->GetConstraint();
    return count;
  }
};

// Both pendulums hang from the same node; only "rope" sets its lengths, which the first test reads
// back.
const char kPendulums[] =
    "r = obj(1, \"rope\")\nr.geometry = \"anchor\"\nr.minLength = 0.25\nr.maxLength = 0.5\n"
    "s = obj(1, \"second\")\ns.geometry = \"anchor\"\n";

}  // namespace

// Follows one pendulum through attach, repeated attach, detach and reset. After each step the
// pendulum's mask, the ball's constraint list and the captured state have to agree.
TEST(PendulumBallConstraint, AttachAndDetachKeepTheMaskTheListAndTheCapture) {
  Table table(kPendulums);
  VTPendulumBallConstraint* rope = table.pendulum("rope");
  ASSERT_NE(rope->GetConstraint(), nullptr);
  EXPECT_EQ(rope->GetConstraint()->m_anchor, table.t.node("anchor"));
  EXPECT_EQ(rope->GetConstraint()->m_centreBall, nullptr);
  EXPECT_FLOAT_EQ(rope->GetConstraint()->m_minLength, 0.25f);
  EXPECT_FLOAT_EQ(rope->GetConstraint()->m_maxLength, 0.5f);

  EXPECT_EQ(table.attached("rope"), 0);
  TestTable::call(rope, "attach", s64(3));
  EXPECT_EQ(table.attached("rope"), 8);
  EXPECT_TRUE(table.t.ball(3)->IsCaptured());
  // With four balls all free the mask is 15; capturing ball 3 takes out 8 and leaves 7.
  EXPECT_EQ(table.t.freeBalls, 7u);
  // Attaching a ball that is already held must not enter the constraint again, or one detach would
  // leave an entry behind.
  TestTable::call(rope, "attach", s64(3));
  EXPECT_EQ(table.attached("rope"), 8);
  EXPECT_EQ(table.carries(3, "rope"), 1);
  TestTable::call(rope, "detach", s64(3));
  EXPECT_EQ(table.attached("rope"), 0);
  EXPECT_EQ(table.carries(3, "rope"), 0);
  EXPECT_FALSE(table.t.ball(3)->IsCaptured());
  // Detaching a ball that is no longer held changes nothing: all four balls stay free, 1 + 2 + 4 +
  // 8 = 15.
  TestTable::call(rope, "detach", s64(3));
  EXPECT_EQ(table.t.freeBalls, 15u);

  // Two pendulums on one ball: detaching one keeps the other in the list
  // but releases the ball.
  TestTable::call(rope, "attach", s64(1));
  TestTable::call(table.pendulum("second"), "attach", s64(1));
  EXPECT_EQ(table.t.physicsBall(1)->m_constraintCount, 2);
  TestTable::call(rope, "detach", s64(1));
  EXPECT_EQ(table.carries(1, "second"), 1);
  EXPECT_EQ(table.t.physicsBall(1)->m_constraintCount, 1);
  EXPECT_FALSE(table.t.ball(1)->IsCaptured());

  // At the reset "rope" holds ball 2 and "second" still holds ball 1, so the table's Reset has to
  // clear two pendulums and two balls.
  TestTable::call(rope, "attach", s64(2));
  table.t.Reset();
  EXPECT_EQ(table.attached("rope"), 0);
  EXPECT_EQ(table.attached("second"), 0);
  for (s32 n = 0; n < 4; ++n) EXPECT_EQ(table.t.physicsBall(n)->m_constraintCount, 0) << n;
  // The pendulum's own reset slot has to let its ball go as well, without a reset of the whole
  // table.
  TestTable::call(rope, "attach", s64(0));
  TestTable::call(rope, "reset");
  EXPECT_EQ(table.attached("rope"), 0);
  EXPECT_FALSE(table.t.ball(0)->IsCaptured());
}

TEST(PendulumBallConstraint, AFifthConstraintAndNumbersAbove31AreRefused) {
  std::string lines;
  for (int i = 0; i < 5; ++i) lines += "c" + std::to_string(i) + " = obj(1, \"c" + std::to_string(i) + "\")\n";
  // 34 balls make 32 and 33 real balls, so below they are refused for having no bit in the 32-bit
  // mask and not for being absent.
  Table table(lines, 34);
  // c0 to c3 fill the four places of ball 0's list, and c4 comes last and finds none.
  for (int i = 0; i < 5; ++i) TestTable::call(table.pendulum(("c" + std::to_string(i)).c_str()), "attach", s64(0));
  EXPECT_EQ(table.t.physicsBall(0)->m_constraintCount, 4);
  EXPECT_EQ(table.attached("c3"), 1);
  // A refused attach must leave the mask at 0 too, or the pendulum would claim a ball that does
  // not carry its constraint.
  EXPECT_EQ(table.attached("c4"), 0);
  // Once c3 gives up its place, c4 gets in: the refusal is not remembered.
  TestTable::call(table.pendulum("c3"), "detach", s64(0));
  TestTable::call(table.pendulum("c4"), "attach", s64(0));
  EXPECT_EQ(table.attached("c4"), 1);
  EXPECT_EQ(table.carries(0, "c4"), 1);

  // Numbers 32 and 33 name balls without a bit, -1 and 40 name no ball. If the bit were taken
  // modulo 32, ball 33 would set bit 1 and the mask would read 3 instead of 1.
  for (s64 n : {s64(32), s64(33), s64(-1), s64(40)}) TestTable::call(table.pendulum("c0"), "attach", n);
  EXPECT_EQ(table.attached("c0"), 1);
  EXPECT_EQ(table.t.physicsBall(33)->m_constraintCount, 0);
  EXPECT_FALSE(table.t.ball(33)->IsCaptured());
  // The low 32 bits of 2^32 + 2 name ball 2.
  TestTable::call(table.pendulum("c0"), "attach", s64(0x100000002ll));
  // Ball 0 from before gives 1 and ball 2 gives 4, together 5.
  EXPECT_EQ(table.attached("c0"), 5);
}

TEST(PendulumBallConstraint, ALoadRebuildsTheAttachmentsOnce) {
  Table original(kPendulums);
  TestTable::call(original.pendulum("rope"), "attach", s64(0));
  TestTable::call(original.pendulum("rope"), "attach", s64(2));
  const std::string saved = original.t.saveEngine();

  // The fresh table starts with no attachment, while the original still has the saved ones when it
  // loads. There the load must not add a second entry, which is why carries() has to be exactly 1
  // in both rounds.
  for (bool sameTable : {false, true}) {
    SCOPED_TRACE(sameTable);
    Table fresh(kPendulums);
    Table& table = sameTable ? original : fresh;
    ASSERT_TRUE(table.t.loadEngine(saved));
    EXPECT_EQ(table.attached("rope"), 5);
    for (s32 n : {0, 2}) {
      EXPECT_EQ(table.carries(n, "rope"), 1) << n;
      EXPECT_TRUE(table.t.ball(n)->IsCaptured()) << n;
    }
    EXPECT_EQ(table.carries(1, "rope"), 0);
    // Balls 0 and 2 are captured: 15 - 1 - 4 = 10.
    EXPECT_EQ(table.t.freeBalls, 10u);
  }

  // Hot-seat: the save carries no attachment and the load changes no ball.
  Table other(kPendulums);
  // Ball 1 is one that the original does not hold, so anything taken over from the save would show
  // in the mask, which has to stay 2.
  TestTable::call(other.pendulum("rope"), "attach", s64(1));
  other.t.hotseat = true;
  original.t.hotseat = true;
  ASSERT_TRUE(other.t.loadEngine(original.t.saveEngine()));
  EXPECT_EQ(other.attached("rope"), 2);
  EXPECT_EQ(other.carries(1, "rope"), 1);
  EXPECT_EQ(other.carries(0, "rope"), 0);
  EXPECT_TRUE(other.t.ball(1)->IsCaptured());
}

TEST(PendulumBallConstraint, ACentreBallReplacesTheAnchorNode) {
  // The centre ball reaches the physics after the pendulum's geometry.
  Table table("c = obj(1, \"centred\")\nc.geometry = \"anchor\"\n", 4, "c.ballCenter = b3\n");
  const PendulumBallConstraint* c = table.pendulum("centred")->GetConstraint();
  // The geometry line did name "anchor", but the centre ball wins and the node pointer is cleared;
  // the constraint has one centre or the other.
  EXPECT_EQ(c->m_anchor, nullptr);
  EXPECT_EQ(c->m_centreBall, table.t.physicsBall(3));
}

TEST(BallCaptureInterface, CapturesReleasesAndTells) {
  Table table(std::string(kPendulums) + "i = obj(2, \"capture\")\n");
  auto* capture = table.t.object<VTTarget>("capture");
  // The probe appends every value it is sent to `bools`, so the order of the getCaptured calls
  // below is the order of the expected list.
  TestTable::connect(capture, "ballCaptured", table.probe, "bool");
  TestTable::call(capture, "setCaptured", s64(2));
  EXPECT_TRUE(table.t.ball(2)->IsCaptured());
  EXPECT_EQ(table.t.freeBalls, 11u);
  TestTable::call(capture, "getCaptured", s64(2));
  TestTable::call(capture, "unSetCaptured", s64(2));
  TestTable::call(capture, "getCaptured", s64(2));
  // The pendulum captures ball 1, and the interface reports it as captured although it did not do
  // so itself: the state belongs to the ball.
  TestTable::call(table.pendulum("rope"), "attach", s64(1));
  TestTable::call(capture, "getCaptured", s64(1));
  // With four balls, 4 is the first number past the end. For such numbers getCaptured sends
  // nothing, so the list keeps its three entries.
  for (s64 n : {s64(4), s64(-2)}) {
    TestTable::call(capture, "setCaptured", n);
    TestTable::call(capture, "getCaptured", n);
  }
  EXPECT_EQ(table.probe->bools, (std::vector<bool>{true, false, true}));
  // Only ball 1, held by the pendulum, is missing from 15.
  EXPECT_EQ(table.t.freeBalls, 13u);
}

TEST(AttachBallToSpline, GuidesTheBallAndCapturesOnlyWhenAsked) {
  Table table("a = obj(3, \"guide\")\na.spline = \"ramp\"\nc = obj(3, \"holder\")\nc.spline = \"ramp\"\n"
              "c.setCaptured = True\n");
  Physics::BallSpline* ramp = table.t.scene().ballSplines()[0];
  TestTable::call(table.t.object<VTTarget>("guide"), "attach", s64(1));
  // "guide" leaves setCaptured at its default, so the ball gets the spline but stays free.
  EXPECT_EQ(table.t.physicsBall(1)->m_spline, ramp);
  EXPECT_FALSE(table.t.ball(1)->IsCaptured());
  EXPECT_EQ(table.t.freeBalls, 15u);
  TestTable::call(table.t.object<VTTarget>("guide"), "detach", s64(1));
  EXPECT_EQ(table.t.physicsBall(1)->m_spline, nullptr);

  TestTable::call(table.t.object<VTTarget>("holder"), "attach", s64(2));
  EXPECT_EQ(table.t.physicsBall(2)->m_spline, ramp);
  EXPECT_TRUE(table.t.ball(2)->IsCaptured());
  TestTable::call(table.t.object<VTTarget>("holder"), "detach", s64(2));
  EXPECT_EQ(table.t.physicsBall(2)->m_spline, nullptr);
  EXPECT_FALSE(table.t.ball(2)->IsCaptured());
  // There is no ball 9; the call must not capture anything, so the mask of free balls stays 15.
  TestTable::call(table.t.object<VTTarget>("holder"), "attach", s64(9));
  EXPECT_EQ(table.t.freeBalls, 15u);
}

TEST(DistanceMeter, MeasuresFromTheBallToTheNode) {
  Table table("d = obj(4, \"meter\")\nd.geometry = \"target\"\n");
  auto* meter = table.t.object<DistanceMeter>("meter");
  // Both signals go to the same slot, so `floats` holds the distance and its square in the order
  // of the calls.
  TestTable::connect(meter, "distance", table.probe, "float");
  TestTable::connect(meter, "distanceSquared", table.probe, "float");
  // The target is at (1, 2, 2), so from the origin the square is 1 + 4 + 4 = 9 and the distance 3.
  table.t.physicsBall(1)->m_position = Point3_float(0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(meter->GetDistance(1), 3.0f);
  TestTable::call(meter, "getDistance", s64(1));
  TestTable::call(meter, "getDistanceSquared", s64(1));
  // No ball has the number 7, so no signal is sent and `floats` stays at two values.
  TestTable::call(meter, "getDistance", s64(7));
  EXPECT_EQ(table.probe->floats, (std::vector<f32>{3.0f, 9.0f}));
}
