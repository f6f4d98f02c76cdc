#pragma once
// BallManagerInterface ("BallManagerInterface"): how a table's logic asks
// the ball manager, its launcher and the launcher's ball saver questions and
// gives them commands. Every query slot answers at once, before it
// returns, with the interface's own signals (getAllPlayersScore one
// "PlayerScore" per player in player order, getExtraballAvailable always
// its four signals in order); command slots act on the ball manager, the
// launcher or the saver directly. "ballsLeft" is registered for tables to
// connect and never raised.
//
// launcANewBall and launcANewBall_manual fire the launcher's
// "autoLaunchNeed" and "maunualLaunchNeed" on its behalf, by their
// positions in the plunger launcher's signals: a launcher of another class
// raises whatever signal it holds at that position (tables may be wired by
// it), and nothing when it has none there.
//
// Stateless apart from the link to the ball manager, which the ball manager
// sets at its PreInitialize and Initialize takes again; without a ball
// manager every slot does nothing.
#include "Engine/VTRegistration.h"
#include "Engine/VTSignalRef.h"
#include "Engine/VTVoid.h"

class BallManager;
class BallSaverBase;

class BallManagerInterface : public VTTarget {
  VT_TARGET(BallManagerInterface, VTTarget)
  VT_SIGNAL(bool, extraballAvailable)
  VT_SIGNAL(s64, totalExtraBalls)
  VT_SIGNAL(s64, lockedExtraBalls)
  VT_SIGNAL(s64, availableExtraBalls)
  VT_SIGNAL(s64, NumberOfPlayers)
  VT_SIGNAL(s64, ActualPlayer)
  VT_SIGNAL(s64, PlayerScore)
  VT_SIGNAL(s64, ballsLeft)
  VT_SIGNAL(s64, ballsLeftOnThePlayfield)
  VT_SIGNAL(bool, ballSaverStatus)
  VT_SIGNAL(bool, ballSaver_Once)
  VT_SIGNAL(f32, ballSaver_remainingTime)
  VT_SIGNAL(VTVoid, extraBallAccepted)
  VT_SIGNAL(VTVoid, extraBallDenied)
  VT_SIGNAL(bool, lastPlayer)
  VT_SIGNAL(bool, MultiplayerGame)
  VT_SIGNAL(s64, remainingBalls)
  VT_SIGNAL(bool, HotSeatGame)

  void Initialize() override;
  void SetBallManager(BallManager* manager) { m_manager = manager; }

  void OngetBallSaverStatus();
  void OngetBallSaver_Once();
  void OngetBallSaver_remainingTime();
  void OnstartBallSaver(const f32& seconds);
  void OnstartBallSaverOnce();
  void OnstartBallSaverOnceAtTime(const f32& seconds);
  void OnsaveBallOff();
  void OnextraBallReached();
  void OnlauncANewBall();
  void OnlauncANewBall_manual();
  void OngetNumberOfPlayers();
  void OngetBallsLeftOnThePlayfield();
  void OngetActualPlayer();
  void OngetPlayerScore(const s64& player);
  void OngetAllPlayersScore();
  void OngetExtraballAvailable();
  void OnsetBallsNumberOfBallout(const s64& balls);
  void OnisLastPlayer();
  void OnisMultiplayerGame();
  void OngetRemainingBalls();
  void OnsetDotMatrixVisible(const bool& visible);
  void OnisHotSeatGame();

 private:
  BallSaverBase* Saver() const;
  // A valueless signal of the ball manager's launcher at the position of
  // the plunger launcher's signal of that name (found once); the reference
  // is bound to the launcher it first raises and again when the ball
  // manager's launcher changes.
  struct LauncherSignal {
    const char* name;
    s32 position = -2;  // -2: not looked up yet; -1: none
    VTSignalRef<VTVoid> ref;
  };
  void FireLauncherSignal(LauncherSignal& signal);

  BallManager* m_manager = nullptr;
  LauncherSignal m_autoLaunchNeed{"autoLaunchNeed", -2, {}};
  LauncherSignal m_manualLaunchNeed{"maunualLaunchNeed", -2, {}};
};
