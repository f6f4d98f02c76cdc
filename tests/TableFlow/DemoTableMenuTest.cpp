// The demo table's operator menu: its key opens it, and while it is open
// the table reports itself not active; the audit of games played counts a
// finished game.
#include "DemoFixture.h"

#include "BallManager/BallManager.h"
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "OperatorMenu/Booking.h"
#include "OperatorMenu/OperatorMenu.h"
#include "OperatorMenu/SettingsHandler.h"
#include "Table/PlayTable.h"

namespace flowtest {
namespace {

class DemoTableMenu : public DemoTableFixture {
 protected:
  void SetUp() override {
    DemoTableFixture::SetUp();
    launch.m_launchButton = 1;
    launch.m_launchValue = 1.0f;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  }
  // A game of three balls, each launched and drained.
  void playAGame(BallManager& balls) {
    for (s32 served = 0; served < 3; ++served) {
      frames(90);
      table->GetVTController().SetInputRecord(&launch);
      frames(2);
      table->GetVTController().SetInputRecord(&idle);
      for (int i = 0; i < 900 && *balls.GetBallsLeft() == 3 - served && *balls.GetRun(); ++i) frames(1);
    }
    frames(2);
  }

  TableFlow::GameFlowObject_Table* flow = nullptr;
  VTTable* table = nullptr;
  Controller::Node idle;
  Controller::Node launch;
};

TEST_F(DemoTableMenu, ItsKeyOpensItAndTheTableIsNotActiveMeanwhile) {
  flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  table = flow->table(0);
  table->GetVTController().SetInputRecord(&idle);
  frames(90);
  table->GetVTController().SetInputRecord(&launch);
  frames(2);
  table->GetVTController().SetInputRecord(&idle);
  frames(5);
  auto* menu = dynamic_cast<OperatorMenu*>(table->FindObjectByID(Rv::PureString("menu")));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(table->IsActive()) << "a ball is in play";
  EXPECT_FALSE(menu->IsOpen());
  ASSERT_GE(table->GetHost()->findDebugKey(Rv::PureString("0")), 0) << "the menu's key is not registered";
  // The keyboard's 0, as with --debug-keys.
  Game::ControlState keys;
  struct Unset {
    ~Unset() { Game::setDebugKeyControls(nullptr); }
  } unset;
  Game::setDebugKeyControls(&keys);
  keys.onKey(39, true, false);
  frames(1);
  keys.onKey(39, false, false);
  frames(1);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FALSE(table->IsActive());
  frames(30);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FALSE(table->IsActive());
}

TEST_F(DemoTableMenu, TheGamesPlayedAuditCountsAFinishedGame) {
  flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded());
  table = flow->table(0);
  table->GetVTController().SetInputRecord(&idle);
  auto* balls = dynamic_cast<BallManager*>(&table->GetBallManager());
  auto* audit = dynamic_cast<Booking*>(table->FindObjectByID(Rv::PureString("games played")));
  ASSERT_TRUE(balls && audit);
  ASSERT_NE(audit->GetHandler(), nullptr) << "the audit is not bound to the settings handler";
  const s64 before = audit->GetHandler()->GetBooking(audit).second.AsInt();
  playAGame(*balls);
  ASSERT_FALSE(*balls->GetRun());
  const BookingValuePair after = audit->GetHandler()->GetBooking(audit);
  EXPECT_EQ(after.second.AsInt(), before + 1);
}

}  // namespace
}  // namespace flowtest
