// The game in a real SDL window (the offscreen video driver) with the
// services the program installs, on the build's demo table: the scripted
// single game of the headless golden runs, its keys and taps pushed as the
// window's own events on the same frames, ends on the result screen; once
// the counters have run out the frame matches the headless run's golden
// (tests/golden/demo_result.png); a click on "Play again" then starts a new
// game, and a click on "Home" leaves the table for the main menu.
#include "GameWindowFixture.h"

#include "Game/Controls.h"
#include "Game/InputScript.h"
#include "QOM_GUI/Components/MainMenuObjects.h"

#include "platform/Png.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GraphicsContext.h"

#include <cstdlib>
#include <string>

namespace {

using gamewindow::kHeight;
using gamewindow::kWidth;

// The result screen's buttons in the 180x320 frame.
constexpr s32 kPlayAgainX = 22, kHomeX = 112, kButtonsY = 301;
// The counters have run out by this frame of the table.
constexpr s64 kAfterSequence = 1500;

SDL_Scancode keyOf(Game::Control control) {
  switch (control) {
    case Game::Control::LeftFlipper: return SDL_SCANCODE_LSHIFT;
    case Game::Control::RightFlipper: return SDL_SCANCODE_RSHIFT;
    case Game::Control::Launch: return SDL_SCANCODE_RETURN;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

class DemoResultWindow : public gamewindow::GameWindow {
 protected:
  void SetUp() override {
    GameWindow::SetUp();
    ASSERT_TRUE(m_script.load((std::string(RV_SOURCE_DIR) + "/tests/fixtures/game/demo_game.txt").c_str()))
        << m_script.error().data();
    launch(Game::kDemoTableContextId);
  }

  // The table's frames up to `to`, the script's events pushed as the
  // window's before their frame: the script's frame 0 is the table's first
  // frame, as in a headless run.
  void play(s64 to) {
    for (; m_frame < to; ++m_frame) {
      for (const Game::InputEvent& e : m_script.events()) {
        if (e.frame != m_frame || e.touch) continue;
        pushKey(keyOf(e.control), e.down);
      }
      ASSERT_TRUE(m_app.windowFrame());
    }
  }
  // A click of the mouse (the window's touch) at (x, y), four frames long.
  void click(s32 x, s32 y) {
    for (const bool down : {true, false}) {
      pushClick(x, y, down);
      play(m_frame + 4);
    }
  }

  Game::InputScript m_script;
  s64 m_frame = 0;
};

// Pixels of the PNG files more than 8 apart in a channel; -1 when a file
// cannot be read or the sizes differ.
long pixelsApart(const std::string& a, const std::string& b) {
  Rv::Platform::Image x, y;
  if (!Rv::Platform::readPng(a.c_str(), x) || !Rv::Platform::readPng(b.c_str(), y)) return -1;
  if (x.width != y.width || x.height != y.height) return -1;
  long apart = 0;
  for (s32 p = 0; p < x.width * x.height; ++p) {
    bool near = true;
    for (s32 c = 0; c < 4; ++c) near = near && std::abs(int(x.rgba[p * 4 + c]) - int(y.rgba[p * 4 + c])) <= 8;
    apart += near ? 0 : 1;
  }
  return apart;
}

TEST_F(DemoResultWindow, TheScriptedGameEndsOnTheResultScreenAndPlaysAgain) {
  waitForTable();
  play(kAfterSequence);
  Game::TableReport end = report();
  ASSERT_EQ(end.gameEnds, 1) << "the scripted game did not end";
  EXPECT_EQ(end.endMode, 1);
  // The headless golden's game, and its figures on the screen as the
  // headless run draws them.
  EXPECT_EQ(end.score, 4560u);
  const std::string shot = m_folder + "/result.png";
  EAGLView* view = displayManager.context() ? displayManager.context()->view() : nullptr;
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->saveScreenshot(shot.c_str()));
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
