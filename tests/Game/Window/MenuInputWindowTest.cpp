// Which of the game's states give the menus the input
// (Game::GuiServices::menuHasInput, as the program's GUI services answer
// it in the window): the splash, the main menu and a message box over it;
// over a table its pause screen and its result screen; in play never, and
// the desktop's menu keys follow (Escape pauses in play and goes back in the
// pause screen, which resumes the game).
#include "GameWindowFixture.h"

#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/SplashObjects.h"
#include "TableFlow/GameFlowObject_Table.h"

#include "Game/Services.h"
#include "Process/PlatformLib/Singleton.h"

namespace {

bool boxShown() {
  const cGUIMsgBoxHandler* boxes = PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek();
  return boxes && boxes->IsActive();
}

template <class T>
bool current() {
  return dynamic_cast<T*>(gameFlow.current()) != nullptr;
}

class MenuInputWindow : public gamewindow::GameWindow {
 protected:
  static bool menuInput() { return Game::services.gui->menuHasInput(); }

  // A key pressed for four frames, then released.
  void press(SDL_Scancode key) {
    pushKey(key, true);
    frames(4);
    pushKey(key, false);
    frames(4);
  }
  TableFlow::TablePauseMenu* pauseMenu() {
    auto* table = dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current());
    return table ? table->pauseMenu() : nullptr;
  }
  bool pauseShown() {
    TableFlow::TablePauseMenu* menu = pauseMenu();
    return menu && menu->shown();
  }
};

TEST_F(MenuInputWindow, TheSplashTheMainMenuAndItsMessageBoxHaveTheInput) {
  launch(-1);
  ASSERT_TRUE(until([] { return current<cGUISplashObjectP1>() || current<cGUISplashObjectP2>(); }))
      << "no splash";
  EXPECT_TRUE(menuInput()) << "the splash";
  // The first start: the tip over the main menu.
  ASSERT_TRUE(until([] { return current<cGUIMainMenuGameFlowObject>() && boxShown(); })) << "no tip";
  EXPECT_TRUE(menuInput()) << "the tip over the main menu";
  // Once it has opened, Enter closes it; the main menu alone keeps the
  // input.
  frames(120);
  EXPECT_TRUE(menuInput());
  press(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(until([] { return !boxShown(); }, 300)) << "the tip stays";
  frames(30);
  EXPECT_TRUE(current<cGUIMainMenuGameFlowObject>());
  EXPECT_TRUE(menuInput()) << "the main menu";
}

TEST_F(MenuInputWindow, InPlayTheTableHasTheInputItsPauseAndResultScreensHaveItNot) {
  launch(Game::kDemoTableContextId);
  waitForTable();
  frames(60);
  ASSERT_NE(pauseMenu(), nullptr);
  EXPECT_FALSE(pauseShown());
  EXPECT_FALSE(menuInput()) << "in play";

  // Escape pauses in play; in the pause screen it is back, which resumes.
  press(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(until([&] { return pauseShown(); }, 120)) << "Escape did not pause";
  frames(30);
  EXPECT_TRUE(menuInput()) << "the pause screen";
  press(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(until([&] { return !pauseShown(); }, 120)) << "Escape did not go back from the pause screen";
  frames(10);
  EXPECT_FALSE(menuInput()) << "in play again";

  // The result screen of a game.
  pauseMenu()->showResultScreen(0);
  ASSERT_TRUE(until([&] { return pauseShown(); }, 120)) << "no result screen";
  frames(30);
  EXPECT_TRUE(menuInput()) << "the result screen";
}

}  // namespace
