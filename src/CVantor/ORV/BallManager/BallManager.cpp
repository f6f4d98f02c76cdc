#include "BallManager/BallManager.h"

#include "BallManager/LoadRefusal.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTypeRegistry.h"
#include "Routing/StartSignal.h"
#include "Sensors/Tiltable.h"

#include "Physics/PhysicsBall.h"

#include <bit>
#include <cmath>

namespace {

s32 BitCount(u32 set) { return std::popcount(set); }

// a + b in 32 bits, wrapping.
s32 WrappingSum(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }

// Toward zero, saturated; NaN gives 0.
s32 CastTruncate32(f32 x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0f) return 2147483647;
  if (x <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<s32>(x);
}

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

void ExtraBallHandler::OnsetExtraPerBall(const s64& n) {
  m_ExtraPerBall = n;
  GameFlowServices* flow = GameFlowServices::Of(m_engine);
  m_Limit = WrappingSum(Low32(n), flow ? flow->GetExtraBallBonus() : 0);
}

bool ExtraBallHandler::ExtraReached() {
  if (m_Limit < 1) return false;
  --m_Limit;
  ++m_Reached;
  Raise(extraBall);
  return true;
}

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
  VT_PROP(dotmatrixDefaultPosition, kVTSaved);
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
  m_initialContactCalculation = m_ballsContactCalculation;
  m_table = TableServices::Of(m_engine);
  m_flow = GameFlowServices::Of(m_engine);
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
  m_waitingBalls.reserve(kMaxBalls);
  m_ready = true;
}

void BallManager::Initialize() {
  // Every ball has entered the table's list by now.
  if (m_table->GetBalls().count() > kMaxBalls) RefuseObject(*this, "the table has more than 32 balls");
}

void BallManager::PostInitialize() { m_ScoreDisplaySetup = m_DefaultScoreDisplaySetup; }

void BallManager::Reset() {
  m_Run = false;
  m_BalloutAt = 0;
  m_BallsLeft = 0;
  m_ballsContactCalculation = m_initialContactCalculation;
}

void BallManager::HideEveryBall() {
  const s32 balls = m_table->GetBalls().count();
  for (s32 i = 0; i < balls; ++i) Raise(hideBall, s64(i));
}

void BallManager::InitialReset() {
  if (!m_ready) return;
  m_flow->SetDotmatrixVisible(true);
  HideEveryBall();
  m_PlayerChange = -1;
  m_pipMode = m_flow->PipMode();
  m_Limit = Low32(m_ExtraPerBall);
  m_Reached = 0;
  m_ScoreDisplaySetup = m_DefaultScoreDisplaySetup;
  m_launcher->Initialize();
  if (m_flow->GetGameMode() != 0) Raise(networkWaitingMessage);
}

void BallManager::Start() {
  if (!m_ready) return;
  m_Run = true;
  Raise(StartStartGameGame);
  m_camera->Start();
  // The flippers stay dead until a game starts (also after a game that a
  // table started from StartStartGameGame itself).
  m_nudge->TiltDisableAll();
}

void BallManager::OnstartGame(const s64& players) {
  if (!m_ready) return;
  m_nudge->TiltEnableAll();
  m_Players = Low32(players);
  if (m_flow->GetPlayerCount() > 0) m_Players = m_flow->GetPlayerCount();
  if (m_Players > kMaxPlayers) m_Players = kMaxPlayers;
  m_BallsLeft = Low32(m_noBalls);
  if (m_BallsLeft < 1) m_BallsLeft = 1;
  for (s32 i = 0; i < kMaxPlayers; ++i) {
    m_storedScores[i] = 0;
    m_slots[i].used = 0;
  }
  VTTypeManager::Iterator it = m_engine->GetTypeManager().GetIterator(Rv::PureString("StartSignal"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) static_cast<StartSignal*>(object)->Fire();
  m_scoreBoard->StartScoreLog();
  m_flow->GameBegin();
  SelectPlayer(0);
}

void BallManager::SelectPlayer(s32 player) {
  if (!m_ready) return;
  m_Player = player;
  Raise(playerSelected, s64(m_Player));
  m_flow->SetMultiDotmatrixColor(m_flow->MultiPlayerIndex(-1));
  m_flow->PlayerChanged(m_Player);
}

bool BallManager::IsTilted() {
  if (!m_ready) return false;
  const s64 limit = m_nudge->GetTiltLimit();
  return limit > 0 && m_nudge->GetTilt() >= limit;
}

void BallManager::Onballout(const s64& ball) {
  if (ball >= 0) Raise(hideBall, ball);
  if (!m_ready) return;
  if (!m_Run) return;
  if (!IsTilted()) {
    BallSaverBase* saver = m_launcher->GetBallSaver();
    if (saver && saver->Save()) {
      Raise(autoLaunchNeed);
      return;
    }
  }
  m_ActualyCalculatedBallsLeftOnThePlayfiled = GetBallsLeftOnThePlayfield() - 1;
  if (ball >= 0) Raise(ballsLeftOnThePlayfield, s64(m_ActualyCalculatedBallsLeftOnThePlayfiled));
  if (m_BallsLeft == 0 && m_flow->GetGameMode() == 0) {
    m_ActualyCalculatedBallsLeftOnThePlayfiled = kNoCount;
    return;
  }
  if (m_ActualyCalculatedBallsLeftOnThePlayfiled > m_BalloutAt) return;
  m_drains.TriggerAll();
  if (m_flow->GetGameMode() != 0) {
    if (m_Reached >= 1) {
      OnpenaltyFinished();
    } else {
      TakePenalty();
    }
    return;
  }
  EndBallAfterRules();
}

void BallManager::TakePenalty() {
  s32 percent = m_flow->GetPenaltyPercent();
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const u64 score = m_scoreBoard->GetScore();
  const u64 p = static_cast<u64>(static_cast<f32>(score) / 100.0f * static_cast<f32>(percent));
  const u64 taken = p < score ? p : score;
  m_scoreBoard->SetScore(score - taken);
  Raise(penalty, static_cast<s64>(taken));
}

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
  if (m_Reached >= 1) {
    UsingExtra();
    return;
  }
  if (m_flow->GetGameMode() != 0) --m_BallsLeft;
  m_PlayerChange = 1;
}

void BallManager::OnsetBallPerGame(const s64& n) {
  if (!m_ready) return;
  m_noBalls = static_cast<s64>(WrappingSum(Low32(n), m_flow->GetBallBonus()));
}

void BallManager::Process(f32 dt) {
  if (!m_ready) return;
  if (m_pipMode != -1) {
    const s32 mode = m_flow->PipMode();
    if (mode != m_pipMode) {
      m_pipMode = mode;
      Raise(PIP_Config_Changed, s64(mode));
    }
  }
  m_ActualyCalculatedBallsLeftOnThePlayfiled = kNoCount;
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
    m_flow->SetScorePS3(static_cast<u32>(m_Player) < static_cast<u32>(m_Players) ? m_scoreBoard->GetScore() : 0);
    m_flow->SetNBalls(m_BallsLeft);
  }
  if (m_PlayerChange < 0) return;
  m_PlayerChange = -1;
  if (m_Players < 2) {
    if (m_flow->GetGameMode() == 0) {
      --m_BallsLeft;
      if (m_BallsLeft < 1) {
        PrepareGameOver();
        return;
      }
    }
    SelectPlayer(m_Player);
  }
  // Two players and more change turns through the hot-seat handling.
}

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
  if (m_ActualyCalculatedBallsLeftOnThePlayfiled >= 0) return m_ActualyCalculatedBallsLeftOnThePlayfiled;
  s32 r = *m_launcher->GetlaunchReq();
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
    if (ball) n += static_cast<s8>(static_cast<u8>(ball->m_ballCount - 1));
  }
  return n;
}

u32 BallManager::BallsInTable() {
  if (!m_ready) return 0;
  u32 house = 0;
  if (VTSensor* sensor = *m_launcher->GetballHouse()) house = sensor->Inside();
  u32 result = 0;
  const Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (s32 i = 0; i < balls.count() && i < kMaxBalls; ++i) {
    VTBall* ball = balls[i];
    if (!ball || ball->IsCaptured()) continue;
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
    if (ball && ball->m_velocity.lengthSquared() >= 4e-4f) return true;
  }
  return false;
}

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
  if (!m_ballsContactCalculation && m_table->GetEngineVersion() >= 4) return;
  const Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (s32 i = 0; i < balls.count(); ++i) {
    VTBall* ball = balls[i];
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
