#pragma once
// Ball savers: they give a drained ball back to the player while they are
// on. A saver is switched on for a number of seconds (every drained ball
// is saved until the time is up) or for one save (the next drained ball
// only). A table holds one; the launcher passes it the frame time while a
// game runs and switches it on for one save after a ball launched by the
// player; the ball manager asks it Save() when a ball drains.
//
// Every time given to SaveBall / SaveBallOnce is multiplied by the table's
// ball-save time factor (GameFlowServices; 1 in an engine that is no
// table). The time runs on a private timer, "<name>._SaveTimer", made at
// PreInitialize; a time of 0 (or a factor of 0) makes it expire at the
// next pass of the timers (the timer's least delay). The timer fires in
// the timers' queue, earlier in the frame than the launcher's call of
// Process, which sees the expiry in that same frame.
//
// - BallSaverBase ("BallSaverBase"): properties, slots and signals of
//   every saver; its operations do nothing and answer false.
// - BallSaver ("BallSaver"): on while "Once" is set or its timer runs
//   unexpired; the expiry, "saveBallOff" or a save with "Once" switch it
//   off ("off"). A table reset clears "Once" (a one-save left armed by a
//   game that ended, as by a tilted last ball, would otherwise save the
//   next game's first drain); its timer resets itself.
// - BallSaverNG ("BallSaverNG"): "Active" 0 off, 1 on, 2 switching off.
//   When its time is up (or "saveBallOff") it raises "prepareOff" and
//   goes on saving until the table confirms with "offReady"; a new save
//   time never shortens a running one. Initialize and Reset switch it off
//   without a signal.
#include "Engine/VTIntEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class Timer;

class BallSaverBase : public VTTarget {
  VT_TARGET(BallSaverBase, VTTarget)
  VT_FIELD(bool, Once, false)
  VT_FIELD(f32, defaultTime, 0.0f)
  VT_SIGNAL(VTVoid, on)
  VT_SIGNAL(VTVoid, off)
  VT_SIGNAL(VTVoid, ballSaved)

  // --- Slots.
  void OnsaveBall() { SaveBall(0.0f); }
  void OnsaveBallOnce() { SaveBallOnce(m_defaultTime); }
  void SlotHandlersaveBallOff() { OnsaveBallOff(); }
  void OnmanualLaunch() { SaveBallOnce(m_defaultTime); }
  void OnsetDefaultTime(const f32& seconds) { m_defaultTime = seconds; }

  // --- Operations after VTTarget's.
  // Switch off (BallSaverNG: begin switching off).
  virtual void OnsaveBallOff() {}
  // On for every drained ball, for the seconds (times the table's factor).
  virtual void SaveBall(f32 seconds) { (void)seconds; }
  // On for one save.
  virtual void SaveBallOnce(f32 seconds) { (void)seconds; }
  virtual bool BallSaverIsOn() { return false; }
  // One frame.
  virtual void Process(f32 dt) { (void)dt; }
  // A ball has drained: true when it is saved. (VTTarget's Save writes
  // the object's state.)
  using VTTarget::Save;
  virtual bool Save() { return false; }

  // --- Life cycle.
  // Makes the save timer (a table without room for it is refused).
  void PreInitialize() override;
  void Initialize() override { m_Once = false; }

  // The save timer; null before PreInitialize.
  Timer* GetSaveTimer() const { return m_timer; }

 protected:
  // The seconds times the table's ball-save time factor.
  f32 Scaled(f32 seconds) const;
  // The timer runs and its alarm time is still ahead.
  bool TimerRunsUnexpired() const;
  bool TimerAlarmed() const;

  Timer* m_timer = nullptr;
};

VT_OBJECT_PVP(VTObjectPVPBallSaverBase, BallSaverBase, "BallSaverBase");

class BallSaver : public BallSaverBase {
  VT_TARGET(BallSaver, BallSaverBase)
  // Kept with the saver; nothing reads or changes it.
  VT_FIELD(bool, Run, false)

  void OnsaveBallOff() override;
  void SaveBall(f32 seconds) override;
  // While the timer runs unexpired only the time is replaced (no signal,
  // "Once" kept).
  void SaveBallOnce(f32 seconds) override;
  bool BallSaverIsOn() override;
  void Process(f32 dt) override;
  using BallSaverBase::Save;
  bool Save() override;

  void Reset() override { m_Once = false; }
};

// The state of a BallSaverNG: 0 off, 1 on, 2 switching off.
enum class BSNGState : s32 {};

class BallSaverNG : public BallSaverBase {
  VT_TARGET(BallSaverNG, BallSaverBase)
  VT_FIELD(BSNGState, Active, BSNGState{0})
  VT_SIGNAL(VTVoid, prepareOff)

  // --- Slots.
  void OnsaveBall_time(const f32& seconds) { SaveBall(seconds); }
  void SlotHandleroffReady() { OnoffReady(); }

  // A time not above 0 is "defaultTime"; the timer starts only when it has
  // less left than the new time. "on" every time.
  void SaveBall(f32 seconds) override;
  // As SaveBall for the time; "Once", "on" and state 1 only when not on.
  void SaveBallOnce(f32 seconds) override;
  // State 2 and "prepareOff"; the timer runs on.
  void OnsaveBallOff() override;
  // In state 2: the timer cancelled, "Once" cleared, state 0, "off".
  virtual void OnoffReady();
  bool BallSaverIsOn() override { return State() != 0; }
  void Process(f32 dt) override;
  using BallSaverBase::Save;
  bool Save() override;

  void Initialize() override { SwitchOffSilently(); }
  void Reset() override { SwitchOffSilently(); }

  s32 State() const { return static_cast<s32>(m_Active); }

 private:
  void SetState(s32 state) { m_Active = static_cast<BSNGState>(state); }
  void SwitchOffSilently() {
    m_Once = false;
    SetState(0);
  }
  // The timer starts with the scaled time when it has less left.
  void Extend(f32 seconds);
};
