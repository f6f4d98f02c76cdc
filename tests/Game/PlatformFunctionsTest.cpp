// The platform functions, the command line and the input script.
#include "Game/Controls.h"
#include "Game/InputScript.h"
#include "Game/Options.h"
#include "Game/PlatformFunctions.h"

#include "Engine/VTUtil.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", std::size_t(s.length())); }

// The list is colon-separated and read left to right. In "pt:de:en" no game language answers to
// pt, so de decides and gives "ger". Whatever follows the two letters in "fr_CA.UTF-8" and
// "es@euro" is ignored, but a three-letter entry is no match: "ita:de" falls through to de, and
// "eng:es" to es. A list with no match at all, the empty one included, gives "eng".
TEST(PlatformFunctions, TheFirstKnownPreferredLanguageDecides) {
  const struct {
    const char* languages;
    const char* code;
  } cases[] = {{"pt:de:en", "ger"}, {"ja", "eng"}, {"en:de", "eng"}, {"", "eng"},     {"fr_CA.UTF-8", "fr"},
               {"C", "eng"},        {"es@euro", "spa"}, {"ita:de", "ger"}, {"it", "ita"}, {"eng:es", "spa"}};
  for (const auto& c : cases) EXPECT_EQ(text(gameLanguageOf(Rv::PureString(c.languages))), c.code) << c.languages;
}

// The argument lists recordOpener was called with, in order. The opener is a plain function with
// no object to write to, so the test reads its calls from here and clears the list before it
// starts.
std::vector<std::vector<std::string>> g_opened;
// Stands in for the launcher. argv ends with a null pointer, and the strings are copied because
// the pointers need not outlive the call. Returning true reports a successful launch, which the
// accepted addresses below pass on as their own result.
bool recordOpener(const char* const* argv) {
  std::vector<std::string> args;
  for (; *argv; ++argv) args.push_back(*argv);
  g_opened.push_back(args);
  return true;
}

TEST(PlatformFunctions, PlayVideoUrlOpensOnlyWebAddressesWithoutAShell) {
  // Installed before the first address is tried, so that no case can start a real browser.
  setUrlOpenerForTesting(&recordOpener);
  g_opened.clear();
  // Refused are other schemes, a text that would read as an option, a scheme with no host after
  // it, and addresses holding a space or a newline.
  for (const char* refused : {"file:///x", "-x", "", "http://", "https://", "javascript:alert(1)",
                              "https://a b", "https://a\n-b", "ftp://host/x"}) {
    EXPECT_FALSE(PlayVideoUrl(refused)) << refused;
  }
  EXPECT_FALSE(PlayVideoUrl(nullptr));
  // A false result alone could also come from a failed launch; the empty list shows that the
  // refusals came before the opener was called.
  EXPECT_TRUE(g_opened.empty());
  // The semicolon here and the $(id) below must arrive unchanged inside a single argument, which
  // holds only while no shell parses the command. The second address also shows that the scheme
  // matches in capitals.
  EXPECT_TRUE(PlayYoutube("https://example.org/watch?v=1;x"));
  EXPECT_TRUE(PlayVideoUrl("HTTP://example.org/$(id)"));
  ASSERT_EQ(g_opened.size(), 2u);
  EXPECT_EQ(g_opened[0], (std::vector<std::string>{"xdg-open", "https://example.org/watch?v=1;x"}));
  EXPECT_EQ(g_opened[1], (std::vector<std::string>{"xdg-open", "HTTP://example.org/$(id)"}));
  setUrlOpenerForTesting(nullptr);
}

TEST(PlatformFunctions, PlayerFoldersFollowTheXdgVariables) {
  char base[] = "/tmp/pinball-folders-XXXXXX";
  // mkdtemp writes the final name over the X's, so base has to be a writable array and not a
  // pointer to a literal.
  ASSERT_NE(mkdtemp(base), nullptr);
  const std::string root = base;
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedCache = std::getenv("XDG_CACHE_HOME");
  // setenv may invalidate what getenv returned, so the values are copied before the first setenv.
  // After that the saved pointers serve only to tell whether a variable was set.
  const std::string data = savedData ? savedData : "", cache = savedCache ? savedCache : "";
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  // setUpDocumentPath replaces this process-wide path, so the old one is kept and put back at the
  // end.
  const Rv::String documents = getDocumentPath();
  setUpDocumentPath();
  EXPECT_EQ(text(getDocumentPath()), root + "/data/pinball");
  // The root folder is the document folder with a slash at the end; the other paths carry none.
  EXPECT_EQ(text(GetRootDir()), root + "/data/pinball/");
  EXPECT_EQ(text(getLibraryPath()), root + "/data/pinball/library");
  EXPECT_EQ(text(getLibraryCachesPath()), root + "/cache/pinball");
  struct stat info {};
  ASSERT_EQ(stat((root + "/data/pinball/library").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // Only the owner may enter the folder. The usual umasks clear group and other bits alone, so
  // they leave 0700 as it is.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((root + "/cache/pinball").c_str(), &info), 0);
  // A variable that was not set is removed again, not left behind as an empty string, which is a
  // different state.
  savedData ? setenv("XDG_DATA_HOME", data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  savedCache ? setenv("XDG_CACHE_HOME", cache.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
  setDocumentPath(documents);
  EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

TEST(PlatformFunctions, OrientationFollowsTheShape) {
  // Sets a known start, so that the first call is a change whatever ran before: 1 stands for a
  // tall screen, 0 for a wide one.
  iOSOrientation = 1;
  // The result tells whether the orientation changed. 1024 x 768 turns 1 into 0 and leaves the 1
  // in oldOrientation; the square that follows reports no change and keeps the 0.
  EXPECT_TRUE(updateOrientation(1024, 768));
  EXPECT_EQ(iOSOrientation, 0);
  EXPECT_EQ(oldOrientation, 1);
  EXPECT_FALSE(updateOrientation(800, 800));
  EXPECT_EQ(iOSOrientation, 0);
  EXPECT_TRUE(updateOrientation(640, 1136));
  EXPECT_EQ(iOSOrientation, 1);
  EXPECT_FALSE(isOtherAudioPlaying());
}

// The command line of the program name and args.
bool parse(std::vector<const char*> args, Game::Options& options, std::string& error) {
  // parseOptions takes what main would get, so the program name goes in front. args is a copy,
  // which leaves the caller's lists untouched.
  args.insert(args.begin(), "pinball");
  return Game::parseOptions(int(args.size()), args.data(), options, error);
}

TEST(Options, TheCommandLine) {
  Game::Options o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--size", "320x200", "--frames", "30", "--fixed-dt", "0.02", "--screenshot",
                     "a.png", "--input", "in.txt", "--table", "4", "--tablet", "--debug-keys"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless && o.tablet && o.debugKeys);
  EXPECT_EQ(o.width, 320);
  EXPECT_EQ(o.height, 200);
  EXPECT_EQ(o.frames, 30);
  EXPECT_FLOAT_EQ(o.fixedDt, 0.02f);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_EQ(o.input, "in.txt");
  EXPECT_EQ(o.table, 4);
  // Starts from fresh options, so that the values checked next are the defaults and not leftovers
  // of the long command line. -1 means that no frame limit or table was given.
  o = Game::Options();
  ASSERT_TRUE(parse({}, o, error));
  EXPECT_FALSE(o.debugKeys);
  EXPECT_EQ(o.frames, -1);
  EXPECT_EQ(o.table, -1);
  // Each line breaks one rule: a headless run needs a frame count of at least 1, a size needs two
  // numbers within limits, and a fixed step must be above zero. "nan" has its own case because it
  // compares false with everything, so a plain test for zero or less would let it pass.
  const std::vector<std::vector<const char*>> bad = {
      {"--headless"},           {"--headless", "--frames", "0"}, {"--size", "0x10"},        {"--size", "10"},       {"--frames", "-1"},
      {"--frames"},             {"--table", "x"},          {"--bogus"},            {"--screenshot", "a.png"},
      {"--headless", "--frames", "1", "--fixed-dt", "0"}, {"--headless", "--frames", "1", "--fixed-dt", "nan"},
      {"--size", "99999x10"}};
  for (const auto& args : bad) {
    // Cleared each time, so that a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(parse(args, o, error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

TEST(Options, ScreenshotsAtFramesRepeatInTheWindowAndHeadless) {
  Game::Options o;
  std::string error;
  ASSERT_TRUE(parse({"--screenshot-at", "0", "a.png", "--screenshot-at", "90", "b.png"}, o, error)) << error;
  ASSERT_EQ(o.shotsAt.size(), 2u);
  EXPECT_EQ(o.shotsAt[0].frame, 0);
  EXPECT_EQ(o.shotsAt[0].file, "a.png");
  EXPECT_EQ(o.shotsAt[1].frame, 90);
  EXPECT_EQ(o.shotsAt[1].file, "b.png");
  // o still holds the two shots of the first parse, so the count of 1 shows that parsing replaces
  // the list. Frames count from 0, which makes 9 the last of 10 frames and 10, among the bad lines
  // below, one too many.
  ASSERT_TRUE(parse({"--headless", "--frames", "10", "--screenshot-at", "9", "c.png"}, o, error)) << error;
  EXPECT_EQ(o.shotsAt.size(), 1u);
  const std::vector<std::vector<const char*>> bad = {{"--screenshot-at", "1"},
                                                     {"--screenshot-at", "-1", "a.png"},
                                                     {"--screenshot-at", "x", "a.png"},
                                                     {"--headless", "--frames", "10", "--screenshot-at", "10", "a.png"},
                                                     {"--frames", "5", "--screenshot-at", "7", "a.png"}};
  for (const auto& args : bad) {
    error.clear();
    EXPECT_FALSE(parse(args, o, error)) << ::testing::PrintToString(args);
    EXPECT_NE(error.find("--screenshot-at"), std::string::npos) << error;
  }
}

// Lowest means the lowest SDL scancode, in which letters come before digits, 0 comes after 9, and
// space follows them: Q is 20, 5 is 34, 0 is 39 and space is 44. The keys go down from the highest
// to the lowest and stay held, so each press takes over the name.
TEST(Controls, TheHeldDebugKeyIsTheLowestLetterDigitOrSpace) {
  Game::ControlState keys;
  const auto held = [&] {
    const Rv::PureString name = keys.heldDebugKeyName();
    return std::string(name.data(), size_t(name.length()));
  };
  EXPECT_EQ(held(), "");
  keys.onKey(SDL_SCANCODE_SPACE, true, false);
  EXPECT_EQ(held(), " ");
  keys.onKey(SDL_SCANCODE_0, true, false);
  EXPECT_EQ(held(), "0");
  keys.onKey(SDL_SCANCODE_5, true, false);
  EXPECT_EQ(held(), "5");
  keys.onKey(SDL_SCANCODE_Q, true, false);
  EXPECT_EQ(held(), "Q");
  // Keys of no name (the controls' own) give none.
  for (const SDL_Scancode code : {SDL_SCANCODE_Q, SDL_SCANCODE_5, SDL_SCANCODE_0, SDL_SCANCODE_SPACE}) {
    keys.onKey(code, false, false);
  }
  keys.onKey(SDL_SCANCODE_LSHIFT, true, false);
  EXPECT_EQ(held(), "");
}

TEST(Controls, MenuKeysConfirmAndGoBackOnlyWhileAMenuHasTheInput) {
  using Game::Control;
  const struct {
    bool pad;
    s32 code;
    Control inPlay;
    Control inMenu;
  } cases[] = {
      {false, SDL_SCANCODE_SPACE, Control::None, Control::Launch},
      {false, SDL_SCANCODE_ESCAPE, Control::Pause, Control::View},
      {false, SDL_SCANCODE_BACKSPACE, Control::None, Control::View},
      {false, SDL_SCANCODE_RETURN, Control::Launch, Control::Launch},
      {false, SDL_SCANCODE_V, Control::View, Control::View},
      {false, SDL_SCANCODE_UP, Control::NudgeUp, Control::NudgeUp},
      {true, Rv::Platform::kPadB, Control::None, Control::View},
      {true, Rv::Platform::kPadA, Control::Launch, Control::Launch},
      {true, Rv::Platform::kPadY, Control::View, Control::View},
      {true, Rv::Platform::kPadStart, Control::Pause, Control::Pause},
  };
  for (const auto& c : cases) {
    for (const bool menu : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (c.pad ? "pad " : "key ") << c.code << (menu ? " in a menu" : " in play"));
      // A new state for each combination, so that nothing held or requested carries over from the
      // one before.
      Game::ControlState controls;
      controls.setMenuInput(menu);
      const auto push = [&](bool down) {
        if (c.pad) {
          controls.onControllerButton(0, c.code, down);
        } else {
          controls.onKey(c.code, down, false);
        }
      };
      push(true);
      const Control want = menu ? c.inMenu : c.inPlay;
      // Looks at all controls, so a press that also sets a second one fails.
      for (s32 i = 0; i < Game::kControlCount; ++i) EXPECT_EQ(controls.held(Control(i)), Control(i) == want) << i;
      EXPECT_EQ(controls.takePauseRequest(), want == Control::Pause);
      // Released after the input changed hands: what it pressed is let go.
      controls.setMenuInput(!menu);
      // The release has to undo what the press did, not what the key means now. Space pressed in a
      // menu holds Launch; looked up again in play it means nothing, and Launch would stay held.
      push(false);
      for (s32 i = 0; i < Game::kControlCount; ++i) EXPECT_FALSE(controls.held(Control(i))) << i;
    }
  }
  // A release never pressed here lets go of nothing another key holds.
  Game::ControlState controls;
  controls.onKey(SDL_SCANCODE_Z, true, false);
  controls.onKey(SDL_SCANCODE_X, false, false);
  controls.onControllerButton(0, Rv::Platform::kPadB, false);
  EXPECT_TRUE(controls.held(Control::LeftFlipper));
}

TEST(InputScript, ReadsEventsAndNamesTheFirstBadLine) {
  Game::InputScript script;
  // Covers a comment, a blank line, a CR LF ending, leading and repeated spaces and a last line
  // without a newline. Events stay in the order of the text, so frame 12 comes before frame 3.
  ASSERT_TRUE(script.parse(Rv::PureString("# start\n0 launch down\r\n\n  12   touch 1.5 20 up\n3 nudge_left up")));
  ASSERT_EQ(script.events().count(), 3);
  EXPECT_EQ(script.events()[0].control, Game::Control::Launch);
  EXPECT_TRUE(script.events()[0].down);
  EXPECT_TRUE(script.events()[1].touch);
  EXPECT_EQ(script.events()[1].frame, 12);
  EXPECT_FLOAT_EQ(script.events()[1].x, 1.5f);
  EXPECT_FALSE(script.events()[1].down);
  EXPECT_EQ(script.events()[2].control, Game::Control::NudgeLeft);
  // Words missing or left over, a negative frame, one too large for the number type, a coordinate
  // that is not finite and a capital letter are all refused.
  for (const char* bad : {"1 left", "1 left down now", "-1 left down", "1 touch 1 2", "1 touch inf 2 down",
                          "1 touch 1 2 3 down", "99999999999999999999 left up", "1 Left down", "1 a b c d e f g"}) {
    const std::string source = std::string("0 view down\n") + bad + "\n";
    EXPECT_FALSE(script.parse(Rv::PureString(source.c_str()))) << bad;
    EXPECT_EQ(text(script.error()), std::string("line 2: bad input line \"") + bad + "\"");
    EXPECT_EQ(script.events().count(), 0);
  }
  EXPECT_FALSE(script.load("/nonexistent/input.txt"));
}

TEST(InputScript, ReadsPadLinesAndTouchMovesAndNamesABadOne) {
  Game::InputScript script;
  ASSERT_TRUE(script.parse(Rv::PureString(
      "0 pad a down\n1 pad dpright up\n2 pad rightshoulder down\n3 pad lefty -1\n4 pad righttrigger 0.25\n"
      "5 touch 3 4 move\n")));
  // A pad event names either a button or an axis and leaves the other at -1. An axis event carries
  // its position in value, and its down stays false.
  const struct {
    s32 button;
    s32 axis;
    f32 value;
    bool down;
  } want[] = {{Rv::Platform::kPadA, -1, 0, true},
              {Rv::Platform::kPadRight, -1, 0, false},
              {Rv::Platform::kPadRightShoulder, -1, 0, true},
              {-1, Rv::Platform::kAxisLeftY, -1.0f, false},
              {-1, Rv::Platform::kAxisTriggerRight, 0.25f, false}};
  ASSERT_EQ(script.events().count(), 6);
  for (s32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Game::InputEvent& event = script.events()[i];
    EXPECT_EQ(event.padButton, want[i].button);
    EXPECT_EQ(event.padAxis, want[i].axis);
    EXPECT_FLOAT_EQ(event.value, want[i].value);
    EXPECT_EQ(event.down, want[i].down);
    EXPECT_FALSE(event.touch);
  }
  EXPECT_TRUE(script.events()[5].touch);
  EXPECT_TRUE(script.events()[5].moved);
  EXPECT_FLOAT_EQ(script.events()[5].y, 4.0f);
  // Axis values must lie within -1 to 1, so -1.01 is out, and nan is refused too. A button takes
  // only down or up and an axis only a number, so swapping the two fails.
  for (const char* bad : {"1 pad guide down", "1 pad A down", "1 pad lefty 1.5", "1 pad leftx -1.01", "1 pad leftx nan",
                          "1 pad a", "1 pad a down now", "1 pad lefty down", "1 pad a 0.5", "1 touch 1 2 moved"}) {
    const std::string source = std::string("0 pad b down\n") + bad + "\n";
    EXPECT_FALSE(script.parse(Rv::PureString(source.c_str()))) << bad;
    EXPECT_EQ(text(script.error()), std::string("line 2: bad input line \"") + bad + "\"");
  }
}

}  // namespace
