#include "Process/OnlineLayerServices.h"

#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/PTSHandler.h"

namespace {
OnlineLayerServices g_onlineLayer;
}  // namespace

void OnlineLayerServices::initDataPackage() { gPTSHandler.Init(); }

void OnlineLayerServices::updateDataPackage(float dt) { gPTSHandler.Update(dt); }

s32 OnlineLayerServices::dataPackagePreviewCount() { return gPTSHandler.GetPreviewTableCount(); }

cPreviewTableInfo* OnlineLayerServices::dataPackagePreview(s32 i) {
  return i >= 0 && i < gPTSHandler.GetPreviewTableCount() ? gPTSHandler.GetPreviewTable(i) : nullptr;
}

PlatformLib::Event<void()>* OnlineLayerServices::dataPackageChanged() { return &gPTSHandler.ChangedEvent(); }

void installOnlineLayerServices() {
  logOnlineToStandardError();
  onlineSettings.readEnvironment();
  Game::services.online = &g_onlineLayer;
}
