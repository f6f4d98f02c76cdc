#pragma once
// Game::OnlineServices: the online services and persistence (ranking,
// analytics, metrics, presence, profile, data package, net) as the
// application shell asks for them (Game/Services.h). The base class does
// nothing but note whether the profile's load was started.
#include "Process/PlatformLib/Event.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class cPreviewTableInfo;

namespace Game {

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

}  // namespace Game
