// The host's ball attachments over 30 frames of 1/60 s against a Python
// model of the same rules: a node following a moving ball with smoothing,
// a node turning toward it with smoothing, and a node turning along the
// ball's velocity, which holds still while the ball does.
#include "Table/PlayTable.h"

#include "TableFixtures.h"

#include "support/Command.h"
#include "support/TableHostDoubles.h"

#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* kModel = R"(
material m raw 0x5FF0 data 07000000
node root {
  node floor {
    mesh floor.obj
    collision floor.obj material 2
  }
  node arm {
    translate 0.2 0.1 0.3
    node pointer {
    }
  }
  node follower {
  }
}
)";

// The ball of frame i (before the frame runs): it moves along a curve, and
// rests during the first ten frames.
Rv::Point3_float ballAt(int i) { return {0.5f + 0.02f * i, 0.1f + 0.01f * i, 0.3f - 0.015f * i}; }
Rv::Vector3_float velocityAt(int i) {
  return i < 10 ? Rv::Vector3_float(0.0f, 0.0f, 0.0f) : Rv::Vector3_float(std::cos(0.2f * i), 0.0f, std::sin(0.2f * i));
}

const char* kReference = R"(
import math
def norm(v):
    l = math.sqrt(sum(c * c for c in v))
    return [c / l for c in v]
def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
def ball(i):
    return [0.5 + 0.02 * i, 0.1 + 0.01 * i, 0.3 - 0.015 * i]
def vel(i):
    return [0.0, 0.0, 0.0] if i < 10 else [math.cos(0.2 * i), 0.0, math.sin(0.2 * i)]
def k(s, dt):
    return 0.0 if s < 1e-5 else (1.0 if dt <= 0 else s ** (20 * dt))
def turn(d, aim, kk):
    if sum(c * c for c in aim) <= 1e-8:
        return d, None
    a = norm(aim)
    n = [kk * d[j] + (1 - kk) * a[j] for j in range(3)]
    if sum(c * c for c in n) <= 1e-8:
        return [0.0, 0.0, 0.0], None
    z = norm(n)
    x = norm(cross([0.0, 1.0, 0.0], z))
    return z, (x, cross(z, x), z)
dt = 1.0 / 60.0
follower = [0.0, 0.0, 0.0]
pointer = [0.2, 0.1, 0.3]
pdir = [0.0, 0.0, 1.0]
fdir = [0.0, 0.0, 1.0]
pframe = ([1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0])
fframe = pframe
# At attach time (dt 0) the smoothed attachments keep their nodes, the
# unsmoothed velocity one finds a ball at rest.
for i in range(30):
    b = ball(i)
    kf = k(0.5, dt)
    follower = [kf * follower[j] + (1 - kf) * b[j] for j in range(3)]
    pdir, f = turn(pdir, [b[j] - pointer[j] for j in range(3)], k(0.3, dt))
    if f: pframe = f
    fdir, f = turn(fdir, vel(i), k(0.0, dt))
    if f: fframe = f
    out = follower + [c for axis in pframe for c in axis] + [c for axis in fframe for c in axis]
    print(' '.join('%.7f' % c for c in out))
)";

TEST(TableAttachments, ThirtyFramesAgainstAReferenceModel) {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  ASSERT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kModel, {{"floor.obj", rvtest::kFloorObj}})));
  table.initialize();
  // Out of play, so that the physics step leaves the ball where each frame
  // puts it.
  Physics::Ball ball;
  ball.m_active = 0;
  ball.m_position = ballAt(0);
  ball.m_velocity = velocityAt(0);
  table.scene().add(ball);
  ASSERT_TRUE(table.attachToBall(0, "follower", Table::Table::kAttachPosition, 0.5f));
  ASSERT_TRUE(table.attachToBall(0, "pointer", Table::Table::kAttachToward, 0.3f));
  ASSERT_TRUE(table.attachToBall(0, "follower", Table::Table::kAttachVelocity, 0.0f));

  std::istringstream reference(rvtest::runPython(kReference));
  auto world = [&](const char* name) { return table.playfield().findSpaceByName(name)->getWorldMatrix(); };
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    ball.m_position = ballAt(i);
    ball.m_velocity = velocityAt(i);
    bool stepped = false, frozen = false;
    table.Table::process(1.0f / 60.0f, false, stepped, frozen);
    ASSERT_TRUE(stepped);
    std::vector<float> expected(21);
    for (float& e : expected) ASSERT_TRUE(reference >> e);
    const Rv::Matrix_float follower = world("follower");
    const Rv::Matrix_float pointer = world("pointer");
    const Rv::Point3_float at = follower.getTranslation();
    EXPECT_NEAR(at.x, expected[0], 1e-5);
    EXPECT_NEAR(at.y, expected[1], 1e-5);
    EXPECT_NEAR(at.z, expected[2], 1e-5);
    for (int axis = 0; axis < 3; ++axis) {
      const Rv::Vector3_float p = pointer.getColumn(axis);
      const Rv::Vector3_float f = follower.getColumn(axis);
      EXPECT_NEAR(p.x, expected[3 + 3 * axis], 1e-5) << "pointer axis " << axis;
      EXPECT_NEAR(p.y, expected[4 + 3 * axis], 1e-5) << "pointer axis " << axis;
      EXPECT_NEAR(p.z, expected[5 + 3 * axis], 1e-5) << "pointer axis " << axis;
      EXPECT_NEAR(f.x, expected[12 + 3 * axis], 1e-5) << "follower axis " << axis;
      EXPECT_NEAR(f.y, expected[13 + 3 * axis], 1e-5) << "follower axis " << axis;
      EXPECT_NEAR(f.z, expected[14 + 3 * axis], 1e-5) << "follower axis " << axis;
    }
    // The turning node keeps its place.
    EXPECT_NEAR(pointer.getTranslation().x, 0.2f, 1e-6);
  }
}

// A node turning toward a ball straight above or below it, or along a ball
// moving straight up, has no sideways axis: it keeps the orientation it had
// (no NaN), and turns again once the direction leaves the up axis.
TEST(TableAttachments, ADirectionAlongTheUpAxisKeepsTheNodesOrientation) {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  ASSERT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kModel, {{"floor.obj", rvtest::kFloorObj}})));
  table.initialize();
  Physics::Ball ball;
  ball.m_active = 0;
  table.scene().add(ball);
  struct Case {
    const char* name;
    s32 mode;
    Rv::Point3_float position;
    Rv::Vector3_float velocity;
  };
  // The pointer's world position is (0.2, 0.1, 0.3).
  const Case cases[] = {
      {"toward a ball above", Table::Table::kAttachToward, {0.2f, 0.9f, 0.3f}, {}},
      {"toward a ball below", Table::Table::kAttachToward, {0.2f, -0.5f, 0.3f}, {}},
      {"along a ball moving up", Table::Table::kAttachVelocity, {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}},
  };
  Rv::Fp::Space* pointer = table.playfield().findSpaceByName("pointer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.detachFromAllBall("pointer");
    // First a sideways ball, which gives the node an orientation of its own.
    ball.m_position = Rv::Point3_float(0.9f, 0.1f, 0.3f);
    ball.m_velocity = Rv::Vector3_float(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(table.attachToBall(0, "pointer", c.mode, 0.0f));
    bool stepped = false, frozen = false;
    table.Table::process(1.0f / 60.0f, false, stepped, frozen);
    const Rv::Matrix_float before = pointer->getWorldMatrix();
    ASSERT_NEAR(before.getColumn(2).x, 1.0f, 1e-5);
    // Then straight along the up axis, for a few frames.
    ball.m_position = c.position;
    ball.m_velocity = c.velocity;
    for (int i = 0; i < 3; ++i) table.Table::process(1.0f / 60.0f, false, stepped, frozen);
    const Rv::Matrix_float after = pointer->getWorldMatrix();
    for (int e = 0; e < 16; ++e) {
      ASSERT_FALSE(std::isnan(after.m[e])) << "element " << e;
      EXPECT_NEAR(after.m[e], before.m[e], 1e-6) << "element " << e;
    }
    // Off the axis again, it turns.
    ball.m_position = Rv::Point3_float(0.2f, 0.1f, 1.3f);
    ball.m_velocity = Rv::Vector3_float(0.0f, 0.0f, 1.0f);
    table.Table::process(1.0f / 60.0f, false, stepped, frozen);
    EXPECT_NEAR(pointer->getWorldMatrix().getColumn(2).z, 1.0f, 1e-5);
  }
}

}  // namespace
