#pragma once
// KeyboardOverlay: the on-screen keyboard's screen, a modal layer drawn
// over the GL view: a white typing area and the buttons "Post" and
// "Cancel" below it, laid out for a portrait screen of 768 x 1024 points
// (the typing area at (W, 50, 320, 155), "Post" at (W, 215, 320, 37),
// "Cancel" at (W, 262, 320, 37), W = 768 / 2 - 128), scaled to fit the
// window and centred; a landscape window shows the same portrait layout.
//
//   KeyboardOverlay& keyboard = KeyboardOverlay::instance();
//   keyboard.attach(&window);    // the game's window (none in tests)
//   keyboard.open();             // the typing area opens empty
//   ... keyboard.state() == KeyboardOverlay::State::Posted: keyboard.text()
//
// While open it takes the window's input (ModalInput): typed text (the
// UTF-8 of SDL_TEXTINPUT, as typed), Backspace takes the last character,
// Enter (or a press on "Post") posts, Escape (or "Cancel") cancels; the
// GUI below gets nothing. Text input (the window's TextEntry) runs only
// while it is open. The typing area keeps at most kCapacity bytes. Main
// thread only.
#include "platform/ModalInput.h"
#include "platform/TextEntry.h"

#include <string>

namespace Rv::Platform {

class WindowGlContext;

class KeyboardOverlay final : public ModalInput, public TextEntryConsumer {
 public:
  enum class State { Closed, Open, Posted, Cancelled };
  // A rectangle in window units from the top-left corner.
  struct Frame {
    s32 x = 0, y = 0, width = 0, height = 0;
    bool contains(s32 px, s32 py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  };
  static constexpr s32 kLayoutWidth = 768;
  static constexpr s32 kLayoutHeight = 1024;
  static constexpr std::size_t kCapacity = 4096;

  static KeyboardOverlay& instance();
  ~KeyboardOverlay() override;

  // The window it is shown in (not owned; null: none, as in tests that
  // type through type(), post() and cancel()).
  void attach(WindowGlContext* window);
  WindowGlContext* window() const { return m_window; }

  // Opens it empty (an open one starts again).
  void open();
  bool isOpen() const { return m_state == State::Open; }
  State state() const { return m_state; }
  // The typed text (UTF-8).
  const std::string& text() const { return m_text; }

  // What the player does.
  void type(const std::string& utf8);
  void backspace();
  void post() { close(State::Posted); }
  void cancel() { close(State::Cancelled); }
  // Closed, the answer forgotten.
  void reset();

  // The frames in a window of that size.
  static Frame textFrame(s32 width, s32 height);
  static Frame postFrame(s32 width, s32 height);
  static Frame cancelFrame(s32 width, s32 height);

  // --- ModalInput.
  bool takesInput() const override { return isOpen(); }
  bool onInputEvent(const void* sdlEvent, s32 windowWidth, s32 windowHeight) override;
  void drawOver(s32 width, s32 height) const override;

  // --- TextEntryConsumer (text that reaches it through the text entry).
  void onText(const u16* units, s32 count) override;
  s32 textLimit() const override { return TextEntry::kMaxUnits; }

 private:
  void close(State state);
  void startTextInput();
  void stopTextInput();

  WindowGlContext* m_window = nullptr;
  State m_state = State::Closed;
  std::string m_text;
};

}  // namespace Rv::Platform
