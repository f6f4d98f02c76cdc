#pragma once
// Keys on a real window: the game's shell launched on SDL's offscreen video
// driver with the default controls, so that key events pushed into SDL
// reach the input controller as a player's keys do. The profile's controls
// and the controller are put back when it ends.
//
//   rvtest::ShellKeys keys;
//   if (keys.launched) keys.press(SDL_SCANCODE_RETURN, [&] { menu->Process(); });
//   ASSERT_TRUE(keys.launched) << keys.app.error();
#include "Game/Application.h"
#include "Game/Controller.h"
#include "Game/GameServices.h"
#include "Game/ProfileGlue.h"

#include "Profile/UserProfile.h"
#include "support/GameDoubles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace rvtest {

class ShellKeys {
 public:
  ShellKeys() : m_savedControls(userProfile.m_ControlSection.m_Data) {
    userProfile.m_ControlSection.ResetToDefault();
    controller.reset();
    controller.setSettings(&m_settings);
    Game::services.shell = &m_shell;
    Game::Options options;
    options.width = 90;
    options.height = 160;
    launched = app.launchWindowed(options, "offscreen", true);
    app.setClock(&frameClock);
  }
  ~ShellKeys() {
    app.terminate();
    controller.reset();
    userProfile.m_ControlSection.m_Data = m_savedControls;
  }
  ShellKeys(const ShellKeys&) = delete;
  ShellKeys& operator=(const ShellKeys&) = delete;

  // A key pressed and released, a window frame each; after runs after each
  // frame (the table's or the menu's frame).
  void press(SDL_Scancode key, const std::function<void()>& after) {
    for (bool down : {true, false}) {
      SDL_Event event{};
      event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.keysym.scancode = key;
      event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&event);
      ASSERT_TRUE(app.windowFrame());
      after();
    }
  }

 private:
  // One frame of 1/60 s per call.
  static double frameClock() {
    static int frames = 0;
    return ++frames / 60.0;
  }

  ScopedGameServices m_services;
  Game::GameShellServices m_shell;
  Game::ProfileControllerSettings m_settings{userProfile};
  const UserProfileControlSection::sData m_savedControls;

 public:
  Game::Application app;
  bool launched = false;
};

}  // namespace rvtest
