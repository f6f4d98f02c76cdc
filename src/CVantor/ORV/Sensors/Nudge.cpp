/*
 * Turns controller gestures into shakes of the table and keeps a count of the strong ones that
 * decays with time and disables the table at a limit. Initialize comes first, since it finds the
 * table, the tiltables and the boxes and creates the timers that the other methods use. Nudge
 * raises the count and restarts the quiet timer, Process lowers the count when that timer has
 * fired, and TiltActivated spreads the tilt until Reset or FullReset lifts it.
 */
#include "Sensors/Nudge.h"

#include "Ball/TableServicesInterface.h"

#include "Logic/Timer.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

#include "rv/PureString.h"

#include <cmath>

// The manager registers before the boxes that repeat its tilt.
VT_REGISTRATION_ORDER_BY_NAME(NudgeObjects, "NudgeManager", "TiltBox");

VT_REGISTER(NudgeManager, "NudgeManager") {
  VT_PROP(EnableNudge, kVTSavedState);
  VT_PROP(ControllerTiltActivated, kVTSavedState);
  VT_PROP(Enabled, kVTSaved);
  VT_PROP(Tilt, kVTSaved);
  VT_PROP(tiltLimit, kVTSaved);
  VT_PROP(tiltTimeout, kVTSaved);
  VT_PROP(temporaryDisableTime, kVTSaved);
  r.Slot("TemporaryDisable", &Self::SlotHandlerTemporaryDisable);
  r.Slot("setTiltLimit", &Self::OnsetTiltLimit);
  r.Slot("resetTiltCounter", &Self::SlotHandlerresetTiltCounter);
  r.Slot("disableTiltCounting", &Self::SlotHandlerdisableTiltCounting);
  r.Slot("enableTiltCounting", &Self::SlotHandlerenableTiltCounting);
  r.Slot("enableNudge", &Self::SlotHandlerenableNudge);
  r.Slot("disableNudge", &Self::SlotHandlerdisableNudge);
  VT_SIG(tiltWarn);
  VT_SIG(tiltReached);
  VT_SIG(reseted);
  // The member is called nudged because the class already has a method Nudge; the table's data
  // connects to the signal as "Nudge".
  r.Signal(Self::nudged, "Nudge");
}

VT_REGISTER(TiltBox, "TiltBox") {
  VT_SIG(tiltActivated);
  VT_SIG(tiltReseted);
}

// --- Slots.

void NudgeManager::SlotHandlerTemporaryDisable() {
  if (m_disableTimer) m_disableTimer->OnsetAlarmDelta(m_temporaryDisableTime);
}

void NudgeManager::SlotHandlerresetTiltCounter() {
  // Only the count goes back. After a tilt, ControllerTiltActivated, the disabled tiltables and
  // the lamp priority stay as they are until a reset.
  m_Tilt = 0;
  CancelTiltTimer();
}

// --- The table's calls.

void NudgeManager::Nudge() {
  if (!m_table || !m_table->IsGameRunning()) return;
  if (m_disableTimer && (m_disableTimer->IsRunning() || m_disableTimer->IsAlarmed())) return;
  if (!m_EnableNudge) return;
  // The gesture is scaled before it reaches the table: x = 50 with y = 30 or -30 gives a shake of
  // 0.5 and -0.5.
  const TableServices::NudgeGesture gesture = m_table->GetNudgeGesture();
  // The shake is always downward (toward the player).
  m_table->Nudge(gesture.x / 100.0f, -std::fabs(gesture.y / 60.0f));
  // A strength of exactly 0.8 is still weak. A weak nudge has already shaken the table but raises
  // no signal.
  if (!(gesture.strength > kStrongNudge)) return;
  // These conditions decide only about the count; the "Nudge" signal below goes out for every
  // strong nudge. With one ball on the playfield, a ball-out threshold of 0 lets the nudge count
  // and a threshold of 1 does not.
  const bool counts = m_Enabled && !m_engine->CheckUserFlag(VTStr::Ref("GodMode")) &&
                      m_table->GetLaunchSequenceInitiated() == 0 &&
                      m_table->GetBallsLeftOnThePlayfield() > m_table->GetBalloutAt();
  if (counts) {
    // The count rises before the limit is tested: with a limit of 3, the first two nudges warn
    // with 1 and 2 and the third tilts without a warning.
    ++m_Tilt;
    ArmTiltTimer();
    if (IsTilted() && !m_ControllerTiltActivated) {
      TiltActivated();
    } else if (m_Tilt > 0) {
      Raise(tiltWarn, m_Tilt);
    }
  }
  Raise(nudged, gesture.strength);
}

void NudgeManager::TiltActivated() {
  // Set before any signal is raised, so that a nudge caused by a receiver cannot start a second
  // tilt.
  m_ControllerTiltActivated = true;
  if (m_table) {
    m_table->SaveBallOff();
    m_table->SetBalloutAt(0);
    m_table->SetControllerTilt(true);
    m_table->SetScoringEnabled(false);
  }
  SetLampPriority(kTiltLampPriority);
  // The tiltables are disabled before "tiltReached", so its receivers already find them dead.
  for (s32 i = 0; i < m_tiltables.count(); ++i) m_tiltables[i]->TiltDisable();
  Raise(tiltReached);
  for (s32 i = 0; i < m_tiltBoxes.count(); ++i) m_tiltBoxes[i]->RaiseTiltActivated();
}

void NudgeManager::Process() {
  if (!m_table || !m_table->IsGameRunning() || m_Tilt == 0) return;
  // A count at the limit does not decay; otherwise the tilt would wear off by itself while the
  // ball is still draining.
  if (IsTilted()) return;
  if (m_tiltTimer && m_tiltTimer->IsAlarmed()) {
    --m_Tilt;
    // Each step needs a fresh interval: with a timeout of 7 and a count of 2, the count is 1 after
    // about 7 quiet seconds and 0 after about 14. The timer is armed even at 0, where the test at
    // the top ignores its alarm.
    ArmTiltTimer();
  }
}

void NudgeManager::FullReset() {
  // The flag has to be read before Reset, which clears it.
  if (m_table && m_table->GetControllerTilt()) {
    for (s32 i = 0; i < m_tiltBoxes.count(); ++i) m_tiltBoxes[i]->RaiseTiltReseted();
  }
  Reset();
  for (s32 i = 0; i < m_tiltables.count(); ++i) m_tiltables[i]->TiltEnable();
  Raise(reseted);
}

// --- Engine operations.

void NudgeManager::Initialize() {
  if (!m_engine) return;
  m_table = TableServices::Of(m_engine);
  // The lists are emptied first, so that initializing again does not enter an object twice and
  // have it called twice per tilt.
  m_tiltables.removeAll();
  m_tiltBoxes.removeAll();
  for (s32 i = 0; i < m_engine->GetObjectCount(); ++i) {
    VTTarget* object = m_engine->GetObject(u32(i));
    if (Tiltable* tiltable = object ? object->GetInterface<Tiltable>() : nullptr) m_tiltables.add(tiltable);
  }
  VTTypeManager::Iterator boxes = m_engine->GetTypeManager().GetIterator(Rv::PureString("TiltBox"));
  VTTarget* box = nullptr;
  while (boxes.GetNext(box)) m_tiltBoxes.add(static_cast<TiltBox*>(box));
  m_tiltTimer = AddPrivateTimer(m_engine, Rv::PureString("%n._TiltTimer"), GetName());
  m_disableTimer = AddPrivateTimer(m_engine, Rv::PureString("%n._TemporaryDisableTimer"), GetName());
  m_EnableNudge = true;
}

void NudgeManager::Reset() {
  m_ControllerTiltActivated = false;
  if (m_table) {
    m_table->SetControllerTilt(false);
    m_table->SetScoringEnabled(true);
  }
  CancelTiltTimer();
  m_Tilt = 0;
  m_Enabled = true;
  m_EnableNudge = true;
  SetLampPriority(kNormalLampPriority);
}

bool NudgeManager::PostLoad() {
  // The table's flag follows the loaded value both ways, so loading an untilted game also clears a
  // tilt that was active before.
  if (m_table) m_table->SetControllerTilt(m_ControllerTiltActivated);
  if (m_ControllerTiltActivated) {
    for (s32 i = 0; i < m_tiltables.count(); ++i) m_tiltables[i]->TiltDisable();
  }
  // The tilt timer keeps what was loaded into it: a warned game goes on
  // decaying from where it was saved.
  return IsTilted();
}

// There is no test for a tilt here; the step relies on PostLoad asking for it only when tilted.
void NudgeManager::PostPostLoad() { SetLampPriority(kTiltLampPriority); }

// --- Helpers.

void NudgeManager::SetLampPriority(s32 priority) {
  if (!m_table) return;
  if (m_table->GetLampPriority() != priority) m_table->SetLightsDirty();
  m_table->SetLampPriority(priority);
}

void NudgeManager::ArmTiltTimer() {
  if (m_tiltTimer) m_tiltTimer->OnsetAlarmDelta(m_tiltTimeout);
}

void NudgeManager::CancelTiltTimer() {
  if (m_tiltTimer) m_tiltTimer->Oncancel();
}
