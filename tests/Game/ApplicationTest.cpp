// The application on a real SDL window (the offscreen video driver): tick
// sources, pausing, resizing, the controls and closing; and headless, with
// an input script.
#include "Game/Application.h"

#include "Game/Controls.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/PlatformFunctions.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Gamepad.h"
#include "support/GameDoubles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// SDL terminates its EGL display when its last window closes, which makes
// Mesa unload its driver; a headless display keeps it loaded so that leaks
// inside it can still be named by the suppressions.
class KeepGlDriverLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_gl.open()) << m_gl.error();
    m_gl.close();
  }

 private:
  Rv::Platform::HeadlessGlContext m_gl;
};
// Registered while the globals are initialised, so it is in place before the tests run. GoogleTest
// owns the environment and deletes it; this pointer must not be used to free it.
const auto* const g_keepDriver = ::testing::AddGlobalTestEnvironment(new KeepGlDriverLoaded);

// A clock that advances one display frame each time it is read, so that
// every tick is one sub-step.
double frameClock() {
  // The count is static and is not reset between tests, so an application launched later also sees
  // time moving forward only.
  static int frames = 0;
  return ++frames / 60.0;
}

class ApplicationTest : public ::testing::Test {
 protected:
  // The clock is replaced after the launch but before the first frame. If the launch fails,
  // GoogleTest skips the test body but still calls TearDown, so terminate can also meet an
  // application that did not start.
  void SetUp() override {
    Game::Options options;
    options.width = 90;
    options.height = 160;
    ASSERT_TRUE(m_app.launchWindowed(options, "offscreen", true)) << m_app.error();
    m_app.setClock(&frameClock);
  }
  // terminate must bear a second call, because the closing test has already called it by the time
  // this runs.
  void TearDown() override { m_app.terminate(); }

  // The window is found through the current GL context, so this only works while the application's
  // context is current. The event waits in SDL's queue until the next windowFrame.
  void push(Uint8 windowEvent, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
  }
  // Only the scancode and the state are filled in, so the controls have to be recognised by key
  // position and not by key symbol.
  void key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  }
  void padButton(SDL_GameControllerButton button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    // Buttons and axes use the same controller number, so that they count as coming from one pad.
    event.cbutton.which = 3;
    event.cbutton.button = Uint8(button);
    SDL_PushEvent(&event);
  }
  void padAxis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = 3;
    event.caxis.axis = Uint8(axis);
    event.caxis.value = value;
    SDL_PushEvent(&event);
  }
  // Frames until the GUI starter is current.
  void runToStarter() {
    // While nothing is current the cast gives null and the loop goes on. The yield between frames
    // gives other threads a turn.
    while (!dynamic_cast<rvtest::RecordingFlowObject*>(gameFlow.current())) {
      ASSERT_TRUE(m_app.windowFrame());
      std::this_thread::yield();
    }
    ASSERT_NE(dynamic_cast<rvtest::RecordingFlowObject*>(gameFlow.current()), nullptr);
  }

  // Declared before the application, so the services exist before it is built and outlive it.
  rvtest::ScopedGameServices m_services;
  Game::Application m_app;
};

TEST_F(ApplicationTest, HiddenWindowsDoNotTickAndShowingNeverMakesASecondTickSource) {
  EXPECT_TRUE(m_app.ticking());
  EXPECT_EQ(m_app.tickSourcesMade(), 1);
  push(SDL_WINDOWEVENT_SHOWN);
  push(SDL_WINDOWEVENT_SHOWN);
  ASSERT_TRUE(m_app.windowFrame());
  // Both events arrive while the window already ticks, so neither makes a new source.
  EXPECT_EQ(m_app.tickSourcesMade(), 1);
  EXPECT_EQ(m_app.ticks(), 1);
  push(SDL_WINDOWEVENT_MINIMIZED);
  // A minimised window still handles its frames and returns true, but the tick count stands still.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_app.windowFrame());
  EXPECT_FALSE(m_app.ticking());
  EXPECT_EQ(m_app.ticks(), 1);
  push(SDL_WINDOWEVENT_RESTORED);
  push(SDL_WINDOWEVENT_SHOWN);
  ASSERT_TRUE(m_app.windowFrame());
  // Two events in one frame both report the window as visible again. The first restarts ticking
  // and the second finds it running, so one source is added, not two.
  EXPECT_EQ(m_app.tickSourcesMade(), 2);
  EXPECT_EQ(m_app.ticks(), 2);
}

TEST_F(ApplicationTest, LosingTheFocusAsksForOnePauseAndEscapeForAnother) {
  runToStarter();
  // Drops what starting up has written, so the counts below cover only this test's events.
  m_services.journal.clear();
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(m_app.windowFrame());
  EXPECT_EQ(m_services.journal.count("pause starter1"), 1u);
  key(SDL_SCANCODE_ESCAPE, true);
  ASSERT_TRUE(m_app.windowFrame());
  // Escape is not released, so the second frame shows that a held key asks for only one pause.
  ASSERT_TRUE(m_app.windowFrame());
  EXPECT_EQ(m_services.journal.count("pause starter1"), 2u);
  key(SDL_SCANCODE_1, true);
  ASSERT_TRUE(m_app.windowFrame());
  EXPECT_EQ(m_services.journal.count("restart starter1"), 1u);
}

TEST_F(ApplicationTest, AResizeSetsTheOrientationAndResizesTheDisplay) {
  runToStarter();
  m_services.journal.clear();
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 120);
  // The window goes from 90 by 160, upright, to 200 by 120, wider than high.
  push(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 120);
  ASSERT_TRUE(m_app.windowFrame());
  EXPECT_EQ(iOSOrientation, 0);
  EXPECT_EQ(displayManager.width(), 200);
  EXPECT_EQ(displayManager.height(), 120);
  // At least one and not exactly one, because SDL may queue a size event of its own for
  // SDL_SetWindowSize besides the one pushed here.
  EXPECT_GE(m_services.journal.count("resolution starter1"), 1u);
}

TEST_F(ApplicationTest, KeysAndControllersGiveTheirControlsAndArrowsDoNotTilt) {
  using Game::buttonBit;
  using Game::Control;
  key(SDL_SCANCODE_LSHIFT, true);
  key(SDL_SCANCODE_SLASH, true);
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_LEFT, true);
  key(SDL_SCANCODE_V, true);
  padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 16384);
  padAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  ASSERT_TRUE(m_app.windowFrame());
  // Six controls are held. The stick movements add no bits of their own, and the trigger adds none
  // beyond these six.
  const u32 expected = buttonBit(Control::LeftFlipper) | buttonBit(Control::RightFlipper) |
                       buttonBit(Control::Launch) | buttonBit(Control::NudgeLeft) | buttonBit(Control::View) |
                       buttonBit(Control::NudgeUp);
  EXPECT_EQ(Rv::gamepads.m_buttons, expected);
  EXPECT_EQ(Rv::gamepads.m_keys[Game::keySlot(SDL_SCANCODE_LSHIFT)], 1);
  EXPECT_EQ(Rv::gamepads.m_keys[Game::keySlot(SDL_SCANCODE_LEFT)], 1);
  // Z works the same flipper as the left shift key, but the slots record single keys while the
  // button bits record controls, so its slot stays 0.
  EXPECT_EQ(Rv::gamepads.m_keys[Game::keySlot(SDL_SCANCODE_Z)], 0);
  EXPECT_FLOAT_EQ(Rv::gamepads.m_analogA[1], 1.0f);
  // 16384 is half of the axis range only up to rounding, hence the tolerance.
  EXPECT_NEAR(Rv::gamepads.m_analogB[0], 0.5f, 1e-3);
  // The negative end of the axis reaches one step further than the positive end, yet it must come
  // out as -1 and not slightly beyond.
  EXPECT_FLOAT_EQ(Rv::gamepads.m_sticks[0], -1.0f);
  // Neither the arrows nor the left stick tilt the accelerometer.
  EXPECT_EQ(m_app.window().accelerometer().reading(), Rv::Platform::Acceleration{});

  key(SDL_SCANCODE_LSHIFT, false);
  key(SDL_SCANCODE_Z, true);  // the other left-flipper key
  padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  key(SDL_SCANCODE_SLASH, false);
  ASSERT_TRUE(m_app.windowFrame());
  // The left flipper stays held although shift went up, because Z went down in the same frame. The
  // right flipper goes only after both the slash key and the trigger are released.
  EXPECT_EQ(Rv::gamepads.m_buttons, buttonBit(Control::LeftFlipper) | buttonBit(Control::Launch) |
                                        buttonBit(Control::NudgeLeft) | buttonBit(Control::View));
  EXPECT_EQ(Rv::gamepads.m_previousButtons, expected);
  EXPECT_EQ(Rv::gamepads.m_keys[Game::keySlot(SDL_SCANCODE_LSHIFT)], 0);
  EXPECT_EQ(Rv::gamepads.m_keys[Game::keySlot(SDL_SCANCODE_Z)], 1);
  // Losing the focus lets go of everything.
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(m_app.windowFrame());
  // Return, Left, V and Z were never released by an event, so the loss of focus itself must clear
  // them.
  EXPECT_EQ(Rv::gamepads.m_buttons, 0u);
}

TEST_F(ApplicationTest, ClosingIsTheTerminateStepAndEndsWithZero) {
  ASSERT_TRUE(m_app.windowFrame());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // false tells the caller to leave its loop; the exit code comes from terminate.
  EXPECT_FALSE(m_app.windowFrame());
  EXPECT_EQ(m_app.terminate(), Game::Application::kExitOk);
  EXPECT_EQ(m_services.journal.count("ranking destroyed"), 1u);
  // The analytics key is a setting, empty unless it is set.
  EXPECT_EQ(m_services.journal.count("analytics "), 1u);
  // These are globals shared by the tests in this program, so terminate has to empty them before
  // another application is launched.
  EXPECT_EQ(gameFlow.current(), nullptr);
  EXPECT_EQ(displayManager.context(), nullptr);
  EXPECT_EQ(Rv::gamepadSource, nullptr);
}

TEST(HeadlessApplication, RunsItsFramesWithTheScriptsEventsBeforeTheirFrame) {
  // A writable array, because mkstemp replaces the six X characters in place.
  char path[] = "/tmp/pinball-input-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Each line starts with the number of the frame it belongs to, counted from 0, so launch and
  // touch are held during frames 1 and 2.
  const char script[] = "1 launch down\n1 touch 5 6 down\n3 launch up\n3 touch 5 6 up\n";
  // sizeof counts the closing zero of the string, which must not end up in the script.
  ASSERT_EQ(write(fd, script, sizeof script - 1), ssize_t(sizeof script - 1));
  close(fd);
  rvtest::ScopedGameServices services;
  services.shell.journalGamepad = true;
  Game::Options options;
  options.headless = true;
  options.frames = 5;
  options.width = 32;
  options.height = 32;
  options.fixedDt = 0.03f;  // two sub-steps a frame
  options.input = path;
  Game::Application app;
  ASSERT_TRUE(app.launchHeadless(options)) << app.error();
  EXPECT_EQ(app.runHeadless(options), Game::Application::kExitOk);
  unlink(path);
  const std::string none = "gamepad buttons 0x0 touches 0";
  const std::string held = "gamepad buttons 0x" + std::to_string(Game::buttonBit(Game::Control::Launch)) + " touches 1";
  // Five frames of two sub-steps give ten entries: two for frame 0, four held ones for frames 1
  // and 2, and four for frames 3 and 4. An event applied after its frame would shift the pattern
  // by two.
  EXPECT_EQ(services.journal.startingWith("gamepad"),
            (std::vector<std::string>{none, none, held, held, held, held, none, none, none, none}));
  // Each frame of 0.03 is divided into two steps of 0.015, which makes ten over five frames.
  EXPECT_EQ(services.journal.count("controller 0.015"), 10u);
  // runHeadless shuts the application down itself, so no terminate call is needed here.
  EXPECT_FALSE(app.launched());
}

}  // namespace
