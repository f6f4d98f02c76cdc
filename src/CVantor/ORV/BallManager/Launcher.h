#pragma once
// Launchers: they take balls out of the ball house (the trough where balls
// wait out of play), bring them to the plunger lane and launch them,
// counting the launches the table's rules asked for ("launchReq", at most
// 5 pending; further requests are dropped). A table holds one. The ball
// manager calls Process once a frame while a game runs, Initialize at
// every table reset, and reads BallsInHouse, "launchReq" and the launch
// state. The launcher passes the frame time on to the table's ball saver
// (the first "BallSaverBase" object) and switches it on for one save, for
// its "defaultTime", after a ball the player launched.
//
// The launch state ("LaunchSequenceInitiated", PLLaunchSequenceState):
//   0  idle
//   1  a ball was called out of the ball house
//   2  a ball is ready in the plunger lane (the ball manager counts it as
//      out of the house but not yet launched)
//   3  (Launcher only) the ready ball left the ball-in sensor; the
//      time-out timer watches whether it rolls back
//
// - LauncherBase ("LauncherBase"): the properties; its operations do
//   nothing and answer 0.
// - PlungerLauncher ("PlungerLauncher"): calls a requested ball with
//   "prepareBall" (state 0 -> 1, a ball in the house); the table ejects it
//   and reports "ballPrepared" (-> 2) and "ballLaunched" (-> 0, one
//   request done).
// - PlungerLauncer_preNG ("PlungerLauncer_preNG"): after a manual launch
//   it raises "startBallSaverAfterLaunch" instead of starting the saver,
//   and a "ballLaunched" with no request pending does nothing more.
// - Launcher ("Launcher"): watches its ball-in sensor ("ballin_sensor") in
//   the plunger lane itself, launches through "launch", answers the launch
//   button, and, with "handleRollBack", relaunches a ball that rolls back
//   into the lane, watched by its time-out timer "<name>._Timer"
//   ("launchTimeOut" seconds). The timer is made at the first Initialize
//   and cancelled at every later one, so resets add no objects.
//
// Signals are raised by their position in the object's own class: the
// answer to "getAutoLaunch" is the second signal, "AutoLaunch" (bool) of a
// PlungerLauncher and "ballLaunchedManualy" of a Launcher, which carries
// the flag all the same.
//
// A table is refused at load (Rv::LoadError naming the launcher) when the
// launcher names no "ballHouse" sensor, a Launcher no "ballin_sensor", or
// the table holds no ball saver.
#include "BallManager/BallSaver.h"

#include "Engine/VTIntEnumPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTVoid.h"
#include "Sensors/Sensor.h"

#include "rv/Types.h"

class Timer;

// The launch state (values above).
enum class PLLaunchSequenceState : s32 {};

class LauncherBase : public VTTarget {
  VT_TARGET(LauncherBase, VTTarget)
  VT_FIELD(bool, AutoLaunch, false)
  VT_FIELD(s32, launchReq, 0)
  VT_FIELD(PLLaunchSequenceState, LaunchSequenceInitiated, PLLaunchSequenceState{0})
  VT_FIELD(VTSensor*, ballHouse, nullptr)

  static constexpr s32 kMaxRequests = 5;

  // --- Operations after VTTarget's.
  virtual s32 BallsInHouse() { return 0; }
  virtual void Process(f32 dt) { (void)dt; }

  s32 State() const { return static_cast<s32>(m_LaunchSequenceInitiated); }
  void SetState(s32 state) { m_LaunchSequenceInitiated = static_cast<PLLaunchSequenceState>(state); }
  // The table's ball saver, found at Initialize; null before.
  BallSaverBase* GetBallSaver() const { return m_ballSaver; }

 protected:
  // One more request, at most kMaxRequests; the flag as given.
  void Request(bool automatic);
  // The number of balls in the ball house.
  s32 CountHouse() const;
  // The ball saver (the table's first "BallSaverBase"); at load, a table
  // without one, or a launcher without "ballHouse", is refused.
  void FindPartners();
  // The saver switched on for one save for its default time.
  void StartSaverOnce();

  BallSaverBase* m_ballSaver = nullptr;
};

class PlungerLauncher : public LauncherBase {
  VT_TARGET(PlungerLauncher, LauncherBase)
  VT_SIGNAL(VTVoid, prepareBall)
  // "AutoLaunch".
  VT_SIGNAL(bool, autoLaunchAnswer)
  VT_SIGNAL(VTVoid, autoLaunchNeed)
  VT_SIGNAL(VTVoid, maunualLaunchNeed)

  // --- Slots.
  // In state 1 or 2: state 2.
  void OnballPrepared();
  void OnlaunchManual() { Request(false); }
  void SlotHandlerballLaunched() { OnballLaunched(); }
  void OnlaunchAuto() { Request(true); }
  void OngetAutoLaunch() { Raise(autoLaunchAnswer, m_AutoLaunch); }

  // --- Operations after LauncherBase's.
  // One request done (not below 0), state 0; after a manual launch,
  // PostManualLaunch.
  virtual void OnballLaunched();
  // The ball saver on for one save, for its default time.
  virtual void PostManualLaunch() { StartSaverOnce(); }

  s32 BallsInHouse() override { return CountHouse(); }
  // State 0 with a request and a ball in the house: state 1, "prepareBall".
  // Then the ball saver's frame.
  void Process(f32 dt) override;
  void Initialize() override;
};

class PlungerLauncer_preNG : public PlungerLauncher {
  VT_TARGET(PlungerLauncer_preNG, PlungerLauncher)
  VT_SIGNAL(VTVoid, startBallSaverAfterLaunch)

  void OnballLaunched() override;
  void PostManualLaunch() override { Raise(startBallSaverAfterLaunch); }
};

class Launcher : public LauncherBase {
  VT_TARGET(Launcher, LauncherBase)
  VT_FIELD(bool, handleRollBack, true)
  VT_FIELD(f32, launchTimeOut, 1.0f)
  VT_FIELD(VTSensor*, ballin_sensor, nullptr)
  VT_SIGNAL(VTVoid, launch)
  VT_SIGNAL(VTVoid, ballLaunchedManualy)
  VT_SIGNAL(VTVoid, startBallCam)

  // --- Slots.
  void SlotHandlerballPrepared() { OnballPrepared(); }
  void SlotHandlerlaunchButtonPressed() { OnlaunchButtonPressed(); }
  void OnlaunchManual() { Request(false); }
  // One request done (not below 0), state 0, the time-out cancelled.
  void OnballLaunched();
  void OnlaunchAuto() { Request(true); }
  // "ballLaunchedManualy" carrying the flag.
  void OngetAutoLaunch();

  // In state 1 or 2: state 2, then "launch" (automatic) or "startBallCam".
  void OnballPrepared();
  // In state 2: "launch", "ballLaunchedManualy", the ball saver on once.
  void OnlaunchButtonPressed();

  s32 BallsInHouse() override { return CountHouse(); }
  // A: the ready ball left the ball-in sensor (handleRollBack): state 2 ->
  //    3 and the time-out restarted, other states -> 0 and it cancelled;
  //    B is then skipped.
  // B: B1 a sequence under way (state not 0), a request and a ball in the
  //    house: state 1, time-out cancelled, "launch"; else B2 no request
  //    and a ball in the ball-in sensor: state 2, time-out restarted, one
  //    request, "launch".
  // C: a ball entered the ball-in sensor (handleRollBack) outside state 1:
  //    a pending request count becomes 1, automatic, "launch".
  // D: the time-out fired (handleRollBack): restarted while a ball is in
  //    the ball-in sensor, else state 0 and cancelled.
  // E: the ball saver's frame.
  void Process(f32 dt) override;
  void Initialize() override;

  // The time-out timer; null before the first Initialize.
  Timer* GetTimeOutTimer() const { return m_timer; }

 private:
  void RestartTimer();
  void CancelTimer();

  Timer* m_timer = nullptr;
};
