// The demo table's display: the score texts in the table's font after the
// game's first score (the launch's award), against a golden buffer, and
// the launch event's animation, whose frames show in order.
#include "DemoFixture.h"

#include "support/Command.h"

#include "BallManager/BallManager.h"
#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DotMatrix.h"
#include "Game/Controller.h"
#include "Scoreboard/ScoreBoard.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace flowtest {
namespace {

class DemoTableDisplay : public DemoTableFixture {
 protected:
  void SetUp() override {
    DemoTableFixture::SetUp();
    launch.m_launchButton = 1;
    launch.m_launchValue = 1.0f;
  }
  // Loads the table and plays until the ball waits in the lane.
  bool start() {
    flow = load();
    if (!flow || !flow->loaded()) return false;
    table = flow->table(0);
    display = dynamic_cast<DotMatrix*>(table->GetDotMatrix());
    if (!display || !display->GetDevice()) return false;
    table->GetVTController().SetInputRecord(&idle);
    frames(90);
    return true;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  }
  // A press of the launch button over two frames.
  void pressLaunch() {
    table->GetVTController().SetInputRecord(&launch);
    frames(2);
    table->GetVTController().SetInputRecord(&idle);
  }
  const DotMatrixDevice& device() const { return *display->GetDevice(); }

  TableFlow::GameFlowObject_Table* flow = nullptr;
  VTTable* table = nullptr;
  DotMatrix* display = nullptr;
  Controller::Node idle;
  Controller::Node launch;
};

// The launch scores 1000 (in the frame after the press); once its event
// has ended the display shows the
// points in the middle and the ball at the bottom right, as in the golden
// buffer (tests/golden/demo_dmd_first_score.txt; RV_UPDATE_GOLDEN=1
// writes it).
TEST_F(DemoTableDisplay, AfterTheFirstScoreShowsThePointsInTheTablesFont) {
  ASSERT_TRUE(start());
  auto* board = dynamic_cast<ScoreBoard*>(table->FindObjectByID(Rv::PureString("score")));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(*board->GetScore(), 0);
  pressLaunch();
  frames(1);
  EXPECT_EQ(*board->GetScore(), 1000);
  frames(100);
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  ASSERT_EQ(*balls->GetBallsLeft(), 3) << "the first ball drained before the display was read";
  expectGoldenText("demo_dmd_first_score.txt", dots(device()));
}

// The launch animation's four frames (a ball rolling right, 32 dots a
// frame, its centre at x = 16 + 32 f, row 20) each show, in order, at the
// animation's ten frames a second.
TEST_F(DemoTableDisplay, TheLaunchEventPlaysItsAnimationFramesInOrder) {
  ASSERT_TRUE(start());
  pressLaunch();
  // Row 24 is lit at the centre of the ball of the frame shown and unlit
  // at the other frames' centres.
  const auto shownFrame = [&]() {
    s32 shown = -1;
    for (s32 f = 0; f < 4; ++f) {
      if (device().presentBuffer[16 + 32 * f + DotMatrixDevice::kWidth * 24] == 2) {
        if (shown >= 0) return -2;
        shown = f;
      }
    }
    return shown;
  };
  std::vector<s32> seen;
  std::vector<s32> firstFrame;
  for (s32 i = 0; i < 60; ++i) {
    const s32 shown = shownFrame();
    ASSERT_NE(shown, -2) << "two frames at once at " << i;
    if (shown >= 0 && (seen.empty() || seen.back() != shown)) {
      seen.push_back(shown);
      firstFrame.push_back(i);
    }
    frames(1);
  }
  EXPECT_EQ(seen, (std::vector<s32>{0, 1, 2, 3}));
  // Six game frames (a tenth of a second) apart.
  for (size_t k = 1; k < firstFrame.size(); ++k) EXPECT_NEAR(firstFrame[k] - firstFrame[k - 1], 6, 1) << k;
}

}  // namespace
}  // namespace flowtest
