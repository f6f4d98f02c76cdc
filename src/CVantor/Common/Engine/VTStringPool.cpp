/*
 * Hands out text memory from per-size free lists backed by a block allocator, with the heap for
 * larger requests. Allocation and freeing both derive the cell class from the size and terminator,
 * so a mismatched pair would put a cell on the wrong list or hand it to the wrong deallocator.
 */
#include "Engine/VTStringPool.h"

#include "Engine/VTGlobalMemoryHolderManager.h"
#include "Engine/VTPoolThreadCheck.h"

namespace {

char s_emptyBuffer[4] = {0, 0, 0, 0};

}  // namespace

// Registers the pool's cleanup with the global memory holder manager once,
// at program start.
bool VTStringPool::m_GMHRegistered = VTGlobalMemoryHolderManager::Get().Register(&VTStringPool::CleanupGlobalMemory);

VTStringPool::VTStringPool() : m_allocator(65536, true) {}

VTStringPool::~VTStringPool() = default;

VTStringPool& VTStringPool::Get() {
  // Never destroyed: owned strings in static objects may be freed after any
  // other static object is gone.
  static VTStringPool* instance = new VTStringPool();
  return *instance;
}

s32 VTStringPool::GetCellClass(u32 size, u32 terminator) {
  // The sum is taken in 64 bits, so a size near the 32-bit limit cannot wrap round to a small
  // cell.
  const u64 total = static_cast<u64>(size) + terminator;
  for (s32 k = 0; k < kCellClasses; ++k) {
    if (GetCellSize(k) >= total) return k;
  }
  return -1;
}

char* VTStringPool::Alloc(u32 size, u32 terminator) {
  if (size == 0) return s_emptyBuffer;
  VTPoolThreadCheck::Check();
  ++m_liveCount;
  const s32 k = GetCellClass(size, terminator);
  if (k < 0) {
    ++m_heapCount;
    return new char[static_cast<std::size_t>(size) + terminator];
  }
  Rv::DynamicArray<char*>& freeList = m_freeLists[k];
  if (!freeList.isEmpty()) {
    char* cell = freeList.last();
    freeList.remove();
    return cell;
  }
  return static_cast<char*>(m_allocator.AllocateMemory(GetCellSize(k)));
}

void VTStringPool::Free(char* p, u32 size, u32 terminator) {
  if (size == 0 || !p) return;
  VTPoolThreadCheck::Check();
  --m_liveCount;
  const s32 k = GetCellClass(size, terminator);
  if (k < 0) {
    --m_heapCount;
    delete[] p;
    return;
  }
  m_freeLists[k].add(p);
}

void VTStringPool::Shutdown() {
  // The free lists point into the allocator's blocks, so they are dropped along with them; a kept
  // entry would hand out released memory.
  for (s32 k = 0; k < kCellClasses; ++k) m_freeLists[k] = Rv::DynamicArray<char*>();
  m_allocator.Shutdown();
  m_liveCount = 0;
  m_heapCount = 0;
}

void VTStringPool::CleanupGlobalMemory() { Get().Shutdown(); }
