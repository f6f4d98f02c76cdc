/*
 * Runs the savers on one timer each: SaveBall and SaveBallOnce set it, Process polls it for
 * expiry, and Save answers a drained ball. BallSaver derives whether it is on from "Once" and the
 * timer, while BallSaverNG keeps an explicit state that the timer only helps to end.
 */
#include "BallManager/BallSaver.h"
#include "BallManager/LoadRefusal.h"

#include "Ball/TableServicesInterface.h"
#include "BallManager/GameFlowServices.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Logic/Timer.h"

#include "rv/PureString.h"

VT_REGISTER(BallSaverBase, "BallSaverBase") {
  VT_PROP(Once, kVTSaved);
  VT_PROP(defaultTime, kVTSaved);
  r.Slot("saveBall", &Self::OnsaveBall);
  r.Slot("saveBallOnce", &Self::OnsaveBallOnce);
  r.Slot("saveBallOff", &Self::SlotHandlersaveBallOff);
  r.Slot("manualLaunch", &Self::OnmanualLaunch);
  r.Slot("setDefaultTime", &Self::OnsetDefaultTime);
  VT_SIG(on);
  VT_SIG(off);
  VT_SIG(ballSaved);
}

VT_REGISTER(BallSaver, "BallSaver") { VT_PROP(Run, kVTSaved); }

VT_REGISTER(BallSaverNG, "BallSaverNG") {
  VT_PROP_AS(Active, VTIntEnumPVP<BSNGState>, kVTSaved);
  r.Slot("saveBall_time", &Self::OnsaveBall_time);
  r.Slot("offReady", &Self::SlotHandleroffReady);
  VT_SIG(prepareOff);
}

// --- BallSaverBase.

void BallSaverBase::PreInitialize() {
  // A repeated call keeps the existing timer.
  if (m_timer) return;
  m_timer = AddPrivateTimer(m_engine, Rv::PureString("%n._SaveTimer"), m_name);
  if (!m_timer) RefuseObject(*this, "the engine has no room for its save timer");
}

f32 BallSaverBase::Scaled(f32 seconds) const {
  GameFlowServices* table = GameFlowServices::Of(m_engine);
  return table ? seconds * table->GetBallSaveTimeFactor() : seconds;
}

bool BallSaverBase::TimerRunsUnexpired() const {
  // Compares the clock too, so a timer that still runs at its alarm time already counts as
  // expired.
  return m_timer && m_timer->IsRunning() && m_engine->GetTime() < m_timer->GetAlarmTime();
}

bool BallSaverBase::TimerAlarmed() const { return m_timer && m_timer->IsAlarmed(); }

// --- BallSaver.

void BallSaver::SaveBall(f32 seconds) {
  m_Once = false;
  if (m_timer) m_timer->OnsetAlarmDelta(Scaled(seconds));
  Raise(on);
}

void BallSaver::SaveBallOnce(f32 seconds) {
  // Must be read before the alarm is set, since the new alarm would make the saver look on.
  const bool wasOn = TimerRunsUnexpired();
  if (m_timer) m_timer->OnsetAlarmDelta(Scaled(seconds));
  if (wasOn) return;
  m_Once = true;
  Raise(on);
}

void BallSaver::OnsaveBallOff() {
  if (m_timer) m_timer->Oncancel();
  m_Once = false;
  Raise(off);
}

bool BallSaver::BallSaverIsOn() { return m_Once || TimerRunsUnexpired(); }

void BallSaver::Process(f32) {
  if (TimerAlarmed()) OnsaveBallOff();
}

bool BallSaver::Save() {
  // Tested before the timer, so a one-save ends with its first ball: armed for 10 seconds and used
  // at 3, it does not save a drain at 5.
  if (m_Once) {
    Raise(ballSaved);
    OnsaveBallOff();
    return true;
  }
  if (TimerRunsUnexpired()) {
    Raise(ballSaved);
    return true;
  }
  return false;
}

// --- BallSaverNG.

void BallSaverNG::Extend(f32 seconds) {
  const f32 scaled = Scaled(seconds);
  // With 8 seconds left, a scaled 5 changes nothing and a scaled 12 restarts the timer at 12.
  if (m_timer && m_timer->Remaining() < scaled) m_timer->OnsetAlarmDelta(scaled);
}

void BallSaverNG::SaveBall(f32 seconds) {
  // Written as a negation so that NaN also falls back to the default time.
  if (!(seconds > 0.0f)) seconds = m_defaultTime;
  m_Once = false;
  SetState(1);
  Extend(seconds);
  Raise(on);
}

void BallSaverNG::SaveBallOnce(f32 seconds) {
  if (!(seconds > 0.0f)) seconds = m_defaultTime;
  Extend(seconds);
  // State 2 passes this test, so a saver that is switching off is armed again, for one save.
  if (State() == 1) return;
  m_Once = true;
  Raise(on);
  SetState(1);
}

void BallSaverNG::OnsaveBallOff() {
  SetState(2);
  Raise(prepareOff);
}

void BallSaverNG::OnoffReady() {
  // Ignores a late confirmation: if a new save has set state 1 meanwhile, the saver stays on.
  if (State() != 2) return;
  if (m_timer) m_timer->Oncancel();
  m_Once = false;
  SetState(0);
  Raise(off);
}

void BallSaverNG::Process(f32) {
  if (TimerAlarmed()) OnsaveBallOff();
}

bool BallSaverNG::Save() {
  if (State() == 0) return false;
  Raise(ballSaved);
  if (m_Once) {
    // OnoffReady acts only in state 2. Setting it here ends a one-save at once, without
    // "prepareOff" or the table's confirmation.
    SetState(2);
    OnoffReady();
  }
  return true;
}
