// The build's demo table (demo.rvp) loaded through the flow manager from
// the game's file system, and played.
#include "DemoFixture.h"

#include "support/AllocationCounter.h"

#include "BallManager/BallManager.h"
#include "Elements/Arm.h"
#include "Game/Controller.h"
#include "Physics/PhysicsBall.h"
#include "Table/PlayTable.h"
#include "Runtime/ORVInterface.h"

#include "rv/FileSystem_General.h"
#include "rv/FlowManager.h"
#include "rv/Rvp.h"
#include "rv/TypeInfo.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

namespace flowtest {
namespace {

using DemoTable = DemoTableFixture;

TEST_F(DemoTable, ItsFramesAllocateNothing) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  VTTable* table = flow->table(0);
  EXPECT_EQ(table->GetBalls().count(), 1);
  for (int i = 0; i < 60; ++i) flow->process(1.0f / 60.0f);
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 600; ++i) flow->process(1.0f / 60.0f);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_GT(table->GetHost()->frameNumber(), 600u);
  // Its English texts came with it.
  const Rv::PureUcs2 title = tableStringTable_eng.getData(Rv::PureString("DEMO_TITLE"));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title.data()), size_t(title.length())), u"Demo");
}

// The game the table plays by itself: it starts one frame after the table,
// the ball waits in the ball house at the foot of the plunger lane, the
// launch button fires it up the lane, the slanted wall at the top turns it
// onto the playfield, it rolls down into the outhole and the next ball is
// served at the lane's foot; the third ball out ends the game.
TEST_F(DemoTable, ItsBallsAreLaunchedAndDrainUntilTheGameEnds) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  VTTable* table = flow->table(0);
  auto* manager = dynamic_cast<BallManager*>(&table->GetBallManager());
  ASSERT_NE(manager, nullptr);
  Controller::Node idle;
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  table->GetVTController().SetInputRecord(&idle);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  };
  const auto ball = [&] { return table->FindPhysicsBall(0); };
  ASSERT_NE(ball(), nullptr);

  for (s32 served = 0; served < 3; ++served) {
    SCOPED_TRACE(served);
    // Parked at the lane's foot, at rest, and ready for the launch.
    frames(90);
    EXPECT_TRUE(*manager->GetRun());
    EXPECT_EQ(*manager->GetBallsLeft(), 3 - served);
    EXPECT_EQ(manager->GetLauncher()->State(), 2);
    const Rv::Point3_float rest = ball()->m_position;
    EXPECT_NEAR(rest.x, 0.225f, 0.005f);
    EXPECT_NEAR(rest.z, 0.4865f, 0.005f);
    frames(30);
    EXPECT_NEAR(ball()->m_position.z, rest.z, 1e-4f) << "the parked ball moved by itself";

    table->GetVTController().SetInputRecord(&launch);
    frames(2);
    table->GetVTController().SetInputRecord(&idle);
    frames(20);
    // Up the lane.
    EXPECT_LT(ball()->m_position.z, rest.z - 0.2f);
    EXPECT_EQ(manager->GetLauncher()->State(), 0);
    // Over the top onto the playfield, left of the lane, and down into the
    // outhole; the next ball (or the game's end) follows.
    f32 leftmost = ball()->m_position.x;
    for (int i = 0; i < 600 && *manager->GetBallsLeft() == 3 - served && *manager->GetRun(); ++i) {
      frames(1);
      leftmost = std::min(leftmost, ball()->m_position.x);
    }
    EXPECT_LT(leftmost, 0.19f);
    EXPECT_TRUE(*manager->GetBallsLeft() == 2 - served || !*manager->GetRun());
  }
  frames(30);
  EXPECT_FALSE(*manager->GetRun());
}

// Each flipper swings all the way up while its button is held, the other
// one stays down, and both are down again after the release.
TEST_F(DemoTable, ItsFlippersSwingOnTheirButtons) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  VTTable* table = flow->table(0);
  auto* manager = dynamic_cast<BallManager*>(&table->GetBallManager());
  VTArm* arms[2] = {dynamic_cast<VTArm*>(table->FindObjectByID(Rv::PureString("left flipper"))),
                    dynamic_cast<VTArm*>(table->FindObjectByID(Rv::PureString("right flipper")))};
  ASSERT_TRUE(manager && arms[0] && arms[1]);
  ASSERT_TRUE(arms[0]->GetBody() && arms[1]->GetBody());
  const auto raised = [&](s32 side) { return arms[side]->GetBody()->m_angle / arms[side]->GetBody()->m_maxAngle; };
  Controller::Node idle;
  Controller::Node held[2];
  held[0].m_leftButton = 1;
  held[0].m_leftPressure = 1.0f;
  held[1].m_rightButton = 1;
  held[1].m_rightPressure = 1.0f;
  VTController& controller = table->GetVTController();
  controller.SetInputRecord(&idle);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  };
  frames(90);
  ASSERT_TRUE(*manager->GetRun());
  for (s32 side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    controller.SetInputRecord(&held[side]);
    frames(10);
    EXPECT_GT(raised(side), 0.9f);
    EXPECT_NEAR(raised(1 - side), 0.0f, 1e-3f);
    controller.SetInputRecord(&idle);
    frames(30);
    EXPECT_NEAR(raised(0), 0.0f, 1e-3f);
    EXPECT_NEAR(raised(1), 0.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace flowtest
