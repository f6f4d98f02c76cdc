// The demo table's cameras: in play the camera manager shows its
// ball-tracking camera, which follows the ball between its two camera
// nodes; from the game's start and each ball's end the fixed camera
// Camera_01 shows until the next launch, and after the last ball it stays.
#include "DemoFixture.h"

#include "BallManager/BallManager.h"
#include "Camera/CameraManager.h"
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "Table/PlayTable.h"
#include "Physics/PhysicsBall.h"
#include "Table/TableCamera.h"

#include <cmath>

namespace flowtest {
namespace {

using DemoTableCameras = DemoTableFixture;

TEST_F(DemoTableCameras, TheBallIsFollowedInPlayAndTheFixedCameraShowsAtItsEnd) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable* table = flow->table(0);
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  auto* cameras = dynamic_cast<CameraManager*>(table->FindObjectByID(Rv::PureString("camera")));
  ASSERT_TRUE(balls && cameras);
  // The table's choice is its camera 0 (the default index, 7, names none).
  EXPECT_EQ(*cameras->GetActual(), 0);
  Table::TableCamera& view = table->GetHost()->camera();
  Controller::Node idle;
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  table->GetVTController().SetInputRecord(&idle);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  };
  const auto cameraZ = [&] { return view.current().matrix.getTranslation().z; };

  for (s32 served = 0; served < 3; ++served) {
    SCOPED_TRACE(served);
    frames(90);
    ASSERT_TRUE(*balls->GetRun());
    // The ball waits in the lane under the fixed camera.
    EXPECT_EQ(view.mode(), Table::TableCamera::kFixed);
    const f32 waiting = cameraZ();
    table->GetVTController().SetInputRecord(&launch);
    frames(2);
    table->GetVTController().SetInputRecord(&idle);
    frames(25);
    // The ball went up the lane, followed: the camera moved from where it
    // was toward its upper node.
    EXPECT_EQ(view.mode(), Table::TableCamera::kSingleBall);
    EXPECT_EQ(view.trackedBall(), 0);
    EXPECT_GT(std::fabs(cameraZ() - waiting), 0.01f);
    const f32 upTheLane = cameraZ();
    for (int i = 0; i < 900 && *balls->GetBallsLeft() == 3 - served && *balls->GetRun(); ++i) {
      frames(1);
      if (*balls->GetBallsLeft() != 3 - served || !*balls->GetRun()) break;
      ASSERT_EQ(view.mode(), Table::TableCamera::kSingleBall) << "frame " << i;
    }
    // Down the playfield toward the outhole: the camera came down too.
    EXPECT_GT(cameraZ(), upTheLane);
    // The ball's end: the fixed camera.
    frames(1);
    EXPECT_EQ(view.mode(), Table::TableCamera::kFixed);
  }
  // Two seconds for the view to settle on it.
  frames(120);
  ASSERT_FALSE(*balls->GetRun());
  EXPECT_EQ(view.mode(), Table::TableCamera::kFixed);
  // At rest on the fixed camera's node.
  Rv::Fp::Space* node = table->GetHost()->playfield().findSpaceByName(Rv::PureString("Camera_01"));
  ASSERT_NE(node, nullptr);
  const Rv::Point3_float fixed = view.current().matrix.getTranslation();
  const Rv::Point3_float wanted = node->getWorldMatrix().getTranslation();
  EXPECT_NEAR(fixed.x, wanted.x, 1e-3f);
  EXPECT_NEAR(fixed.y, wanted.y, 1e-3f);
  EXPECT_NEAR(fixed.z, wanted.z, 1e-3f);
  // The manager lets the table go on (no special view).
  EXPECT_TRUE(cameras->Process());
}

// The key 9 turns picture-in-picture on with the flippers' close view; the
// game's end turns it off.
TEST_F(DemoTableCameras, TheKeyTurnsPictureInPictureOnUntilTheGamesEnd) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable* table = flow->table(0);
  Table::PlayTable* host = table->GetHost();
  Controller::Node idle;
  table->GetVTController().SetInputRecord(&idle);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  };
  frames(10);
  EXPECT_EQ(host->pipCameraMode(), 0);
  Game::ControlState keys;
  struct Unset {
    ~Unset() { Game::setDebugKeyControls(nullptr); }
  } unset;
  Game::setDebugKeyControls(&keys);
  keys.onKey(38, true, false);  // 9
  frames(1);
  keys.onKey(38, false, false);
  frames(1);
  EXPECT_EQ(host->pipCameraMode(), 1);
  EXPECT_EQ(host->pipCamera(), host->playfield().findSpaceByName(Rv::PureString("pip_camera")));
  // The game played to its end: three balls launched and drained.
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  ASSERT_NE(balls, nullptr);
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  for (s32 served = 0; served < 3; ++served) {
    frames(90);
    table->GetVTController().SetInputRecord(&launch);
    frames(2);
    table->GetVTController().SetInputRecord(&idle);
    for (int i = 0; i < 900 && *balls->GetBallsLeft() == 3 - served && *balls->GetRun(); ++i) frames(1);
    if (served < 2) EXPECT_EQ(host->pipCameraMode(), 1) << served;
  }
  frames(2);
  ASSERT_FALSE(*balls->GetRun());
  EXPECT_EQ(host->pipCameraMode(), 0);
}

}  // namespace
}  // namespace flowtest
