// The table frame: sub-steps over the physics phases, shake, gravity node,
// ball attachments, and the frame allocating nothing.
#include "Table/PlayTable.h"

#include "TableFixtures.h"

#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStep.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "support/TableHostDoubles.h"
#include "support/TestStreams.h"

#include "rv/LoadRepository.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using rvtest::RecordingTableEnvironment;

constexpr float kPi = 3.14159265358979323846f;

// Records the phases of the frame's physics step.
class RecordingPhysics : public Physics::StepObserver {
 public:
  void onPhase(const Physics::StepPoint& point) override {
    phases.push_back(point.phase);
    if (point.subStep >= 0) steps.push_back(point.h);
    subSteps = point.subSteps;
  }
  std::vector<Physics::StepPhase> phases;
  std::vector<float> steps;  // h of every sub-step phase
  s32 subSteps = 0;
};

const char* kModel = R"(
material m raw 0x5FF0 data 07000000
node root {
  node floor {
    mesh floor.obj
    collision floor.obj material 2
  }
  node tilted {
    rotate 0 0 90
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

struct Frame {
  RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  RecordingPhysics physics;
  explicit Frame(bool record = true) {
    EXPECT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kModel, {{"floor.obj", rvtest::kFloorObj}})));
    table.initialize();
    if (record) table.setStepObserver(&physics);
  }
  Rv::Fp::Space& node(const char* name) { return *table.playfield().findSpaceByName(name); }
  // One host frame; whether the physics stepped.
  bool run(float dt) {
    bool stepped = false, frozen = false;
    table.Table::process(dt, false, stepped, frozen);
    return stepped;
  }
};

TEST(TableFrame, EqualSubStepsOverTheElevenPhasesInOrder) {
  using Physics::StepPhase;
  struct Case {
    float dt;
    s32 n;
  };
  for (const Case c : {Case{0.0012f, 1}, Case{0.0013f, 2}, Case{0.0024f, 2}, Case{1.0f / 60, 14},
                       Case{0.025f, 21}, Case{1e-30f, 0}, Case{0.0f, 0}, Case{-1.0f, 0}}) {
    SCOPED_TRACE(c.dt);
    Frame f;
    EXPECT_EQ(f.run(c.dt), c.n > 0);
    if (c.n == 0) {
      EXPECT_TRUE(f.physics.phases.empty());
      continue;
    }
    std::vector<StepPhase> expected = {StepPhase::kNodeVelocities, StepPhase::kReset, StepPhase::kBroadPhase};
    for (s32 i = 0; i < c.n; ++i) {
      for (s32 p = 0; p < Physics::kSubStepPhases; ++p) expected.push_back(StepPhase(s32(StepPhase::kMoveBodies) + p));
    }
    for (StepPhase p : {StepPhase::kBodiesToNodes, StepPhase::kActualize, StepPhase::kDone}) expected.push_back(p);
    EXPECT_EQ(f.physics.phases, expected);
    EXPECT_EQ(f.physics.subSteps, c.n);
    for (float h : f.physics.steps) EXPECT_FLOAT_EQ(h, c.dt / float(c.n));
  }
}

// The table's frame steps its scene as a bare scene steps itself: the same
// floor (the table's own mesh), balls and settings give the same balls and
// the same contacts, every one of every sub-step recorded, for frames of
// many sub-steps, of a few, and shorter than one.
TEST(TableFrame, StepsItsSceneAsABareSceneStepsItself) {
  struct Case {
    float dt, subStep;
    s32 n;
  };
  for (const Case c : {Case{0.05f, 0.0001f, 500}, Case{1.0f / 60, 0.0012f, 14}, Case{0.025f, 0.0012f, 21},
                       Case{0.0013f, 0.0012f, 2}, Case{0.0005f, 0.0012f, 1}}) {
    SCOPED_TRACE(c.dt);
    Frame f;
    Physics::Scene bare;
    ASSERT_EQ(f.table.collidables().count(), 1);
    Physics::RigidBody floor;
    floor.setCollidable(*f.table.collidables()[0]);
    bare.add(floor);
    for (Physics::Scene* scene : {&f.table.scene(), &bare}) {
      scene->setSubStep(c.subStep);
      Physics::MaterialProperties& material = scene->material(2);
      material.restitution = 0.3f;
      material.staticFriction = 0.2f;
      material.kineticFriction = 0.2f;
    }
    f.table.setSubStep(c.subStep);
    bare.setGravity(f.table.scene().gravity());
    bare.setIterationCounts(3, 3, 3);
    // Two balls that meet over the floor and one that drops onto it.
    Physics::Ball balls[2][3];
    for (s32 k = 0; k < 2; ++k) {
      Physics::Scene& scene = k == 0 ? f.table.scene() : bare;
      const Rv::Point3_float at[] = {{0.3f, 0.0135f, 0.5f}, {0.34f, 0.0135f, 0.5f}, {0.7f, 0.03f, 0.2f}};
      const Rv::Vector3_float velocity[] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.2f, -0.5f, 0.6f}};
      for (s32 i = 0; i < 3; ++i) {
        balls[k][i].setRadius(0.0135f);
        balls[k][i].setMass(80.0f);
        balls[k][i].m_position = at[i];
        balls[k][i].m_velocity = velocity[i];
        scene.add(balls[k][i]);
      }
      scene.makeClean();
      for (Physics::RigidBodyBase* body : scene.allBodies()) body->m_contactThreshold = -1.0f;
    }
    // At least 20 ms, so that the two balls meet.
    const s32 frames = 8 + s32(0.02f / c.dt);
    s32 contacts = 0, ballContacts = 0;
    for (s32 frame = 0; frame < frames; ++frame) {
      ASSERT_TRUE(f.run(c.dt));
      ASSERT_EQ(f.physics.subSteps, c.n);
      ASSERT_EQ(bare.step(c.dt), c.n);
      rvtest::StringOutputStream hosted, alone;
      f.table.scene().saveState(hosted);
      bare.saveState(alone);
      ASSERT_EQ(hosted.text(), alone.text()) << "frame " << frame;
      contacts += floor.m_contacts.count();
      for (const Physics::Ball& ball : balls[1]) ballContacts += ball.m_ballContacts.count();
    }
    EXPECT_GT(contacts, 0);
    EXPECT_GT(ballContacts, 0);
  }
}

TEST(TableFrame, HeldOrFrozenTablesDoNotStep) {
  Frame f;
  bool stepped = true, frozen = false;
  f.table.Table::process(0.01f, true, stepped, frozen);
  EXPECT_FALSE(stepped);
  EXPECT_TRUE(frozen);
  f.table.setFrozen(true);
  f.table.Table::process(0.01f, false, stepped, frozen);
  EXPECT_FALSE(stepped);
  EXPECT_TRUE(frozen);
  EXPECT_TRUE(f.physics.phases.empty());
}

TEST(TableFrame, SubStepSettingIsClampedSoEveryFrameEnds) {
  struct Case {
    float slice;
    float used;
    s32 n;  // sub-steps of a 0.05 s frame
  };
  for (const Case c : {Case{0.0012f, 0.0012f, 42}, Case{0.0f, 1e-4f, 500}, Case{-1.0f, 1e-4f, 500},
                       Case{std::nanf(""), 0.0012f, 42}, Case{1.0f, 0.01f, 5}}) {
    SCOPED_TRACE(c.slice);
    Frame f;
    rvtest::LogCapture log(Table::log_table);
    f.table.setSubStep(c.slice);
    // A value out of range is named in the log.
    EXPECT_EQ(log.messages.size(), c.slice == c.used ? 0u : 1u);
    EXPECT_FLOAT_EQ(f.table.subStep(), c.used);
    EXPECT_FLOAT_EQ(f.table.scene().subStep(), c.used);
    f.run(0.05f);
    EXPECT_EQ(f.physics.subSteps, c.n);
  }
}

TEST(TableFrame, AShakeRunsOnceAndReturnsToRest) {
  Frame f;
  f.table.nudge(0.01f, -0.02f);
  f.table.nudge(1.0f, 1.0f);  // ignored: one runs
  const float dt = 0.01f;
  f.run(dt);
  const float phase = 50.0f * dt;
  EXPECT_FLOAT_EQ(f.table.shakePhase(), phase);
  const float o = (1.0f - std::cos(phase)) / 2.0f, v = 25.0f * std::sin(phase);
  EXPECT_FLOAT_EQ(f.table.scene().additionalPosition().x, 0.01f * o);
  EXPECT_FLOAT_EQ(f.table.scene().additionalPosition().z, -0.02f * o);
  EXPECT_FLOAT_EQ(f.table.scene().additionalVelocity().x, 0.01f * v);
  EXPECT_FLOAT_EQ(f.table.scene().additionalVelocity().z, -0.02f * v);
  EXPECT_FLOAT_EQ(f.table.playfield().root()->getWorldMatrix().getTranslation().x, 0.01f * o);
  // 2 pi / 50 s in all: the table is at rest again, and a new nudge starts.
  const s32 frames = s32(std::ceil(2.0f * kPi / 50.0f / dt));
  for (s32 i = 1; i < frames; ++i) f.run(dt);
  EXPECT_LT(f.table.shakePhase(), 0.0f);
  EXPECT_EQ(f.table.scene().additionalPosition().x, 0.0f);
  EXPECT_EQ(f.table.scene().additionalVelocity().z, 0.0f);
  EXPECT_EQ(f.table.playfield().root()->getWorldMatrix().getTranslation().x, 0.0f);
  f.table.nudge(1.0f, 0.0f);
  EXPECT_EQ(f.table.shakePhase(), 0.0f);
}

TEST(TableFrame, GravityFollowsTheNodesXAxisUntilCleared) {
  Frame f;
  const Rv::Vector3_float fixed = f.table.scene().gravity();
  EXPECT_FLOAT_EQ(fixed.y, -9.74694f);
  EXPECT_FLOAT_EQ(fixed.z, 1.1105233f);
  ASSERT_TRUE(f.table.setGravity(Rv::PureString("tilted")));
  f.run(0.01f);
  const Rv::Vector3_float x = f.node("tilted").getWorldMatrix().getColumn(0);
  EXPECT_FLOAT_EQ(f.table.scene().gravity().x, x.x);
  EXPECT_FLOAT_EQ(f.table.scene().gravity().y, x.y);
  EXPECT_NEAR(f.table.scene().gravity().y, 1.0f, 1e-6);  // rotated 90 degrees about z
  ASSERT_TRUE(f.table.setGravity(Rv::PureString("")));
  f.run(0.01f);
  EXPECT_EQ(f.table.scene().gravity().x, fixed.x);
  EXPECT_EQ(f.table.scene().gravity().y, fixed.y);
  EXPECT_FALSE(f.table.setGravity(Rv::PureString("noSuchNode")));
  EXPECT_TRUE(f.table.loadFailed());
}

// Ball attachments against poses worked out by hand.
struct Attached : Frame {
  Physics::Ball ball;
  Attached() {
    ball.m_position = {0.5f, 0.1f, 0.3f};
    ball.m_velocity = {0.0f, 0.0f, 2.0f};
    // Out of play: the physics step leaves it where the test puts it.
    ball.m_active = 0;
    table.scene().add(ball);
  }
  Rv::Point3_float worldPosition(const char* name) { return node(name).getWorldMatrix().getTranslation(); }
  Rv::Vector3_float worldZ(const char* name) { return node(name).getWorldMatrix().getColumn(2); }
};

TEST(TableAttachments, PositionModeFollowsTheBallWithSmoothing) {
  Attached a;
  // At attach time the node stays where it is.
  ASSERT_TRUE(a.table.attachToBall(0, "follower", Table::Table::kAttachPosition, 0.5f));
  EXPECT_FLOAT_EQ(a.worldPosition("follower").x, 0.0f);
  // One frame of 0.05 s: f = 0.5^(20 x 0.05) = 0.5, halfway to the ball.
  a.run(0.05f);
  EXPECT_NEAR(a.worldPosition("follower").x, 0.25f, 1e-6);
  EXPECT_NEAR(a.worldPosition("follower").y, 0.05f, 1e-6);
  EXPECT_NEAR(a.worldPosition("follower").z, 0.15f, 1e-6);
  // Below 1e-5 there is no smoothing; a child is placed in its parent's space.
  ASSERT_TRUE(a.table.attachToBall(0, "pointer", Table::Table::kAttachPosition, 0.0f));
  EXPECT_NEAR(a.worldPosition("pointer").x, 0.5f, 1e-6);
  EXPECT_NEAR(a.worldPosition("pointer").z, 0.3f, 1e-6);
  EXPECT_NEAR(a.node("pointer").localMatrix()->getTranslation().x, 0.3f, 1e-6);
}

TEST(TableAttachments, OrientationModesAimTheNodesZAxis) {
  struct Case {
    s32 mode;
    Rv::Vector3_float z;  // the node's world Z axis after a frame, unsmoothed
  };
  // The pointer sits at (0.2, 0.1, 0.3) under "arm"; the ball at (0.5, 0.1,
  // 0.3) moves along +z.
  for (const Case c : {Case{1, {0, 0, 1}}, Case{2, {1, 0, 0}}, Case{3, {1, 0, 0}}}) {
    SCOPED_TRACE(c.mode);
    Attached a;
    a.ball.m_position = {0.5f, 0.5f, 0.3f};
    if (c.mode == 2) a.ball.m_position.y = 0.1f;
    ASSERT_TRUE(a.table.attachToBall(0, "pointer", c.mode, 0.0f));
    a.run(0.01f);
    const Rv::Vector3_float z = a.worldZ("pointer");
    EXPECT_NEAR(z.x, c.z.x, 1e-5);
    EXPECT_NEAR(z.y, c.z.y, 1e-5);
    EXPECT_NEAR(z.z, c.z.z, 1e-5);
    EXPECT_NEAR(a.worldPosition("pointer").x, 0.2f, 1e-6);  // its place stays
  }
  // Smoothing blends the old direction (+z at attach) with the new one (+x):
  // f = 0.5 gives the normalised half-way vector.
  Attached a;
  a.ball.m_position = {1.2f, 0.1f, 0.3f};
  ASSERT_TRUE(a.table.attachToBall(0, "pointer", Table::Table::kAttachToward, 0.5f));
  a.run(0.05f);
  EXPECT_NEAR(a.worldZ("pointer").x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(a.worldZ("pointer").z, std::sqrt(0.5f), 1e-5);
}

TEST(TableAttachments, SixteenAtMostAndDetachingRemovesEveryRecordOfTheNode) {
  Attached a;
  Physics::Ball second;
  a.table.scene().add(second);
  ASSERT_TRUE(a.table.attachToBall(0, "follower", 0, 0.0f));
  ASSERT_TRUE(a.table.attachToBall(1, "follower", 0, 0.0f));
  for (s32 i = 2; i < 16; ++i) ASSERT_TRUE(a.table.attachToBall(i % 2, "pointer", 1, 0.0f));
  EXPECT_FALSE(a.table.attachToBall(0, "arm", 0, 0.0f));
  EXPECT_EQ(a.table.ballAttachmentCount(), 16);
  a.table.detachFromBall(0, "pointer");
  EXPECT_EQ(a.table.ballAttachmentCount(), 9);
  a.table.detachFromAllBall("follower");
  ASSERT_EQ(a.table.ballAttachmentCount(), 7);
  for (s32 i = 0; i < 7; ++i) {
    EXPECT_EQ(a.table.ballAttachment(i).ball, 1);
    EXPECT_EQ(a.table.ballAttachment(i).node->name(), Rv::PureString("pointer"));
  }
}

TEST(TableFrame, ScorePopupsAgeAndLeaveInOrder) {
  Frame f;
  f.table.addScorePopup(100, {}, false);
  f.table.addScorePopup(200, {}, true);
  f.table.addScorePopup(300, {}, false);
  f.run(1.3f);  // fast: 1.04, gone; slow: 0.65
  ASSERT_EQ(f.table.scorePopupCount(), 2);
  EXPECT_EQ(f.table.scorePopup(0).score, 100);
  EXPECT_EQ(f.table.scorePopup(1).score, 300);
  EXPECT_FLOAT_EQ(f.table.scorePopup(1).age, 0.65f);
}

TEST(TableFrame, ResetPausesThenKillsTheTablesSounds) {
  Frame f;
  f.table.reset(true);
  EXPECT_EQ(f.env.soundCalls, (std::vector<std::string>{"pause 0", "kill 0", "pause 1", "kill 1"}));
  EXPECT_EQ(f.env.resets, 1);
}

TEST(TableFrame, TiltSmoothingFollowsTheDeviceOrientation) {
  Frame f;
  f.env.accel = {1.0f, 2.0f, 3.0f};
  f.env.orientation = 1;  // (-y, x)
  f.table.preProcess(1.0f);
  EXPECT_NEAR(f.table.tilt().x, -2.0f * 0.95f, 1e-5);
  EXPECT_NEAR(f.table.tilt().y, 1.0f * 0.95f, 1e-5);
  EXPECT_NEAR(f.table.tilt().z, 3.0f * 0.95f, 1e-5);
}

// The playing table's frame with 4 balls rolling and 16 attachments
// allocates nothing once loaded.
TEST(TableFrame, AllocatesNothingPerFrame) {
  RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table(&info, env);
  ASSERT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kModel, {{"floor.obj", rvtest::kFloorObj}})));
  Rv::LoadRepository loads;
  Table::ModelRepository& balls = table.addModelRepository(loads, "ball.rvm");
  ASSERT_TRUE(rvtest::loadModel(balls[0], rvtest::modelBytes("node ball {\n}\n")));
  Physics::Ball ball[4];
  for (s32 i = 0; i < 4; ++i) {
    ball[i].setRadius(0.0135f);
    table.add(Rv::PureString("ball.rvm"), ball[i]);
    ball[i].m_position = {0.2f + 0.15f * float(i), 0.0135f, 0.3f};
    ball[i].m_velocity = {0.3f, 0.0f, -0.5f};
  }
  table.initialize();
  const char* nodes[] = {"follower", "pointer", "arm", "tilted"};
  for (s32 i = 0; i < 16; ++i) ASSERT_TRUE(table.attachToBall(i % 4, nodes[i / 4], i % 4, 0.3f));
  table.setGravity(Rv::PureString("tilted"));
  table.setGravity(Rv::PureString(""));
  ASSERT_FALSE(table.loadFailed());
  table.process(1.0f / 60, 1.0f);  // warm
  rvtest::AllocationCounter counter;
  s32 stepped = 0;
  for (s32 i = 0; i < 600; ++i) {
    if (i % 100 == 0) table.nudge(0.01f, 0.0f);
    table.preProcess(1.0f / 60);
    stepped += table.process(1.0f / 60, 1.0f);
    table.postProcess(true, 1.0f / 60);
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(stepped, 600);
}

}  // namespace
