#pragma once
// The spinner interfaces: resource interfaces (Engine/VTResourceInterface.h)
// through which a game mode (their "Owner") follows and drives one spinner
// (their "Resource", Sensors/VTSpinner.h). They are processed in the
// resource interfaces' queue, after the frame's physics step, only while
// they are on and the owner runs. A request to switch on or off made while
// the owner does not run is kept in "LastProcessEnabled" and applied when
// the owner continues; a pause keeps whether the interface was on.
//
// Rotations are in turns: the body's rotation is in [0, 1), a step is the
// change between two frames taken the short way about the axis (at most
// half a turn).
//
// - SpinnerInterface ("SpinnerInterface") reports whole turns: "rotate"
//   with the turns counted since its last report (never those made while
//   it was paused), and "RotationPosition" on request.
// - SpinnerInterfaceNG ("SpinnerInterfaceNG") follows the rotation frame
//   by frame: the start of a rotation either way, every whole turn, the
//   stop (with the fastest step), each recorded ball contact and the angle.
//   It switches the spinner's springs, limits and lock: the enables are
//   always stored, the body's flag bits follow only while the owner runs
//   (and are brought in line by the next "set(true)" and after a load).
//   Its reset returns it to the values the skeleton gave it (a snapshot of
//   its saved form taken at initialization) and leaves it off.
//
// Slots that name a spring or limit ignore entries outside 0 to 7. Without
// a spinner body the interfaces read nothing and write nothing.
#include "Ball/VTBall.h"  // the value type of contact signals
#include "Engine/DataBuffer.h"
#include "Engine/RCOReference.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTVoid.h"
#include "Sensors/VTSpinner.h"

#include "Physics/PhysicsContact.h"
#include "Physics/Spinner.h"

#include "rv/Types.h"

class SpinnerInterface : public VTResourceInterfaceRo {
  VT_TARGET(SpinnerInterface, VTResourceInterfaceRo)
  VT_FIELD(bool, LastProcessEnabled, false)
  VT_FIELD(s64, Last, 0)  // the body's turn count at the last report
  VT_FIELD(VTSpinner*, Resource)
  VT_SIGNAL(s64, rotate)
  VT_SIGNAL(f32, RotationPosition)

  void Initialize() override {}
  // Off, "Last" 0, then the processable's reset.
  void Reset() override;
  void Pause(bool release) override;
  // The stored request applied; turns made meanwhile are not reported.
  void Continue() override;
  void Process(f32 dt) override;

  // --- Slots.
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
  void Onset(const bool& on);
  void OngetRotation();

  // The body of the resource, null when there is none.
  Spinner* Body() const { return m_Resource ? m_Resource->GetBody() : nullptr; }
};

class SpinnerInterfaceNG : public VTResourceInterfaceRo {
  VT_TARGET(SpinnerInterfaceNG, VTResourceInterfaceRo)
  static constexpr s32 kEntries = 8;
  // The version that saves every saved property (the reset snapshot).
  static constexpr u32 kEveryVersion = 0xFFFFFFFF;
  static constexpr u8 kPostLoadPriority = 42;

  VT_FIELD(bool, LastProcessEnabled, false)
  VT_FIELD(f32, LastRot, 0.0f)        // the reference of the next step
  VT_FIELD(f32, LastDelta, 0.0f)      // smoothed step; 0 while standing
  VT_FIELD(f32, MaxDelta, 0.0f)       // the largest step since the start
  VT_FIELD(f32, SummaRotation, 0.0f)  // turns since the last start, stop or turn
  VT_FIELD(VTSpinner*, Resource)
  VT_FIELD(bool, autoAngleReport, false)
  VT_FIELD(f32, deltaLimit, 0.01f)       // start step at time scale 1
  VT_FIELD(f32, stopDeltaLimit, 0.001f)  // stop step at time scale 1
  VT_FIELDS(bool, SpringEnable_, kEntries, false)
  VT_FIELDS(bool, LimitEnable0_, kEntries, false)  // stops backward turning
  VT_FIELDS(bool, LimitEnable1_, kEntries, false)  // stops forward turning
  VT_SIGNAL(f32, Angle)
  VT_SIGNAL(VTVoid, RotationStopped)
  VT_SIGNAL(f32, RotationStoppedWithSpeed)
  VT_SIGNAL(VTVoid, RotationStartForward)
  VT_SIGNAL(VTVoid, RotationStartBackward)
  VT_SIGNAL(VTVoid, TurnAround)
  VT_SIGNAL(Physics::Contact, Contact)
  VT_SIGNAL(bool, Locked)

  // Takes the snapshot, resets, and asks for post-load priority 42.
  void Initialize() override;
  // PreReset, then off.
  void Reset() override;
  // Whether the enables are re-applied after the load: when it was on.
  bool PostLoad() override { return m_LastProcessEnabled; }
  void PostPostLoad() override;
  void Pause(bool release) override;
  void Continue() override;
  // Every saved property to its default, then the snapshot loaded.
  virtual void PreReset();
  void Process(f32 dt) override;

  // The snapshot's bytes (the saved form at initialization).
  const RCOReference<DataBuffer>& GetSnapshot() const { return m_snapshot; }

  // --- Slots.
  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
  // Step 1, then on "true" the rotation is taken as the reference, the
  // rotation state cleared and every spring and limit bit written from
  // the enables.
  void Onset(const bool& on);
  void OngetAngle() { Raise(Angle, m_LastRot); }
  void OnenableSpring(const s64& i) { SetEnable(m_SpringEnable_, i, true, Spinner::detentBit); }
  void OndisableSpring(const s64& i) { SetEnable(m_SpringEnable_, i, false, Spinner::detentBit); }
  void OnenableLimit0(const s64& i) { SetEnable(m_LimitEnable0_, i, true, Spinner::negativeLimitBit); }
  void OndisableLimit0(const s64& i) { SetEnable(m_LimitEnable0_, i, false, Spinner::negativeLimitBit); }
  void OnenableLimit1(const s64& i) { SetEnable(m_LimitEnable1_, i, true, Spinner::positiveLimitBit); }
  void OndisableLimit1(const s64& i) { SetEnable(m_LimitEnable1_, i, false, Spinner::positiveLimitBit); }
  void Onlock() { SetLock(true); }
  void Onunlock() { SetLock(false); }
  void OnisLocked();

  // The body of the resource, null when there is none.
  Spinner* Body() const { return m_Resource ? m_Resource->GetBody() : nullptr; }

 private:
  void SetEnable(bool (&enables)[kEntries], s64 entry, bool on, u32 (*bit)(s32));
  void SetLock(bool on);
  void TakeSnapshot();

  RCOReference<DataBuffer> m_snapshot;
};
