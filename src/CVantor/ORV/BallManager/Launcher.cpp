/*
 * Takes a ball from the ball house to its launch with a state machine driven by slots and by the
 * per-frame Process. The request slots only raise a count and set the automatic flag; Process
 * compares count, state and sensor masks and raises the signals that move the ball.
 * PlungerLauncher relies on the table's reports to advance, while Launcher also reads the lane
 * sensor and a timer. Initialize has to come first, since it finds the ball saver and clears the
 * count and state.
 */
#include "BallManager/Launcher.h"
#include "BallManager/LoadRefusal.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTSignalRef.h"
#include "Logic/Timer.h"

#include "rv/PureString.h"

#include <bit>

VT_REGISTER(LauncherBase, "LauncherBase") {
  VT_PROP(AutoLaunch, kVTSaved);
  VT_PROP(launchReq, kVTSaved);
  VT_PROP_AS(LaunchSequenceInitiated, VTIntEnumPVP<PLLaunchSequenceState>, kVTSaved);
  VT_PROP(ballHouse, kVTSaved);
}

VT_REGISTER(PlungerLauncher, "PlungerLauncher") {
  r.Slot("ballPrepared", &Self::OnballPrepared);
  r.Slot("launchManual", &Self::OnlaunchManual);
  r.Slot("ballLaunched", &Self::SlotHandlerballLaunched);
  r.Slot("launchAuto", &Self::OnlaunchAuto);
  r.Slot("getAutoLaunch", &Self::OngetAutoLaunch);
  VT_SIG(prepareBall);
  r.Signal(Self::autoLaunchAnswer, "AutoLaunch");
  VT_SIG(autoLaunchNeed);
  VT_SIG(maunualLaunchNeed);
}

VT_REGISTER(PlungerLauncer_preNG, "PlungerLauncer_preNG") { VT_SIG(startBallSaverAfterLaunch); }

VT_REGISTER(Launcher, "Launcher") {
  VT_PROP(handleRollBack, kVTSaved);
  VT_PROP(launchTimeOut, kVTSaved);
  VT_PROP(ballin_sensor, kVTSaved);
  r.Slot("ballPrepared", &Self::SlotHandlerballPrepared);
  r.Slot("launchButtonPressed", &Self::SlotHandlerlaunchButtonPressed);
  r.Slot("launchManual", &Self::OnlaunchManual);
  r.Slot("ballLaunched", &Self::OnballLaunched);
  r.Slot("launchAuto", &Self::OnlaunchAuto);
  r.Slot("getAutoLaunch", &Self::OngetAutoLaunch);
  VT_SIG(launch);
  VT_SIG(ballLaunchedManualy);
  VT_SIG(startBallCam);
}

// --- LauncherBase.

void LauncherBase::Request(bool automatic) {
  // At the limit the count stays at 5, yet the flag is still replaced: the latest request decides
  // between manual and automatic for the launches still pending.
  if (m_launchReq < kMaxRequests) ++m_launchReq;
  m_AutoLaunch = automatic;
}

// Inside() is a mask with one bit per ball, so 0b1011 counts as 3 balls.
s32 LauncherBase::CountHouse() const { return m_ballHouse ? std::popcount(m_ballHouse->Inside()) : 0; }

void LauncherBase::FindPartners() {
  // A missing partner is refused only before the object is marked initialized. Later resets go on
  // without it, so the other methods test both pointers for null.
  const bool loading = !(GetInitFlags() & kInitialized);
  if (loading && !m_ballHouse) RefuseObject(*this, "names no \"ballHouse\" sensor");
  m_ballSaver = static_cast<BallSaverBase*>(m_engine->GetTypeManager().GetSingleton(Rv::PureString("BallSaverBase")));
  if (loading && !m_ballSaver) RefuseObject(*this, "the table has no ball saver");
}

void LauncherBase::StartSaverOnce() {
  if (m_ballSaver) m_ballSaver->SaveBallOnce(*m_ballSaver->GetdefaultTime());
}

// --- PlungerLauncher.

void PlungerLauncher::Initialize() {
  m_AutoLaunch = false;
  m_launchReq = 0;
  SetState(0);
  FindPartners();
}

void PlungerLauncher::OnballPrepared() {
  if (State() == 1 || State() == 2) SetState(2);
}

void PlungerLauncher::OnballLaunched() {
  if (m_launchReq > 0) --m_launchReq;
  SetState(0);
  if (!m_AutoLaunch) PostManualLaunch();
}

void PlungerLauncher::Process(f32 dt) {
  // Only state 0 calls a ball, so with two requests pending the second waits until OnballLaunched
  // has brought the state back to 0.
  if (State() == 0 && m_launchReq >= 1 && m_ballHouse && m_ballHouse->Inside() != 0) {
    SetState(1);
    Raise(prepareBall);
  }
  if (m_ballSaver) m_ballSaver->Process(dt);
}

// --- PlungerLauncer_preNG.

void PlungerLauncer_preNG::OnballLaunched() {
  // Decrementing before the test separates the cases: 1 becomes 0 and a manual launch raises its
  // signal, while 0 becomes -1, is put back to 0 and raises nothing.
  --m_launchReq;
  if (m_launchReq < 0) {
    m_launchReq = 0;
  } else if (!m_AutoLaunch) {
    PostManualLaunch();
  }
  SetState(0);
}

// --- Launcher.

void Launcher::Initialize() {
  if (!m_timer) {
    if (!(GetInitFlags() & kInitialized) && !m_ballin_sensor) RefuseObject(*this, "names no \"ballin_sensor\"");
    m_timer = AddPrivateTimer(m_engine, Rv::PureString("%n._Timer"), m_name);
    if (!m_timer) RefuseObject(*this, "the engine has no room for its time-out timer");
  } else {
    // Every later Initialize (each table reset) reuses the timer, idle.
    m_timer->Oncancel();
  }
  m_AutoLaunch = false;
  m_launchReq = 0;
  SetState(0);
  FindPartners();
}

void Launcher::RestartTimer() {
  if (m_timer) m_timer->OnsetAlarmDelta(m_launchTimeOut);
}

void Launcher::CancelTimer() {
  if (m_timer) m_timer->Oncancel();
}

void Launcher::OnballLaunched() {
  if (m_launchReq > 0) --m_launchReq;
  SetState(0);
  CancelTimer();
}

void Launcher::OngetAutoLaunch() {
  const bool automatic = m_AutoLaunch;
  VTRaiseCarrying(*this, ballLaunchedManualy, automatic);
}

void Launcher::OnballPrepared() {
  if (State() != 1 && State() != 2) return;
  SetState(2);
  if (m_AutoLaunch) {
    Raise(launch);
  } else {
    Raise(startBallCam);
  }
}

void Launcher::OnlaunchButtonPressed() {
  if (State() != 2) return;
  Raise(launch);
  Raise(ballLaunchedManualy);
  StartSaverOnce();
}

void Launcher::Process(f32 dt) {
  const u32 left = m_ballin_sensor ? m_ballin_sensor->Left() : 0u;
  const u32 entered = m_ballin_sensor ? m_ballin_sensor->Entered() : 0u;
  const u32 house = m_ballHouse ? m_ballHouse->Inside() : 0u;
  // A: the ball left the lane.
  if (left != 0 && m_handleRollBack) {
    if (State() == 2) {
      SetState(3);
      RestartTimer();
    } else {
      SetState(0);
      CancelTimer();
    }
  } else if (State() != 0 && m_launchReq >= 1 && house != 0) {
    // B1: the next ball called out of the house.
    SetState(1);
    CancelTimer();
    Raise(launch);
  } else if (m_launchReq == 0 && m_ballin_sensor && m_ballin_sensor->Inside() != 0) {
    // B2: a ball in the lane that nobody asked for.
    SetState(2);
    RestartTimer();
    // The count of 1 stops this branch from matching again next frame while the ball still lies in
    // the lane; OnballLaunched takes it back to 0.
    m_launchReq = 1;
    Raise(launch);
  }
  // C: a ball (back) in the lane.
  if (entered != 0 && m_handleRollBack && State() != 1) {
    // Three pending requests shrink to 1 here, while 0 stays 0. B1 leaves state 1, so this step is
    // skipped in the frame that calls a ball from the house.
    if (m_launchReq >= 1) m_launchReq = 1;
    m_AutoLaunch = true;
    Raise(launch);
  }
  // D: the time-out.
  if (m_timer && m_timer->IsAlarmed() && m_handleRollBack) {
    // A ball still lying in the lane is watched for another launchTimeOut. An empty lane ends the
    // sequence but leaves the request count as it is.
    if (m_ballin_sensor && m_ballin_sensor->Inside() != 0) {
      RestartTimer();
    } else {
      SetState(0);
      CancelTimer();
    }
  }
  // E.
  if (m_ballSaver) m_ballSaver->Process(dt);
}
