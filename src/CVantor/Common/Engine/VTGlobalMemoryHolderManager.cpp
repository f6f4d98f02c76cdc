/*
 * Keeps cleanup functions in one heap object made by the first Get, so static initializers may
 * register in whatever order they run.
 */
#include "Engine/VTGlobalMemoryHolderManager.h"

#include "rv/Unreachable.h"

namespace {
VTGlobalMemoryHolderManager* s_instance = nullptr;
}  // namespace

VTGlobalMemoryHolderManager& VTGlobalMemoryHolderManager::Get() {
  if (!s_instance) s_instance = new VTGlobalMemoryHolderManager();
  return *s_instance;
}

bool VTGlobalMemoryHolderManager::Register(Cleanup cleanup) {
  if (m_count >= kCapacity) Rv::unreachable("more than 64 global memory cleanups");
  m_cleanups[m_count++] = cleanup;
  return true;
}

void VTGlobalMemoryHolderManager::RunCleanups() {
  for (s32 i = 0; i < m_count; ++i) m_cleanups[i]();
}

void VTGlobalMemoryHolderManager::Shutdown() {
  // Cleared before the delete, so that a later Get doesn't return freed memory.
  if (s_instance == this) s_instance = nullptr;
  delete this;
}
