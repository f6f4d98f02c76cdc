#pragma once
// OnlineLayerServices: the online layer's side of Game::OnlineServices. It
// keeps the game's profile glue (Game::GameOnlineServices) and serves the
// hooks of the online layer's own classes: the data package's (gPTSHandler:
// its start, its frame, its preview records and its changed event).
// installOnlineLayerServices(), called after Game::installGameServices(),
// reads the online settings and puts it in place. Main thread only.
#include "Game/GameServices.h"

class OnlineLayerServices : public Game::GameOnlineServices {
 public:
  void initDataPackage() override;
  void updateDataPackage(float dt) override;
  s32 dataPackagePreviewCount() override;
  cPreviewTableInfo* dataPackagePreview(s32 i) override;
  PlatformLib::Event<void()>* dataPackageChanged() override;
};

// Reads the online settings from the environment, sends the online log to
// the standard error and installs the online layer's services.
void installOnlineLayerServices();
