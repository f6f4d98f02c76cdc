/*
 * Measures seconds as the engine time minus a stored start, so it needs no work per frame. A save
 * writes the elapsed time instead of the start, and a load works a new start back from the engine
 * time it finds.
 */
#include "Logic/Stopper.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTMemStat.h"

#include <cmath>

VT_REGISTER(Stopper, "Stopper") {
  VT_PROP(Paused, kVTSavedState);
  r.Slot("start", &Self::Onstart);
  r.Slot("getTime", &Self::OngetTime);
  VT_SIG(time);
}

f32 Stopper::Now() const { return m_engine ? m_engine->GetTime() : 0.0f; }

void Stopper::Onstart() {
  m_start = Now();
  m_started = m_start > 0.0f;
}

f32 Stopper::GetTime() const {
  if (m_Paused > 0.0f) return m_Paused;
  if (m_started) return Now() - m_start;
  return 0.0f;
}

void Stopper::OngetTime() { Raise(time, GetTime()); }

void Stopper::Initialize() {
  m_start = 0.0f;
  m_started = false;
}

void Stopper::Reset() {
  m_Paused = 0.0f;
  m_start = 0.0f;
  m_started = false;
}

void Stopper::Save(DataBufferIOHandler& out, u32 version) {
  VTTarget::Save(out, version);
  // The elapsed time goes with the properties, in the versions and saves
  // that carry them.
  if (GetSerializableProprtyNum(version) == 0) return;
  out.Write_float(m_started ? Now() - m_start : -1.0f);
}

void Stopper::Load(DataBufferIOHandler& in, u32 version) {
  VTTarget::Load(in, version);
  // The same test as in Save, since reading a float that was not written would shift everything
  // after it.
  if (GetSerializableProprtyNum(version) == 0) return;
  const f32 elapsed = in.Read_float();
  // The -1 of a stopwatch not started fails here, as does a value that is not finite.
  m_started = std::isfinite(elapsed) && elapsed >= 0.0f;
  // The start may be negative: 12 seconds loaded at engine time 5 give -7, and 5 - (-7) is 12
  // again.
  m_start = m_started ? Now() - elapsed : 0.0f;
}

void Stopper::GetMemStats(VTMemStat& stat, u32 version) {
  VTTarget::GetMemStats(stat, version);
  if (!m_desc || GetSerializableProprtyNum(version) == 0) return;
  stat.GetOrAddChild(m_desc->name)->GetOrAddChild(Rv::PureString("(elapsed time)"))->Count(4);
}
