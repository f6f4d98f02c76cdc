/*
 * Connects the game and its menus to the online subsystems, mostly by forwarding each call to a
 * global or singleton such as net or gPTSHandler. installOnlineLayerServices registers the
 * adapters and opens the platform game service; callers then arrive through Game::services.online
 * or the menu interfaces. Each updateNet passes platform answers on, lets net follow the sign-in
 * state and refreshes the table menus.
 */
#include "Process/OnlineLayerServices.h"

#include "Events/MetricSystem.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/OnlineTableMenuServices.h"
#include "Process/PTSHandler.h"
#include "Process/PinballAVCHandler.h"
#include "Process/PinballKingInfoHolder.h"
#include "Process/PinballAchievementHandler.h"
#include "Process/PinballPresenceHandler.h"
#include "Process/PinballScoreCounter.h"
#include "Process/TextureManager.h"
#include "QOM_GUI/Components/QOMChatDisplay.h"
#include "QOM_GUI/Components/QOMMenuServices.h"

#include "platform/Analytics.h"

#include "rv/StdString.h"

#include <string>

namespace {
OnlineLayerServices g_onlineLayer;
// Shared by installOnlineLayerServices, which registers it, and updateNet, which refreshes it.
OnlineTableMenuServices g_tableMenus;
}  // namespace

void OnlineLayerServices::initDataPackage() { gPTSHandler.Init(); }

void OnlineLayerServices::updateDataPackage(float dt) { gPTSHandler.Update(dt); }

s32 OnlineLayerServices::dataPackagePreviewCount() { return gPTSHandler.GetPreviewTableCount(); }

cPreviewTableInfo* OnlineLayerServices::dataPackagePreview(s32 i) {
  // The count itself is out of range: with 3 previews, 0 to 2 are passed on, while 3 and -1 give
  // null.
  return i >= 0 && i < gPTSHandler.GetPreviewTableCount() ? gPTSHandler.GetPreviewTable(i) : nullptr;
}

PlatformLib::Event<void()>* OnlineLayerServices::dataPackageChanged() { return &gPTSHandler.ChangedEvent(); }

void OnlineLayerServices::initRanking() { cAppleRankingSystemHandler::Init(); }

void OnlineLayerServices::destroyRanking() { cAppleRankingSystemHandler::Destroy(); }

// A repeated call clears the user id and online name but keeps an existing game-server connection.
void OnlineLayerServices::initNet() { net.Init(); }

void OnlineLayerServices::updateNet() {
  // Delivery comes first so that a sign-in change it brings is seen by net.Update in the same
  // call; the menus refresh last, after both.
  GameCenter::service().deliver();
  net.Update();
  g_tableMenus.Refresh();
}

void OnlineLayerServices::createPresence() {
  m_presence = PlatformLib::RCOReference<cPinballPresenceHandler>(cPinballPresenceHandler::Create());
}

void OnlineLayerServices::setPresence(const Rv::PureString& key) {
  // A key set before createPresence is dropped, not kept for later.
  if (m_presence) m_presence->SetPresence(key);
}

void OnlineLayerServices::startAnalytics(const Rv::PureString& key) {
  Rv::Platform::Analytics::instance().startSession(Rv::toStdString(key));
}

void OnlineLayerServices::initMetrics() { gMetricSystem.Init(); }

void OnlineLayerServices::startMetricSession() { gMetricSystem.SessionStart(); }

void OnlineLayerServices::initLocalScores() { cPinballLocalScoreHolder::Init(); }

void OnlineLayerServices::createLeaderboardHolders() {
  FriendsLBInfoHolder::Get();
  PinballKingInfoHolder::Get();
}

void OnlineLayerServices::initAchievements(bool) {
  cPinballAchievementHandler::Get()->Init();
  cQOMAvatarTextures::Set(TextureManager::Get());
}

namespace {

// The GUI's view of the chat display count: the chat handler's.
class ChatDisplay final : public cQOMChatDisplay {
 public:
  void DisableDisplay() override { gAVCHandler.DisableDisplay(); }
  void EnableDisplay() override { gAVCHandler.EnableDisplay(); }
};

// What the menus ask of the online layer: the player's online state, the
// data package's start tip, the chat handler's start and the avatars'
// clean-up.
class MenuServices final : public cQOMMenuServices {
 public:
  bool IsUserOnline() const override { return net.IsUserOnline(); }
  bool GetStartTip(s32& id, s32& showCount, Rv::String& text) const override {
    // An empty key means there is no tip; the three outputs then keep the caller's values.
    if (gPTSHandler.GetStartTipKey().length() == 0) return false;
    id = gPTSHandler.GetStartTipStamp();
    showCount = gPTSHandler.GetStartTipCount();
    text = gPTSHandler.GetStartTipKey();
    return true;
  }
  void InitChat() override { gAVCHandler.Init(); }
  void ClearNonUsedAvatarTextures() override { TextureManager::Get()->ClearNonUsedAvatarTextures(); }
};

}  // namespace

void installOnlineLayerServices() {
  // Static because the address is handed over below and must stay valid after this function
  // returns.
  static ChatDisplay chatDisplay;
  cQOMChatDisplay::Set(&chatDisplay);
  static MenuServices menuServices;
  SetQOMMenuServices(&menuServices);
  SetTableMenuServices(&g_tableMenus);
  logOnlineToStandardError();
  // Must precede the gameServiceFolder call below, which reads these settings.
  onlineSettings.readEnvironment();
  Rv::Platform::LocalGameService& service = GameCenter::service();
  // Set before open so that lines logged during opening reach the log too.
  service.setLogSink([](const std::string& line) {
    log_online.write(Rv::logWarning, "game service: %n", Rv::toPureString(line));
  });
  const Rv::String& folder = onlineSettings.gameServiceFolder();
  service.open(Rv::toStdString(folder));
  Game::services.online = &g_onlineLayer;
}
