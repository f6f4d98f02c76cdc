#include "Game/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Game {

namespace {

template <class T>
bool parseNumber(const char* text, T& value) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

bool parseSize(const char* text, s32& width, s32& height) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  const std::string w(text, std::size_t(x - text));
  return parseNumber(w.c_str(), width) && parseNumber(x + 1, height) && width > 0 && height > 0 &&
         width <= 16384 && height <= 16384;
}

}  // namespace

const char* usageText() {
  return "usage: pinball [--tablet] [--table ID] [--size WxH] [--frames N] [--debug-keys]\n"
         "       pinball --headless [--tablet] [--table ID] [--size WxH] --frames N\n"
         "               [--fixed-dt S] [--screenshot FILE] [--input FILE] [--debug-keys]\n";
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options();
  bool sawFixedDt = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i] ? argv[i] : "";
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
      if (!parseNumber(text, options.fixedDt) || !std::isfinite(options.fixedDt) || options.fixedDt <= 0 ||
          options.fixedDt > 1) {
        error = std::string("--fixed-dt: not a frame time in seconds (0 to 1): ") + text;
        return false;
      }
      sawFixedDt = true;
    } else if (option == "--screenshot") {
      if (!value(text)) return false;
      options.screenshot = text;
    } else if (option == "--input") {
      if (!value(text)) return false;
      options.input = text;
    } else if (option == "--table") {
      if (!value(text)) return false;
      if (!parseNumber(text, options.table) || options.table < 0) {
        error = std::string("--table: not a table id: ") + text;
        return false;
      }
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  if (options.help) return true;
  if (options.headless && options.frames < 1) {
    error = "--headless needs --frames N (1 or more)";
    return false;
  }
  if (!options.headless && (sawFixedDt || !options.screenshot.empty() || !options.input.empty())) {
    error = "--fixed-dt, --screenshot and --input need --headless";
    return false;
  }
  return true;
}

}  // namespace Game
