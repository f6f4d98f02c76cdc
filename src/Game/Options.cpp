/*
 * Turns the argument list into an Options in two passes. The first walks the arguments, checking
 * each number's form and range as it is read; the second checks combinations, which must wait
 * because options may come in any order. The first problem found ends the parse with a message in
 * error, and options may then be partly filled. A repeated option overwrites its earlier value,
 * except --screenshot-at, which adds to a list.
 */
#include "Game/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Game {

namespace {

// Succeeds only when the number uses up the whole text: "60" passes, while "60s", " 60", "+60" and
// "" fail, as does a value too large for T. A minus sign is accepted for signed types, so callers
// check the range themselves.
template <class T>
bool parseNumber(const char* text, T& value) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

bool parseSize(const char* text, s32& width, s32& height) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  // The width is copied out because parseNumber needs a terminated string. "800x600" splits into
  // "800" and "600"; "800x600x2" fails, since "600x2" is not wholly a number.
  const std::string w(text, std::size_t(x - text));
  return parseNumber(w.c_str(), width) && parseNumber(x + 1, height) && width > 0 && height > 0 &&
         width <= 16384 && height <= 16384;
}

}  // namespace

const char* usageText() {
  return "usage: pinball [--tablet] [--table ID|demo] [--players N] [--size WxH] [--frames N] [--debug-keys]\n"
         "               [--screenshot-at FRAME FILE]...\n"
         "       pinball --headless [--tablet] [--table ID|demo] [--size WxH] --frames N\n"
         "               [--fixed-dt S] [--screenshot FILE] [--input FILE] [--debug-keys]\n"
         "               [--players N] [--suspend-at FRAME FILE] [--resume FILE]\n"
         "               [--state FILE] [--state-hash FILE]\n";
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options();
  // fixedDt has a usable default, so its value cannot tell whether the option was given.
  bool sawFixedDt = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i] ? argv[i] : "";
    // Takes the next argument and moves i past it, so calling it twice reads two values, as
    // --screenshot-at does. The value is not examined: in "--input --headless" the second word
    // becomes the file name.
    const auto value = [&](const char*& out) {
      if (i + 1 >= argc || !argv[i + 1]) {
        error = option + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* text = nullptr;
    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--headless") {
      options.headless = true;
    } else if (option == "--tablet") {
      options.tablet = true;
    } else if (option == "--debug-keys") {
      options.debugKeys = true;
    } else if (option == "--size") {
      if (!value(text)) return false;
      if (!parseSize(text, options.width, options.height)) {
        error = std::string("--size: not a size WxH: ") + text;
        return false;
      }
    } else if (option == "--frames") {
      if (!value(text)) return false;
      if (!parseNumber(text, options.frames) || options.frames < 0) {
        error = std::string("--frames: not a frame count: ") + text;
        return false;
      }
    } else if (option == "--fixed-dt") {
      if (!value(text)) return false;
      // from_chars also reads "nan", which would slip through both range comparisons because each
      // is false for it; isfinite stops it.
      if (!parseNumber(text, options.fixedDt) || !std::isfinite(options.fixedDt) || options.fixedDt <= 0 ||
          options.fixedDt > 1) {
        error = std::string("--fixed-dt: not a frame time in seconds (0 to 1): ") + text;
        return false;
      }
      sawFixedDt = true;
    } else if (option == "--screenshot") {
      if (!value(text)) return false;
      options.screenshot = text;
    } else if (option == "--screenshot-at") {
      Options::ShotAt shot;
      if (!value(text)) return false;
      if (!parseNumber(text, shot.frame) || shot.frame < 0) {
        error = std::string("--screenshot-at: not a frame number: ") + text;
        return false;
      }
      if (!value(text)) return false;
      shot.file = text;
      options.shotsAt.push_back(shot);
    } else if (option == "--input") {
      if (!value(text)) return false;
      options.input = text;
    } else if (option == "--table") {
      if (!value(text)) return false;
      // The word is tested before the number, as parseNumber would reject it.
      if (std::strcmp(text, "demo") == 0) {
        options.table = kDemoTableContextId;
      } else if (!parseNumber(text, options.table) || options.table < 0) {
        error = std::string("--table: not a table id or \"demo\": ") + text;
        return false;
      }
    } else if (option == "--players") {
      if (!value(text)) return false;
      if (!parseNumber(text, options.players) || options.players < 1 || options.players > 4) {
        error = std::string("--players: not a player count (1 to 4): ") + text;
        return false;
      }
    } else if (option == "--suspend-at") {
      if (!value(text)) return false;
      if (!parseNumber(text, options.suspendAt) || options.suspendAt < 0) {
        error = std::string("--suspend-at: not a frame number: ") + text;
        return false;
      }
      if (!value(text)) return false;
      options.suspendFile = text;
    } else if (option == "--resume") {
      if (!value(text)) return false;
      options.resumeFile = text;
    } else if (option == "--state") {
      if (!value(text)) return false;
      options.stateFile = text;
    } else if (option == "--state-hash") {
      if (!value(text)) return false;
      options.stateHashFile = text;
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  // Help skips the combination checks below, but an unknown option or bad value anywhere on the
  // line has already failed.
  if (options.help) return true;
  if (options.headless && options.frames < 1) {
    error = "--headless needs --frames N (1 or more)";
    return false;
  }
  if (!options.headless && (sawFixedDt || !options.screenshot.empty() || !options.input.empty())) {
    error = "--fixed-dt, --screenshot and --input need --headless";
    return false;
  }
  // Options that work on a stored or resumed game; they need both a headless run and a table.
  const bool stored = options.suspendAt >= 0 || !options.resumeFile.empty() || !options.stateFile.empty() ||
                      !options.stateHashFile.empty();
  if (!options.headless && stored) {
    error = "--suspend-at, --resume, --state and --state-hash need --headless";
    return false;
  }
  // A table of -1 means the menus, where there is no game to store or to give several players. The
  // player count needs a table in the window too.
  if ((stored || options.players > 1) && options.table < 0) {
    error = "--players, --suspend-at, --resume, --state and --state-hash need --table";
    return false;
  }
  for (const Options::ShotAt& shot : options.shotsAt) {
    // Frames count from 0, so with --frames 100 the last frame that can be shot is 99. Without a
    // limit (-1) any frame is accepted.
    if (options.frames >= 0 && shot.frame >= options.frames) {
      error = "--screenshot-at: the frame must come before the last (--frames)";
      return false;
    }
  }
  // Without --suspend-at the value is -1, which is below the frame count of at least 1 that a
  // headless run has by now. With --frames 100, 99 passes and 100 is refused.
  if (options.suspendAt >= options.frames && options.headless) {
    error = "--suspend-at: the frame must come before the last (--frames)";
    return false;
  }
  // The names are compared as text, without resolving paths.
  if (options.suspendAt >= 0 && !options.resumeFile.empty() && options.suspendFile == options.resumeFile) {
    error = "--suspend-at and --resume name the same file";
    return false;
  }
  return true;
}

}  // namespace Game
