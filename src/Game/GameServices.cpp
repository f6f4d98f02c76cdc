/*
 * Connects the shell's service interfaces to the global controller and player profile, mostly by
 * forwarding calls. installGameServices stores the addresses of the objects below in global
 * pointers, so it must run before code that expects these implementations.
 */
#include "Game/GameServices.h"

#include "Game/Controller.h"
#include "Game/ProfileGlue.h"

#include "Profile/ProfileProcesses.h"
#include "Profile/UserProfile.h"

namespace Game {

namespace {

GameOnlineServices g_online;
GameShellServices g_shell;
ProfileHost g_profileHost;
ProfileControllerSettings g_controllerSettings(userProfile);

// Whether the profile's load ended without a file.
bool loadFoundNoFile() {
  // The null test must come first, and the error is looked at only once the process has finished.
  return gLoadProcess && gLoadProcess->IsFinished() && gLoadProcess->HasError() &&
         gLoadProcess->GetError() == kLoadErrorNoFile;
}

}  // namespace

void GameOnlineServices::resetOrientationSetting() { userProfile.m_AASection.m_Data.m_ScreenOrientation = 0; }

bool GameOnlineServices::profileLoadingStarted() { return userProfile.IsInitialised(); }

void GameOnlineServices::initProfile() { userProfile.init(); }

void GameOnlineServices::profileReaderProcess() {
  userProfileReaders[m_reader].process();
  // The index runs 0, 1, 2, 3 and back to 0.
  m_reader = (m_reader + 1) % 4;
}

void GameOnlineServices::processProfile(float dt) {
  // Both states are taken before the profile's process, which can change them. Comparing the
  // applied flag before and after finds the single frame in which the load takes effect, so the
  // defaults are not written again every frame.
  const bool wasApplied = userProfile.IsLoadApplied();
  const bool noFile = loadFoundNoFile();
  userProfile.process(dt);
  if (wasApplied || !userProfile.IsLoadApplied()) return;
  // A first start (or a refused file) writes the defaults at once.
  if (noFile || userProfile.KeepsBadFile()) userProfile.write();
}

void GameOnlineServices::terminateProfile() { userProfile.terminate(); }

void GameOnlineServices::setDefaultLocalHighScores() { userProfile.SetDefaultLocalHighscores(); }

void GameShellServices::controllerProcess(float dt) { controller.process(dt); }

void GameShellServices::controllerSelectDevice(int device) { controller.setDevice(0, device); }

void installGameServices() {
  services.online = &g_online;
  services.shell = &g_shell;
  UserProfileHost::m_Instance = &g_profileHost;
  sfxManager.setVolumeSettings(&g_profileHost);
  controller.setSettings(&g_controllerSettings);
}

}  // namespace Game
