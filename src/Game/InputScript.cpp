/*
 * Turns the text of an input script into a list of events, all or nothing: the first bad line
 * empties the list and leaves an error text. load reads the file into memory and hands it to
 * parse, which cuts it into lines and words; parseLine then fills one event, choosing the form by
 * the second word. Frame numbers are not checked for ascending order.
 */
#include "Game/InputScript.h"

#include "rv/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace Game {

namespace {

// The longest valid form, a touch, has five words; a sixth is still stored but fails the exact
// counts in parseLine.
constexpr s32 kMaxWords = 6;

// Counting '\r' as a blank lets files with CRLF line ends parse: the last word is "down", not
// "down\r".
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The whole word must be consumed, so "12x" fails, as do "-1" and a number too large for s64.
bool parseFrame(const Rv::PureString& word, s64& frame) {
  const char* end = word.data() + word.length();
  const auto result = std::from_chars(word.data(), end, frame);
  return result.ec == std::errc() && result.ptr == end && frame >= 0;
}

// std::from_chars accepts "inf", which would pass the sign test, hence the finiteness check.
bool parseCoordinate(const Rv::PureString& word, f32& value) {
  const char* end = word.data() + word.length();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value) && value >= 0;
}

bool parseState(const Rv::PureString& word, bool& down) {
  if (word == Rv::PureString("down")) {
    down = true;
    return true;
  }
  if (word == Rv::PureString("up")) {
    down = false;
    return true;
  }
  return false;
}

struct PadName {
  const char* name;
  s32 index;
};

constexpr PadName kPadButtons[] = {
    {"a", Rv::Platform::kPadA},        {"b", Rv::Platform::kPadB},
    {"x", Rv::Platform::kPadX},        {"y", Rv::Platform::kPadY},
    {"back", Rv::Platform::kPadBack},  {"start", Rv::Platform::kPadStart},
    {"dpup", Rv::Platform::kPadUp},    {"dpdown", Rv::Platform::kPadDown},
    {"dpleft", Rv::Platform::kPadLeft}, {"dpright", Rv::Platform::kPadRight},
    {"leftshoulder", Rv::Platform::kPadLeftShoulder}, {"rightshoulder", Rv::Platform::kPadRightShoulder},
};
constexpr PadName kPadAxes[] = {
    {"leftx", Rv::Platform::kAxisLeftX},         {"lefty", Rv::Platform::kAxisLeftY},
    {"rightx", Rv::Platform::kAxisRightX},       {"righty", Rv::Platform::kAxisRightY},
    {"lefttrigger", Rv::Platform::kAxisTriggerLeft}, {"righttrigger", Rv::Platform::kAxisTriggerRight},
};

template <std::size_t N>
s32 padIndex(const PadName (&names)[N], const Rv::PureString& word) {
  for (const PadName& entry : names) {
    if (word == Rv::PureString(entry.name)) return entry.index;
  }
  return -1;
}

// No finiteness check is needed here: infinity falls outside the range and NaN fails both
// comparisons.
bool parseAxisValue(const Rv::PureString& word, f32& value) {
  const char* end = word.data() + word.length();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && value >= -1.0f && value <= 1.0f;
}

// Each form checks its word count before reading words[3] or words[4]. On failure the event may be
// half filled, so the caller must drop it.
bool parseLine(const Rv::PureString* words, s32 count, InputEvent& event) {
  if (count < 3 || !parseFrame(words[0], event.frame)) return false;
  if (words[1] == Rv::PureString("touch")) {
    event.touch = true;
    if (count != 5 || !parseCoordinate(words[2], event.x) || !parseCoordinate(words[3], event.y)) return false;
    if (words[4] == Rv::PureString("move")) {
      // A move leaves down at false, so a consumer must test moved before taking that for a lifted
      // touch.
      event.moved = true;
      return true;
    }
    return parseState(words[4], event.down);
  }
  if (words[1] == Rv::PureString("pad")) {
    if (count != 4) return false;
    // Buttons are tried first. For "5 pad leftx 0.5" this gives -1, the value for none, and the
    // axis lookup then decides.
    event.padButton = padIndex(kPadButtons, words[2]);
    if (event.padButton >= 0) return parseState(words[3], event.down);
    event.padAxis = padIndex(kPadAxes, words[2]);
    return event.padAxis >= 0 && parseAxisValue(words[3], event.value);
  }
  event.control = controlNamed(words[1]);
  return count == 3 && event.control != Control::None && parseState(words[2], event.down);
}

}  // namespace

bool InputScript::parse(const Rv::PureString& text) {
  m_events.resize(0);
  m_error = Rv::String();
  const char* p = text.data();
  // Null text gives a null end, so the loop is skipped and parsing succeeds with no events.
  const char* end = p ? p + text.length() : p;
  s32 lineNumber = 0;
  while (p && p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
    ++lineNumber;
    const Rv::PureString line(p, s32(lineEnd - p));
    Rv::PureString words[kMaxWords + 1];
    s32 count = 0;
    const char* q = p;
    while (q < lineEnd) {
      while (q < lineEnd && isBlank(*q)) ++q;
      if (q >= lineEnd) break;
      const char* wordStart = q;
      while (q < lineEnd && !isBlank(*q)) ++q;
      // Surplus words are counted but not stored: nine words fill slots 0 to 6 and leave count at
      // 9, which is rejected below.
      if (count <= kMaxWords) words[count] = Rv::PureString(wordStart, s32(q - wordStart));
      ++count;
    }
    p = lineEnd + 1;
    // The count test must come first, as a blank line has no first word to look at. An indented
    // '#' also starts a comment, but one after other words does not.
    if (count == 0 || words[0].data()[0] == '#') continue;
    InputEvent event;
    if (count > kMaxWords || !parseLine(words, count, event)) {
      std::string shown(line.data(), std::size_t(line.length()));
      if (!shown.empty() && shown.back() == '\r') shown.pop_back();
      if (shown.size() > 80) shown = shown.substr(0, 80) + "...";
      for (char& c : shown) {
        // The cast keeps bytes from 128 up, as in UTF-8 text, from comparing as negative and being
        // replaced.
        if (static_cast<unsigned char>(c) < ' ') c = '?';
      }
      const std::string message = "line " + std::to_string(lineNumber) + ": bad input line \"" + shown + "\"";
      m_error = Rv::String(message.c_str());
      m_events.resize(0);
      return false;
    }
    m_events.add(event);
  }
  return true;
}

bool InputScript::load(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    const std::string message = std::string("cannot read ") + path;
    m_error = Rv::String(message.c_str());
    return false;
  }
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
    // Checked after every chunk, so memory use stays bounded and the length fits the s32 cast
    // below.
    if (text.size() > (std::size_t(64) << 20)) {
      std::fclose(file);
      m_error = Rv::String("the input file is larger than 64 MiB");
      return false;
    }
  }
  std::fclose(file);
  return parse(Rv::PureString(text.data(), s32(text.size())));
}

}  // namespace Game
