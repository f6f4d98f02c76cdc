#pragma once
// OnlineLayerServices: the online layer's side of Game::OnlineServices. It
// keeps the game's profile glue (Game::GameOnlineServices) and serves the
// hooks of the online layer's own classes. installOnlineLayerServices(),
// called after Game::installGameServices(), reads the online settings and
// puts it in place. Main thread only.
#include "Game/GameServices.h"

class OnlineLayerServices : public Game::GameOnlineServices {
 public:
};

// Reads the online settings from the environment and installs the online
// layer's services.
void installOnlineLayerServices();
