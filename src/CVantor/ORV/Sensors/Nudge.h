#pragma once
// Nudge and tilt.
//
// NudgeManager ("NudgeManager", one per table): the player nudges the table
// with a gesture that the controller recognises; the manager turns each
// nudge into a shake of the table and counts the strong ones. A counted
// nudge raises "Tilt", which falls back by one after each quiet
// "tiltTimeout"; every rise is announced with "tiltWarn", and when the count
// reaches "tiltLimit" the table tilts: the ball saver goes off, the ball is
// out only when no ball is left on the playfield, scoring stops, the
// table-wide lamp controller overrides every lamp program and every
// Tiltable element of the table goes dead. After the tilted ball has
// drained the ball manager calls FullReset.
//
// The manager is not processed in a queue: the table frame calls it
// (NudgeHandler, Sensors/NudgeHandler.h): Nudge in a frame in which the
// controller reported a nudge, before the queues, and Process in every
// frame after the timers' and the sensors' queues. It times with two
// private timers, "<name>._TiltTimer" (the quiet interval) and
// "<name>._TemporaryDisableTimer" (the "TemporaryDisable" slot).
//
//   Calm    Tilt = 0                 a counted nudge -> Warned (Tilted at limit 1)
//   Warned  0 < Tilt < tiltLimit     a counted nudge (Tilted at the limit);
//                                    a quiet tiltTimeout: one step down
//   Tilted  ControllerTiltActivated  FullReset, or the engine's reset
//
// The manager is tilted (for the ball manager and for a load) when
// tiltLimit > 0 and Tilt >= tiltLimit. The table tilts on a counted nudge
// that leaves Tilt at or above a positive limit while it is not tilted yet,
// so that lowering the limit below the count does not leave the table
// treated as tilted by the ball manager without ever tilting. A nudge
// counted while tilted warns with the new count and tilts nothing again.
// With tiltLimit 0 or less the table never tilts and every counted nudge
// warns.
//
// Save and load: every property is saved; the private timers are saved
// with the engine, so a warned game loaded back keeps decaying where it
// was. A game saved tilted comes back tilted: PostLoad sets the
// controller's tilt flag and disables the tiltables again, the post-load
// step overrides the lamps.
//
// Reset (the engine's) clears the tilt and the count but leaves the
// tiltables as they are (each resets itself); FullReset also raises the
// boxes' "tiltReseted" (when the controller's tilt flag was set) before it,
// enables every tiltable and raises "reseted" after it.
//
// TiltBox ("TiltBox"): only repeats the tilt ("tiltActivated", after the
// manager's "tiltReached") and its reset ("tiltReseted") as signals for
// the table's rules.
//
// In an engine that is not a table the manager takes no nudges, counts
// nothing and changes nothing on the table; its resets and the tilt still
// reach the tiltables, the boxes and its own signals.
#include "Sensors/Tiltable.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"
#include "Sensors/NudgeHandler.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class Timer;

class TiltBox : public VTTarget {
  VT_TARGET(TiltBox, VTTarget)
  VT_SIGNAL(VTVoid, tiltActivated)
  VT_SIGNAL(VTVoid, tiltReseted)

  void RaiseTiltActivated() { Raise(tiltActivated); }
  void RaiseTiltReseted() { Raise(tiltReseted); }
};

class NudgeManager : public VTTarget, public NudgeHandler {
  VT_TARGET(NudgeManager, VTTarget)
  VT_FIELD(bool, EnableNudge, true)
  VT_FIELD(bool, ControllerTiltActivated, true)
  VT_FIELD(bool, Enabled, true)
  VT_FIELD(s64, Tilt, 0)
  VT_FIELD(s64, tiltLimit, 3)
  VT_FIELD(f32, tiltTimeout, 7.0f)
  VT_FIELD(f32, temporaryDisableTime, 1.0f)
  VT_SIGNAL(s64, tiltWarn)
  VT_SIGNAL(VTVoid, tiltReached)
  VT_SIGNAL(VTVoid, reseted)
  // "Nudge": the controller's strength of every strong nudge taken.
  VT_SIGNAL(f32, nudged)

  // The lamp priority of a tilted table, and of normal play.
  static constexpr s32 kTiltLampPriority = 10000;
  static constexpr s32 kNormalLampPriority = 1;
  // Nudges up to this strength shake the table and count nothing.
  static constexpr f32 kStrongNudge = 0.8f;

  // --- Slots.
  // Nudges are ignored for "temporaryDisableTime" seconds (and the frame in
  // which the timer has fired); arming again restarts the interval.
  void SlotHandlerTemporaryDisable();
  void OnsetTiltLimit(const s64& limit) { m_tiltLimit = limit; }
  // Tilt := 0, the quiet interval cancelled.
  void SlotHandlerresetTiltCounter();
  void SlotHandlerdisableTiltCounting() { m_Enabled = false; }
  void SlotHandlerenableTiltCounting() { m_Enabled = true; }
  void SlotHandlerenableNudge() { m_EnableNudge = true; }
  void SlotHandlerdisableNudge() { m_EnableNudge = false; }

  // --- The table's calls (NudgeHandler) and the ball manager's.
  void Nudge() override;
  void Process() override;
  void TiltActivated();
  void FullReset();
  // tiltLimit > 0 and Tilt >= tiltLimit.
  bool IsTilted() const { return m_tiltLimit > 0 && m_Tilt >= m_tiltLimit; }

  // --- Engine operations.
  // The tiltables (every object offering Tiltable, in engine order), the
  // tilt boxes and the two private timers.
  void Initialize() override;
  void Reset() override;
  // Asks for the post-load step when tilted.
  bool PostLoad() override;
  void PostPostLoad() override;

  const Rv::DynamicArray<Tiltable*>& GetTiltables() const { return m_tiltables; }
  const Rv::DynamicArray<TiltBox*>& GetTiltBoxes() const { return m_tiltBoxes; }
  Timer* GetTiltTimer() const { return m_tiltTimer; }
  Timer* GetDisableTimer() const { return m_disableTimer; }

 private:
  // The lamp controller at that priority, its lamps refreshed first when
  // it changes.
  void SetLampPriority(s32 priority);
  void ArmTiltTimer();
  void CancelTiltTimer();

  TableServices* m_table = nullptr;
  Timer* m_tiltTimer = nullptr;
  Timer* m_disableTimer = nullptr;
  Rv::DynamicArray<Tiltable*> m_tiltables;
  Rv::DynamicArray<TiltBox*> m_tiltBoxes;
};
