// The neutral defaults of the shell's services: the base classes'
// operations that reach the shell's own managers, and the services in use
// until others are installed (Game/Services.h).
#include "Game/Services.h"

#include "Game/DisplayManager.h"
#include "Game/GameConfig.h"
#include "Game/GameFlow.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "Game/SfxManager.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"

#include "Engine/VTInterface.h"
#include "rv/graphics/Gamepad.h"

namespace Game {

namespace {

GuiServices g_gui;
OnlineServices g_online;
ShellServices g_shell;

}  // namespace

Services services{&g_gui, &g_online, &g_shell};

void resetServices() { services = Services{&g_gui, &g_online, &g_shell}; }

GameFlowObject* GuiServices::createStarter() { return nullptr; }

void GuiServices::initializeClassRegistry() { cClassRTIRegistry::GetInstance().Initialize(); }

void ShellServices::controllerProcess(float dt) { Rv::Gamepad::processAll(dt); }

void ShellServices::audioInitialize(int voices, int topVoices, int guiVoices) {
  sfxManager.initialize(voices, topVoices, guiVoices);
}

void ShellServices::audioAddSearchPath(const Rv::PureString& path) { sfxManager.addSearchPath(path); }

void ShellServices::audioSetMusicFade(float target, float speed) { sfxManager.setMusicFade(target, speed); }

void ShellServices::audioProcess(float dt) { sfxManager.process(dt); }

s32 ShellServices::audioLoadWave(const Rv::PureString& name, int style) { return sfxManager.addWave(name, style, -1); }

void ShellServices::createEngineInterface() {
  // The game's own engine interface is built with the table runtime; until
  // then the engine's neutral one serves.
  static VTInterface neutral;
  if (!VTInterface::m_Instance) VTInterface::m_Instance = &neutral;
  VTInterface::m_Instance->Initialize();
}

void ShellServices::initGameConfig() { gGameConfig.Init(); }

void ShellServices::createStringTable() { StringTable::createInstance(); }

void ShellServices::initTableCatalogue() {
  initializeTableInfo();
  enumerateTables(false);
  gTableInfoHolder.Init();
}

void ShellServices::updateTableCatalogue() { gTableInfoHolder.Update(); }

void ShellServices::enumerateTablesProcess() { enumerateTables_process(); }

bool ShellServices::tableContextId(int index, int& contextId) {
  if (index < 0 || index >= gTableInfoHolder.GetCount()) return false;
  contextId = gTableInfoHolder.GetTableInfo(index)->m_ContextID;
  return true;
}

}  // namespace Game
