/*
 * Signs the player in to the platform game service, hands the identity and friends to net, and
 * keeps the identifiers of unlocked achievements. authenticateLocalPlayer only starts the work:
 * its callback signs out the previous player and calls onLoggedIn, which publishes the new one and
 * asks for achievements and friends separately. Those answers come later, so each request carries
 * the value s_signIn had when it was made, and an answer whose value is no longer current changes
 * nothing. All state is in file-level statics, which reset() puts back except for the counter,
 * which moves on.
 */
#include "Process/GameCenter.h"

#include "Events/AppleKorvelEvent.h"
#include "Process/Net.h"
#include "Process/OnlineLog.h"
#include "Process/PinballAchievementHandler.h"

#include "rv/StdString.h"

#include <charconv>
#include <optional>
#include <string>

namespace {

// Without a value, no list has been loaded or reported yet; a value holding an empty list means an
// answer came without any identifiers.
std::optional<Rv::DynamicArray<Rv::String>> s_achievements;
bool s_authenticated = false;
// The id last given to net.OnUserLoggedIn. A sign-out leaves it as it is; the next successful
// sign-in or reset() replaces it.
PlatformLib::OnlineID s_oldid = 0;
// Counts sign-in notices: an answer asked for under an earlier one belongs
// to a player who is gone and is ignored.
unsigned long long s_signIn = 0;

// from_chars leaves the result at 0 when the text does not begin with a number, and stops at the
// first character that does not fit: "5.1.1" reads as 5.1.
float versionNumber(const std::string& text) {
  float version = 0.0f;
  std::from_chars(text.data(), text.data() + text.size(), version);
  return version;
}

bool current(unsigned long long signIn, const char* what) {
  if (signIn == s_signIn) return true;
  log_online.write(Rv::logInfo, "the %n of an earlier sign-in are ignored", Rv::PureString(what));
  return false;
}

// Each notice signs the previous player out of the online layer first.
void signOutPrevious() {
  // Counted here as well as in onLoggedIn, so answers for the previous player are stale even when
  // the new sign-in fails. A successful notice therefore moves the counter by two, which is
  // harmless because it is only compared for equality.
  ++s_signIn;
  net.OnUserLoggedOut(s_oldid);
}

void logAuthenticationError(const Rv::Platform::GameServiceError& error) {
  log_online.write(Rv::logWarning, "Error in authenticating local player: %n", Rv::toPureString(error.message));
}

}  // namespace

void cAppleRankingSystemHandler::Init() { GameCenter::authenticateLocalPlayer(nullptr); }

void cAppleRankingSystemHandler::OpenDashboard() {
  log_online.write(Rv::logInfo, "the game service has no dashboard window here");
}

bool cAppleRankingSystemHandler::IsUserConnected() { return GameCenter::service().localPlayer().authenticated; }

Rv::Platform::LocalGameService& GameCenter::service() {
  static Rv::Platform::LocalGameService s_service;
  return s_service;
}

float GameCenter::systemVersion() { return versionNumber(service().systemVersion()); }

void GameCenter::authenticateLocalPlayer(void*) {
  Rv::Platform::LocalGameService& gs = service();
  // Below kHandlerVersion a single request is made, from it on a handler is installed: "5.1" takes
  // this branch, "6.0" does not.
  if (versionNumber(gs.systemVersion()) < kHandlerVersion) {
    gs.authenticate([](const Rv::Platform::GameServiceError& error) {
      if (error.failed()) logAuthenticationError(error);
      signOutPrevious();
      // Called after an error too: onLoggedIn looks at the player's own authenticated flag and
      // clears s_authenticated when it is not set.
      onLoggedIn(service().localPlayer());
    });
    return;
  }
  if (gs.localPlayer().authenticated) return;
  gs.setAuthenticateHandler([](const Rv::Platform::GameServiceError& error) {
    signOutPrevious();
    // No sign-in window is shown here: the player signs in through the
    // service's files.
    if (!error.failed()) onLoggedIn(service().localPlayer());
    else logAuthenticationError(error);
  });
}

void GameCenter::onLoggedIn(const Rv::Platform::GameServicePlayer& player) {
  // Taken after the increment, so both loads below carry the number of this very sign-in.
  const unsigned long long signIn = ++s_signIn;
  if (!player.authenticated) {
    s_authenticated = false;
    return;
  }
  const PlatformLib::OnlineID id = PlatformLib::OnlineIDFromIdentifier(Rv::toPureString(player.identifier));
  // Returning here keeps an unusable id away from net and from s_oldid, and starts no loads.
  if (id == PlatformLib::kNoOnlineID) {
    s_authenticated = false;
    log_online.write(Rv::logWarning, "the player %n has no usable id: nobody is signed in", Rv::toPureString(player.identifier));
    return;
  }
  s_authenticated = true;
  log_online.write(Rv::logInfo, "signed in to the game service as %n (id %n)", Rv::toPureString(player.alias), id);
  net.OnUserLoggedIn(id, player.alias.c_str());
  s_oldid = id;

  // The two loads do not wait for each other, so neither callback may rely on the other having
  // run.
  service().loadAchievements([signIn](const Rv::Platform::GameServiceError& error,
                                      const std::vector<std::string>& identifiers) {
    // Tested before anything is touched: otherwise a late answer would replace the list of the
    // player who is signed in now.
    if (!current(signIn, "achievements")) return;
    if (error.failed()) log_online.write(Rv::logWarning, "Error in refreshing achievements: %n", Rv::toPureString(error.message));
    // The achievement handler checks again, against the fresh list.
    if (cPinballAchievementHandler* handler = PlatformLib::Singleton<cPinballAchievementHandler>::Peek()) {
      handler->Reset();
    }
    // The old list is dropped even after a failed load; the new one then holds whatever
    // identifiers came with the error.
    s_achievements.emplace();
    for (const std::string& identifier : identifiers) s_achievements->add(Rv::String(Rv::toPureString(identifier)));
  });
  service().loadFriends([signIn](const Rv::Platform::GameServiceError& error,
                                 const std::vector<std::string>& identifiers) {
    if (!current(signIn, "friends")) return;
    if (error.failed()) log_online.write(Rv::logWarning, "Error in loading friends: %n", Rv::toPureString(error.message));
    Rv::DynamicArray<Rv::String> list;
    for (const std::string& identifier : identifiers) list.add(Rv::String(Rv::toPureString(identifier)));
    net.OnUpdateUserFriendList(list);
    AppleKorvelEvent record(Rv::PureString("User authenticated in Game Center"));
    // A failed load is recorded as 0 friends, whatever identifiers came with it.
    record.AddParam(Rv::PureString("Friends number"), error.failed() ? s32(0) : list.count());
    record.Send();
  });
}

void GameCenter::unlockAchievement(long long id) {
  const Rv::String identifier = convertACH(id);
  // Remembered at the time of the call, so an unlock reported for one player is not added to the
  // list of the next.
  const unsigned long long signIn = s_signIn;
  const std::string text = Rv::toStdString(identifier);
  service().reportAchievement(text, 100.0, [signIn, text](const Rv::Platform::GameServiceError& error) {
    if (error.failed()) {
      log_online.write(Rv::logWarning, "Error in reporting achievements: %n", Rv::toPureString(error.message));
      return;
    }
    if (!current(signIn, "achievement reports")) return;
    // A report can succeed before the achievements load has answered, so the list may have to be
    // made here. When that load does answer, it replaces this list with its own.
    if (!s_achievements) s_achievements.emplace();
    s_achievements->add(Rv::String(Rv::toPureString(text)));
  });
}

bool GameCenter::isAchievementUnlocked(long long id) {
  if (service().localPlayer().authenticated && !s_authenticated) authenticateLocalPlayer(nullptr);
  if (!s_achievements || s_achievements->count() == 0) return false;
  const Rv::String identifier = convertACH(id);
  // The search stops at the first match, so an identifier listed twice does no harm.
  for (s32 i = 0; i < s_achievements->count(); ++i) {
    if ((*s_achievements)[i] == identifier) return true;
  }
  return false;
}

// The pointer leads into s_achievements itself: a new load or reset() ends the list behind it, so
// callers should ask again and not keep it.
const Rv::DynamicArray<Rv::String>* GameCenter::achievements() { return s_achievements ? &*s_achievements : nullptr; }

bool GameCenter::authenticated() { return s_authenticated; }

PlatformLib::OnlineID GameCenter::oldid() { return s_oldid; }

void GameCenter::reset() {
  s_achievements.reset();
  s_authenticated = false;
  s_oldid = 0;
  // Moved on instead of set to 0, because a small number could equal the one a queued answer still
  // carries.
  ++s_signIn;
}
