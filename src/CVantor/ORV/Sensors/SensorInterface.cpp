/*
 * Passes one sensor's entries and departures on to a game mode by joining and leaving the sensor's
 * listener list. The set method is the central switch; Pause, Deallocate and Continue detach and
 * reattach around it, with SavedState carrying the wanted state across a pause. Questions about
 * balls inside read the physics sets, while the bag slots change a bag shared with the sensor's
 * other interfaces.
 */
#include "Sensors/SensorInterface.h"

#include "Ball/BallNumbers.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTOwnerGate.h"

VT_REGISTER(VTSensorInterface, "SensorInterface") {
  VT_PROP(State, kVTSavedState);
  VT_PROP(SavedState, kVTSavedState);
  VT_PROP(OnEntered, kVTSaved);
  VT_PROP(OffLeaved, kVTSaved);
  VT_PROP(sensor, kVTNotSaved);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::OnsetOff);
  r.Slot("set", &Self::Onset);
  r.Slot("getInside", &Self::OngetInside);
  r.Slot("getInsideBits", &Self::OngetInsideBits);
  r.Slot("getInsideFirst", &Self::OngetInsideFirst);
  r.Slot("getSafeInsideFirst", &Self::OngetSafeInsideFirst);
  r.Slot("getBagBits", &Self::OngetBagBits);
  r.Slot("removeFromBag", &Self::OnremoveFromBag);
  r.Slot("insertToBag", &Self::OninsertToBag);
  r.Slot("isBallInside", &Self::OnisBallInside);
  VT_SIG(ballInside);
  VT_SIG(entered);
  VT_SIG(enteredList);
  VT_SIG(leaved);
  VT_SIG(leavedList);
  VT_SIG(inside);
  VT_SIG(insideBits);
  VT_SIG(nothingInside);
  VT_SIG(insideFirst);
  VT_SIG(empty);
  VT_SIG(bagBits);
}

void VTSensorInterface::set(bool on) {
  if (!Usable()) return;
  // For example, set(true) while the mode is paused and State is false stores only SavedState;
  // Continue later calls set(true) again, which then attaches and reports.
  if (!OwnerRuns(*this) || on == m_State) {
    m_SavedState = on;
    return;
  }
  // Both states change before any signal goes out, so a receiver that calls set from inside one
  // sees the new state.
  m_State = on;
  m_SavedState = on;
  if (on) {
    const bool added = m_sensor->AddListener(this);
    const u32 balls = m_sensor->Inside();
    // AddListener does not report balls already inside, so they are reported here, and only if the
    // interface was not listed before.
    if (added && m_OnEntered && balls != 0) EnteredCB(m_sensor, static_cast<s32>(balls));
  } else {
    const u32 balls = m_sensor->Inside();
    // These balls are still on the sensor, so LeftCB raises leaved and leavedList, but not empty
    // while any ball remains inside.
    if (m_OffLeaved && balls != 0) LeftCB(m_sensor, static_cast<s32>(balls));
    // Read again: a receiver of the departures may have switched the
    // interface on again.
    if (!m_State) m_sensor->RemoveListener(this);
  }
}

void VTSensorInterface::EnteredCB(VTSensor*, s32 balls) {
  // The interface can still be listed while its owner does not run; the sensor's calls are then
  // dropped, not kept for later.
  if (!Usable() || !OwnerRuns(*this)) return;
  Raise(entered);
  ForEachBall(static_cast<u32>(balls), [this](s64 n) { Raise(enteredList, n); });
}

void VTSensorInterface::LeftCB(VTSensor*, s32 balls) {
  if (!Usable() || !OwnerRuns(*this)) return;
  Raise(leaved);
  ForEachBall(static_cast<u32>(balls), [this](s64 n) { Raise(leavedList, n); });
  // Here empty follows the list of balls, whereas the sensor raises its own before the list.
  if (m_sensor->Inside() == 0) Raise(empty);
}

// --- Queries.

void VTSensorInterface::OngetInside() {
  if (!Usable() || !m_State) return;
  if (m_sensor->Inside() != 0) {
    Raise(inside);
  } else {
    Raise(nothingInside);
  }
}

void VTSensorInterface::OngetInsideBits() {
  if (!Usable() || !m_State) return;
  // Widened without sign: ball 31 gives a positive value.
  Raise(insideBits, static_cast<s64>(m_sensor->Inside()));
}

void VTSensorInterface::OngetInsideFirst() {
  if (!Usable() || !m_State) return;
  const s32 n = GetFirstBit(static_cast<s32>(m_sensor->Inside()));
  if (n >= 0) {
    Raise(insideFirst, static_cast<s64>(n));
  } else {
    Raise(nothingInside);
  }
}

void VTSensorInterface::OngetSafeInsideFirst() {
  if (!Usable()) return;
  // The ball is taken before State is tested, so a request while the interface is off uses up a
  // ball without an answer.
  const s32 n = m_sensor->TakeFirstFromBag();
  if (!m_State) return;
  if (n >= 0) {
    Raise(insideFirst, static_cast<s64>(n));
  } else {
    Raise(nothingInside);
  }
}

void VTSensorInterface::OngetBagBits() {
  if (!Usable()) return;
  // Widened with its sign: ball 31 makes the value negative.
  Raise(bagBits, static_cast<s64>(static_cast<s32>(m_sensor->GetBagBits())));
}

void VTSensorInterface::OnremoveFromBag(const s64& ball) {
  if (!Usable()) return;
  m_sensor->SetBagBits(m_sensor->GetBagBits() | BallBit(ball));
}

void VTSensorInterface::OninsertToBag(const s64& ball) {
  if (!Usable()) return;
  m_sensor->SetBagBits(m_sensor->GetBagBits() & ~BallBit(ball));
}

void VTSensorInterface::OnisBallInside(const s64& ball) {
  if (!Usable() || !m_State) return;
  Raise(ballInside, (m_sensor->Inside() & BallBit(ball)) != 0);
}

// --- The game mode's protocol.

void VTSensorInterface::Pause(bool) {
  if (!Usable()) return;
  // State itself stays as it was, which is how Continue recognises an interface that is on but
  // detached. Pause has to come before Deallocate, which clears State: in the other order false
  // would be saved.
  m_SavedState = m_State;
  m_sensor->RemoveListener(this);
}

void VTSensorInterface::Deallocate(VTResource*) {
  if (!Usable()) return;
  m_sensor->RemoveListener(this);
  // SavedState is kept. If it is true, Continue finds a change of state and reports the balls
  // inside again.
  m_State = false;
}

void VTSensorInterface::Continue() {
  if (!Usable()) return;
  // A pause that kept the resources left the interface on but detached:
  // it listens again (the switch below then finds it on).
  if (m_State) m_sensor->AddListener(this);
  set(m_SavedState);
}

// --- Life cycle.

void VTSensorInterface::Initialize() {
  m_State = false;
  m_SavedState = false;
  // Reported once here because the slots and callbacks return silently.
  if (!m_sensor) log_sensors.write(Rv::logError, "SensorInterface %n: no sensor", m_name);
  if (!GetCachedOwner()) log_sensors.write(Rv::logError, "SensorInterface %n: no game mode (Owner)", m_name);
}

void VTSensorInterface::Reset() {
  m_State = false;
  ResetProcess();
}
