#pragma once
// A window case on the build's demo table started as --table starts it, at
// the headless golden runs' size and table seed (the system and the
// program's services: GameSystemEnvironment.cpp): the scripted single
// game's keys pushed as the window's own events on the frames a headless
// run applies them, every tick one frame of the headless runs' frame time,
// so that the window's frames can be held against the headless runs'.
//
//   class MyWindow : public windowtest::DemoTableWindow {};
//   TEST_F(MyWindow, Case) {
//     waitForTable();
//     play(400);   // the script's events before frame 400 pushed
//     EXPECT_EQ(report().ballsLeft, 2);
//   }
#include "Game/Controls.h"
#include "Game/InputScript.h"
#include "Game/Options.h"

#include "GameWindowFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace windowtest {

class DemoTableWindow : public gamewindow::GameWindow {
 public:
  // The headless runs' table seed (src/main.cpp) and frame size.
  static constexpr u32 kTableSeed = gamewindow::kTableSeed;
  static constexpr s32 kWidth = gamewindow::kWidth, kHeight = gamewindow::kHeight;

 protected:
  void SetUp() override {
    // A fresh profile (the game is a new best) and the catalogue as a
    // program's start finds it: GameWindow.
    GameWindow::SetUp();
    ASSERT_TRUE(m_script.load((std::string(RV_SOURCE_DIR) + "/tests/fixtures/game/demo_game.txt").c_str()))
        << m_script.error().data();
    launch(Game::kDemoTableContextId);
  }

  // The table's frames up to `to`, the script's events before scriptEnd
  // pushed as the window's before their frame.
  void play(s64 to) {
    for (; m_frame < to; ++m_frame) {
      for (const Game::InputEvent& e : m_script.events()) {
        if (e.frame == m_frame && e.frame < scriptEnd && !e.touch) windowtest::pushKey(keyOf(e.control), e.down);
      }
      ASSERT_TRUE(m_app.windowFrame());
    }
  }

  // The script's events from this frame on are not pushed (a case's own
  // keys take over).
  s64 scriptEnd = std::numeric_limits<s64>::max();
  Game::InputScript m_script;
  s64 m_frame = 0;

 private:
  static SDL_Scancode keyOf(Game::Control control) {
    switch (control) {
      case Game::Control::LeftFlipper: return SDL_SCANCODE_LSHIFT;
      case Game::Control::RightFlipper: return SDL_SCANCODE_RSHIFT;
      case Game::Control::Launch: return SDL_SCANCODE_RETURN;
      default: return SDL_SCANCODE_UNKNOWN;
    }
  }
};

}  // namespace windowtest
