#pragma once
// Game::ShellServices: the shell's own managers that are built on their own
// (controller, audio, game configuration, string tables, table catalogue,
// engine interface, table flow object), as start-up and the frame loop ask
// for them (Game/Services.h). The base class's operations run the shell's
// managers; they are defined with the other neutral defaults
// (NeutralServices.cpp).
#include "rv/PureString.h"
#include "rv/Types.h"

class GameFlowObject;

namespace Game {

// The shell's own managers that stand apart from start-up and the frame
// loop.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // The input controller: one sub-step of input (the gamepad snapshot here).
  virtual void controllerProcess(float dt);
  // Selects the device of the controller's first input record.
  virtual void controllerSelectDevice(int) {}
  // Makes the engine interface when there is none yet, and initialises it.
  virtual void createEngineInterface();
  // The audio manager (sfxManager): its voices and OpenAL, a wave search
  // path, the music's ducking, and its frame.
  virtual void audioInitialize(int voices, int topVoices, int guiVoices);
  virtual void audioAddSearchPath(const Rv::PureString& path);
  virtual void audioSetMusicFade(float target, float speed);
  virtual void audioProcess(float dt);
  // Registers the wave file of that name (style 0: an effect) and returns
  // its id, -1 when there is none (tables' name voice-overs).
  virtual s32 audioLoadWave(const Rv::PureString& name, int style);
  // Game configuration (gGameConfig.Init) and texts
  // (StringTable::createInstance).
  virtual void initGameConfig();
  virtual void createStringTable();
  // The table catalogue: the scan, the installed list and the menu list
  // (gTableInfoHolder); its per-frame update.
  virtual void initTableCatalogue();
  virtual void updateTableCatalogue();
  virtual void enumerateTablesProcess();
  // The context id of the catalogue entry at the index; false when there is
  // no such entry.
  virtual bool tableContextId(int index, int& contextId);
  // The flow object that loads and plays the table of a context id, started
  // without the menus (ownership passes to the caller); null when there is
  // none.
  virtual GameFlowObject* createTableFlow(int) { return nullptr; }
};

}  // namespace Game
