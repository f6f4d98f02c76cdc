#pragma once
// The game's own services (Game::services): what the shell reaches of the
// input controller and of the player's profile. installGameServices() puts
// them in place with the controller's and the profile's glue: the
// controller reads its settings from the profile, the profile's host is
// the game's, and the in-game layer's launch button sits at its default
// position until that layer exists. The GUI services stay the neutral
// ones. Main thread only.
#include "Game/Services.h"

namespace Game {

class GameOnlineServices : public OnlineServices {
 public:
  void resetOrientationSetting() override;
  bool profileLoadingStarted() override;
  // Starts the profile's load process.
  void initProfile() override;
  // One reader hook a call, in turn.
  void profileReaderProcess() override;
  // The profile's frame. In the frame the load is applied; a profile that
  // starts from its defaults (there was no file, or it was refused) asks to
  // be written.
  void processProfile(float dt) override;
  void terminateProfile() override;
  // Every table's local high scores back to the catalogue's defaults.
  void setDefaultLocalHighScores() override;

 private:
  s32 m_reader = 0;
};

class GameShellServices : public ShellServices {
 public:
  // One pass of the global controller.
  void controllerProcess(float dt) override;
  void controllerSelectDevice(int device) override;
};

// Installs the game's online and shell services and the glue around them.
void installGameServices();

}  // namespace Game
