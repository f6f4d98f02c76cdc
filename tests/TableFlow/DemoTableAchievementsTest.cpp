// The demo table's achievements, as its description and skeleton award
// them: the three targets made earn achievement 1, which reaches the local
// game service once however often it is earned again, and never in a
// hot-seat game; ten bumper hits and 5,000 points with one ball earn 2 and
// 3.
#include "DemoFixture.h"
#include "DemoPlayer.h"

#include "Game/TableInfo.h"
#include "Physics/PhysicsBall.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PinballAchievementHandler.h"
#include "Process/PlatformLib/ProcessManager.h"

#include "rv/MemoryInputStream.h"
#include "Values/Number.h"
#include "support/Command.h"

#include <string>

namespace flowtest {
namespace {

class DemoAchievements : public DemoTableFixture {
 protected:
  void SetUp() override {
    DemoTableFixture::SetUp();
    // The description's achievements, from the table's own meta file.
    const TableInfo described = demoDescription();
    for (s32 i = 0; i < TableInfo::kAchievements; ++i) info.systemAchievements[i] = described.systemAchievements[i];
    // A player signed in on a local service of the test's own.
    folder = openDemoPlayer();
    handler = cPinballAchievementHandler::Get();
    cAppleRankingSystemHandler::Init();
    for (int i = 0; i < 20 && !(net.GetUserID() == 77 && GameCenter::achievements()); ++i) online();
  }
  void TearDown() override {
    cPinballAchievementHandler::Destroy();
    for (int i = 0; i < 4; ++i) online();
    closeDemoPlayer();
    DemoTableFixture::TearDown();
  }
  // One update of the online layer: its processes, then the service's answers.
  static void online() {
    PlatformLib::gProcessManager.Update();
    GameCenter::service().deliver();
  }
  int reports(const char* identifier) const {
    const Rv::DynamicArray<Rv::String>* list = GameCenter::achievements();
    int n = 0;
    for (s32 i = 0; list && i < list->count(); ++i) n += (*list)[i] == Rv::PureString(identifier) ? 1 : 0;
    return n;
  }

  // The table of the given game type, its ball launched and parked in
  // the lane between throws.
  void start(s32 gameType) {
    info.basePath.set(Rv::PureString("./demo.rvp|"));
    flow = new TableFlow::GameFlowObject_Table(&flowParts());
    ASSERT_TRUE(flow->setMetaInfo(info, gameType, Rv::PureString("table.rvm"), Rv::PureString("score.rvm")));
    manager.loadRepository().addSearchPath(Rv::PureString(""));
    manager.change(*flow);
    ASSERT_EQ(rvtest::runChange(manager), Rv::FlowManager::kChanged);
    table = flow->table(0);
    ASSERT_NE(table, nullptr);
    frames(90);
    input.m_launchButton = 1;
    input.m_launchValue = 1.0f;
    input.m_launchSource = Controller::kLaunchDigital;
    frames(3);
    input = Controller::Node();
    frames(60);
    parked = true;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      table->GetVTController().SetInputRecord(&input);
      flow->process(1.0f / 60.0f);
      Physics::Ball* ball = table->FindPhysicsBall(0);
      if (parked && ball) place(Rv::Point3_float(0.2275f, 0.0135f, 0.1f), Rv::Vector3_float());
      online();
    }
  }
  void place(const Rv::Point3_float& at, const Rv::Vector3_float& velocity) {
    Physics::Ball* ball = table->FindPhysicsBall(0);
    ASSERT_NE(ball, nullptr);
    ball->m_position = at;
    ball->m_velocity = velocity;
    ball->m_angularVelocity = Rv::Vector3_float();
  }
  // The ball thrown, a few frames of play, parked again.
  void throwBall(const Rv::Point3_float& at, const Rv::Vector3_float& velocity) {
    parked = false;
    place(at, velocity);
    frames(20);
    parked = true;
  }
  // Each target hit from below in turn, rounds times round.
  void hitTargets(int rounds) {
    const float targetX[3] = {-0.15f, -0.04f, 0.07f};
    for (int round = 0; round < rounds; ++round) {
      for (float x : targetX) throwBall(Rv::Point3_float(x, 0.0135f, 0.0f), Rv::Vector3_float(0.0f, 0.0f, -1.0f));
    }
    frames(10);
  }
  void playTargets(s32 gameType) {
    start(gameType);
    hitTargets(2);
  }

  TableFlow::GameFlowObject_Table* flow = nullptr;
  VTTable* table = nullptr;
  Controller::Node input;
  bool parked = false;
  std::string folder;
  cPinballAchievementHandler* handler = nullptr;
};

TEST_F(DemoAchievements, AllTargetsMadeEarnsAchievementOneReportedOnce) {
  ASSERT_EQ(info.systemAchievements[1], 1);
  ASSERT_EQ(net.GetUserID(), 77) << "nobody signed in";
  playTargets(0);
  EXPECT_TRUE(handler->IsAchivementUnlocked(1));
  EXPECT_EQ(reports("QB_ACH_1"), 1);
  EXPECT_NE(rvtest::readFile(folder + "/achievements.txt").find("QB_ACH_1"), std::string::npos);
}

// Ten bumper hits and 5,000 points with one ball (the table's own counts,
// from the ball's start) earn 2 and 3, each when its count gets there.
TEST_F(DemoAchievements, BumperHitsAndPointsWithOneBall) {
  start(0);
  const auto count = [&](const char* name) {
    auto* number = dynamic_cast<IntNumber*>(table->FindObjectByID(Rv::PureString(name)));
    EXPECT_NE(number, nullptr) << name;
    return number ? number->GetState() : 0;
  };
  const u64 score = table->GetScoreBoard()->GetScore();
  EXPECT_EQ(count("points this ball"), s32(score)) << "the ball's points are the score in its first ball";
  for (int i = 0; i < 40 && count("bumper hits this ball") < 10; ++i) {
    EXPECT_FALSE(handler->IsAchivementUnlocked(2)) << count("bumper hits this ball") << " hits";
    throwBall(Rv::Point3_float(-0.05f, 0.0135f, -0.38f), Rv::Vector3_float(0.0f, 0.0f, -0.8f));
  }
  ASSERT_GE(count("bumper hits this ball"), 10);
  frames(2);
  EXPECT_TRUE(handler->IsAchivementUnlocked(2));
  for (int i = 0; i < 10 && count("points this ball") < 5000; ++i) {
    EXPECT_FALSE(handler->IsAchivementUnlocked(3)) << count("points this ball") << " points";
    hitTargets(1);
  }
  ASSERT_GE(count("points this ball"), 5000);
  EXPECT_TRUE(handler->IsAchivementUnlocked(3));
  EXPECT_EQ(reports("QB_ACH_2"), 1);
  EXPECT_EQ(reports("QB_ACH_3"), 1);
}

TEST_F(DemoAchievements, AHotSeatGameEarnsNothing) {
  ASSERT_EQ(net.GetUserID(), 77) << "nobody signed in";
  playTargets(2);
  EXPECT_FALSE(handler->IsAchivementUnlocked(1));
  EXPECT_EQ(reports("QB_ACH_1"), 0);
}

}  // namespace
}  // namespace flowtest
