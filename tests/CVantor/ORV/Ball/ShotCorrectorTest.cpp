// The shot corrector and the explosion.
#include "Ball/Explosion.h"
#include "Ball/Vacuum.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::makeSkeleton;
using rvtest::BallProbe;
using rvtest::TestTable;

namespace {

// Places balls by hand on a small test table, runs the shot correctors or an explosion on them,
// and checks the velocities that come out. The fixture turns skeleton text into live objects and
// connects each corrector's signal to a probe, which collects the numbers of the corrected balls.
// Correctors run singly through Process or in priority order through the table, whose run counters
// show how far the walk got.
constexpr f32 kDegree = 3.14159265f / 180.0f;

// Three balls, the tail at the origin and the head 3 m along -z, the
// objects of the lines, and a probe for the signals.
struct Table {
  TestTable t;
  BallProbe* probe = nullptr;
  explicit Table(const std::string& lines) {
    t.addBallModel("steel", {});
    t.addNode("tail", Point3_float(0.0f, 0.0f, 0.0f));
    t.addNode("head", Point3_float(0.0f, 0.0f, -3.0f));
    t.addNode("bomb", Point3_float(1.0f, 0.0f, 1.0f));
    std::string balls;
    for (int i = 0; i < 3; ++i) {
      const std::string id = "b" + std::to_string(i);
      balls += id + " = obj(0, \"Ball " + std::to_string(i) + "\")\n" + id + ".Geometry = \"steel\"\n";
    }
    // The place of a class in this list is the number obj() takes: 1 for a corrector, 2 for an
    // explosion, 3 for the probe. Reordering it breaks the skeleton text in the tests.
    EXPECT_TRUE(t.parse(makeSkeleton({"Ball", "Vacuum", "Explosion", "BallProbe"}, balls + "p = obj(3, \"probe\")\n" + lines)));
    t.initialize();
    probe = t.object<BallProbe>("probe");
    for (Vacuum* v : t.shotCorrectors()) TestTable::connect(v, "corrected", probe, "s64");
  }
  // Ball n at distance along the lane from the tail, its course turned by
  // the angle (degrees) about y from straight at the head.
  Physics::Ball& shoot(s32 n, f32 distance, f32 degrees, f32 speed = 2.0f) {
    Physics::Ball& b = *t.physicsBall(n);
    b.m_position = Point3_float(0.0f, 0.0f, -distance);
    // Zero degrees points straight along -z and a positive angle leans towards +x. The direction
    // has unit length, so 2 degrees at 2 m/s gives about (0.070, 0, -1.999).
    b.m_velocity = Vector3_float(std::sin(degrees * kDegree), 0.0f, -std::cos(degrees * kDegree)) * speed;
    return b;
  }
};

const char kCorrector[] = "v = obj(1, \"corrector\")\nv.Head = \"head\"\nv.Tail = \"tail\"\nv.processEnabled = True\n";

}  // namespace

TEST(Vacuum, ABallOnCourseEndsTheCorrectingForTheFrame) {
  Table table(std::string(kCorrector) + "v.priority = 5\n" +
              "w = obj(1, \"later\")\nw.Head = \"head\"\nw.Tail = \"tail\"\nw.processEnabled = True\nw.priority = 9\n");
  Physics::Ball& b = table.shoot(1, 0.5f, 0.0f);
  const Vector3_float before = b.m_velocity;
  // True means that a ball was found on course or corrected, not that a velocity changed. It ends
  // the walk, so the corrector with priority 9 does not run after the one with 5.
  EXPECT_TRUE(table.t.runShotCorrectors());
  EXPECT_EQ(b.m_velocity, before);
  EXPECT_TRUE(table.probe->s64s.empty());
  auto* first = table.t.object<Vacuum>("corrector");
  auto* later = table.t.object<Vacuum>("later");
  EXPECT_EQ(table.t.shotCorrectorRuns[first], 1);
  EXPECT_EQ(table.t.shotCorrectorRuns[later], 0);
}

TEST(Vacuum, ANarrowMissIsTurnedOntoTheHead) {
  Table table(kCorrector);
  auto* corrector = table.t.object<Vacuum>("corrector");
  // 3 degrees off: too far; the walk goes on to ball 2, 2 degrees off.
  Physics::Ball& far = table.shoot(1, 0.5f, 3.0f);
  const Vector3_float farBefore = far.m_velocity;
  Physics::Ball& near = table.shoot(2, 1.0f, -2.0f);
  const f32 speed = near.m_velocity.length();
  // Ball 2 stands on the lane 2 m before the head, so its new direction is exactly (0, 0, -1).
  // Only the direction is replaced; the speed stays, and the signal carries the ball's number.
  EXPECT_TRUE(corrector->Process());
  EXPECT_EQ(far.m_velocity, farBefore);
  EXPECT_EQ(near.m_velocity, Vector3_float(0.0f, 0.0f, -1.0f) * speed);
  EXPECT_NEAR(near.m_velocity.length(), 2.0f, 1e-6f);
  EXPECT_EQ(table.probe->s64s, (std::vector<s64>{2}));
  // On course now.
  EXPECT_TRUE(corrector->Process());
  EXPECT_EQ(table.probe->s64s.size(), 1u);
  // At 3 degrees alone nothing happens.
  table.shoot(2, 1.0f, 3.0f);
  // Ball 1 still flies 3 degrees off from above, so neither placed ball qualifies.
  EXPECT_FALSE(corrector->Process());
}

TEST(Vacuum, OnlyBallsInsideTheStrictBoundsCount) {
  // 50 cm and 200 cm: 0.25 and 4 square metres exactly.
  Table table(std::string(kCorrector) + "v.minDistance = 50\n");
  auto* corrector = table.t.object<Vacuum>("corrector");
  struct Case {
    f32 distance, degrees, speed;
    bool counts;
  };
  // Distances of exactly 0.5 m and 2 m fail, as does a speed of exactly 1.5 m/s, while 0.51 m,
  // 1.99 m and 1.51 m/s pass. All rows fly at 0 degrees, so only distance or speed decides.
  const Case cases[] = {
      {1.0f, 0.0f, 2.0f, true},   {0.5f, 0.0f, 2.0f, false}, {2.0f, 0.0f, 2.0f, false},
      {1.0f, 0.0f, 1.5f, false},  {0.51f, 0.0f, 1.51f, true}, {1.99f, 0.0f, 4.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.speed << " m/s");
    table.shoot(0, c.distance, c.degrees, c.speed);
    EXPECT_EQ(corrector->Process(), c.counts);
  }
  // Heading within 2.5 degrees of the head but more than 5 from the lane.
  Physics::Ball& b = *table.t.physicsBall(0);
  // From here the head lies along (-0.5, 0, -2), about 14 degrees from the lane. The ball is 1.12
  // m from the tail and moves at 2 m/s, so distance and speed would pass and the slant to the lane
  // is what rules it out.
  b.m_position = Point3_float(0.5f, 0.0f, -1.0f);
  const Vector3_float u = (Point3_float(0.0f, 0.0f, -3.0f) - b.m_position).getNormalized();
  const Vector3_float side(-u.z, 0.0f, u.x);  // perpendicular in the x-z plane
  b.m_velocity = (u * std::cos(2.0f * kDegree) + side * std::sin(2.0f * kDegree)) * 2.0f;
  const Vector3_float before = b.m_velocity;
  EXPECT_FALSE(corrector->Process());
  EXPECT_EQ(b.m_velocity, before);
  EXPECT_TRUE(table.probe->s64s.empty());
}

TEST(Vacuum, InitVacuumConvertsInPlaceAndPrioritiesOrderTheCorrectors) {
  Table table(std::string(kCorrector) + "v.priority = 5\n" +
              "w = obj(1, \"first\")\nw.Head = \"head\"\nw.Tail = \"tail\"\nw.processEnabled = True\n"
              "w.priority = 4294967294\n"  // low 32 bits: -2
              "x = obj(1, \"off\")\nx.priority = -7\n");
  auto* corrector = table.t.object<Vacuum>("corrector");
  auto* first = table.t.object<Vacuum>("first");
  auto* off = table.t.object<Vacuum>("off");
  // Lower priorities come first: -7, -2, 5. The text 4294967294 is 2^32 - 2 and would sort last if
  // it were taken at full width. A disabled corrector keeps its place in the list but is passed
  // over in the walk.
  ASSERT_EQ(table.t.shotCorrectors().size(), 3u);
  EXPECT_EQ(table.t.shotCorrectors()[0], off);
  EXPECT_EQ(table.t.shotCorrectors()[1], first);
  EXPECT_EQ(table.t.shotCorrectors()[2], corrector);
  // The getters return converted values, angles as cosines and distances as squared metres, so
  // 0.01 stands for 10 cm and 4 for 200 cm.
  EXPECT_FLOAT_EQ(*corrector->GetHeadAngleThreshold(), std::cos(1.75f * 3.14159274f / 180.0f));
  EXPECT_FLOAT_EQ(*corrector->GetTailAngleThreshold2(), std::cos(5.0f * 3.14159274f / 180.0f));
  EXPECT_FLOAT_EQ(*corrector->GetminDistance(), 0.01f);
  EXPECT_FLOAT_EQ(*corrector->GetmaxDistance(), 4.0f);

  // A frame: the ball on course stops the walk at the first running one.
  table.shoot(0, 1.0f, 0.0f);
  table.t.frame(1e-31f);  // the physics does not step
  EXPECT_EQ(table.t.shotCorrectorRuns[off], 0);
  EXPECT_EQ(table.t.shotCorrectorRuns[first], 1);
  EXPECT_EQ(table.t.shotCorrectorRuns[corrector], 0);

  TestTable::call(first, "disableProcess");
  table.t.runShotCorrectors();
  EXPECT_EQ(table.t.shotCorrectorRuns[first], 1);
  EXPECT_EQ(table.t.shotCorrectorRuns[corrector], 1);
  table.t.Reset();
  // The reset brings back what the skeleton set, undoing the disableProcess call.
  EXPECT_TRUE(*first->GetprocessEnabled());
  EXPECT_FALSE(*off->GetprocessEnabled());
}

TEST(Vacuum, ACorrectorWithoutALaneCorrectsNothing) {
  Table table("v = obj(1, \"headless\")\nv.Head = \"missing\"\nv.Tail = \"tail\"\nv.processEnabled = True\n"
              "w = obj(1, \"short\")\nw.Head = \"tail\"\nw.Tail = \"tail\"\nw.processEnabled = True\n");
  // With a proper lane both balls would count, one on course and one 2 degrees off. Here one
  // corrector has no head node and the other a lane of zero length.
  table.shoot(0, 1.0f, 0.0f);
  table.shoot(1, 1.0f, 2.0f);
  EXPECT_FALSE(table.t.runShotCorrectors());
  // A ball exactly at the head has no direction to it.
  Table atHead(std::string(kCorrector) + "v.maxDistance = 400\n");
  // The limit is raised to 400 cm because the default of 2 m would refuse a ball at 3 m for its
  // distance, before the missing direction could matter.
  Physics::Ball& b = atHead.shoot(0, 3.0f, 2.0f);
  const Vector3_float before = b.m_velocity;
  EXPECT_FALSE(atHead.t.runShotCorrectors());
  EXPECT_EQ(b.m_velocity, before);
}

TEST(Explosion, PushesTheBallsInsideItsRadiusAway) {
  Table table("e = obj(2, \"explosion\")\ne.Geometry = \"bomb\"\n"
              "f = obj(2, \"flat\")\nf.Geometry = \"bomb\"\nf.MaxZ_distance = 0.1\nf.Power = 2\n");
  const Point3_float centre(1.0f, 0.0f, 1.0f);
  Physics::Ball& pushed = *table.t.physicsBall(0);
  Physics::Ball& atCentre = *table.t.physicsBall(1);
  Physics::Ball& outside = *table.t.physicsBall(2);
  // The expected push works out as Power * (1 - distance), added to the velocity the ball already
  // has: 0.25 m away gives 0.75 along x. The ball at the centre has no direction to be pushed in,
  // and the one exactly 1 m away gets nothing.
  pushed.m_position = centre + Vector3_float(0.25f, 0.0f, 0.0f);
  pushed.m_velocity = Vector3_float(0.0f, 1.0f, 0.0f);
  atCentre.m_position = centre;
  outside.m_position = centre + Vector3_float(0.0f, -1.0f, 0.0f);
  TestTable::call(table.t.object<Explosion>("explosion"), "explode");
  EXPECT_EQ(pushed.m_velocity, Vector3_float(0.75f, 1.0f, 0.0f));
  EXPECT_EQ(atCentre.m_velocity, Vector3_float());
  EXPECT_EQ(outside.m_velocity, Vector3_float());
  EXPECT_EQ(table.t.vibrations.size(), 1u);

  // Two pushed balls vibrate twice; a ball 0.2 m off along z is beyond the
  // flat explosion's reach.
  atCentre.m_position = centre + Vector3_float(0.0f, 0.5f, 0.0f);
  outside.m_position = centre + Vector3_float(0.0f, 0.0f, 0.2f);
  TestTable::call(table.t.object<Explosion>("flat"), "explode");
  // The second blast adds to the first: 0.75 + 2 * (1 - 0.25) = 2.25. The ball 0.5 m away gets 2 *
  // (1 - 0.5) = 1.
  EXPECT_EQ(pushed.m_velocity, Vector3_float(2.25f, 1.0f, 0.0f));
  EXPECT_EQ(atCentre.m_velocity, Vector3_float(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(outside.m_velocity, Vector3_float());
  EXPECT_EQ(table.t.vibrations.size(), 3u);
}
