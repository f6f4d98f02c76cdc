#pragma once
// Stopper ("Stopper"): a stopwatch over the engine time. "start" takes the
// time; "getTime" raises "time" with "Paused" while that is above 0, else
// the seconds since the start, else (never started, or started at engine
// time 0) 0.
//
// The start time is no property. So that a loaded game goes on measuring
// from where it was saved, the saved record carries the elapsed seconds
// after the properties (a negative number when not started), and a load
// takes the start back as now - elapsed.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class DataBufferIOHandler;
class VTMemStat;

class Stopper : public VTTarget {
  VT_TARGET(Stopper, VTTarget)
  // Reported by "getTime" instead of the measured time while above 0.
  VT_FIELD(f32, Paused, 0.0f)
  VT_SIGNAL(f32, time)

  // Start time := now (a start at 0 counts as not started).
  void Onstart();
  void OngetTime();
  // What "getTime" reports.
  f32 GetTime() const;

  void Initialize() override;
  // "Paused" := 0, not started.
  void Reset() override;
  void Save(DataBufferIOHandler& out, u32 version) override;
  void Load(DataBufferIOHandler& in, u32 version) override;
  // The properties' statistics, and the elapsed time's 4 bytes.
  void GetMemStats(VTMemStat& stat, u32 version) override;

 private:
  f32 Now() const;

  f32 m_start = 0.0f;
  bool m_started = false;
};
