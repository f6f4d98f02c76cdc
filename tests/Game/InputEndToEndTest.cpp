// Keys, controllers and the mouse through the whole shell: SDL events on a
// real window (the offscreen video driver) become the controls, the gamepad
// and the controller's record, with the desktop's controls in the profile.
#include "Game/Application.h"
#include "Game/Controller.h"
#include "Game/GameServices.h"
#include "Game/ProfileGlue.h"

#include "Profile/UserProfile.h"
#include "support/GameDoubles.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Each call moves time on by 1/60 second, so the frame times do not depend on the machine. The
// count is static and runs on through all the tests, so the clock never goes back.
double frameClock() {
  static int frames = 0;
  return ++frames / 60.0;
}

// One window for the whole suite (a launch is the slow part); each test
// lets go of what it pressed.
class InputEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_state = new State;
    // The profile is global. Its controls are saved before the reset to defaults, which the tests
    // need because they press the default keys.
    s_state->savedControls = userProfile.m_ControlSection.m_Data;
    userProfile.m_ControlSection.ResetToDefault();
    controller.reset();
    controller.setSettings(&s_state->settings);
    Game::services.shell = &s_state->shell;
    Game::Options options;
    options.width = 90;
    options.height = 160;
    // The result is only stored here; SetUp asserts it, so every test reports the application's
    // error if the launch failed.
    s_state->launched = s_state->app.launchWindowed(options, "offscreen", true);
    s_state->app.setClock(&frameClock);
  }
  // The controller was given a pointer to settings inside s_state, so the application is
  // terminated and the controller reset before the delete.
  static void TearDownTestSuite() {
    s_state->app.terminate();
    controller.reset();
    userProfile.m_ControlSection.m_Data = s_state->savedControls;
    delete s_state;
    s_state = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_state->launched) << s_state->app.error();
    // Tests end by queueing a release without running a frame. This frame consumes it, so the next
    // test starts with nothing pressed.
    frame();
  }

  // Runs one frame, which takes in the events queued so far. Tests keep the returned reference and
  // read it again after later frames, so it has to go on naming the current record.
  const Controller::Node& frame() {
    EXPECT_TRUE(s_state->app.windowFrame());
    return controller.current();
  }
  // SDL copies the event into its queue, so the address of the local parameter is enough. Nothing
  // reaches the controller before the next frame.
  void push(SDL_Event event) { SDL_PushEvent(&event); }
  void key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // The keycode stays zero, so the key is recognised by its scancode, its position on the
    // keyboard.
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(event);
  }
  void padAxis(SDL_GameControllerAxis axis, float value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = 5;
    event.caxis.axis = Uint8(axis);
    // Scales to SDL's 16-bit range and drops the fraction: 0.6 becomes 19660, which reads back as
    // 0.59999. Hence the 1e-4 tolerance in the tests.
    event.caxis.value = Sint16(value * 32767.0f);
    push(event);
  }
  void mouse(bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    // SDL gives mouse events that it makes from touches a special ID; 0 marks this as a real
    // mouse.
    event.button.which = 0;
    event.button.x = x;
    event.button.y = y;
    push(event);
  }

  // Lives on the heap so that it is built and destroyed with the suite. Members go in reverse
  // order, so the application is destroyed before the settings and services declared above it.
  struct State {
    rvtest::ScopedGameServices services;
    Game::GameShellServices shell;
    Game::ProfileControllerSettings settings{userProfile};
    UserProfileControlSection::sData savedControls{};
    Game::Application app;
    bool launched = false;
  };
  static inline State* s_state = nullptr;
};

TEST_F(InputEndToEnd, FlippersFromKeysAndTriggers) {
  key(SDL_SCANCODE_LSHIFT, true);
  const Controller::Node& n = frame();
  EXPECT_EQ(n.m_leftButton, 1);
  EXPECT_FLOAT_EQ(n.m_leftPressure, 1.0f);
  EXPECT_EQ(n.m_activity, 1);
  EXPECT_EQ(n.m_rightButton, 0);
  key(SDL_SCANCODE_LSHIFT, false);
  // The key's release and the trigger's pull are queued together, so a single frame must turn the
  // left side off and the right side on. A key gives full pressure, the trigger its own value.
  padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f);
  frame();
  EXPECT_EQ(n.m_leftButton, 0);
  EXPECT_EQ(n.m_rightButton, 1);
  EXPECT_NEAR(n.m_rightPressure, 0.6f, 1e-4);
  padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
}

TEST_F(InputEndToEnd, TheRightStickPulledDownLaunches) {
  // SDL's vertical axis is positive downwards, so 0.9 is a stick pulled most of the way towards
  // the player.
  padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0.9f);
  const Controller::Node& n = frame();
  EXPECT_EQ(n.m_launchButton, 1);
  EXPECT_NEAR(n.m_launchValue, 0.9f, 1e-4);
  EXPECT_EQ(n.m_launchSource, Controller::kLaunchAnalog);
  // Held: the value stays, the press is not repeated.
  frame();
  EXPECT_EQ(n.m_launchButton, 0);
  EXPECT_NEAR(n.m_launchValue, 0.9f, 1e-4);
  padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0.0f);
  frame();
  EXPECT_FLOAT_EQ(n.m_launchValue, 0.0f);
  // Enter is the digital launch.
  key(SDL_SCANCODE_RETURN, true);
  frame();
  EXPECT_EQ(n.m_launchButton, 1);
  EXPECT_FLOAT_EQ(n.m_launchValue, 1.0f);
  EXPECT_EQ(n.m_launchSource, Controller::kLaunchDigital);
  key(SDL_SCANCODE_RETURN, false);
}

TEST_F(InputEndToEnd, ArrowsNudgeAndVIsTheView) {
  const struct {
    SDL_Scancode key;
    float x, y;
  } cases[] = {{SDL_SCANCODE_LEFT, -1, 0}, {SDL_SCANCODE_RIGHT, 1, 0}, {SDL_SCANCODE_UP, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.key));
    key(c.key, true);
    const Controller::Node& n = frame();
    EXPECT_FLOAT_EQ(n.m_nudgeX, c.x);
    EXPECT_FLOAT_EQ(n.m_nudgeY, c.y);
    // Released and run for a frame inside the loop, so the next arrow starts from zero and the two
    // do not add up.
    key(c.key, false);
    frame();
    EXPECT_FLOAT_EQ(n.m_nudgeX, 0.0f);
    EXPECT_FLOAT_EQ(n.m_nudgeY, 0.0f);
  }
  key(SDL_SCANCODE_V, true);
  // Each call to frame() is a frame of its own: the press shows in the first, and the second, with
  // no new event, reports the key as held.
  EXPECT_EQ(frame().m_viewButtonPressed, 1);
  EXPECT_EQ(frame().m_viewButtonHeld, 1);
  key(SDL_SCANCODE_V, false);
}

// The mouse ends up in the same fields as the left shift key, with full pressure, and letting go
// at the same spot clears the button in the next frame.
TEST_F(InputEndToEnd, TheMouseIsATouch) {
  // (0.2, 0.8) of the 90 x 160 window: the left flipper area.
  mouse(true, 18, 128);
  const Controller::Node& n = frame();
  EXPECT_EQ(n.m_leftButton, 1);
  EXPECT_FLOAT_EQ(n.m_leftPressure, 1.0f);
  mouse(false, 18, 128);
  frame();
  EXPECT_EQ(n.m_leftButton, 0);
}

}  // namespace
