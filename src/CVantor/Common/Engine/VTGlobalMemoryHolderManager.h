#pragma once
// VTGlobalMemoryHolderManager: a table of up to 64 cleanup functions of
// classes that hold process-wide memory (the string pool registers
// VTStringPool::CleanupGlobalMemory at program start). Nothing runs them on
// its own; RunCleanups does, for a program that wants to release that
// memory (after which every owned engine string is invalid).
#include "Engine/Shutdownable.h"

#include "rv/Types.h"

class VTGlobalMemoryHolderManager : public Shutdownable {
 public:
  using Cleanup = void (*)();
  static constexpr s32 kCapacity = 64;

  // The instance, created on first use.
  static VTGlobalMemoryHolderManager& Get();

  // Appends a cleanup function; more than 64 stop the program. Returns true
  // (for use in static initializers).
  bool Register(Cleanup cleanup);

  // Calls the cleanup functions in registration order.
  void RunCleanups();

  // Destroys the instance (the next Get makes a new, empty one).
  void Shutdown() override;

  s32 GetCount() const { return m_count; }
  Cleanup GetCleanup(s32 i) const { return m_cleanups[i]; }

 private:
  VTGlobalMemoryHolderManager() = default;
  ~VTGlobalMemoryHolderManager() override = default;

  Cleanup m_cleanups[kCapacity] = {};
  s32 m_count = 0;
};
