// The frame: sub-steps and what runs once, and the frame time of a tick.
#include "Game/Frame.h"

#include "GameFixture.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gametest::GameFixture;
using rvtest::seconds;

namespace {

rvtest::GameJournal* g_processJournal = nullptr;

// The process manager asks its clock once per update.
double journalingUptime() {
  if (g_processJournal) g_processJournal->add("processes");
  return 0.0;
}

class StepTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    makeCurrent(new rvtest::RecordingFlowObject(m_journal, "A"));
    g_processJournal = &m_journal;
    PlatformLib::gProcessManager.SetUptimeSource(&journalingUptime);
    m_journal.clear();
  }
  void TearDown() override {
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    g_processJournal = nullptr;
    GameFixture::TearDown();
  }
};

TEST_F(StepTest, LongFramesRunTwoHalfSubStepsAndTheRestOnce) {
  const struct {
    float dt;
    int subSteps;
  } cases[] = {{0.03f, 2}, {0.025f, 1}, {0.01f, 1}, {0.05f, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    m_journal.clear();
    Rv::step(c.dt);
    const std::string h = seconds(c.subSteps == 2 ? c.dt * 0.5f : c.dt);
    const std::string dt = seconds(c.dt);
    std::vector<std::string> expected;
    for (int i = 0; i < c.subSteps; ++i) {
      expected.insert(expected.end(), {"controller " + h, "flow A.process " + h, "skin " + h, "processes"});
    }
    expected.insert(expected.end(), {"data package " + dt, "net", "gui time " + dt, "prerender A", "render A",
                                     "profile " + dt, "audio " + dt});
    EXPECT_EQ(m_journal.entries, expected);
  }
}

TEST_F(StepTest, LeavesBothEnhancementsOff) {
  displayManager.setUseEnhancements(true, true);
  Rv::step(0.02f);
  EXPECT_FALSE(displayManager.glowEnabled());
  EXPECT_FALSE(displayManager.halfResolutionEnabled());
  EXPECT_EQ(displayManager.glowSource(), nullptr);
}

// A game state that draws the cleared screen, as the start-up and the GUI
// starter do.
class ClearingState final : public GameFlowObject {
 public:
  void process(float) override {}
  void render() override { displayManager.clearMainFrameBuffer(); }
};

TEST_F(GameFixture, AFrameAllocatesNothing) {
  Game::resetServices();  // the game's own services
  makeCurrent(new ClearingState);
  Rv::step(0.02f);  // the first frame may set up what stays
  rvtest::AllocationCounter counter;
  for (float dt : {0.016f, 0.03f, 0.05f, 0.01f}) Rv::step(dt);
  EXPECT_EQ(counter.stop(), 0);
}

double g_now = 0;
double fakeClock() { return g_now; }

TEST(FrameTimer, ClampsTheTimeBetweenTicks) {
  g_now = 100.0;
  Game::FrameTimer timer(&fakeClock);
  g_now += 30.0;  // a long gap (the program was in the background)
  EXPECT_FLOAT_EQ(timer.measure(), 0.05f);
  EXPECT_FLOAT_EQ(timer.measure(), 0.01f);  // back to back
  g_now += 0.02;
  EXPECT_NEAR(timer.measure(), 0.02f, 1e-6);
  g_now -= 1.0;  // a clock that went back
  EXPECT_FLOAT_EQ(timer.measure(), 0.01f);
  EXPECT_FLOAT_EQ(Game::clampFrameTime(0.0f / 0.0f), 0.01f);
}

}  // namespace
