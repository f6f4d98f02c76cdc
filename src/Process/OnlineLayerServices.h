#pragma once
// OnlineLayerServices: the online layer's side of Game::OnlineServices. It
// keeps the game's profile glue (Game::GameOnlineServices) and serves the
// hooks of the online layer's own classes: the data package's (gPTSHandler:
// its start, its frame, its preview records and its changed event), the
// platform game service's (sign-in at launch), the online state's (net: its
// start and its frame, after the game service has delivered its answers)
// the presence handler's, the achievement handler's, the metrics' and the
// analytics client's; and the table menus' answers (tournaments, friends
// leaderboards, achievements: OnlineTableMenuServices, mirrored each
// frame of the online state).
// installOnlineLayerServices(), called after Game::installGameServices(),
// reads the online settings, opens the game service's folder and puts it
// in place. Main thread only.
#include "Game/GameServices.h"

#include "Process/PlatformLib/ReferenceCounting.h"

class cPinballPresenceHandler;

class OnlineLayerServices : public Game::GameOnlineServices {
 public:
  void initDataPackage() override;
  void updateDataPackage(float dt) override;
  s32 dataPackagePreviewCount() override;
  cPreviewTableInfo* dataPackagePreview(s32 i) override;
  PlatformLib::Event<void()>* dataPackageChanged() override;
  void initRanking() override;
  void destroyRanking() override;
  void initNet() override;
  void updateNet() override;
  void createPresence() override;
  void setPresence(const Rv::PureString& key) override;
  void startAnalytics(const Rv::PureString& key) override;
  void initMetrics() override;
  void startMetricSession() override;
  // The local score holder (cPinballLocalScoreHolder).
  void initLocalScores() override;
  // The friends leaderboards (FriendsLBInfoHolder) and the top player
  // among the friends (PinballKingInfoHolder).
  void createLeaderboardHolders() override;
  // The achievement handler's start (the trophy list) and the avatar
  // textures put in place for the menus.
  void initAchievements(bool) override;

  cPinballPresenceHandler* presence() const { return m_presence.Get(); }

 private:
  PlatformLib::RCOReference<cPinballPresenceHandler> m_presence;
};

// Reads the online settings from the environment, sends the online log to
// the standard error and installs the online layer's services.
void installOnlineLayerServices();
