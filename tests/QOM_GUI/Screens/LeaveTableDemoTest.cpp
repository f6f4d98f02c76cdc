// Leaving the build's demo table for the main menu (its scripted game):
// with a game in progress, or with a saved table state held after the
// game ended, the player is asked whether the progress may be lost.
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "GUI/GUILog.h"
#include "Process/PlatformLib/DataBuffer.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "TableFlow/DemoFixture.h"

#include "support/LogCapture.h"

#include <string>

namespace flowtest {
namespace {

// The screen's home confirmation, outside a screen layer.
struct HomeScreen : cDelayedActivationScreen {
  using cDelayedActivationScreen::ConfirmExitToMainMenu;
};

using LeaveTableDemo = DemoGame;

// The message boxes asked for (without a message-box service each is
// closed unanswered at once, told in the GUI's log with its key).
s32 asked(const rvtest::LogCapture& log, const std::string& key) {
  s32 n = 0;
  for (const std::string& m : log.messages) n += m.find("\"" + key + "\"") != std::string::npos;
  return n;
}

TEST_F(LeaveTableDemo, AGameInProgressOrASavedStateAsksBeforeTheTableIsLeft) {
  Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
  ASSERT_NE(g.flow, nullptr);
  HomeScreen home;
  rvtest::LogCapture log(GUI::log_gui);
  g.frames(2);
  ASSERT_TRUE(g.table->IsGameRunning());
  home.ConfirmExitToMainMenu();
  PlatformLib::gProcessManager.Update();
  EXPECT_EQ(asked(log, "EXITGAME_PROGRESSLOST"), 1) << log.text();
  // The game over: only a saved state held (the table guide's) asks.
  ASSERT_TRUE(g.until(3000, [&] { return !host.ends.empty(); })) << "the scripted game did not end";
  g.frames(2);
  ASSERT_FALSE(g.table->IsGameRunning());
  PlatformLib::RCOReference<PlatformLib::DataBuffer> state(new PlatformLib::DataBuffer());
  g.flow->setSavedState(state);
  home.ConfirmExitToMainMenu();
  PlatformLib::gProcessManager.Update();
  EXPECT_EQ(asked(log, "EXITGAME_PROGRESSLOST"), 2) << log.text();
  EXPECT_EQ(asked(log, "REALLYWANTEXITTOMAINMENU"), 0);
  g.flow->clearSavedState();
}

}  // namespace
}  // namespace flowtest
