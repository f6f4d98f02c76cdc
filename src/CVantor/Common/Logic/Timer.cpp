/*
 * Turns a delay into an absolute alarm time and compares it with the engine time on each
 * processing pass. The state lies in the processing flag, PauseSave and Alarmed together, so
 * arming, pausing, continuing and cancelling must keep them in step. Pausing turns the alarm time
 * back into seconds left, and continuing counts those from the new time. Process fires on one pass
 * and switches itself off on the next, unless a receiver has armed the timer again.
 */
#include "Logic/Timer.h"

#include "Logic/VTAlarmable.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTHotseat.h"
#include "Engine/VTObjectPVP.h"

#include <algorithm>
#include <cfloat>

VT_REGISTER(Timer, "Timer") {
  VT_PROCESSABLE(kVTProcessTimers);
  VT_PROP(Remaining, kVTSavedState);
  VT_PROP(PauseSave, kVTSavedState);
  VT_PROP(Alarmed, kVTSavedState);
  VT_PROP(skipHotseat, kVTSavedState);
  VT_PROP(Callbacks, kVTSavedState);
  r.Slot("pause", &Self::Onpause);
  r.Slot("cont", &Self::Oncont);
  r.Slot("cancel", &Self::Oncancel);
  r.Slot("alarmStatus", &Self::OnalarmStatus);
  r.Slot("setAlarmDelta", &Self::OnsetAlarmDelta);
  VT_SIG(alarm);
  VT_SIG(beforeAlarm);
  VT_SIG(pausedAlarm);
  VT_SIG(afterAlarm);
}

void Timer::OnsetAlarmDelta(const f32& delta) {
  m_PauseSave = -1.0f;
  // Armed at time 12 with a delta of 3, the alarm time is 15.
  m_alarmTime = Now() + (delta == 0.0f ? kLeastDelay : delta);
  EnableProcess();
  // Needed when a receiver re-arms during the alarm: with the flag still set, the next pass would
  // turn the timer off instead of counting.
  m_Alarmed = false;
}

void Timer::Onpause() {
  // A second pause keeps the seconds stored by the first.
  if (m_PauseSave >= 0.0f) return;
  if (IsRunning()) {
    // With alarm time 15 and now 12, 3 seconds are kept. An overdue alarm is held at 0, as a
    // negative value would read as not paused.
    m_PauseSave = std::max(0.0f, m_alarmTime - Now());
    DisableProcess();
  } else {
    m_PauseSave = -1.0f;
  }
}

void Timer::Oncont() {
  if (m_PauseSave < 0.0f) return;
  // Paused with 3 seconds left and continued at time 20, the alarm moves to 23.
  m_alarmTime = Now() + (m_PauseSave == 0.0f ? kLeastDelay : m_PauseSave);
  m_PauseSave = -1.0f;
  EnableProcess();
  m_Alarmed = false;
}

void Timer::Oncancel() {
  m_PauseSave = -1.0f;
  m_Alarmed = false;
  DisableProcess();
  m_alarmTime = 0.0f;
}

void Timer::OnalarmStatus() {
  // Tested first, because a paused timer has processing off and would otherwise count as after the
  // alarm.
  if (m_PauseSave >= 0.0f) {
    Raise(pausedAlarm);
  } else if (IsRunning() && Now() < m_alarmTime) {
    Raise(beforeAlarm);
  } else {
    Raise(afterAlarm);
  }
}

f32 Timer::Remaining() const {
  if (m_PauseSave >= 0.0f) return m_PauseSave;
  if (!IsRunning()) return 0.0f;
  return std::max(0.0f, m_alarmTime - Now());
}

void Timer::MulRemainingTime(f32 factor) {
  const f32 now = Now();
  // Written as negated comparisons so that a factor that is not a number is turned away too.
  if (m_PauseSave >= 0.0f || !IsRunning() || !(m_alarmTime > now) || !(factor > 0.0f)) return;
  // With 10 seconds left and a factor of 0.5, the alarm moves 5 seconds later, leaving 15.
  m_alarmTime += (m_alarmTime - now) * factor;
}

void Timer::RemoveFromCallbacks(VTTarget* const& target) {
  // The argument may refer into the array itself.
  VTTarget* const removed = target;
  s32 kept = 0;
  // Kept entries move down over removed ones: A, T, B, T without T becomes A, B with kept at 2,
  // and the loop below cuts off the rest.
  for (s32 i = 0; i < m_Callbacks.count(); ++i) {
    if (m_Callbacks[i] != removed) m_Callbacks[kept++] = m_Callbacks[i];
  }
  while (m_Callbacks.count() > kept) m_Callbacks.removeAt(m_Callbacks.count() - 1);
}

void Timer::Initialize() {
  RegisterProcessable();
  DisableProcess();
}

void Timer::Reset() {
  m_PauseSave = -1.0f;
  m_Alarmed = false;
  DisableProcess();
  m_alarmTime = 0.0f;
  // Comes last because it may turn processing on again, which the DisableProcess above would undo.
  ResetProcess();
}

void Timer::PreSave() {
  if (!IsRunning()) {
    m_Remaining = -FLT_MAX;
  } else if (m_PauseSave >= 0.0f) {
    m_Remaining = m_PauseSave;
  } else {
    m_Remaining = std::max(0.0f, m_alarmTime - Now());
  }
}

bool Timer::PostLoad() {
  // A timer the load passed over keeps its alarm time as it runs on.
  if (!TakesNoPart()) m_alarmTime = m_Remaining + Now();
  return false;
}

bool Timer::TakesNoPart() const { return m_skipHotseat && VTIsHotseatSaveMode(m_engine); }

bool Timer::IsPropertySerializable(const VTPropertyDesc& property) {
  return VTHotseatSerializable(m_engine, property, m_skipHotseat);
}

void Timer::Process(f32) {
  // Still set means that nobody armed, continued or cancelled the timer since it fired, so this
  // pass ends it.
  if (m_Alarmed) {
    m_Alarmed = false;
    DisableProcess();
    return;
  }
  if (!(Now() > m_alarmTime)) return;
  // Set before the signal, so that a receiver which arms the timer again clears it and the new
  // delay stays in force.
  m_Alarmed = true;
  Raise(alarm);
  // The receivers may edit "Callbacks", re-arm, pause or cancel this timer:
  // every object listed now is called once, from the copy.
  m_delivery.removeAll();
  for (s32 i = 0; i < m_Callbacks.count(); ++i) m_delivery.add(m_Callbacks[i]);
  for (s32 i = 0; i < m_delivery.count(); ++i) {
    VTTarget* const target = m_delivery[i];
    // Null entries and objects that do not offer the interface are passed over.
    VTAlarmable* const alarmable = target ? target->GetInterface<VTAlarmable>() : nullptr;
    if (alarmable) alarmable->Alarmed(this);
  }
  m_delivery.removeAll();
}

namespace VTPrivateTimerDetail {

Timer* AddTimer(VTEngine* engine, const VTStr& id) {
  VTTarget* object = engine->AddObject(Rv::PureString("Timer"), id, id, true);
  // The static_cast below checks nothing itself, so the descriptor must match first; a failed add
  // or another class gives null.
  if (!object || object->GetDesc() != Timer::GetDescStatic()) return nullptr;
  return static_cast<Timer*>(object);
}

}  // namespace VTPrivateTimerDetail
