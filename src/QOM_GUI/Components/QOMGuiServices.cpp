#include "QOM_GUI/Components/QOMGuiServices.h"

#include "GUI/GUI.h"
#include "Game/Services.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "rv/FileSystem.h"

#include <cstdio>

namespace QOMGui {

void QOMGuiServices::initializeGui() {
  if (GUI::gGUI.IsInitialized()) GUI::gGUI.Shutdown();
  auto* holder = new cQOMGUIParamHolder();
  // Without the GUI package the game runs on without menus; the player is
  // told once, as the shell tells of its other start-up troubles.
  const Rv::PureString init = holder->GetInitCfgName();
  if (!Rv::fileSystem || !Rv::fileSystem->exists(init)) {
    std::fprintf(stderr, "pinball: no GUI package: %.*s is missing; the game runs without menus\n", int(init.length()),
                 init.data());
  }
  GUI::gGUI.Initialize(holder);
}

void QOMGuiServices::shutdownGui() { GUI::gGUI.Shutdown(); }

Rv::String QOMGuiServices::configPath() {
  if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) return Rv::String(holder->GetConfigPath());
  return Rv::String();
}

void QOMGuiServices::setFrameTime(float dt) { GUI::gGUI.SetFrameTime(dt); }

void installGuiServices() {
  static QOMGuiServices services;
  Game::services.gui = &services;
}

}  // namespace QOMGui
