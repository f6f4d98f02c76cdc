#pragma once
// The game's GUI services (Game::GuiServices): at start-up the parameter
// holder is made and the GUI root initialised with it (a missing GUI
// package is reported once on the standard error; the game runs on without
// menus); the shell's
// questions about the GUI's configuration folder and frame time are
// answered from them. installGuiServices puts them in Game::services.
#include "Game/GuiServices.h"

namespace QOMGui {

class QOMGuiServices : public Game::GuiServices {
 public:
  void initializeGui() override;
  void shutdownGui() override;
  Rv::String configPath() override;
  void setFrameTime(float dt) override;
};

void installGuiServices();

}  // namespace QOMGui
