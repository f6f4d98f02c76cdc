#pragma once
// The command line of the `pinball` program.
//
//   pinball [--tablet] [--table ID] [--size WxH] [--frames N] [--debug-keys]
//   pinball --headless [--tablet] [--table ID] [--size WxH] --frames N
//           [--fixed-dt S] [--screenshot FILE] [--input FILE] [--debug-keys]
//
// --debug-keys: a held key whose name (a letter, a digit, "SPACE" as a
// space) matches a debug key of the running table presses that key.
#include "rv/Types.h"

#include <string>

namespace Game {

struct Options {
  bool help = false;
  bool headless = false;
  bool tablet = false;
  // The window's size in screen units, or the headless display's in pixels;
  // 0 for the device's default.
  s32 width = 0;
  s32 height = 0;
  // Frames to run (the window closes itself after them); -1: until closed.
  s64 frames = -1;
  // The frame time of the headless mode, in seconds.
  f32 fixedDt = 1.0f / 60.0f;
  std::string screenshot;
  std::string input;
  // The table to start directly, by context id; -1 for the menus.
  s32 table = -1;
  // The keyboard presses the table's debug keys.
  bool debugKeys = false;
};

// False with the reason in `error` for a command line that is not valid.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);
const char* usageText();

}  // namespace Game
