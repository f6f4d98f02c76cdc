/*
 * Recognises a ball that passes two sensors in order within a time limit. The switch and the game
 * mode's calls decide when the ramp listens to its sensors, and EnteredCB does the timing for each
 * ball and raises the signals. Listen and Detach use head and tail unchecked, so their callers
 * test Usable first.
 */
#include "Sensors/Ramp.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTOwnerGate.h"

VT_REGISTER(Ramp, "Ramp") {
  VT_PROP_AS(EnteredTimes, VTFloatArrayPVP, kVTSavedState);
  VT_PROP(State, kVTSavedState);
  VT_PROP(head, kVTNotSaved);
  VT_PROP(tail, kVTNotSaved);
  VT_PROP(off, kVTNotSaved);
  VT_PROP(threshold, kVTNotSaved);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::OnsetOff);
  r.Slot("set", &Self::Onset);
  r.Slot("Reset", &Self::OnReset);
  VT_SIG(hit);
  VT_SIG(hitWithBall);
}

void Ramp::Listen() {
  m_head->AddListener(this);
  m_tail->AddListener(this);
  if (m_off) m_off->AddListener(this);
}

void Ramp::Detach() {
  m_head->RemoveListener(this);
  m_tail->RemoveListener(this);
  if (m_off) m_off->RemoveListener(this);
}

void Ramp::set(bool on) {
  if (!Usable()) return;
  m_State = on;
  if (!OwnerRuns(*this)) return;
  if (on) {
    Listen();
  } else {
    Detach();
  }
}

void Ramp::EnteredCB(VTSensor* sensor, s32 balls) {
  if (!Usable() || !OwnerRuns(*this)) return;
  // Bit i stands for ball i, so 5 means balls 0 and 2 entered together. Unsigned, so that bit 31
  // is tested like the others.
  const u32 set = static_cast<u32>(balls);
  const f32 now = m_engine->GetTime();
  for (s32 i = 0; i < 32; ++i) {
    if (!(set & (1u << i))) continue;
    // A ball seen for the first time has no pending passage. (The list is
    // looked at again for every ball: a receiver of the signals may have
    // replaced it.)
    while (m_EnteredTimes.count() <= i) m_EnteredTimes.add(kNoPassage);
    if (sensor == m_head) {
      m_EnteredTimes[i] = now;
    } else if (sensor == m_tail) {
      // With a head entry at 10.0 and a threshold of 3, a tail entry at 12.9 counts and one at
      // 13.0 does not. Without a pending passage the difference is enormous, so no separate test
      // is needed.
      if (now - m_EnteredTimes[i] < m_threshold) {
        // Cleared before the signals, so that a receiver already sees the passage as finished.
        m_EnteredTimes[i] = kNoPassage;
        Raise(hit);
        Raise(hitWithBall, static_cast<s64>(i));
      }
    } else if (sensor == m_off) {
      m_EnteredTimes[i] = kNoPassage;
    }
  }
}

// --- The game mode's protocol.

void Ramp::Pause(bool) {
  if (!Usable()) return;
  Detach();
}

void Ramp::Continue() {
  if (!Usable()) return;
  set(m_State);
}

void Ramp::Deallocate(VTResource* resource) {
  if (!Usable() || !resource) return;
  TableServices* table = TableServices::Of(m_engine);
  // Without a table the version counts as 1, and the ramp stays attached.
  const s32 version = table ? table->GetEngineVersion() : 1;
  if (version < kDetachingVersion) return;
  if (VTSensor* sensor = dynamic_cast<VTSensor*>(resource)) sensor->RemoveListener(this);
}

// --- Life cycle.

void Ramp::Initialize() {
  m_EnteredTimes.reserve(kReserved);
  if (!m_head) log_sensors.write(Rv::logError, "Ramp %n: no head sensor", m_name);
  if (!m_tail) log_sensors.write(Rv::logError, "Ramp %n: no tail sensor", m_name);
  if (!GetCachedOwner()) log_sensors.write(Rv::logError, "Ramp %n: no game mode (Owner)", m_name);
  Reset();
}

void Ramp::Reset() {
  m_State = false;
  for (s32 i = 0; i < m_EnteredTimes.count(); ++i) m_EnteredTimes[i] = kNoPassage;
  ResetProcess();
}
