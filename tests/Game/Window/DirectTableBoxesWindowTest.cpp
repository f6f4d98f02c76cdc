// The message boxes of a table started directly (--table, no menus before
// it) in the game's own window: the table builds the GUI's default layers
// itself, so that a box asked over it is shown and answered rather than
// closed unanswered, and the pause menu's home leaves the table: the
// scripted single game paused at frame 400, the pause screen's home asks
// "EXITGAME_PROGRESSLOST", Enter answers "CONTINUE" and the main menu
// comes, with one exit event of the table's session. The direct start
// shows no not-signed-in notice.
#include "Events/TableEvents.h"
#include "Game/GameFlow.h"
#include "Game/Services.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/GuiPauseMenu.h"

#include "DemoTableWindow.h"
#include "WindowBoxes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using Rv::PureString;

constexpr s64 kPauseAt = 400;

// The exit events of the table session heard while it lives.
struct ExitEvents {
  ExitEvents() : event(static_cast<tEventEmitterRTIClass&>(cPinballExitSessionEvent::s_ClassRTI).GetEvent()) {
    event.RegisterEventHandler<ExitEvents, &ExitEvents::On>(this);
  }
  ~ExitEvents() { event.UnregisterEventHandler(this); }
  void On(cObjectPtr) { ++count; }
  PlatformLib::Event<void(cObjectPtr)>& event;
  s32 count = 0;
};

class DirectTableBoxesWindow : public windowtest::DemoTableWindow {
 protected:
  // The game's own presses stop at the pause (later ones would steer the
  // menus).
  DirectTableBoxesWindow() { scriptEnd = kPauseAt; }

  // Frames until the condition holds (at most `limit`); whether it held.
  template <class F>
  bool until(F condition, s32 limit = 3000) {
    for (s32 i = 0; i < limit && !condition(); ++i) play(m_frame + 1);
    return condition();
  }
  void key(SDL_Scancode code) {
    for (const bool down : {true, false}) {
      windowtest::pushKey(code, down);
      play(m_frame + 2);
    }
  }

  static cGUIDefaultMsgBoxInstance* shown() { return windowtest::shownBox(); }
  static cGUIMsgBoxLayer* layer() { return windowtest::boxLayer(); }
  bool boxUp(const char* textKey) {
    return until([&] { return windowtest::boxShownOnLayer(textKey); });
  }
  bool boxesGone() { return until(windowtest::noBoxes); }

  static TableFlow::GuiPauseMenu* pauseMenu() {
    auto* table = dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current());
    return table ? dynamic_cast<TableFlow::GuiPauseMenu*>(table->pauseMenu()) : nullptr;
  }
  // The name of the pause menu's running screen ("" when none runs).
  static std::string running() {
    TableFlow::GuiPauseMenu* menu = pauseMenu();
    auto* screens = menu ? dynamic_cast<cQOMScreenLayer*>(menu->menu().GetMainScreenLayer()) : nullptr;
    GUI::cGUIScreen* screen = screens ? screens->GetCurrentScreen() : nullptr;
    if (!screen || screen->GetPhase() != GUI::cGUIScreen::kRunning) return "";
    return std::string(screen->GetName().data(), size_t(screen->GetName().length()));
  }
  static bool defaultLayersBuilt() {
    cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
    return holder && holder->GetDefaultLayers().IsInitialized();
  }
};

TEST_F(DirectTableBoxesWindow, ABoxAskedOverTheTableIsShownAndAnswered) {
  waitForTable();
  ASSERT_TRUE(defaultLayersBuilt()) << "the directly started table did not build the default layers";
  ASSERT_NE(layer(), nullptr) << "no message-box layer among the GUI's layers";
  // The direct start shows no not-signed-in notice.
  play(60);
  EXPECT_EQ(shown(), nullptr);
  EXPECT_FALSE(TableFlow::GameFlowObject_Table::notSignedInBoxShown());

  Game::services.gui->showMessageBox(PureString("COMING_SOON_MESSAGE"), PureString("MBOK"));
  ASSERT_TRUE(boxUp("COMING_SOON_MESSAGE")) << "the box is not shown over the table";
  const RCOReference<cGUIDefaultMsgBoxInstance> box(shown());
  key(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(boxesGone());
  // Answered by its button, not closed unanswered (6).
  EXPECT_EQ(box->m_Result, 0);
}

TEST_F(DirectTableBoxesWindow, ThePauseMenusHomeAsksAndContinueLeavesForTheMainMenu) {
  waitForTable();
  play(kPauseAt);
  ASSERT_TRUE(report().gameRunning);
  key(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(until([] { return running() == "PauseScreen"; })) << "no pause screen";
  // The built layers are the GUI's now: leaving builds none again.
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  ASSERT_NE(holder, nullptr);
  const s32 layersBefore = holder->GetDefaultLayers().GetLayerCount();
  ASSERT_GT(layersBefore, 0);

  ExitEvents exits;
  // The page's home: the GUI's home button code on the pause screen.
  GUI::sButtonEventData home;
  home.m_Kind = 0;
  home.m_Controller = 0;
  home.m_Button = 3;
  pauseMenu()->menu().GetMainScreenLayer()->OnButtonEvent(home);
  ASSERT_TRUE(boxUp("EXITGAME_PROGRESSLOST")) << "home asked nothing";
  const RCOReference<cGUIDefaultMsgBoxInstance> box(shown());
  ASSERT_EQ(box->GetButtonCount(), 2);
  EXPECT_EQ(box->GetButton(0).m_TextKey.view(), PureString("CONTINUE"));
  EXPECT_EQ(exits.count, 0) << "left before the answer";
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(box->m_Result, 0);
  ASSERT_TRUE(until([] {
    return dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current()) != nullptr && !gameFlow.isChanging();
  })) << "the main menu did not come";
  EXPECT_EQ(exits.count, 1);
  EXPECT_EQ(TableFlow::GameFlowObject_Table::m_Instance, nullptr);
  // The main menu took the default layers as they were: one message-box
  // layer among the GUI's, none built twice.
  EXPECT_EQ(holder->GetDefaultLayers().GetLayerCount(), layersBefore);
  s32 boxLayers = 0;
  for (const Rv::SharedPointer<GUI::cGUILayer>& each : GUI::gGUI.GetLayers()) {
    boxLayers += dynamic_cast<cGUIMsgBoxLayer*>(each.get()) != nullptr;
  }
  EXPECT_EQ(boxLayers, 1);
}

}  // namespace
