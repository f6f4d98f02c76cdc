#pragma once
// VTStringPool: where owned VTStr and VTUcs2 text lives. Requests of up to
// 128 bytes (text and terminator) take a cell of 16, 32, 64 or 128 bytes:
// the most recently freed cell of that class, or a new one carved from
// 64 KiB blocks. Longer requests go to the heap. Cells are recycled, never
// given back to the system until Shutdown.
//
// An 8-bit string of n bytes asks for (n, 1), a UCS-2 string of n units for
// (2n, 2): 8-bit strings of up to 15, 31, 63 and 127 bytes and UCS-2 strings
// of up to 7, 15, 31 and 63 units live in cells.
//
// One process-wide instance; not locked (see VTPoolThreadCheck.h).
#include "Engine/Shutdownable.h"
#include "Engine/VTBlockAllocator.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTStringPool : public Shutdownable {
 public:
  static constexpr s32 kCellClasses = 4;

  VTStringPool();
  ~VTStringPool() override;

  // The instance, created on first call; it lives until the program ends.
  static VTStringPool& Get();

  // size + terminator bytes; size 0 gives a static empty buffer and counts
  // nothing.
  char* Alloc(u32 size, u32 terminator);
  // Size and terminator must be those of the allocation. Nothing for size 0
  // or a null pointer.
  void Free(char* p, u32 size, u32 terminator);

  // Releases the free lists and all cell memory; both counts become 0.
  void Shutdown() override;

  // Registered once with VTGlobalMemoryHolderManager: Shutdown on the
  // instance.
  static void CleanupGlobalMemory();
  static bool m_GMHRegistered;

  // The cell class (0..3: 16, 32, 64, 128 bytes) for a request, or -1 for
  // the heap.
  static s32 GetCellClass(u32 size, u32 terminator);
  static u32 GetCellSize(s32 cellClass) { return 16u << cellClass; }

  s32 GetLiveCount() const { return m_liveCount; }
  s32 GetHeapCount() const { return m_heapCount; }
  s32 GetFreeCount(s32 cellClass) const { return m_freeLists[cellClass].count(); }
  const VTBlockAllocator& GetAllocator() const { return m_allocator; }

 private:
  VTBlockAllocator m_allocator;
  Rv::DynamicArray<char*> m_freeLists[kCellClasses];
  s32 m_liveCount = 0;
  s32 m_heapCount = 0;
};
