// The pause menu and the table guide in the game's own window (the
// offscreen video driver; the frames drawn on the window's context),
// steered by the window's keys on the frames of the headless program's
// guide run (tests/Game/run_pinball.py, case demoGuide): the scripted
// single game paused with Escape at frame 400; 60 frames later the
// single-play pause screen over the held table, the pause screen's
// configured page rather than a bare hold; Enter on its first button opens
// the rule sheet; 100 frames later the guide's first page with the demo
// table running in its window. The two window frames are held against the
// headless goldens of the same size (the pause screen's,
// tests/golden/pause_screen_single.png, and the program's guide frame,
// tests/golden/demo_guide.png), which the window must give pixel for pixel;
// the headless suites own them (RV_UPDATE_GOLDEN=1 rewrites them there, not
// here). Then Enter twice on the guide's back button, Down to resume and
// Enter: on the frame after the resume the game is where the pause held it,
// and once the countdown has run out the launch key plays it on.
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "GUI/GUIScreen.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/TableGuideScreen.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/GuiPauseMenu.h"

#include "platform/Png.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GraphicsContext.h"
#include "support/GoldenImage.h"

#include "DemoTableWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The frames of the headless guide run.
constexpr s64 kPauseAt = 400;
constexpr s64 kOpenGuideAt = kPauseAt + 60;
constexpr s64 kGuideShotAt = kPauseAt + 160;

class PauseGuideWindow : public windowtest::DemoTableWindow {
 protected:
  // The game's own presses stop at the pause (later ones would steer the
  // menus).
  PauseGuideWindow() { scriptEnd = kPauseAt; }

  // The key down on the frame `at` and up two frames later, as a headless
  // script's "at control down" and "at+2 control up" press it; played to
  // the frame after the release.
  void press(SDL_Scancode key, s64 at) {
    play(at);
    windowtest::pushKey(key, true);
    play(at + 2);
    windowtest::pushKey(key, false);
    play(at + 3);
  }
  // What the headless run's report compares: the score, the balls left and
  // the balls' positions.
  static std::vector<double> where(const Game::TableReport& r) {
    std::vector<double> values = {double(r.score), double(r.ballsLeft), double(r.balls)};
    for (s32 i = 0; i < r.balls; ++i) values.insert(values.end(), {r.ball[i].x, r.ball[i].y, r.ball[i].z});
    return values;
  }
  // The frame shown last as the program's screenshot writes it, top row
  // first (empty, the case failed, when it could not be taken).
  std::vector<u8> shown(const std::string& name) const {
    const std::string shot = m_folder + "/" + name + ".png";
    EAGLView* view = displayManager.context() ? displayManager.context()->view() : nullptr;
    Rv::Platform::Image image;
    if (!view || !view->saveScreenshot(shot.c_str()) || !Rv::Platform::readPng(shot.c_str(), image)) {
      ADD_FAILURE() << "no screenshot " << shot;
      return {};
    }
    return std::vector<u8>(image.rgba.items(), image.rgba.items() + image.rgba.count());
  }

  static TableFlow::GuiPauseMenu* pauseMenu() {
    auto* table = dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current());
    return table ? dynamic_cast<TableFlow::GuiPauseMenu*>(table->pauseMenu()) : nullptr;
  }
  // The pause menu's running screen (null when none runs).
  static GUI::cGUIScreen* running() {
    TableFlow::GuiPauseMenu* menu = pauseMenu();
    auto* layer = menu ? dynamic_cast<cQOMScreenLayer*>(menu->menu().GetMainScreenLayer()) : nullptr;
    GUI::cGUIScreen* screen = layer ? layer->GetCurrentScreen() : nullptr;
    return screen && screen->GetPhase() == GUI::cGUIScreen::kRunning ? screen : nullptr;
  }
  static std::string runningName() {
    const GUI::cGUIScreen* screen = running();
    return screen ? std::string(screen->GetName().data(), size_t(screen->GetName().length())) : "<none>";
  }
};

TEST_F(PauseGuideWindow, ThePauseMenuAndTheGuideOverTheLiveTableGiveTheGameBackAsItWas) {
  waitForTable();
  play(kPauseAt);
  windowtest::pushKey(SDL_SCANCODE_ESCAPE, true);
  play(kPauseAt + 1);
  // The frame the pause opened on: what the game is to be given back.
  const Game::TableReport held = report();
  ASSERT_TRUE(held.gameRunning);
  play(kPauseAt + 2);
  windowtest::pushKey(SDL_SCANCODE_ESCAPE, false);
  ASSERT_NE(pauseMenu(), nullptr);
  play(kOpenGuideAt);
  EXPECT_EQ(runningName(), "PauseScreen");
  EXPECT_FALSE(pauseMenu()->holding()) << "held without a pause screen";
  // The headless pause screen's frame, pixel for pixel.
  EXPECT_TRUE(rvtest::matchesPngFile(rvtest::goldenPath("pause_screen_single"), shown("pause"), kWidth, kHeight, 8,
                                     m_folder + "/pause_screen_single"));

  // Enter on the rule sheet: the guide, its first page beside the table.
  press(SDL_SCANCODE_RETURN, kOpenGuideAt);
  play(kGuideShotAt);
  ASSERT_EQ(runningName(), "TableGuide");
  auto* guide = dynamic_cast<cTableGuideScreen*>(running()->GetHandler());
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->IsGuideRunning());
  EXPECT_EQ(guide->GetSentPage(), 0);
  // The headless program's frame of the same table frame, pixel for pixel.
  EXPECT_TRUE(rvtest::matchesPngFile(rvtest::goldenPath("demo_guide"), shown("guide"), kWidth, kHeight, 8,
                                     m_folder + "/demo_guide"));

  // The guide's first focus is its back button: the first Enter shows it,
  // the second presses it; then the focus down to resume, and Enter.
  press(SDL_SCANCODE_RETURN, kPauseAt + 200);
  press(SDL_SCANCODE_RETURN, kPauseAt + 240);
  play(kPauseAt + 300);
  EXPECT_EQ(runningName(), "PauseScreen");
  EXPECT_FALSE(guide->IsGuideRunning());
  press(SDL_SCANCODE_DOWN, kPauseAt + 300);
  press(SDL_SCANCODE_RETURN, kPauseAt + 340);
  play(kPauseAt + 346);
  // The frame after the resume: the table still counts down, held where
  // the pause held it.
  const Game::TableReport resumed = report();
  EXPECT_TRUE(resumed.gameRunning);
  EXPECT_EQ(where(resumed), where(held)) << "the game is not where the pause held it";
  // Then the menu has gone, the countdown runs out and the game goes on.
  for (s32 i = 0; i < 600 && (pauseMenu()->shown() || m_table.holding()); ++i) play(m_frame + 1);
  EXPECT_FALSE(pauseMenu()->shown()) << "not resumed";
  EXPECT_FALSE(m_table.holding());
  // The ball waits at the plunger, as at the pause: the launch key sends
  // it off (the controls reach the table again).
  press(SDL_SCANCODE_RETURN, m_frame);
  play(m_frame + 60);
  EXPECT_NE(where(report()), where(held)) << "the game did not go on";
}

}  // namespace
