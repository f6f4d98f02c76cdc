// The on-screen keyboard's overlay on a real window (SDL's offscreen video
// driver): typed text, Backspace, Enter and Escape as SDL events, text
// input only while it is open, the GUI's listeners get nothing while it is
// open, and its portrait layout in any window.
#include "platform/KeyboardOverlay.h"
#include "platform/OffscreenTarget.h"
#include "platform/WindowGlContext.h"

#include "support/GoldenImage.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Rv::Platform::ControlListener;
using Rv::Platform::KeyboardOverlay;
using Rv::Platform::WindowConfig;
using Rv::Platform::WindowGlContext;

namespace {

void pushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Text longer than the event's fixed array is cut, by bytes and not by characters, so the
  // strings here must stay short.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

// Both halves of a key stroke go into the queue, which matters when the first half closes the
// overlay and the second finds it closed.
void pushKey(SDL_Scancode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = key;
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  SDL_PushEvent(&event);
}

// No release is pushed, as the overlay's buttons act on the press.
void pushClick(s32 x, s32 y) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

// Stands for the game behind the overlay: its count shows how many key events the overlay let
// through.
struct Keys final : ControlListener {
  void onKey(s32, bool, bool) override { ++count; }
  void onControllerButton(s32, s32, bool) override {}
  void onControllerAxis(s32, s32, f32) override {}
  void onControllerRemoved(s32) override {}
  int count = 0;
};

class KeyboardOverlayWindow : public ::testing::Test {
 protected:
  void open(s32 width, s32 height) {
    WindowConfig config;
    config.title = "keyboard";
    config.width = width;
    config.height = height;
    config.hidden = true;
    config.videoDriver = "offscreen";
    // ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(window.open(config)) << window.error();
    window.setControlListener(&keys);
    overlay.attach(&window);
  }
  // Detaches the overlay while the window still exists.
  void TearDown() override { overlay.attach(nullptr); }
  WindowGlContext window;
  Keys keys;
  KeyboardOverlay overlay;
};

TEST_F(KeyboardOverlayWindow, TypesPostsAndCancelsWithTextInputOnlyWhileOpen) {
  open(96, 128);
  EXPECT_FALSE(SDL_IsTextInputActive());
  overlay.open();
  EXPECT_TRUE(SDL_IsTextInputActive());
  pushText("Hi \xE2\x98\x83");  // "Hi ☃"
  pushText("!x");
  // Removes the x, the last character typed.
  pushKey(SDL_SCANCODE_BACKSPACE);
  pushKey(SDL_SCANCODE_A);  // a key press types nothing and reaches nobody
  window.pollEvents();
  EXPECT_EQ(overlay.text(), "Hi \xE2\x98\x83!");
  // Two strokes remove the exclamation mark and the snowman. The snowman takes three bytes in
  // UTF-8, so Backspace must delete a whole character; removing one byte would leave broken text.
  pushKey(SDL_SCANCODE_BACKSPACE);
  pushKey(SDL_SCANCODE_BACKSPACE);
  window.pollEvents();
  EXPECT_EQ(overlay.text(), "Hi ");
  EXPECT_EQ(keys.count, 0) << "the GUI below gets no input";
  // The key down posts the text and closes the overlay, so the key up, handled later in the same
  // poll, passes to the listener.
  pushKey(SDL_SCANCODE_RETURN);
  window.pollEvents();
  EXPECT_EQ(overlay.state(), KeyboardOverlay::State::Posted);
  EXPECT_EQ(overlay.text(), "Hi ");
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_EQ(keys.count, 1) << "the key up after the post reaches the game";

  // Opened again: empty; Escape cancels.
  overlay.open();
  EXPECT_EQ(overlay.text(), "");
  pushText("no");
  pushKey(SDL_SCANCODE_ESCAPE);
  window.pollEvents();
  EXPECT_EQ(overlay.state(), KeyboardOverlay::State::Cancelled);
  EXPECT_FALSE(SDL_IsTextInputActive());
  // Closed, text goes nowhere.
  pushText("z");
  window.pollEvents();
  // The cancelled text stays readable until the next open() empties it, and the late "z" is not
  // added.
  EXPECT_EQ(overlay.text(), "no");
}

TEST_F(KeyboardOverlayWindow, TheButtonsTakeClicksAtTheirFrames) {
  open(300, 400);
  struct Case {
    bool post;
    KeyboardOverlay::State state;
  };
  for (const Case& c : {Case{true, KeyboardOverlay::State::Posted}, Case{false, KeyboardOverlay::State::Cancelled}}) {
    // Opened anew for each case, since the click of the case before closed it.
    overlay.open();
    const KeyboardOverlay::Frame f = c.post ? KeyboardOverlay::postFrame(300, 400) : KeyboardOverlay::cancelFrame(300, 400);
    // Two units left of the frame at half its height, so a miss by a narrow margin must leave the
    // overlay open.
    pushClick(f.x - 2, f.y + f.height / 2);  // beside it: nothing
    window.pollEvents();
    EXPECT_TRUE(overlay.isOpen());
    pushClick(f.x + f.width / 2, f.y + f.height / 2);
    window.pollEvents();
    EXPECT_EQ(overlay.state(), c.state);
  }
}

TEST(KeyboardOverlayLayout, StaysPortraitInALandscapeWindow) {
  // The layout's frames scaled to the window and centred: in a portrait
  // window of the layout's shape and in a landscape one alike.
  struct Case {
    s32 width, height;
    // The smaller of width / 768 and height / 1024. A 1024x768 window gives 0.75, so the layout is
    // 576 wide and starts at (1024 - 576) / 2 = 224; 800x480 gives 0.46875, 360 wide, starting at
    // 220.
    f64 scale;
    s32 left, top;
  };
  for (const Case& c : {Case{768, 1024, 1.0, 0, 0}, Case{384, 512, 0.5, 0, 0}, Case{1024, 768, 0.75, 224, 0},
                        Case{800, 480, 0.46875, 220, 0}}) {
    const KeyboardOverlay::Frame text = KeyboardOverlay::textFrame(c.width, c.height);
    const KeyboardOverlay::Frame post = KeyboardOverlay::postFrame(c.width, c.height);
    const KeyboardOverlay::Frame cancel = KeyboardOverlay::cancelFrame(c.width, c.height);
    // Rounds halves up: 155 at scale 0.5 is 77.5 and becomes 78. The window's margin is added
    // after rounding.
    const auto at = [&](f64 v) { return s32(v * c.scale + 0.5); };
    EXPECT_EQ(text.x, c.left + at(256)) << c.width;
    EXPECT_EQ(text.y, c.top + at(50));
    EXPECT_EQ(text.width, at(320));
    EXPECT_EQ(text.height, at(155));
    EXPECT_EQ(post.y, c.top + at(215));
    EXPECT_EQ(cancel.y, c.top + at(262));
    EXPECT_EQ(post.x, text.x);
    EXPECT_EQ(cancel.height, at(37));
    EXPECT_LT(text.width, c.width);
  }
}

TEST_F(KeyboardOverlayWindow, DrawsTheOpenKeyboard) {
  // A quarter of the 768x1024 layout, with the same shape, so there are no margins at the sides.
  open(192, 256);
  Rv::Platform::OffscreenTarget target;
  ASSERT_TRUE(target.create(192, 256));
  target.bind();
  // The overlay is drawn over what is already there, so the background is given a fixed colour for
  // the stored image to match.
  glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  overlay.open();
  // Enters the text directly, without going through SDL events.
  overlay.type("Best score 1,200!");
  overlay.drawOver(192, 256);
  EXPECT_TRUE(rvtest::matchesGolden("keyboard_overlay", rvtest::readPixels(192, 256), 192, 256, 2));
  // SDL's text input is global to the process, so the overlay is not left open at the end.
  overlay.cancel();
}

}  // namespace
