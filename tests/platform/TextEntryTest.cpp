// Typed text on a real window (SDL's offscreen video driver): text input
// is off when the window opens, a consumer turns it on, and the window's
// text events reach the consumer as UCS-2.
#include "platform/TextEntry.h"
#include "platform/WindowGlContext.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Rv::Platform::TextEntry;
using Rv::Platform::TextEntryConsumer;
using Rv::Platform::TextRect;
using Rv::Platform::WindowConfig;
using Rv::Platform::WindowGlContext;

namespace {

struct Typed final : TextEntryConsumer {
  void onText(const u16* units, s32 count) override { texts.emplace_back(units, units + count); }
  void onComposition(const u16* units, s32 count, s32 cursor) override {
    compositions.emplace_back(units, units + count);
    cursors.push_back(cursor);
  }
  s32 textLimit() const override { return limit; }
  std::vector<std::u16string> texts;
  std::vector<std::u16string> compositions;
  std::vector<s32> cursors;
  s32 limit = 64;
};

void pushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

class TextEntryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowConfig config;
    config.title = "text";
    config.width = 64;
    config.height = 48;
    config.hidden = true;
    config.videoDriver = "offscreen";
    ASSERT_TRUE(window.open(config)) << window.error();
  }
  WindowGlContext window;
  Typed typed;
};

}  // namespace

TEST_F(TextEntryWindow, IsOffWhenTheWindowOpensAndDeliversNothingWhileStopped) {
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_FALSE(window.textEntry().active());
  pushText("a");
  window.pollEvents();
  window.textEntry().start(typed, TextRect{4, 30, 50, 12});
  EXPECT_TRUE(SDL_IsTextInputActive());
  window.textEntry().stop();
  EXPECT_FALSE(SDL_IsTextInputActive());
  pushText("b");
  window.pollEvents();
  EXPECT_TRUE(typed.texts.empty());
}

TEST_F(TextEntryWindow, TextEventsReachTheConsumerAsUcs2) {
  window.textEntry().start(typed, TextRect{4, 30, 50, 12});
  const char* events[] = {
      "Zo\xC3\xAB \xE2\x98\x83",     // "Zoë ☃"
      "\xF0\x9F\x98\x80",            // beyond U+FFFF: nothing
      "a\xE2\x98z",                  // a broken sequence between two letters
      "\xC0\xAF!",                   // an overlong "/" then "!"
      "\xED\xA0\x80q",               // a surrogate then "q"
  };
  for (const char* text : events) pushText(text);
  window.pollEvents();
  const std::vector<std::u16string> expected = {u"Zo\u00EB \u2603", u"az", u"!", u"q"};
  EXPECT_EQ(typed.texts, expected);

  // A composition, and the consumer's limit.
  SDL_Event edit{};
  edit.type = SDL_TEXTEDITING;
  std::strcpy(edit.edit.text, "\xE2\x98\x83x");
  edit.edit.start = 1;
  SDL_PushEvent(&edit);
  typed.limit = 3;
  pushText("abcdef");
  window.pollEvents();
  ASSERT_EQ(typed.compositions.size(), 1u);
  EXPECT_EQ(typed.compositions[0], u"\u2603x");
  EXPECT_EQ(typed.cursors[0], 1);
  EXPECT_EQ(typed.texts.back(), u"abc");
  window.textEntry().stop();
  EXPECT_FALSE(SDL_IsTextInputActive());
}
