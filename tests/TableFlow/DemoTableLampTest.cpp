// The demo table's lamps: each insert's lamp drives a parameter of its own
// material, the inserts stay dark in play, and from the game's end the
// attract mode flashes the middle insert (a quarter second lit, a quarter
// dark) while the others stay dark.
#include "DemoFixture.h"

#include "BallManager/BallManager.h"
#include "Game/Controller.h"
#include "Lamps/VTLight.h"
#include "Table/Light.h"

#include <algorithm>

namespace flowtest {
namespace {

using DemoTableLamps = DemoTableFixture;

TEST_F(DemoTableLamps, TheAttractModeFlashesTheMiddleInsert) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  VTTable* table = flow->table(0);
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  ASSERT_NE(balls, nullptr);
  Table::Light1* lamps[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "insert " + std::to_string(i + 1);
    auto* light = dynamic_cast<VTLight*>(table->FindObjectByID(Rv::PureString(name.c_str())));
    ASSERT_NE(light, nullptr) << name;
    lamps[i] = light->GetLamp();
    ASSERT_NE(lamps[i], nullptr) << name << " names no node";
    // Its material has the parameter a lamp drives ("alpha" here).
    EXPECT_GE(lamps[i]->parameterIndex(0), 0) << name;
  }
  Controller::Node idle;
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  table->GetVTController().SetInputRecord(&idle);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  };
  // A game of three balls, launched and drained; the inserts stay dark.
  f32 brightest = 0.0f;
  for (s32 served = 0; served < 3; ++served) {
    frames(90);
    table->GetVTController().SetInputRecord(&launch);
    frames(2);
    table->GetVTController().SetInputRecord(&idle);
    for (int i = 0; i < 900 && *balls->GetBallsLeft() == 3 - served && *balls->GetRun(); ++i) {
      frames(1);
      for (Table::Light1* lamp : lamps) brightest = std::max(brightest, lamp->currentPower());
    }
  }
  frames(2);
  ASSERT_FALSE(*balls->GetRun());
  EXPECT_EQ(brightest, 0.0f);
  // The attract mode: two seconds of the flash, sampled every frame.
  s32 lit = 0;
  s32 dark = 0;
  s32 turnedOff = 0;
  bool wasLit = false;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    if (lamps[1]->currentPower() > 0.9f) {
      ++lit;
      wasLit = true;
    }
    if (lamps[1]->currentPower() < 0.1f) {
      ++dark;
      if (wasLit) ++turnedOff;
      wasLit = false;
    }
    EXPECT_EQ(lamps[0]->currentPower(), 0.0f) << i;
    EXPECT_EQ(lamps[2]->currentPower(), 0.0f) << i;
  }
  // Four on and four off phases of 15 frames (less the fades).
  EXPECT_GE(lit, 35);
  EXPECT_GE(dark, 35);
  EXPECT_GE(turnedOff, 3);
}

}  // namespace
}  // namespace flowtest
