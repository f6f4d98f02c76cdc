#pragma once
// Typed text for the one screen that asks for it. Text input is off unless
// a consumer starts it: while it is off, typed letters reach the game as
// keys only and no input-method window opens. start() turns SDL's text
// input on, with the rectangle where the text is typed (so that an input
// method can place its candidates beside it); stop() turns it off again.
//
// The window hands its text events (SDL_TEXTINPUT, SDL_TEXTEDITING) to
// its TextEntry, which turns their UTF-8 into UCS-2 for the consumer:
// malformed sequences, surrogates and code points above U+FFFF are
// dropped, and one delivery holds at most the consumer's limit of units.
// Nothing is delivered while text input is off. Main thread only.
#include "rv/Types.h"

namespace Rv::Platform {

class TextEntryConsumer {
 public:
  virtual ~TextEntryConsumer() = default;
  // Text typed (committed), count >= 1.
  virtual void onText(const u16* units, s32 count) = 0;
  // The input method's text being composed (count 0: none any more), the
  // cursor in units from its start.
  virtual void onComposition(const u16* /*units*/, s32 /*count*/, s32 /*cursor*/) {}
  // The most units one delivery may hold.
  virtual s32 textLimit() const = 0;
};

// A rectangle in window points from the top-left corner.
struct TextRect {
  s32 x = 0;
  s32 y = 0;
  s32 width = 0;
  s32 height = 0;
};

class TextEntry {
 public:
  // The longest text one SDL text event carries, in units.
  static constexpr s32 kMaxUnits = 64;

  // Text goes to the consumer (not owned) from start to stop.
  void start(TextEntryConsumer& consumer, const TextRect& rect);
  void stop();
  bool active() const { return m_consumer != nullptr; }

  // From the window: the UTF-8 text of a text event (NUL terminated, at
  // most maxBytes read), and a composition with its cursor.
  void onTextEvent(const char* utf8, s32 maxBytes);
  void onEditingEvent(const char* utf8, s32 maxBytes, s32 cursor);

  // The UCS-2 units of UTF-8 text, with what cannot be one unit dropped;
  // at most capacity units are written. Returns the count.
  static s32 decode(const char* utf8, s32 bytes, u16* out, s32 capacity);

 private:
  TextEntryConsumer* m_consumer = nullptr;
};

}  // namespace Rv::Platform
