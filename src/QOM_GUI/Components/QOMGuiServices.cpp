#include "QOM_GUI/Components/QOMGuiServices.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "Game/GameFlow.h"
#include "Game/Services.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/GUISkinHandler.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/SplashObjects.h"

#include "rv/FileSystem.h"
#include "rv/StandardErrorLog.h"

#include <cstdio>

namespace QOMGui {

namespace {

// What is wrong with the GUI's data (a damaged package, a configuration
// naming a class nobody registered, a missing font) is for the player to
// see: the GUI log's warnings and errors go to the standard error as
// "gui: ..." lines.
Rv::StandardErrorSink g_guiErrors("gui");

void logGuiErrors() { Rv::logToStandardError(GUI::log_gui, g_guiErrors, Rv::logWarning); }

}  // namespace

void QOMGuiServices::initializeGui() {
  if (GUI::gGUI.IsInitialized()) GUI::gGUI.Shutdown();
  auto* holder = new cQOMGUIParamHolder();
  // Without the GUI package the game runs on without menus; the player is
  // told once, as the shell tells of its other start-up troubles. With it,
  // whatever the GUI finds wrong in it is told.
  const Rv::PureString init = holder->GetInitCfgName();
  m_HasPackage = Rv::fileSystem && Rv::fileSystem->exists(init);
  if (!m_HasPackage) {
    std::fprintf(stderr, "pinball: no GUI package: %.*s is missing; the game runs without menus\n", int(init.length()),
                 init.data());
  } else {
    logGuiErrors();
  }
  GUI::gGUI.Initialize(holder);
  PlatformLib::Singleton<cGUIMsgBoxHandler>::Get();
}

GameFlowObject* QOMGuiServices::createStarter() {
  // The splash, then the main menu; without the GUI package there are no
  // menus to start.
  if (!m_HasPackage || !GUI::gGUI.IsInitialized()) return nullptr;
  return new cGUIStarterObject();
}

bool QOMGuiServices::menuHasInput() {
  GameFlowObject* current = gameFlow.current();
  if (dynamic_cast<cGUIStarterObject*>(current) || dynamic_cast<cGUISplashObjectP1*>(current) ||
      dynamic_cast<cGUISplashObjectP2*>(current) || dynamic_cast<cGUIMainMenuGameFlowObject*>(current)) {
    return true;
  }
  const cGUIMsgBoxHandler* boxes = PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek();
  return boxes && boxes->IsActive();
}

void QOMGuiServices::shutdownGui() {
  // The skin's textures leave while the GUI and its context are there.
  gGUISkinHandler.Shutdown();
  gGUISFX.Release();
  GUI::gGUI.Shutdown();
}

void QOMGuiServices::initializeSounds() { gGUISFX.Initialize(); }

Rv::String QOMGuiServices::configPath() {
  if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) return Rv::String(holder->GetConfigPath());
  return Rv::String();
}

void QOMGuiServices::setFrameTime(float dt) { GUI::gGUI.SetFrameTime(dt); }

void QOMGuiServices::skinInitialize(const Rv::PureString& path) { gGUISkinHandler.Initialize(path); }
void QOMGuiServices::skinUpdateMaterials(bool reset) { gGUISkinHandler.UpdateMaterials(reset); }
void QOMGuiServices::skinProcess(float dt) { gGUISkinHandler.Process(dt); }
bool QOMGuiServices::skinChangePrepared() { return gGUISkinHandler.IsGuiSkinChangePrepared(); }
void QOMGuiServices::setSkin(int skin) { gGUISkinHandler.SetGuiSkin(skin); }
void QOMGuiServices::refreshSkin(int skin) { gGUISkinHandler.RefreshGUISkin(skin); }

void QOMGuiServices::showMessageBox(const Rv::PureString& textKey, const Rv::PureString& buttonKey) {
  // The process manager holds the process once the handle goes.
  const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(textKey, 0, 0, 0, nullptr));
  box->AddFunction(buttonKey, 0, cGUIMsgBoxProcess::tFunction());
}

void installGuiServices() {
  static QOMGuiServices services;
  Game::services.gui = &services;
}

}  // namespace QOMGui
