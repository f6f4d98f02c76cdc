#pragma once
// The adapter to the platform game service (the local service of
// platform/LocalGameService.h): sign-in, the player's identity and friends
// handed to Net, the unlocked achievements, and the game's leaderboard and
// achievement ids as the service's identifier strings.
//
// cAppleRankingSystemHandler is what the shell, Net and the screens call;
// GameCenter holds everything that talks to the service. Every answer of
// the service arrives on the main thread from its deliver(), between two
// process-manager updates. Main thread only.
//
//   cAppleRankingSystemHandler::Init();        // at launch: sign-in
//   GameCenter::convertLB(978836)              // "QB_LB_TOTALSCORE"
//   GameCenter::isThisScoreboardIDForNewServer(-7)  // the game's own board 7
#include "Process/PlatformLib/OnlineID.h"

#include "platform/LocalGameService.h"

#include "rv/DynamicArray.h"
#include "rv/String.h"

class cAppleRankingSystemHandler {
 public:
  // Starts sign-in.
  static void Init();
  static void Destroy() {}
  // There is no dashboard window here: one log line.
  static void OpenDashboard();
  static void SetDashboardOrientation(int) {}
  // The platform's local player is authenticated now.
  static bool IsUserConnected();
};

class GameCenter {
 public:
  // From this system version on the authenticate handler stays installed.
  static constexpr float kHandlerVersion = 6.0f;

  // The game's platform game service.
  static Rv::Platform::LocalGameService& service();
  // The device's system version as the service reports it, read as a
  // number ("5.1" is 5.1; a text that is no number is 0).
  static float systemVersion();

  // Starts or re-arms sign-in (the argument is not used).
  static void authenticateLocalPlayer(void* unused);
  // A sign-in result: an authenticated player goes to Net (an identifier
  // that is not "G:" and a decimal number signs nobody in), then the
  // achievements and the friends are asked for.
  static void onLoggedIn(const Rv::Platform::GameServicePlayer& player);
  static void unlockAchievement(long long id);
  static bool isAchievementUnlocked(long long id);

  // "QB_LB_" and the board's word, or "QB_LB_<id>".
  static Rv::String convertLB(long long id);
  // "QB_ACH_" and the group's word, "_" and the member (1-3), or
  // "QB_ACH_<id>".
  static Rv::String convertACH(long long id);
  // A negative id names board -id of the game's own score server.
  static bool isThisScoreboardIDForNewServer(long long id) { return id < 0; }
  static int convertLBForOwnServer(long long id);

  // The unlocked achievements' identifiers; null before the first load.
  static const Rv::DynamicArray<Rv::String>* achievements();
  static bool authenticated();
  static PlatformLib::OnlineID oldid();

  // The start state: not authenticated, no list, oldid 0; answers still
  // queued for an earlier sign-in are ignored.
  static void reset();
};
