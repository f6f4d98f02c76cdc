#include "QOM_GUI/Components/QOMGuiServices.h"

#include "GUI/GUI.h"
#include "Game/Services.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

namespace QOMGui {

void QOMGuiServices::initializeGui() {
  if (GUI::gGUI.IsInitialized()) GUI::gGUI.Shutdown();
  GUI::gGUI.Initialize(new cQOMGUIParamHolder());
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
