#pragma once
// What the application shell asks of the subsystems around it that are not
// part of it: the GUI framework and the game's GUI (starter object, skin
// handler, GUI root and sounds), the online services and persistence
// (ranking, analytics, metrics, presence, profile, data package, net), and
// the shell's own managers that are built on their own (controller, audio,
// game configuration, string tables, table catalogue, engine interface,
// table flow object).
//
// The shell reaches each through one interface object, installed in
// `Game::services`. The base classes do the least each operation asks for
// (mostly nothing); the game installs these at start-up, and tests install
// recording doubles. Main thread only.
#include "Process/PlatformLib/Event.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class GameFlowObject;
class cPreviewTableInfo;

namespace Game {

// The GUI framework and the game's GUI layers, as the shell uses them.
class GuiServices {
 public:
  virtual ~GuiServices() = default;
  // The GUI class registry: every GUI class registers its properties (this
  // one: cClassRTIRegistry::Initialize).
  virtual void initializeClassRegistry();
  // Makes the game's GUI parameter holder and initialises the GUI root.
  virtual void initializeGui() {}
  // Loads the GUI sound table.
  virtual void initializeSounds() {}
  // The folder of the GUI configuration files (with its trailing '/').
  virtual Rv::String configPath() { return Rv::String(); }
  // The GUI root's frame time, set before rendering.
  virtual void setFrameTime(float) {}
  // The GUI's start-up flow object (ownership passes to the caller). This
  // one clears the screen every frame.
  virtual GameFlowObject* createStarter();

  // The skin handler.
  virtual void skinInitialize(const Rv::PureString&) {}
  virtual void skinUpdateMaterials(bool) {}
  virtual void skinProcess(float) {}
  virtual bool skinChangePrepared() { return false; }
  virtual void setSkin(int) {}
  virtual void refreshSkin(int) {}

  // Queues a message box showing the text of textKey with one button
  // labelled by buttonKey.
  virtual void showMessageBox(const Rv::PureString& /*textKey*/, const Rv::PureString& /*buttonKey*/) {}
};

// The online services and the player's profile.
class OnlineServices {
 public:
  virtual ~OnlineServices() = default;
  // The platform game-service handler.
  virtual void initRanking() {}
  virtual void destroyRanking() {}
  // The usage-analytics session, with the access key of the settings.
  virtual void startAnalytics(const Rv::PureString&) {}
  virtual void initMetrics() {}
  virtual void startMetricSession() {}
  virtual void initLocalScores() {}
  virtual void createPresence() {}
  virtual void setPresence(const Rv::PureString&) {}
  // The friends' and the king's leaderboard holders.
  virtual void createLeaderboardHolders() {}
  // The downloadable data package.
  virtual void initDataPackage() {}
  virtual void updateDataPackage(float) {}
  // The data package's preview records and the event it triggers when it
  // applied new data (null: it has none).
  virtual s32 dataPackagePreviewCount() { return 0; }
  virtual cPreviewTableInfo* dataPackagePreview(s32) { return nullptr; }
  virtual PlatformLib::Event<void()>* dataPackageChanged() { return nullptr; }
  // The profile.
  virtual void resetOrientationSetting() {}
  virtual bool profileLoadingStarted() { return m_profileStarted; }
  virtual void initProfile() { m_profileStarted = true; }
  virtual void profileReaderProcess() {}
  virtual void processProfile(float) {}
  // The terminate step: the profile saves what is pending.
  virtual void terminateProfile() {}
  virtual void initAchievements(bool) {}
  // Resets every table's local high-score list to the catalogue's defaults.
  virtual void setDefaultLocalHighScores() {}
  virtual void initNet() {}
  virtual void updateNet() {}

 private:
  bool m_profileStarted = false;
};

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
  // The flow object that loads and plays the table of a context id
  // (ownership passes to the caller); null when there is none.
  virtual GameFlowObject* createTableFlow(int) { return nullptr; }
};

struct Services {
  GuiServices* gui;
  OnlineServices* online;
  ShellServices* shell;
};

// The services in use; never null members (initially the base classes).
extern Services services;

// Puts the base classes back.
void resetServices();

}  // namespace Game
