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
#include "QOM_GUI/Components/PauseMenuObject.h"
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

// Whether the GUI package of a path ("name.rvp|") is there and reads as an
// archive; told once when it is missing or damaged (cut short,
// overwritten): the game then runs without menus.
bool packageReadable(const Rv::PureString& path) {
  const Rv::PureString file(path.data(), path.length() > 0 && path[path.length() - 1] == '|' ? path.length() - 1
                                                                                            : path.length());
  if (!Rv::fileSystem->exists(file)) {
    std::fprintf(stderr, "pinball: no GUI package: %.*s is missing; the game runs without menus\n", int(file.length()),
                 file.data());
    return false;
  }
  Rv::DynamicArray<Rv::String> entries;
  if (Rv::fileSystem->getFileList(path, entries, 1) == 0) return true;
  std::fprintf(stderr, "pinball: the GUI package %.*s is damaged (it does not read as an archive); the game runs "
               "without menus\n", int(file.length()), file.data());
  return false;
}

}  // namespace

void QOMGuiServices::initializeGui() {
  if (GUI::gGUI.IsInitialized()) GUI::gGUI.Shutdown();
  auto* holder = new cQOMGUIParamHolder();
  // Without the GUI package the game runs on without menus; the player is
  // told once, as the shell tells of its other start-up troubles. With it,
  // whatever the GUI finds wrong in it is told.
  const Rv::PureString init = holder->GetInitCfgName();
  // The configuration and the graphics packages: a missing or damaged one
  // leaves the game without menus, and so does a configuration package
  // without its start-up file.
  m_HasPackage = Rv::fileSystem && packageReadable(holder->GetConfigPath()) && packageReadable(holder->GetGFxPath());
  if (m_HasPackage && !Rv::fileSystem->exists(init)) {
    std::fprintf(stderr, "pinball: no GUI package: %.*s is missing; the game runs without menus\n", int(init.length()),
                 init.data());
    m_HasPackage = false;
  }
  if (m_HasPackage) logGuiErrors();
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
  // Over a table: its pause and result screens (the table's main screen
  // layer); in play the table has the input.
  const cGUIPauseMenuObject* pause = cGUIPauseMenuObject::GetPosted();
  if (pause && pause->IsPauseMenuActive()) return true;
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
