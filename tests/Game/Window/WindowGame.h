#pragma once
// What the window tests of the game share: the frame clock, a fresh
// player's folders, and the window's own key and mouse events.
#include "rv/Types.h"
#include "support/Command.h"
#include "support/TestPaths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace windowtest {

// One display frame each time it is read: every tick is one frame of the
// headless runs' frame time.
inline double frameClock() {
  static long frames = 0;
  return double(++frames) / 60.0;
}

// A fresh player's files in `folder` (no profile, no signed-in player) and
// sound into OpenAL Soft's null back end; the working folder becomes the
// build folder, where the game lies. Answers the working folder before.
inline std::filesystem::path enterFreshPlayer(const std::string& folder) {
  ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  ::unsetenv("PINBALL_GAME_SERVICE");
  rvtest::writeFile(folder + "/alsoft.conf", "drivers = null\n");
  ::setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(RV_BINARY_DIR);
  return before;
}

inline void pushKey(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = code;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&event);
}

// The left mouse button pressed or let go at (x, y) of the window.
inline void pushClick(s32 x, s32 y, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  event.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&event);
}

}  // namespace windowtest
