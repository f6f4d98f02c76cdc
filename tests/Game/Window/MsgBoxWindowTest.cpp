// The game's message boxes in a real SDL window (the offscreen video
// driver) with the services the program installs, started into the menus
// from the build folder as a player starts it: a box the shell asks in the
// main menu's first frame (the trailer's "COMING_SOON_MESSAGE") is a
// one-button box on the kit's message-box layer, the pointer shown while
// it is up; Enter answers it. The menus' road (Enter on the first-start
// tip, the demo table, "Play") starts the demo table; its not-signed-in
// notice ("ACHIEVEMENT_NOT_ACCESSIBLE_GAMECENTER") holds the table until
// it is answered; the table's factory-settings box holds it too, "MBOK"
// (Enter) only closes it, and a click on "OPERATOR_MENU" opens the table's
// operator menu.
#include "Game/Applet.h"
#include "Game/Application.h"
#include "Game/GameFlow.h"
#include "Game/Options.h"
#include "Game/TableInfo.h"
#include "Game/Trailer.h"
#include "GUI/GUI.h"
#include "OperatorMenu/OperatorMenu.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/GameTableEnvironment.h"

#include "support/Command.h"
#include "support/TestPaths.h"

#include "GameWindowFixture.h"
#include "WindowBoxes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Rv::PureString;

// The kit's box (data/gui/models/gui_msgbox.txt) on the 180x320 frame, 40
// pixels a GUI unit: the second of two buttons (dummy_button03).
constexpr s32 kSecondButtonX = 128, kButtonsY = 186;

class MsgBoxWindow : public gamewindow::GameWindow {
 protected:
  void SetUp() override {
    // A fresh player: the first-start tip, no signed-in player; the menus.
    GameWindow::SetUp();
    TableFlow::GameFlowObject_Table::resetNotSignedInBox();
    launch(-1);
  }

  // A key pressed for two frames and released for two.
  void key(SDL_Scancode code) {
    for (const bool down : {true, false}) {
      windowtest::pushKey(code, down);
      frames(2);
    }
  }
  // A click of the mouse at (x, y), four frames down and four up.
  void click(s32 x, s32 y) {
    for (const bool down : {true, false}) {
      windowtest::pushClick(x, y, down);
      frames(4);
    }
  }

  static cGUIMsgBoxHandler* handler() { return windowtest::boxHandler(); }
  static cGUIDefaultMsgBoxInstance* shown() { return windowtest::shownBox(); }
  static cGUIMsgBoxLayer* layer() { return windowtest::boxLayer(); }
  // Frames until the box of the text key is up on the layer, waiting for
  // an answer (any box for an empty key).
  bool boxUp(const char* textKey = "") {
    return until([&] { return windowtest::boxShownOnLayer(textKey); });
  }
  bool boxesGone() { return until(windowtest::noBoxes); }
  static bool pointerShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
  // The box's layer holds one count of the pointer while a box is up (the
  // game and its menus hold counts of their own).
  static s32 withoutTheBox(s32 count) { return count > 1 ? count - 1 : 0; }
};

// The one-button box of the text and button keys on screen.
void expectOneButton(const cGUIDefaultMsgBoxInstance* box, const char* textKey, const char* buttonKey) {
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetLogName(), PureString(textKey));
  ASSERT_EQ(box->GetButtonCount(), 1);
  EXPECT_EQ(box->GetButton(0).m_TextKey.view(), PureString(buttonKey));
  EXPECT_EQ(box->GetButton(0).m_KeyCode, 0);
}

TEST_F(MsgBoxWindow, AShellBoxAskedInTheMenusFirstFrameIsShownWithThePointer) {
  ASSERT_TRUE(until([] { return dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current()) != nullptr; }))
      << "the game did not reach its main menu";
  ASSERT_NE(layer(), nullptr) << "no message-box layer among the GUI's layers";
  // The trailer of a table without one.
  const s32 savedTable = gActiveTableID;
  gActiveTableID = -1;
  watchTrailer();
  gActiveTableID = savedTable;
  ASSERT_TRUE(boxUp("COMING_SOON_MESSAGE")) << "the shell's box is not shown";
  const RCOReference<cGUIDefaultMsgBoxInstance> box(shown());
  expectOneButton(box.Get(), "COMING_SOON_MESSAGE", "MBOK");
  const s32 cursorUp = gApplet.cursorCounter();
  EXPECT_GE(cursorUp, 1);
  EXPECT_TRUE(pointerShown());
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(box->m_Result, 0);
  // The first-start tip, which the shell's box took the screen from, comes
  // back; Enter answers it too, and the pointer's count is what it was.
  ASSERT_TRUE(until([] { return shown() && shown()->GetLogName() != PureString("COMING_SOON_MESSAGE"); }));
  ASSERT_TRUE(boxUp());
  key(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(boxesGone());
  EXPECT_TRUE(until([&] { return layer()->GetState() == cGUIMsgBoxLayerBase::kHidden; }));
  EXPECT_FALSE(box->m_Open);
  EXPECT_EQ(gApplet.cursorCounter(), withoutTheBox(cursorUp));
}

TEST_F(MsgBoxWindow, ATablesBoxesHoldItAndItsOperatorMenuButtonOpensTheMenu) {
  // The menus' road: the first-start tip, the focused demo table, "Play".
  ASSERT_TRUE(boxUp()) << "no first-start tip";
  key(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(boxesGone());
  // Enter until the table's change starts (an Enter that comes while a
  // screen changes is lost).
  for (s32 i = 0; i < 20 && !gameFlow.isChanging(); ++i) {
    key(SDL_SCANCODE_RETURN);
    until([] { return gameFlow.isChanging(); }, 40);
  }
  TableFlow::GameFlowObject_Table* flow = nullptr;
  ASSERT_TRUE(until([&] {
    flow = dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current());
    return flow && flow->loaded() && !gameFlow.isChanging();
  })) << "the road did not reach the demo table";
  VTTable* table = flow->table(0);
  ASSERT_NE(table, nullptr);
  Table::PlayTable* host = table->GetHost();
  auto* env = dynamic_cast<TableFlow::GameTableEnvironment*>(&host->environment());
  ASSERT_NE(env, nullptr);

  // No player is signed in: the table's notice, asked through the shell's
  // hook, holds the table (its resume countdown stands at its start).
  ASSERT_TRUE(boxUp("ACHIEVEMENT_NOT_ACCESSIBLE_GAMECENTER")) << "the not-signed-in notice is not shown";
  expectOneButton(shown(), "ACHIEVEMENT_NOT_ACCESSIBLE_GAMECENTER", "MBOK");
  EXPECT_TRUE(pointerShown());
  const s32 cursorUp = gApplet.cursorCounter();
  // The table stands (its resume countdown at its start) while the box is
  // up, and goes on after.
  const auto holds = [&] {
    frames(2);
    const s32 held = host->countdown();
    EXPECT_GE(held, Table::Table::kCountdownFrames - 1);
    frames(30);
    EXPECT_TRUE(env->messageBoxActive());
    EXPECT_EQ(host->countdown(), held) << "the box does not hold the table";
  };
  holds();
  key(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(boxesGone());
  frames(10);
  EXPECT_FALSE(env->messageBoxActive());
  EXPECT_LT(host->countdown(), Table::Table::kCountdownFrames - 5) << "the table did not go on";
  EXPECT_EQ(gApplet.cursorCounter(), withoutTheBox(cursorUp));

  auto* menu = dynamic_cast<OperatorMenu*>(table->FindObjectByID(PureString("menu")));
  ASSERT_NE(menu, nullptr);
  const auto factoryBox = [&] {
    env->showFactorySettingsBox(*host);
    ASSERT_TRUE(boxUp("NOT_FACTORY_SETTINGS_POPUP"));
    const cGUIDefaultMsgBoxInstance* box = shown();
    ASSERT_EQ(box->GetButtonCount(), 2);
    EXPECT_EQ(box->GetButton(0).m_TextKey.view(), PureString("MBOK"));
    EXPECT_TRUE(pointerShown());
    holds();
  };
  // "MBOK" (Enter, the confirm button) only closes it.
  factoryBox();
  if (HasFatalFailure()) return;
  const s32 factoryUp = gApplet.cursorCounter();
  key(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(boxesGone());
  frames(10);
  EXPECT_TRUE(env->factorySettingsBox()->IsFinished());
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(env->messageBoxActive());
  EXPECT_EQ(gApplet.cursorCounter(), withoutTheBox(factoryUp));
  // A click on "OPERATOR_MENU" opens the table's operator menu.
  factoryBox();
  if (HasFatalFailure()) return;
  click(kSecondButtonX, kButtonsY);
  ASSERT_TRUE(boxesGone());
  frames(10);
  EXPECT_TRUE(env->factorySettingsBox()->IsFinished());
  EXPECT_TRUE(menu->IsOpen());
}

}  // namespace
