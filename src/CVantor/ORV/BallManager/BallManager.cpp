/*
 * Runs a table's game from start to game over, on the table's signals and one Process call a
 * frame. PreInitialize finds the partner objects and sets m_ready, which nearly all later
 * operations test first. A lost ball travels from Onballout, through the table's rules and their
 * answering slots, to OnballoutFinished, which only leaves a request in m_PlayerChange; Process
 * then counts the ball, changes the player or ends the game. Hot-seat turns swap whole table
 * states through the per-player slots, and the score texts are rebuilt from the setup in force
 * whenever that state changes.
 */
#include "BallManager/BallManager.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/GameStateServices.h"
#include "BallManager/ScoreTextDisplay.h"
#include "BallManager/ScoreTextMessage.h"
#include "BallManager/ScoreTextTemplate.h"

#include "BallManager/BallManagerInterface.h"
#include "BallManager/LoadRefusal.h"
#include "BallManager/StoredSection.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTInterface.h"
#include "Engine/VTUtil.h"
#include "Engine/VTTypeRegistry.h"
#include "Routing/StartSignal.h"
#include "Sensors/Tiltable.h"

#include "Physics/PhysicsBall.h"

#include "rv/EmbeddedUcs2.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Used on ball masks, where each set bit is one ball.
s32 BitCount(u32 set) { return std::popcount(set); }

// a + b in 32 bits, wrapping.
s32 WrappingSum(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }

// Toward zero, saturated; NaN gives 0.
s32 CastTruncate32(f32 x) {
  if (std::isnan(x)) return 0;
  // The literal rounds to 2147483648 as a float, so this catches every value from 2^31 up; the
  // next float below it, 2147483520, still fits the cast.
  if (x >= 2147483647.0f) return 2147483647;
  if (x <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<s32>(x);
}

// The largest slot a save may grow to.
constexpr s32 kMaxSlotBytes = 64 << 20;

// The texts' formatting buffer.
using TextBuffer = Rv::EmbeddedUcs2<2048>;

}  // namespace

// --- ExtraBallHandler.

VT_REGISTER(ExtraBallHandler, "ExtraBallHandler") {
  VT_PROP(Limit, kVTSavedState);
  VT_PROP(Reached, kVTSavedState);
  VT_PROP(ExtraPerBall, kVTSaved);
  r.Slot("setExtraPerBall", &Self::OnsetExtraPerBall);
  VT_SIG(extraBall);
  VT_SIG(shootAgain);
}

// Sets the allowance for the running game as well as the saved setting. Example: n = 2 with a
// bonus of 1 gives Limit 3, while ExtraPerBall stays 2. Without flow services the bonus counts as
// 0.
void ExtraBallHandler::OnsetExtraPerBall(const s64& n) {
  m_ExtraPerBall = n;
  GameFlowServices* flow = GameFlowServices::Of(m_engine);
  m_Limit = WrappingSum(Low32(n), flow ? flow->GetExtraBallBonus() : 0);
}

// Moves one ball from the allowance to the earned count, so Limit + Reached stays the same. The
// counters change before the signal, so a handler of extraBall already sees the new values.
bool ExtraBallHandler::ExtraReached() {
  if (m_Limit < 1) return false;
  --m_Limit;
  ++m_Reached;
  Raise(extraBall);
  return true;
}

// Does nothing when no extra ball is earned, which keeps Reached from going below 0.
void ExtraBallHandler::UsingExtra() {
  if (m_Reached < 1) return;
  --m_Reached;
  Raise(shootAgain);
}

// --- BallManager.

VT_REGISTER(BallManager, "BallManager") {
  VT_PROP(DotmatrixVisible, kVTSavedState);
  VT_PROP(BallCollisionNudgeLimit, kVTSavedState);
  VT_PROP(BallsLeft, kVTSavedState);
  VT_PROP(Players, kVTSavedState);
  VT_PROP(Player, kVTSavedState);
  VT_PROP(Run, kVTSavedState);
  VT_PROP(Spec, kVTSavedState);
  VT_PROP(PlayerChange, kVTSavedState);
  VT_PROP(ActualyCalculatedBallsLeftOnThePlayfiled, kVTSavedState);
  VT_PROP(BalloutAt, kVTSavedState);
  VT_PROP_AS(ScoreDisplaySetup, VTObjectPVPScoreDisplaySetup, kVTSavedState);
  VT_PROP(ballsContactCalculation, kVTSaved).Versions(14, 0xFFFFFFFF);
  VT_PROP_AS(dotmatrixDefaultPosition, DotmatrixPositionPVP, kVTSaved);
  VT_PROP(noBalls, kVTSaved);
  VT_PROP_AS(DMI, VTObjectPVPDMInterface, kVTSaved);
  VT_PROP(replayValue, kVTSaved);
  VT_PROP_AS(DefaultScoreDisplaySetup, VTObjectPVPScoreDisplaySetup, kVTSaved);
  r.Slot("ballout", &Self::Onballout);
  r.Slot("startGame", &Self::OnstartGame);
  r.Slot("debugBallReset", &Self::OndebugBallReset);
  r.Slot("balloutFinished", &Self::OnballoutFinished);
  r.Slot("penaltyFinished", &Self::OnpenaltyFinished);
  r.Slot("setBallPerGame", &Self::OnsetBallPerGame);
  r.Slot("gameOverPrepared", &Self::OngameOverPrepared);
  r.Slot("setBallsContactCalculation", &Self::OnsetBallsContactCalculation);
  VT_SIG(penalty);
  VT_SIG(startBallOutGame);
  VT_SIG(manualLaunchNeed);
  VT_SIG(gameOver);
  VT_SIG(StartStartGameGame);
  VT_SIG(networkWaitingMessage);
  VT_SIG(autoLaunchNeed);
  VT_SIG(hideBall);
  VT_SIG(ballsLeftOnThePlayfield);
  VT_SIG(playerSelected);
  VT_SIG(shutdownSequenceInitiated);
  VT_SIG(prepareGameOver);
  VT_SIG(RESET);
  VT_SIG(PIP_Config_Changed);
}

void BallManager::PreInitialize() {
  // Taken before anything here changes a field, because Reset puts this snapshot back.
  TakeResetSnapshot();
  m_table = TableServices::Of(m_engine);
  m_flow = GameFlowServices::Of(m_engine);
  // The lines below use m_flow and m_table unchecked, so they rely on a refusal not returning.
  if (!m_table || !m_flow) RefuseObject(*this, "the ball manager runs in a table only");
  m_drains.Collect(*m_engine);
  m_launcher = static_cast<LauncherBase*>(m_engine->GetTypeManager().GetSingleton(Rv::PureString("LauncherBase")));
  m_scoreBoard = m_flow->GetScoreBoard();
  m_nudge = m_flow->GetNudgeManager();
  m_camera = m_flow->GetCameraManager();
  if (!m_launcher) RefuseObject(*this, "the table has no launcher");
  if (!m_scoreBoard) RefuseObject(*this, "the table has no score board");
  if (!m_nudge) RefuseObject(*this, "the table has no nudge manager");
  if (!m_camera) RefuseObject(*this, "the table has no camera manager");
  for (StateSlot& slot : m_slots) {
    slot.bytes.resize(kStateSlotBytes);
    slot.used = 0;
  }
  // Reserves room for the largest number of balls that Initialize accepts.
  m_waitingBalls.reserve(kMaxBalls);
  m_state = GameStateServices::Of(m_engine);
  {
    VTTypeManager::Iterator it = m_engine->GetTypeManager().GetIterator(Rv::PureString("BallManagerInterface"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) static_cast<BallManagerInterface*>(object)->SetBallManager(this);
  }
  // Set last, after every partner is found: the other methods use the partner pointers without
  // null checks once this is true. m_state is the exception; it may be null and is tested at each
  // use.
  m_ready = true;
}

void BallManager::Initialize() {
  // Every ball has entered the table's list by now.
  if (m_table->GetBalls().count() > kMaxBalls) RefuseObject(*this, "the table has more than 32 balls");
}

void BallManager::PostInitialize() {
  // The setup in force is game state and can change during play; it starts from the configured
  // default here and again in InitialReset.
  m_ScoreDisplaySetup = m_DefaultScoreDisplaySetup;
  if (ShowsTexts()) SetupTXT();
}

// Clears the run state and then puts back the fields held in the reset snapshot. It does not touch
// the player slots; OnstartGame empties those.
void BallManager::Reset() {
  m_Run = false;
  m_BalloutAt = 0;
  m_BallsLeft = 0;
  RestoreResetSnapshot();
}

void BallManager::HideEveryBall() {
  const s32 balls = m_table->GetBalls().count();
  for (s32 i = 0; i < balls; ++i) Raise(hideBall, s64(i));
}

// Brings display, extra balls, texts and launcher to their state before a game. It neither starts
// the table nor selects a player; Start and OnstartGame do that.
void BallManager::InitialReset() {
  if (!m_ready) return;
  m_flow->SetDotmatrixVisible(true);
  if (ScoreTextDisplay* display = dynamic_cast<ScoreTextDisplay*>(m_DMI)) display->Clear();
  HideEveryBall();
  // Negative means no change is pending. The field's default of 0 would count as a request, and
  // the first Process call would end a turn that was never played.
  m_PlayerChange = -1;
  // From here on Process watches the mode and signals only differences from this value, so the
  // mode found at the reset raises nothing.
  m_pipMode = m_flow->PipMode();
  m_Limit = Low32(m_ExtraPerBall);
  m_Reached = 0;
  m_ScoreDisplaySetup = m_DefaultScoreDisplaySetup;
  if (ShowsTexts()) SetupTXT();
  m_launcher->Initialize();
  if (m_flow->GetGameMode() != 0) Raise(networkWaitingMessage);
}

void BallManager::Start() {
  if (!m_ready) return;
  // Set before the signal, so that a table which starts its game straight from StartStartGameGame
  // already finds the manager running.
  m_Run = true;
  Raise(StartStartGameGame);
  m_camera->Start();
  // The flippers stay dead until a game starts (also after a game that a
  // table started from StartStartGameGame itself).
  m_nudge->TiltDisableAll();
}

void BallManager::OnstartGame(const s64& players) {
  if (!m_ready) return;
  // Undoes the TiltDisableAll of Start, which left the flippers dead until a game began.
  m_nudge->TiltEnableAll();
  m_Players = Low32(players);
  // A positive player count from the flow services overrides the number the signal carried. The
  // cap below applies to both, so 6 players become 4.
  if (m_flow->GetPlayerCount() > 0) m_Players = m_flow->GetPlayerCount();
  if (m_Players > kMaxPlayers) m_Players = kMaxPlayers;
  m_BallsLeft = Low32(m_noBalls);
  if (m_BallsLeft < 1) m_BallsLeft = 1;
  // Empties all four slots, not just those in use, so no state or score of an earlier game can
  // come back.
  for (s32 i = 0; i < kMaxPlayers; ++i) {
    m_storedScores[i] = 0;
    m_slots[i].used = 0;
  }
  // Comes after Players and BallsLeft are set, because the choice of messages and the ball number
  // depend on them.
  if (ShowsTexts()) SetupTXT();
  VTTypeManager::Iterator it = m_engine->GetTypeManager().GetIterator(Rv::PureString("StartSignal"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) static_cast<StartSignal*>(object)->Fire();
  // Saved after the StartSignal objects have fired, so the copies include what those changed. If
  // the save fails, the slots stay empty and RestoreState resets the table for each player
  // instead.
  if (m_Players > 1 && StoreState(0, true)) {
    // Every player starts from the table as the game starts.
    for (s32 k = 1; k < m_Players; ++k) {
      // Grows the target before the copy: slot 0 may have grown past its first 100,000 bytes
      // during the save, while the other slots have not.
      SetSlotUsed(k, static_cast<u32>(m_slots[0].used));
      for (s32 i = 0; i < m_slots[0].used; ++i) m_slots[k].bytes[i] = m_slots[0].bytes[i];
    }
  }
  m_scoreBoard->StartScoreLog();
  m_flow->GameBegin();
  SelectPlayer(0);
}

// Also called for the same player when the next ball begins, so playerSelected does not by itself
// mean that the player changed.
void BallManager::SelectPlayer(s32 player) {
  if (!m_ready) return;
  m_Player = player;
  if (m_texts[kPlayersText].message || m_texts[kBallsLeftText].message) {
    // The ball number in 32 bits, 0 at the most.
    const s32 ball = static_cast<s32>(static_cast<u32>(Low32(m_noBalls)) - static_cast<u32>(m_BallsLeft) + 1u);
    // With noBalls 3, BallsLeft 3 gives ball 1 and BallsLeft 1 gives ball 3. A negative result is
    // shown as 0.
    SetPlayersAndBallText(ball < 0 ? 0 : ball);
  }
  Raise(playerSelected, s64(m_Player));
  m_flow->SetMultiDotmatrixColor(m_flow->MultiPlayerIndex(-1));
  m_flow->PlayerChanged(m_Player);
}

bool BallManager::IsTilted() {
  if (!m_ready) return false;
  const s64 limit = m_nudge->GetTiltLimit();
  // A limit of 0 or less switches tilting off, whatever the tilt value is.
  return limit > 0 && m_nudge->GetTilt() >= limit;
}

// Decides whether a lost ball ends the player's ball. The ball is hidden even when no game runs;
// everything after that needs a running table.
void BallManager::Onballout(const s64& ball) {
  if (ball >= 0) Raise(hideBall, ball);
  if (!m_ready) return;
  if (!m_Run) return;
  // A tilted table gets no ball save. A saved ball is launched again and leaves before the count,
  // so it is never treated as lost.
  if (!IsTilted()) {
    BallSaverBase* saver = m_launcher->GetBallSaver();
    if (saver && saver->Save()) {
      Raise(autoLaunchNeed);
      return;
    }
  }
  // The lost ball is still in the count, hence the - 1. The stored result serves further ball-outs
  // of the same frame: with 3 balls on the playfield, three ball-outs give 2, 1 and 0, and with
  // BalloutAt 0 only the third ends the ball. Process clears it at the next frame.
  m_ActualyCalculatedBallsLeftOnThePlayfiled = GetBallsLeftOnThePlayfield() - 1;
  if (ball >= 0) Raise(ballsLeftOnThePlayfield, s64(m_ActualyCalculatedBallsLeftOnThePlayfiled));
  // BallsLeft 0 in mode 0 means no game is being played. The count is dropped again so that later
  // queries compute it afresh.
  if (m_BallsLeft == 0 && m_flow->GetGameMode() == 0) {
    m_ActualyCalculatedBallsLeftOnThePlayfiled = kNoCount;
    return;
  }
  if (m_ActualyCalculatedBallsLeftOnThePlayfiled > m_BalloutAt) return;
  m_drains.TriggerAll();
  if (m_flow->GetGameMode() != 0) {
    // An earned extra ball spares the player the penalty. The flow then continues as if the
    // penalty were done; otherwise it waits for the table to answer the penalty signal with
    // penaltyFinished.
    if (m_Reached >= 1) {
      OnpenaltyFinished();
    } else {
      TakePenalty();
    }
    return;
  }
  EndBallAfterRules();
}

// Example: a score of 1,000,000 at 10 percent loses 100,000, and the penalty signal carries that
// amount.
void BallManager::TakePenalty() {
  s32 percent = m_flow->GetPenaltyPercent();
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const u64 score = m_scoreBoard->GetScore();
  const u64 p = static_cast<u64>(static_cast<f32>(score) / 100.0f * static_cast<f32>(percent));
  // The float arithmetic can round above the score: 16,777,219 becomes 16,777,220, so at 100
  // percent the unsigned subtraction would wrap without this cap.
  const u64 taken = p < score ? p : score;
  m_scoreBoard->SetScore(score - taken);
  Raise(penalty, static_cast<s64>(taken));
}

// A tilted ball skips the ball-out sequence: the tilt is cleared and the ball finishes at once.
// Otherwise the table plays its sequence on startBallOutGame and answers with balloutFinished.
void BallManager::EndBallAfterRules() {
  if (IsTilted()) {
    m_nudge->FullReset();
    OnballoutFinished();
  } else {
    Raise(startBallOutGame);
  }
}

void BallManager::OnpenaltyFinished() {
  if (m_ready) EndBallAfterRules();
}

void BallManager::OnballoutFinished() {
  if (!m_ready) return;
  if (!m_Run) return;
  // An extra ball replaces the end of the turn: neither BallsLeft nor m_PlayerChange is touched,
  // so the same player plays on with the same ball number.
  if (m_Reached >= 1) {
    UsingExtra();
    return;
  }
  // In mode 0 the ball is counted down later, by Process for one player or by ChangeTurn for
  // several.
  if (m_flow->GetGameMode() != 0) --m_BallsLeft;
  // Only a request; Process carries out the change.
  m_PlayerChange = 1;
}

void BallManager::OnsetBallPerGame(const s64& n) {
  if (!m_ready) return;
  m_noBalls = static_cast<s64>(WrappingSum(Low32(n), m_flow->GetBallBonus()));
}

void BallManager::Process(f32 dt) {
  if (!m_ready) return;
  // The value -1 means not watched, which is the case until InitialReset has run.
  if (m_pipMode != -1) {
    const s32 mode = m_flow->PipMode();
    if (mode != m_pipMode) {
      m_pipMode = mode;
      Raise(PIP_Config_Changed, s64(mode));
    }
  }
  // Ends the life of the last frame's ball-out count; until the next ball-out,
  // GetBallsLeftOnThePlayfield works from the launcher and the balls in play.
  m_ActualyCalculatedBallsLeftOnThePlayfiled = kNoCount;
  // While stopped, mode 1 waits for the multiplay game to have started; the other modes start the
  // table unless the game is over.
  if (!m_Run) {
    const s32 mode = m_flow->GetGameMode();
    if (mode == 1) {
      if (m_flow->IsMultiplayGameStarted()) m_flow->Start();
    } else if (!m_flow->IsGameOver()) {
      m_flow->Start();
    }
  }
  if (m_Run) {
    ForwardContacts();
    m_launcher->Process(dt);
    SetPointsText(false);
    SetFeedbackTexts();
    // The unsigned comparison also rejects a negative player number. With Players 0, before any
    // game, the reported score is 0.
    m_flow->SetScorePS3(static_cast<u32>(m_Player) < static_cast<u32>(m_Players) ? m_scoreBoard->GetScore() : 0);
    m_flow->SetNBalls(m_BallsLeft);
  }
  if (m_PlayerChange < 0) return;
  // Cleared before the change is carried out, so each request is handled once and a new one raised
  // meanwhile is kept.
  m_PlayerChange = -1;
  if (m_Players < 2) {
    if (m_flow->GetGameMode() == 0) {
      // From 3 balls, the first request leaves 2 and selects the player again as ball 2; the third
      // leaves 0 and prepares the game over. Run stays true until gameOverPrepared arrives.
      --m_BallsLeft;
      if (m_BallsLeft < 1) {
        PrepareGameOver();
        return;
      }
    }
    SelectPlayer(m_Player);
    return;
  }
  ChangeTurn();
}

void BallManager::ChangeTurn() {
  // Must come before the player number moves on: it saves the live table and score under the
  // player who just finished.
  StoreState(m_Player, true);
  ++m_Player;
  if (m_Player >= m_Players) {
    // A round is over.
    --m_BallsLeft;
    if (m_BallsLeft <= 0) {
      // Steps back to the last player, whose table and score are still the live ones.
      // GetPlayerScore reads the score board for the current player, so the index has to match it.
      m_Player = m_Players - 1;
      PrepareGameOver();
      return;
    }
    m_Player = 0;
  }
  RestoreState(m_Player, true);
  // Tells the hot-seat handlers once the next player's state is in place, and before that player
  // is selected.
  VTTypeManager::Iterator it = m_engine->GetTypeManager().GetIterator(Rv::PureString("HotSeatHandler"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) static_cast<HotSeatHandler*>(object)->RaiseLoaded();
  // RestoreState itself calls SetupTXT only after a successful load, not after a table reset, so
  // the texts are rebuilt here in either case.
  if (ShowsTexts()) SetupTXT();
  SelectPlayer(m_Player);
}

// First half of the game's end: stops the arms that can be tilted and the game modes, then leaves
// the table time for its closing sequence. GameOver follows only when the table answers with
// gameOverPrepared.
void BallManager::PrepareGameOver() {
  if (!m_ready) return;
  VTTypeManager::Iterator it = m_engine->GetTypeManager().GetIterator(Rv::PureString("Arm"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    if (Tiltable* arm = object->GetInterface<Tiltable>()) arm->TiltDisable();
  }
  Rv::DynamicArray<VTResourceOwner*>& modes = m_flow->GetGameModes();
  for (s32 i = 0; i < modes.count(); ++i) {
    if (modes[i]) modes[i]->Ondeactivate();
  }
  Raise(prepareGameOver);
}

void BallManager::OngameOverPrepared() {
  if (!m_ready) return;
  if (IsTilted()) m_nudge->FullReset();
  GameOver();
}

void BallManager::GameOver() {
  if (!m_ready) return;
  m_flow->StopControllerVibration();
  m_Run = false;
  // Modes and lights are shut down here in mode 0 only; in other modes they stay as they are.
  if (m_flow->GetGameMode() == 0) {
    Rv::DynamicArray<VTResourceOwner*>& modes = m_flow->GetGameModes();
    for (s32 i = 0; i < modes.count(); ++i) {
      if (modes[i]) modes[i]->Ondeactivate();
    }
    m_flow->ResetAllLights();
  }
  Raise(gameOver);
  if (m_Players < 2) {
    const f32 speed = m_scoreBoard->GetScoreSpeed();
    m_flow->GameEnd(GetMaxScore(), m_scoreBoard->GetBestMinuteScore(), static_cast<s64>(CastTruncate32(speed)), 0);
  } else {
    u64 scores[kMaxPlayers] = {};
    // Players who do not take part keep a score of 0, since the report takes four scores.
    for (s32 k = 0; k < kMaxPlayers && k < m_Players; ++k) scores[k] = GetPlayerScore(static_cast<u32>(k));
    m_flow->HotseatGameEnd(m_Players, scores[0], scores[1], scores[2], scores[3]);
  }
}

void BallManager::OndebugBallReset() {
  if (m_ready) HideEveryBall();
}

u64 BallManager::GetPlayerScore(u32 player) {
  if (!m_ready) return 0;
  if (player >= static_cast<u32>(m_Players)) return 0;
  // The current player's stored score dates from the last save of that slot, so the live one is
  // read from the score board.
  if (player == static_cast<u32>(m_Player)) return m_scoreBoard->GetScore();
  return player < static_cast<u32>(kMaxPlayers) ? m_storedScores[player] : 0;
}

u64 BallManager::GetMaxScore() {
  u64 best = 0;
  for (s32 i = 0; i < m_Players; ++i) {
    const u64 score = GetPlayerScore(static_cast<u32>(i));
    if (score > best) best = score;
  }
  return best;
}

// --- Balls.

s32 BallManager::GetBallsLeftOnThePlayfield() {
  if (!m_ready) return 0;
  // Within the frame of a ball-out the remembered count wins, so every caller sees the same
  // number. Negative values, including kNoCount, fall through to the calculation.
  if (m_ActualyCalculatedBallsLeftOnThePlayfiled >= 0) return m_ActualyCalculatedBallsLeftOnThePlayfiled;
  s32 r = *m_launcher->GetlaunchReq();
  // In launcher state 2 one request is left out of the sum. Example: 2 requests in that state, 2
  // balls in play and 1 in the house give 1 + 2 - 1 = 2.
  if (r >= 1 && m_launcher->State() == 2) --r;
  return r + BitCount(m_flow->GetBallsInPlay()) - m_launcher->BallsInHouse();
}

s32 BallManager::BallsInGame() {
  if (!m_ready) return 0;
  const u32 inPlay = m_flow->GetBallsInPlay();
  s32 n = BitCount(inPlay) - m_launcher->BallsInHouse();
  const Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (s32 i = 0; i < balls.count() && i < kMaxBalls; ++i) {
    if (!(inPlay & BallBit(i)) || !balls[i]) continue;
    const Physics::Ball* ball = balls[i]->GetPhysicsBall();
    // The ball itself is already in the bit count, so only the surplus is added: a ball standing
    // for 3 adds 2, one standing for 1 adds nothing, and one standing for 0 takes 1 away.
    if (ball) n += static_cast<s8>(static_cast<u8>(ball->m_ballCount - 1));
  }
  // The house sensor sees the balls parked in it whether they are captured
  // or not, and a captured ball is not in play: a table that captures the
  // balls it parks would have each counted out without having been counted
  // in. Never fewer than no balls (the camera manager would take a negative
  // count for several balls).
  return n < 0 ? 0 : n;
}

u32 BallManager::BallsInTable() {
  if (!m_ready) return 0;
  u32 house = 0;
  // Without a ball house sensor no ball is left out on its account.
  if (VTSensor* sensor = *m_launcher->GetballHouse()) house = sensor->Inside();
  u32 result = 0;
  const Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (s32 i = 0; i < balls.count() && i < kMaxBalls; ++i) {
    VTBall* ball = balls[i];
    if (!ball || ball->IsCaptured()) continue;
    // The sensor's mask is tested by the ball's own index, while the result's bits follow the
    // position in the table's list.
    if (house & BallBit(ball->GetIndex())) continue;
    result |= BallBit(i);
  }
  return result;
}

bool BallManager::IsActive() {
  if (!m_ready) return false;
  if (!m_Run || m_flow->GetGameTime() < 1.0f) return false;
  const Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (s32 i = 0; i < balls.count(); ++i) {
    const Physics::Ball* ball = balls[i] ? balls[i]->GetPhysicsBall() : nullptr;
    // The limit is on the squared speed, so it stands for a speed of 0.02. One ball at or above it
    // is enough.
    if (ball && ball->m_velocity.lengthSquared() >= 4e-4f) return true;
  }
  return false;
}

// Balls may be queued in any order but are registered strictly by number. With balls 2 and 0
// waiting, ball 0 is registered and ball 2 stays until ball 1 has arrived. Each pass either
// registers a ball or returns, so the loop ends.
void BallManager::RegisterBalls() {
  for (;;) {
    s32 found = -1;
    for (s32 i = 0; i < m_waitingBalls.count(); ++i) {
      if (m_waitingBalls[i]->GetIndex() == static_cast<s64>(m_nextBall)) {
        found = i;
        break;
      }
    }
    if (found < 0) return;
    VTBall* ball = m_waitingBalls[found];
    ball->RegisterBall();
    m_waitingBalls.removeAt(found);
    ++m_nextBall;
  }
}

void BallManager::ForwardContacts() {
  // Before engine version 4 contacts are forwarded regardless of the property; from version 4 on
  // it must be switched on.
  if (!m_ballsContactCalculation && m_table->GetEngineVersion() >= 4) return;
  const Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (s32 i = 0; i < balls.count(); ++i) {
    VTBall* ball = balls[i];
    // A ball with nothing connected to its contact signal is skipped before its contact list is
    // read.
    if (!ball || !ball->IsContactConnected()) continue;
    const Physics::Ball* physics = ball->GetPhysicsBall();
    if (!physics) continue;
    for (s32 k = 0; k < physics->m_ballContacts.count(); ++k) {
      const Physics::BallContact& entry = physics->m_ballContacts[k];
      Physics::Contact contact;
      contact.ball = entry.other;
      contact.normal = entry.normal;
      contact.squaredDistance = entry.depth;
      ball->RaiseContact(contact);
    }
  }
}

// --- Score texts.

VTStr DotmatrixPositionList::GetLabel(unsigned int i) {
  static const VTStr labels[N] = {VTStr::Ref("TopLeft"), VTStr::Ref("TopCenter"), VTStr::Ref("TopRight"),
                                  VTStr::Ref("BottomLeft"), VTStr::Ref("BottomRight")};
  // An index past the five labels gives an empty text.
  return i < N ? labels[i] : VTStr();
}

void BallManager::SetScoreDisplaySetup(ScoreDisplaySetup* const& setup) {
  m_ScoreDisplaySetup = setup;
  if (ShowsTexts()) SetupTXT();
}

void BallManager::SetDMI(VTTarget* const& dmi) {
  m_DMI = dmi;
  if (ShowsTexts()) SetupTXT();
}

void BallManager::ActivateSetup(ScoreDisplaySetup* setup) {
  m_ScoreDisplaySetup = setup;
  if (ShowsTexts()) SetupTXT();
}

void BallManager::BuildMessage(TextMessage which, VTTarget* messageTemplate) {
  RuntimeText& text = m_texts[which];
  ScoreTextTemplate* maker = dynamic_cast<ScoreTextTemplate*>(messageTemplate);
  VTTarget* made = maker ? maker->MakeMessage() : nullptr;
  // The holder and the plain pointer always change together, because message points into the held
  // object. A missing template or one that makes nothing leaves both null, and SetText then
  // ignores this message.
  text.object.Set(made);
  text.message = made ? dynamic_cast<ScoreTextMessage*>(made) : nullptr;
  if (text.message) text.message->ClearTimer();
}

void BallManager::ReleaseMessage(TextMessage which) {
  m_texts[which].object.Set(nullptr);
  m_texts[which].message = nullptr;
}

void BallManager::AddToDisplay(TextMessage which) {
  ScoreTextDisplay* display = dynamic_cast<ScoreTextDisplay*>(m_DMI);
  if (display && m_texts[which].object) display->AddMsg(*m_texts[which].object);
}

void BallManager::SetText(TextMessage which, const Rv::PureUcs2& text) {
  ScoreTextMessage* message = m_texts[which].message;
  if (!message) return;
  // The message gets a text of its own.
  VTUcs2 owned;
  owned.Set(text);
  message->SetText(owned);
}

VTUcs2 BallManager::LookUpText(const char* key) {
  VTInterface* host = VTInterface::m_Instance;
  VTUcs2 text;
  // Without a host the key itself serves as the text.
  if (!host) {
    text.Set(key);
    return text;
  }
  const bool english = !(m_engine->GetLocalize() && host->IsLocalizationEnabled());
  return host->GetString(Rv::PureString(key), english);
}

void BallManager::SetPlayersText() {
  if (m_Players < 2) {
    SetText(kPlayersText, Rv::PureUcs2());
    return;
  }
  TextBuffer buffer;
  const VTUcs2 word = LookUpText("pLayer");
  // Players are numbered from 0 inside and from 1 on the display.
  buffer.format(Rv::PureString("%n %n"), static_cast<const Rv::PureUcs2&>(word), m_Player + 1);
  SetText(kPlayersText, buffer.view());
}

void BallManager::SetBallText(s64 ballNumber) {
  TextBuffer buffer;
  const VTUcs2 word = LookUpText("BALL");
  buffer.format(Rv::PureString("%n %n"), static_cast<const Rv::PureUcs2&>(word), ballNumber);
  SetText(kBallsLeftText, buffer.view());
}

void BallManager::SetPlayersAndBallText(s64 ballNumber) {
  if (m_texts[kPlayersText].message) SetPlayersText();
  if (m_texts[kBallsLeftText].message) SetBallText(ballNumber);
}

void BallManager::SetPointsText(bool emptyForZero) {
  if (!m_texts[kPointsText].message) return;
  const u64 score = m_scoreBoard->GetScore();
  // SetupTXT asks for a blank instead of a zero score; Process passes false, so a running table
  // shows the 0 from its next frame on.
  if (emptyForZero && score == 0) {
    SetText(kPointsText, Rv::PureUcs2());
    return;
  }
  const VTUcs2 text = Point2Str(m_engine, score, false);
  m_texts[kPointsText].message->SetText(text);
}

void BallManager::SetFeedbackTexts() {
  TextBuffer buffer;
  // These messages exist only when SetupTXT built them, so without them the lookup and formatting
  // are skipped every frame.
  if (m_texts[kScoreSpeedText].message) {
    const VTUcs2 word = LookUpText("ScoreSpd");
    buffer.format(Rv::PureString("%n: %n"), static_cast<const Rv::PureUcs2&>(word),
                  CastTruncate32(m_scoreBoard->GetScoreSpeed()));
    SetText(kScoreSpeedText, buffer.view());
  }
  if (m_texts[kBestMinuteText].message) {
    const VTUcs2 word = LookUpText("Best1Min");
    buffer.format(Rv::PureString("%n: %n"), static_cast<const Rv::PureUcs2&>(word),
                  static_cast<s64>(m_scoreBoard->GetBestMinuteScore()));
    SetText(kBestMinuteText, buffer.view());
  }
}

// Can be called at any time to start the texts over. It clears the display and makes new messages,
// so the shown texts lose their age.
void BallManager::SetupTXT() {
  if (!ShowsTexts()) return;
  ScoreDisplaySetup* setup = m_ScoreDisplaySetup;
  BuildMessage(kPointsText, *setup->GetpointsMsg());
  BuildMessage(kPlayersText, *setup->GetplayersMsg());
  BuildMessage(kBallsLeftText, *setup->GetballsLeftMsg());
  ScoreTextDisplay* display = dynamic_cast<ScoreTextDisplay*>(m_DMI);
  if (display) display->Clear();
  setup->RaiseActivating();
  if (m_flow->GetGameMode() == 0 && m_Players == 1 && m_Spec) {
    BuildMessage(kBestMinuteText, *setup->GetBestOneMinute());
    AddToDisplay(kBestMinuteText);
    BuildMessage(kScoreSpeedText, *setup->GetScoreSpeedMessage());
    AddToDisplay(kScoreSpeedText);
  } else {
    // Drops messages left from an earlier setup; otherwise SetFeedbackTexts would go on filling
    // texts that are no longer queued.
    ReleaseMessage(kBestMinuteText);
    ReleaseMessage(kScoreSpeedText);
  }
  AddToDisplay(kPointsText);
  AddToDisplay(kBallsLeftText);
  AddToDisplay(kPlayersText);
  if (display) display->On();
  SetPlayersText();
  // No balls left means no game is running, so the ball text is blank rather than a number past
  // the last ball.
  if (m_BallsLeft == 0) {
    SetText(kBallsLeftText, Rv::PureUcs2());
  } else {
    SetBallText(m_noBalls + 1 - static_cast<s64>(m_BallsLeft));
  }
  SetPointsText(true);
  SetDetailedScoreFeedback(m_Spec);
  setup->RaiseActivated();
}

void BallManager::SetDetailedScoreFeedback(bool on) {
  // Changes only the flag and the texts. Messages that do not exist yet are built by the next
  // SetupTXT, if its other conditions hold.
  m_Spec = on;
  if (on) return;
  SetText(kScoreSpeedText, Rv::PureUcs2());
  SetText(kBestMinuteText, Rv::PureUcs2());
}

// --- Per-player state slots and the stored game state.

bool BallManager::IsPropertySerializable(const VTPropertyDesc& property) {
  if (!property.IsSaved()) return false;
  // A full save takes every saved property. In a per-player save only the names below pass, so
  // BallsLeft, Players, Player and Run keep their live values when a turn change loads another
  // player's table.
  if (!VTIsHotseatSaveMode(m_engine)) return true;
  static const char* const kPlayerOwn[] = {"Limit", "Reached", "ExtraPerBall", "BalloutAt",
                                           "ActualyCalculatedBallsLeftOnThePlayfiled", "ScoreDisplaySetup"};
  for (const char* name : kPlayerOwn) {
    if (property.name == Rv::PureString(name)) return true;
  }
  return false;
}

// Copies the two live values into fields just before a save, because only fields are written;
// PostLoad hands them back.
void BallManager::PreSave() {
  if (!m_ready || !m_state) return;
  m_DotmatrixVisible = m_state->GetDotmatrixVisible();
  m_BallCollisionNudgeLimit = m_state->GetBallCollisionNudgeLimit();
}

bool BallManager::PostLoad() {
  if (!m_ready) return false;
  m_flow->SetDotmatrixVisible(m_DotmatrixVisible);
  if (m_state) m_state->SetBallCollisionNudgeLimit(m_BallCollisionNudgeLimit);
  return false;
}

void BallManager::SetSlotUsed(s32 slot, u32 size) {
  StateSlot& s = m_slots[slot];
  // Slots grow but never shrink, so a later, larger save can reuse the room.
  if (static_cast<u32>(s.bytes.count()) < size) s.bytes.resize(static_cast<s32>(size));
  s.used = static_cast<s32>(size);
}

bool BallManager::StoreState(s32 slot, bool perPlayer) {
  if (!m_ready || slot < 0 || slot >= kMaxPlayers) return false;
  if (m_state) m_state->StopVibration();
  // The mode in force is remembered and put back after the loop, on success and failure alike, so
  // that other saves are not filtered by mistake.
  const bool previous = VTIsHotseatSaveMode(m_engine);
  if (m_state) m_state->SetHotseatSaveMode(perPlayer);
  StateSlot& s = m_slots[slot];
  bool saved = false;
  // Each failed attempt starts over with twice the room: 100,000, 200,000 and so on to 51,200,000,
  // then 67,108,864 as the last try. An engine save that fails for a reason other than space runs
  // through the same steps before it gives up.
  for (;;) {
    DataBufferIOHandler out(s.bytes.items(), s.bytes.count());
    if (m_engine->Save(out, false) && !out.HasOverflowed()) {
      s.used = static_cast<s32>(out.GetPosition());
      saved = true;
      break;
    }
    if (s.bytes.count() >= kMaxSlotBytes) break;
    const s32 grown = s.bytes.count() * 2;
    s.bytes.resize(grown < kMaxSlotBytes ? grown : kMaxSlotBytes);
  }
  // A save that cannot be kept whole is not kept at all.
  if (!saved) s.used = 0;
  if (m_state) m_state->SetHotseatSaveMode(previous);
  // The score is kept even when the table's state could not be saved.
  m_storedScores[slot] = m_scoreBoard->GetScore();
  return saved;
}

bool BallManager::RestoreState(s32 slot, bool perPlayer) {
  if (!m_ready) return true;
  // An empty slot is not an error: the player gets a freshly reset table and the result is true.
  if (slot < 0 || slot >= kMaxPlayers || m_slots[slot].used == 0) {
    if (m_state) m_state->ResetTable();
    return true;
  }
  const bool previous = VTIsHotseatSaveMode(m_engine);
  if (m_state) m_state->SetHotseatSaveMode(perPlayer);
  StateSlot& s = m_slots[slot];
  DataBufferIOHandler in(s.bytes.items(), s.used);
  const bool loaded = m_engine->Load(in, false, false);
  // Put back before the result is looked at, so a failed load cannot leave the save mode switched.
  if (m_state) m_state->SetHotseatSaveMode(previous);
  if (!loaded) {
    // The objects hold part of a state: the table starts over.
    if (m_state) m_state->ResetTable();
    return false;
  }
  if (m_state) m_state->StopVibration();
  if (!ShowsTexts()) return true;
  // A stored game brings the display back with it: the score texts it shows
  // are the messages the load made, with their ages, and they are taken
  // over. Building them anew would restart them and clear the display's
  // other messages and animations.
  if (!perPlayer && AdoptShownTexts()) return true;
  SetupTXT();
  return true;
}

bool BallManager::AdoptShownTexts() {
  ScoreTextDisplay* display = dynamic_cast<ScoreTextDisplay*>(m_DMI);
  ScoreDisplaySetup* setup = m_ScoreDisplaySetup;
  if (!display || !setup) return false;
  // The order must match the TextMessage enum, because the index into this array is also used for
  // m_texts.
  VTTarget* const templates[kTextMessages] = {*setup->GetpointsMsg(), *setup->GetplayersMsg(),
                                              *setup->GetballsLeftMsg(), *setup->GetScoreSpeedMessage(),
                                              *setup->GetBestOneMinute()};
  VTTarget* shown[kTextMessages] = {};
  // The first pass only searches and the second only assigns, so a missing text returns false with
  // the current messages untouched. The two feedback texts may be missing; their entries then
  // become null.
  for (s32 i = 0; i < kTextMessages; ++i) {
    if (templates[i]) shown[i] = display->FindMsg(templates[i]->GetName());
    // The three texts every game shows must all be there.
    if (i <= kBallsLeftText && !shown[i]) return false;
  }
  for (s32 i = 0; i < kTextMessages; ++i) {
    RuntimeText& text = m_texts[i];
    text.object.Set(shown[i]);
    text.message = shown[i] ? dynamic_cast<ScoreTextMessage*>(shown[i]) : nullptr;
  }
  return true;
}

bool BallManager::GetStoredState(DataBufferIOHandler& out) {
  if (!m_ready) return true;
  // The current player's slot gets a full save, while the other slots keep the per-player saves
  // from their last turns. SetStoredState relies on this when it restores the current slot with
  // perPlayer false.
  const bool stored = StoreState(m_Player, false);
  out.Write_u8(static_cast<u8>(m_Players));
  out.Write_u8(static_cast<u8>(m_Player));
  for (s32 k = 0; k < kMaxPlayers; ++k) {
    out.se_write<u64>(m_storedScores[k]);
    out.se_write<u32>(static_cast<u32>(m_slots[k].used));
    // Data that does not fit is not written, and the handler reports it.
    if (m_slots[k].used > 0) out.WriteBytes(m_slots[k].bytes.items(), static_cast<u32>(m_slots[k].used));
  }
  return stored;
}

bool BallManager::SetStoredState(DataBufferIOHandler& in) {
  if (!m_ready) return true;
  StoredSection section;
  // A section refused is not taken at all.
  if (!ReadStoredSection(in, m_state ? m_state->GetStoredStateVersion() : 16, m_Players, section)) return false;
  m_Players = section.players;
  m_Player = section.player;
  for (s32 k = 0; k < kMaxPlayers; ++k) {
    // A section without scores leaves the stored scores as they were.
    if (section.hasScores) m_storedScores[k] = section.scores[k];
    // Sizes the slot first, so the copy below fits; a size of 0 marks the slot empty.
    SetSlotUsed(k, static_cast<u32>(section.sizes[k]));
    if (section.sizes[k] > 0) std::memcpy(m_slots[k].bytes.items(), section.data[k], static_cast<size_t>(section.sizes[k]));
  }
  // Loads as a full state, which also lets the display's restored messages be taken over instead
  // of rebuilt.
  return RestoreState(m_Player, false);
}
