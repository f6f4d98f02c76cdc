#pragma once
// Timer ("Timer"): the table's one-shot alarm clock, counting against the
// engine time. Armed with a delay (slot "setAlarmDelta"), it fires at the
// first pass of the timers' queue (queue 7) at which the engine time is past
// the alarm time: it raises "alarm", then calls Alarmed on every object of
// "Callbacks" that offers VTAlarmable (VTAlarmable.h), in array order. The
// pass after the one that fired turns it off. It can be paused, continued,
// cancelled and asked for its status.
//
//   state     processing   PauseSave   Alarmed
//   Idle      off          < 0         false
//   Running   on           < 0         false
//   Fired     on           < 0         true
//   Paused    off          >= 0        false (true when paused while fired)
//
// "Running" below means processing is on (the processable's enabled flag).
// A timer never runs straight after initialization; after a reset it runs
// with alarm time 0 (so fires in the first frame) when the skeleton set
// "processEnabled". A new timer reads as paused with 0 s left until its
// first reset, arm or cancel: "PauseSave" is registered with the default 0.
//
// The time left travels through save and load in "Remaining" (written
// before a save, read after a load); in a hot-seat save or restore (the
// engine's user flag "HotseatSaveMode") a timer with "skipHotseat" takes no
// part and keeps running across the player change.
//
// Other objects create private timers of their own with AddPrivateTimer
// (below) and drive them through the operations of the class directly:
// they poll Alarmed / Remaining / IsRunning / GetAlarmTime, or enter
// themselves into "Callbacks".
#include "Engine/VTEngine.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class Timer : public VTProcessableTarget {
  VT_TARGET(Timer, VTProcessableTarget)
  // Seconds left, as the last save wrote them; the lowest float when the
  // timer was not running.
  VT_FIELD(f32, Remaining, 0.0f)
  // -1: not paused; >= 0: paused with that many seconds left.
  VT_FIELD(f32, PauseSave, 0.0f)
  // The alarm fired and the timer has not been processed since.
  VT_FIELD(bool, Alarmed, false)
  VT_FIELD(bool, skipHotseat, false)
  // The objects called back when the alarm fires.
  VT_FIELD(Rv::DynamicArray<VTTarget*>, Callbacks)
  VT_SIGNAL(VTVoid, alarm)
  VT_SIGNAL(VTVoid, beforeAlarm)
  VT_SIGNAL(VTVoid, pausedAlarm)
  VT_SIGNAL(VTVoid, afterAlarm)

  // The delay that stands for 0: a timer armed with 0 fires at the next pass.
  static constexpr f32 kLeastDelay = 0.00001f;

  // --- Slots; other objects call them directly as well.
  // Arms: the alarm at now + delta (a delta of 0 counts as kLeastDelay),
  // processing on, any pause and earlier alarm dropped. A negative delta
  // fires at the next pass.
  void OnsetAlarmDelta(const f32& delta);
  // A running timer keeps max(0, alarm time - now) in "PauseSave" and stops
  // processing; a paused one stays as it is; an idle one stays idle.
  void Onpause();
  // A paused timer runs again with the time it had left (0 counts as
  // kLeastDelay); others are not changed.
  void Oncont();
  // Idle, alarm time 0; nothing raised, nobody called.
  void Oncancel();
  // Raises "pausedAlarm" (paused), "beforeAlarm" (running, alarm time not
  // reached) or "afterAlarm" (any other case).
  void OnalarmStatus();

  // --- Direct operations.
  // Seconds left: "PauseSave" when paused, 0 when not running, else
  // max(0, alarm time - now).
  f32 Remaining() const;
  // The time left r becomes r (1 + factor): only for a running timer whose
  // alarm time is ahead and a factor above 0.
  void MulRemainingTime(f32 factor);
  // Every occurrence of target leaves "Callbacks"; the rest keep their order.
  void RemoveFromCallbacks(VTTarget* const& target);
  // Processing is on.
  bool IsRunning() const { return IsEnabled(); }
  // 0 after a cancel or reset that no arm followed.
  f32 GetAlarmTime() const { return m_alarmTime; }
  bool IsAlarmed() const { return m_Alarmed; }
  // Enters an object into "Callbacks" (an owner that offers VTAlarmable
  // enters itself).
  void AddCallback(VTTarget* target) { m_Callbacks.add(target); }

  // --- Engine operations.
  // Registers the processable, then turns processing off.
  void Initialize() override;
  // Idle with alarm time 0, then the processable's reset (processing on
  // again when "originalProcessEnabled" is set).
  void Reset() override;
  // "Remaining" := the time left (the lowest float when not running).
  void PreSave() override;
  // Alarm time := "Remaining" + now; nothing when the load passed the
  // timer over (hot-seat with "skipHotseat").
  bool PostLoad() override;
  using VTTarget::IsPropertySerializable;
  // The saved bit, and nothing in a hot-seat save or restore when
  // "skipHotseat" is set.
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  // The pass after firing turns the timer off; otherwise the alarm fires
  // once now is past the alarm time. dt is not used.
  void Process(f32 dt) override;

 private:
  f32 Now() const { return m_engine ? m_engine->GetTime() : 0.0f; }
  // The hot-seat rule leaves every property of this timer out.
  bool TakesNoPart() const;

  f32 m_alarmTime = 0.0f;
  // The copy of "Callbacks" walked while the alarm is delivered; emptied
  // before and after, its storage kept for the next alarm.
  Rv::DynamicArray<VTTarget*> m_delivery;
};

namespace VTPrivateTimerDetail {
Timer* AddTimer(VTEngine* engine, const VTStr& id);
}

// A private timer of an engine object: a "Timer" added to the engine with
// id and name both formatted from the pattern ("%n" placeholders, e.g.
// "%n._Timer" with the owner's name, "%n_BallStickTimer%n" with a name and
// a ball number; a pattern without parameters is taken as it stands) and
// initialized at once. Owners call it while they initialize (PreInitialize
// or Initialize) and keep the pointer; the timer is reset, saved and loaded
// with the engine's other objects and found by its id. Null without an
// engine or when the engine holds no more objects.
template <class... P>
Timer* AddPrivateTimer(VTEngine* engine, const Rv::PureString& pattern, const P&... parameters) {
  if (!engine) return nullptr;
  if constexpr (sizeof...(P) == 0) {
    return VTPrivateTimerDetail::AddTimer(engine, engine->Allocate(pattern));
  } else {
    return VTPrivateTimerDetail::AddTimer(engine, engine->Format(pattern, parameters...));
  }
}
