/*
 * Serves a table's logic as a front to the ball manager: slots either read a value and raise it as
 * a signal, or pass a command on. Saver slots go through Saver(), which follows manager, launcher
 * and saver on each call and gives null as soon as one link is absent; the slot then raises
 * nothing, not even a default. Game mode, player count and dot matrix slots also need the engine's
 * GameFlowServices. Only the link to the manager and the two launcher signal bindings persist
 * between calls.
 */
#include "BallManager/BallManagerInterface.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "BallManager/BallManager.h"
#include "BallManager/BallSaver.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/Launcher.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTypeRegistry.h"
#include "Logic/Timer.h"

VT_REGISTER(BallManagerInterface, "BallManagerInterface") {
  r.Slot("getBallSaverStatus", &Self::OngetBallSaverStatus);
  r.Slot("getBallSaver_Once", &Self::OngetBallSaver_Once);
  r.Slot("getBallSaver_remainingTime", &Self::OngetBallSaver_remainingTime);
  r.Slot("startBallSaver", &Self::OnstartBallSaver);
  r.Slot("startBallSaverOnce", &Self::OnstartBallSaverOnce);
  r.Slot("startBallSaverOnceAtTime", &Self::OnstartBallSaverOnceAtTime);
  r.Slot("saveBallOff", &Self::OnsaveBallOff);
  r.Slot("extraBallReached", &Self::OnextraBallReached);
  r.Slot("launcANewBall", &Self::OnlauncANewBall);
  r.Slot("launcANewBall_manual", &Self::OnlauncANewBall_manual);
  r.Slot("getNumberOfPlayers", &Self::OngetNumberOfPlayers);
  r.Slot("getBallsLeftOnThePlayfield", &Self::OngetBallsLeftOnThePlayfield);
  r.Slot("getActualPlayer", &Self::OngetActualPlayer);
  r.Slot("getPlayerScore", &Self::OngetPlayerScore);
  r.Slot("getAllPlayersScore", &Self::OngetAllPlayersScore);
  r.Slot("getExtraballAvailable", &Self::OngetExtraballAvailable);
  r.Slot("setBallsNumberOfBallout", &Self::OnsetBallsNumberOfBallout);
  r.Slot("isLastPlayer", &Self::OnisLastPlayer);
  r.Slot("isMultiplayerGame", &Self::OnisMultiplayerGame);
  r.Slot("getRemainingBalls", &Self::OngetRemainingBalls);
  r.Slot("setDotMatrixVisible", &Self::OnsetDotMatrixVisible);
  r.Slot("isHotSeatGame", &Self::OnisHotSeatGame);
  VT_SIG(extraballAvailable);
  VT_SIG(totalExtraBalls);
  VT_SIG(lockedExtraBalls);
  VT_SIG(availableExtraBalls);
  VT_SIG(NumberOfPlayers);
  VT_SIG(ActualPlayer);
  VT_SIG(PlayerScore);
  VT_SIG(ballsLeft);
  VT_SIG(ballsLeftOnThePlayfield);
  VT_SIG(ballSaverStatus);
  VT_SIG(ballSaver_Once);
  VT_SIG(ballSaver_remainingTime);
  VT_SIG(extraBallAccepted);
  VT_SIG(extraBallDenied);
  VT_SIG(lastPlayer);
  VT_SIG(MultiplayerGame);
  VT_SIG(remainingBalls);
  VT_SIG(HotSeatGame);
}

void BallManagerInterface::Initialize() {
  // The cast is unchecked, so the singleton of this name must be a BallManager. Without an engine,
  // a link already set through SetBallManager stays as it is.
  if (m_engine) m_manager = static_cast<BallManager*>(m_engine->GetTypeManager().GetSingleton(Rv::PureString("BallManager")));
}

// Looked up anew for each call and not stored, so a changed launcher or saver takes effect at
// once.
BallSaverBase* BallManagerInterface::Saver() const {
  LauncherBase* launcher = m_manager ? m_manager->GetLauncher() : nullptr;
  return launcher ? launcher->GetBallSaver() : nullptr;
}

void BallManagerInterface::OngetBallSaverStatus() {
  if (BallSaverBase* saver = Saver()) Raise(ballSaverStatus, saver->BallSaverIsOn());
}

void BallManagerInterface::OngetBallSaver_Once() {
  // Differs from the status query: a saver started with startBallSaver is on while "Once" is
  // false.
  if (BallSaverBase* saver = Saver()) Raise(ballSaver_Once, *saver->GetOnce());
}

void BallManagerInterface::OngetBallSaver_remainingTime() {
  BallSaverBase* saver = Saver();
  if (!saver) return;
  const Timer* timer = saver->GetSaveTimer();
  // The time left already includes the table's factor: a save of 10 seconds at factor 1.5 counts
  // down from 15.
  Raise(ballSaver_remainingTime, timer ? timer->Remaining() : 0.0f);
}

void BallManagerInterface::OnstartBallSaver(const f32& seconds) {
  // The seconds go in unscaled, because the saver applies the factor itself. A 0 depends on the
  // saver's class: BallSaverNG takes its default time instead, BallSaver uses the 0.
  if (BallSaverBase* saver = Saver()) saver->SaveBall(seconds);
}

void BallManagerInterface::OnstartBallSaverOnce() {
  if (BallSaverBase* saver = Saver()) saver->SaveBallOnce(*saver->GetdefaultTime());
}

void BallManagerInterface::OnstartBallSaverOnceAtTime(const f32& seconds) {
  if (BallSaverBase* saver = Saver()) saver->SaveBallOnce(seconds);
}

void BallManagerInterface::OnsaveBallOff() {
  // BallSaver is off when this returns; BallSaverNG only enters state 2 and keeps saving until
  // "offReady".
  if (BallSaverBase* saver = Saver()) saver->OnsaveBallOff();
}

void BallManagerInterface::OnextraBallReached() {
  if (!m_manager) return;
  // The result picks exactly one of the two signals, so the logic can wait for either as the
  // answer.
  if (m_manager->ExtraReached()) {
    Raise(extraBallAccepted);
  } else {
    Raise(extraBallDenied);
  }
}

void BallManagerInterface::FireLauncherSignal(LauncherSignal& signal) {
  LauncherBase* launcher = m_manager ? m_manager->GetLauncher() : nullptr;
  if (!launcher) return;
  // Looked up only while the position is -2. A result of -1 is kept as well, so a name that was
  // not found is not searched for again.
  if (signal.position == -2) signal.position = PlungerLauncher::GetDescStatic()->FindSignal(Rv::PureString(signal.name));
  // Binds on the first call and after a launcher change; further calls with the same launcher go
  // straight to Raise. The position stays the same across launchers, only the partner differs.
  if (signal.ref.Partner() != launcher) signal.ref.ResolveAt(launcher, signal.position);
  signal.ref.Raise();
}

void BallManagerInterface::OnlauncANewBall() { FireLauncherSignal(m_autoLaunchNeed); }

void BallManagerInterface::OnlauncANewBall_manual() { FireLauncherSignal(m_manualLaunchNeed); }

void BallManagerInterface::OngetNumberOfPlayers() {
  if (m_manager) Raise(NumberOfPlayers, s64(*m_manager->GetPlayers()));
}

void BallManagerInterface::OngetBallsLeftOnThePlayfield() {
  if (m_manager) Raise(ballsLeftOnThePlayfield, s64(m_manager->GetBallsLeftOnThePlayfield()));
}

void BallManagerInterface::OngetActualPlayer() {
  if (m_manager) Raise(ActualPlayer, s64(*m_manager->GetPlayer()));
}

void BallManagerInterface::OngetPlayerScore(const s64& player) {
  if (m_manager) Raise(PlayerScore, static_cast<s64>(m_manager->GetPlayerScore(static_cast<u32>(Low32(player)))));
}

void BallManagerInterface::OngetAllPlayersScore() {
  if (!m_manager) return;
  // Players count from 0, so 3 players give the scores of 0, 1 and 2. The signal carries no player
  // number; a receiver has to count. The bound is read again on each pass, so a count changed in
  // response to a signal already applies to the next one.
  for (s32 i = 0; i < *m_manager->GetPlayers(); ++i) {
    Raise(PlayerScore, static_cast<s64>(m_manager->GetPlayerScore(static_cast<u32>(i))));
  }
}

void BallManagerInterface::OngetExtraballAvailable() {
  if (!m_manager) return;
  // Derived from the same limit that is raised last: a limit of 2 gives true and 2, a limit of 0
  // gives false and 0. The totals are raised in both cases.
  Raise(extraballAvailable, *m_manager->GetLimit() > 0);
  Raise(totalExtraBalls, s64(Low32(*m_manager->GetExtraPerBall())));
  Raise(lockedExtraBalls, s64(*m_manager->GetReached()));
  Raise(availableExtraBalls, s64(*m_manager->GetLimit()));
}

void BallManagerInterface::OnsetBallsNumberOfBallout(const s64& balls) {
  if (m_manager) m_manager->SetBalloutAt(Low32(balls));
}

void BallManagerInterface::OnisLastPlayer() {
  // The current player is counted from 0: with 4 players, player 3 is the last.
  if (m_manager) Raise(lastPlayer, *m_manager->GetPlayers() == *m_manager->GetPlayer() + 1);
}

void BallManagerInterface::OnisMultiplayerGame() {
  GameFlowServices* flow = GameFlowServices::Of(m_engine);
  if (!m_manager || !flow) return;
  const s32 mode = flow->GetGameMode();
  // Modes 1 and -1 both give true, any other mode false. The manager is required although the
  // answer does not use it, which keeps the interface silent without one.
  Raise(MultiplayerGame, mode == 1 || mode == -1);
}

void BallManagerInterface::OngetRemainingBalls() {
  GameFlowServices* flow = GameFlowServices::Of(m_engine);
  if (!m_manager || !flow) return;
  const s32 mode = flow->GetGameMode();
  // Uses the same mode test as isMultiplayerGame, so the two must change together; it selects
  // which of the manager's two counts is raised.
  Raise(remainingBalls, mode == 1 || mode == -1 ? *m_manager->GetnoBalls() : s64(*m_manager->GetBallsLeft()));
}

void BallManagerInterface::OnsetDotMatrixVisible(const bool& visible) {
  GameFlowServices* flow = GameFlowServices::Of(m_engine);
  if (m_manager && flow) flow->SetDotmatrixVisible(visible);
}

void BallManagerInterface::OnisHotSeatGame() {
  GameFlowServices* flow = GameFlowServices::Of(m_engine);
  // Takes the count from the game flow, not from the manager's players as getNumberOfPlayers does,
  // and ignores the game mode.
  if (m_manager && flow) Raise(HotSeatGame, flow->GetPlayerCount() > 1);
}
