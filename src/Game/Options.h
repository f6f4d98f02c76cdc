#pragma once
// The command line of the `pinball` program.
//
//   pinball [--tablet] [--table ID|demo] [--players N] [--size WxH] [--frames N] [--debug-keys]
//           [--screenshot-at FRAME FILE]...
//   pinball --headless [--tablet] [--table ID|demo] [--size WxH] --frames N
//           [--fixed-dt S] [--screenshot FILE] [--input FILE] [--debug-keys]
//           [--players N] [--suspend-at FRAME FILE] [--resume FILE]
//           [--state FILE] [--state-hash FILE]
//
// --table: the table to start, by context id; "demo" is the bundled demo
// table (context id 60).
// --debug-keys: a held key whose name (a letter, a digit, "SPACE" as a
// space) matches a debug key of the running table presses that key.
// --players N: a hot-seat game of N players (1 to 4) on that table.
// --screenshot-at FRAME FILE (repeatable, in the window too): the frame
// FRAME (counted as the input script's frames are, or from the window's
// first) written as a PNG once it is drawn.
//
// A headless run with --table counts its frames (--frames, --suspend-at,
// the --input script's) from the loaded table's first frame, not from the
// program's start: the start-up and the load take their own frames, and
// the table's random generators take a fixed seed, so every run of a
// script plays the same game.
//
// A headless run on a table ends by printing what the table holds
// (HeadlessRun.h): the score, the ball, the player, the balls' positions
// and "state-hash <hex>", the SHA-256 of the table's stored game state.
// --state FILE writes that stored state, --state-hash FILE the hash (one
// line). --suspend-at FRAME FILE: after FRAME frames the game in progress
// is suspended into FILE and the program ends; --resume FILE: the game of
// such a file is restored once the table has loaded and goes on from its
// frame to --frames (the input script's earlier events count as applied;
// the game's players are the file's).
#include "rv/Types.h"

#include <string>
#include <vector>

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
  struct ShotAt {
    s64 frame = 0;
    std::string file;
  };
  std::vector<ShotAt> shotsAt;
  std::string input;
  // The table to start directly, by context id; -1 for the menus.
  s32 table = -1;
  // The keyboard presses the table's debug keys.
  bool debugKeys = false;
  // Players of the game on the table (more than 1: hot seat).
  s32 players = 1;
  // Suspend after this many frames into suspendFile (-1: never).
  s64 suspendAt = -1;
  std::string suspendFile;
  std::string resumeFile;
  std::string stateFile;
  std::string stateHashFile;
};

// The context id of the bundled demo table.
inline constexpr s32 kDemoTableContextId = 60;

// False with the reason in `error` for a command line that is not valid.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);
const char* usageText();

}  // namespace Game
