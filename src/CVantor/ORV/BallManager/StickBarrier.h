#pragma once
// StickBarrier ("StickBarrier"): the table's stuck-ball watchdog. Once a
// frame (Process, called by the table after the timers', the sensors' and
// the nudge handling) it looks at every ball of the table's ball list and
// frees the balls that stopped where nothing will move them again.
//
// Each ball's position is smoothed every frame (0.7 old, 0.3 new, in
// single precision) around an anchor; the ball counts as moving while the
// squared distance of the smoothed position from the anchor exceeds
// 0.00001 (then the anchor follows), and as still otherwise, however it
// jitters inside that sphere. A still ball runs its stick timer (a child
// "Timer" named "<watchdog>_BallStickTimer<i>"); when the timer fires after
// "stickTimeOut" seconds the ball escapes. A ball is not watched while it
// lies inside one of the legal sensors ("LegalSensor_1" to "_4", which
// also cancel its timer), while it is captured, while it touches a flipper
// or a collider with "include_StickChecking" (a contact its body recorded
// this frame), or while its physics is switched off. A ball leaving the
// "Aura" sensor escapes at once, whatever else holds, unless its physics
// is off.
//
// An escape emits "Escaped" with the ball's index; then, with
// "autoEscapeHandle", it fires the ball manager's "hideBall" with the index
// and its launcher's "autoLaunchNeed" on their behalf (the launcher's
// signal at that position: on a Launcher, "startBallCam"). The watchdog
// never moves a ball itself.
//
// Everything it watches is collected once at Initialize (flipper and
// collider bodies, legal sensors, one timer and one position pair per
// ball); Process allocates nothing. Ball sets are 32-bit words: balls
// beyond the 32nd and empty entries of the ball list are never watched.
#include "Ball/StickBarrierServices.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTSignalRef.h"
#include "Engine/VTTarget.h"
#include "Sensors/Sensor.h"

#include "Physics/PhysicsBody.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

class BallManager;
class Timer;
class VTBall;

class StickBarrier : public VTTarget, public StickBarrierServices {
  VT_TARGET(StickBarrier, VTTarget)
  static constexpr s32 kLegalSensors = 4;
  // The squared distance beyond which a ball counts as moving.
  static constexpr f32 kStillDistance2 = 0.00001f;

  VT_FIELD(bool, autoEscapeHandle, true)
  VT_FIELD(f32, stickTimeOut, 7.0f)
  VT_FIELD(VTSensor*, Aura)
  VT_FIELDS(VTSensor*, LegalSensor, kLegalSensors)
  VT_SIGNAL(s64, Escaped)

  // --- Slots.
  // Cancels the ball's stick timer; a number outside the ball list does
  // nothing.
  void OnresetBallStickTimer(const s64& ball) { ResetBallStickTimer(ball); }
  // The new time-out; every running or fired stick timer starts again with
  // it, idle ones stay idle.
  void OnsetStickTimeout(const f32& seconds);

  void ResetBallStickTimer(s64 ball) override;
  void Process() override;
  // The watchdog keeps no running value apart from its stick timers, which
  // its own reset restarts.
  void ResetRunningValue() override {}
  void Initialize() override;

  // --- What Initialize collected.
  s32 GetBallCount() const { return m_timers.count(); }
  Timer* GetStickTimer(s32 ball) const { return ball >= 0 && ball < m_timers.count() ? m_timers[ball] : nullptr; }
  const Rv::DynamicArray<Physics::RigidBodyBase*>& GetWatchedBodies() const { return m_watched; }
  const Rv::DynamicArray<VTSensor*>& GetLegalSensors() const { return m_legal; }
  u32 GetLegalBalls() const override { return m_legalBalls; }

 private:
  void Escape(VTBall& ball);

  Rv::DynamicArray<Timer*> m_timers;
  Rv::DynamicArray<Physics::RigidBodyBase*> m_watched;
  Rv::DynamicArray<VTSensor*> m_legal;
  Rv::DynamicArray<Rv::Vector3_float> m_anchors;
  Rv::DynamicArray<Rv::Vector3_float> m_smoothed;
  u32 m_legalBalls = 0;
  TableServices* m_table = nullptr;
  BallManager* m_ballManager = nullptr;
  // The ball manager's "hideBall", resolved at initialization; the
  // position of the launchers' "autoLaunchNeed" (-1: none), bound to the
  // ball manager's launcher when it first escapes a ball (a launcher of
  // another class is raised at the same position when its signal there is
  // also valueless).
  VTSignalRef<s64> m_hideBall;
  s32 m_autoLaunchSignal = -1;
  VTSignalRef<VTVoid> m_autoLaunch;
};
