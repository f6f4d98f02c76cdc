#pragma once
// DebugLastLaunched ("DebugLastLaunched"): remembers, per table engine, the
// number of the ball launched last. The record is one process-wide map
// from engine to number, shared by every object of one engine; an entry is
// overwritten, never removed.
#include "Engine/VTEngine.h"
#include "Engine/VTMap.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class DebugLastLaunched : public VTTarget {
  VT_TARGET(DebugLastLaunched, VTTarget)
  VT_SIGNAL(s64, ball)

  // The process-wide map, made on first use.
  static VTMap<VTEngine*, s32>& GetMap();

  // The engine's entry set to 0 (added when missing).
  void Initialize() override;
  // Emits "ball" with the engine's entry (0 when it has none).
  void Onget();
  // The engine's entry := the low 32 bits of the number.
  void OnsetLast(const s64& number);

 private:
  void SetEntry(s32 value);
};
