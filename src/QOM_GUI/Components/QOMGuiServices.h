#pragma once
// The game's GUI services (Game::GuiServices): at start-up the parameter
// holder is made and the GUI root initialised with it (a missing GUI
// package is reported once on the standard error; the game runs on without
// menus; with the package, the GUI log's warnings and errors go to the
// standard error as "gui: ..." lines); the shell's
// questions about the GUI's configuration folder and frame time are
// answered from them; the skin operations go to the skin handler
// (GUISkinHandler.h). The shell's message boxes are real ones: a
// cGUIMsgBoxProcess with one button, queued through the message-box
// handler, which exists from the GUI's start on (so a box asked in the
// first frame is not refused for a service that has not started).
// installGuiServices puts them in Game::services.
#include "Game/GuiServices.h"

namespace QOMGui {

class QOMGuiServices : public Game::GuiServices {
 public:
  void initializeGui() override;
  void shutdownGui() override;
  // The GUI's sound table (gGUISFX).
  void initializeSounds() override;
  Rv::String configPath() override;
  void setFrameTime(float dt) override;
  // The start-up chain into the menus (cGUIStarterObject: the splash, then
  // the main menu); none without the GUI package.
  GameFlowObject* createStarter() override;
  // The start-up chain and the main menu's flow objects, a table's pause
  // and result screens, and any message box on screen.
  bool menuHasInput() override;

  // The skin glue: the global skin handler (gGUISkinHandler).
  void skinInitialize(const Rv::PureString& path) override;
  void skinUpdateMaterials(bool reset) override;
  void skinProcess(float dt) override;
  bool skinChangePrepared() override;
  void setSkin(int skin) override;
  void refreshSkin(int skin) override;

  // The text key's box with one button (key code 0, no action).
  void showMessageBox(const Rv::PureString& textKey, const Rv::PureString& buttonKey) override;

 private:
  bool m_HasPackage = false;
};

void installGuiServices();

}  // namespace QOMGui
