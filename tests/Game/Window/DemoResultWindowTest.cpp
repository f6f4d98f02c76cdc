// The game in a real SDL window (the offscreen video driver) with the
// services the program installs, on the build's demo table: the scripted
// single game of the headless golden runs, its keys and taps pushed as the
// window's own events on the same frames, ends on the result screen; once
// the counters have run out the frame matches the headless run's golden
// (tests/golden/demo_result.png); a click on "Play again" then starts a new
// game, and a click on "Home" leaves the table for the main menu.
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "TableFlow/GameFlowObject_Table.h"

#include "DemoWindow.h"

namespace {

// The result screen's buttons in the 180x320 frame.
constexpr s32 kPlayAgainX = 22, kHomeX = 112, kButtonsY = 301;
// The counters have run out by this frame of the table.
constexpr s64 kAfterSequence = 1500;

using DemoResultWindow = rvtest::DemoWindow;

TEST_F(DemoResultWindow, TheScriptedGameEndsOnTheResultScreenAndPlaysAgain) {
  waitForTable();
  play(kAfterSequence);
  Game::TableReport end = report();
  ASSERT_EQ(end.gameEnds, 1) << "the scripted game did not end";
  EXPECT_EQ(end.endMode, 1);
  // The headless golden's game, and its figures on the screen as the
  // headless run draws them.
  EXPECT_EQ(end.score, 4560u);
  const std::string shot = screenshot("result");
  ASSERT_FALSE(shot.empty());
  const long apart = pixelsApart(shot, std::string(RV_SOURCE_DIR) + "/tests/golden/demo_result.png");
  EXPECT_GE(apart, 0) << shot;
  EXPECT_LE(apart, kWidth * kHeight / 500) << shot;

  // Play again: a new game of three balls on the same table.
  click(kPlayAgainX, kButtonsY);
  play(m_frame + 300);
  ASSERT_TRUE(m_table.ready());
  end = report();
  EXPECT_TRUE(end.gameRunning);
  EXPECT_EQ(end.score, 0u);
  EXPECT_EQ(end.ballsLeft, 3);
  EXPECT_EQ(end.gameEnds, 1);
}

TEST_F(DemoResultWindow, HomeLeavesTheTableForTheMainMenu) {
  waitForTable();
  play(kAfterSequence);
  ASSERT_EQ(report().gameEnds, 1) << "the scripted game did not end";
  click(kHomeX, kButtonsY);
  for (s32 i = 0; i < 600 && !dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current()); ++i) play(m_frame + 1);
  EXPECT_NE(dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current()), nullptr) << "not in the main menu";
  EXPECT_FALSE(m_table.ready()) << "the table is still played";
}

}  // namespace
