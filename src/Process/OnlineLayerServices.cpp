#include "Process/OnlineLayerServices.h"

#include "Process/OnlineSettings.h"

namespace {
OnlineLayerServices g_onlineLayer;
}  // namespace

void installOnlineLayerServices() {
  onlineSettings.readEnvironment();
  Game::services.online = &g_onlineLayer;
}
