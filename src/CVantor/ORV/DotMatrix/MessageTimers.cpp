/*
 * Registers the three timer classes with their saved properties and hands each pool's clean-up to
 * the global memory manager. SimpleTimer measures against the engine clock, so its save and load
 * convert the start between absolute time and an offset.
 */
#include "DotMatrix/MessageTimers.h"

#include "Engine/VTEngine.h"
#include "Engine/VTGlobalMemoryHolderManager.h"

VT_REGISTER(EndlessTimer, "EndlessTimer") {}

VT_REGISTER(SimpleTimer, "SimpleTimer") {
  VT_PROP(Length, kVTSaved);
  VT_PROP(Start, kVTSaved);
}

VT_REGISTER(VideoTimer, "VideoTimer") { VT_PROP_AS(Anim, VTObjectPVPDotmatrixAnimation, kVTSaved); }

[[maybe_unused]] static const bool m_EndlessTimerPoolCleanup =
    VTGlobalMemoryHolderManager::Get().Register(&EndlessTimer::CleanupGlobalMemory);
[[maybe_unused]] static const bool m_SimpleTimerPoolCleanup =
    VTGlobalMemoryHolderManager::Get().Register(&SimpleTimer::CleanupGlobalMemory);
[[maybe_unused]] static const bool m_VideoTimerPoolCleanup =
    VTGlobalMemoryHolderManager::Get().Register(&VideoTimer::CleanupGlobalMemory);

f32 SimpleTimer::Now() const { return GetEngine() ? GetEngine()->GetTime() : 0.0f; }

void SimpleTimer::Save(DataBufferIOHandler& out, u32 version) {
  // No PostSave reaches a dynamic object: the offset is written and the
  // live start time put back at once.
  const f32 live = m_Start;
  m_Start = live - Now();
  VTTarget::Save(out, version);
  m_Start = live;
}

bool SimpleTimer::PostLoad() {
  // Started at 100 and saved at 103, the record holds -3; loaded at engine time 10, the start
  // becomes 7, again three seconds ago.
  m_Start += Now();
  return false;
}
