/*
 * Replaces the global operator new and delete with versions that count and then use malloc,
 * aligned_alloc and free. Two live counts follow each block at all times, while the allocation
 * count moves only when an AllocationCounter is armed. The counter and the operators share nothing
 * but the atomics below and one thread-local flag, so arming a second counter would reset the
 * first.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<s64> g_allocations{0};
std::atomic<s64> g_liveArrays{0};
std::atomic<s64> g_liveBlocks{0};
std::atomic<bool> g_thisThreadOnly{false};
// Set only on the thread that arms, so counts() can tell that thread from the others.
thread_local bool t_arming = false;

void* countArray(void* p) {
  if (p) g_liveArrays.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void release(void* p) {
  if (!p) return;
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

// Arrays are in both live counts, so freeing one lowers the array count here and the block count
// in release.
void freeArray(void* p) {
  if (!p) return;
  g_liveArrays.fetch_sub(1, std::memory_order_relaxed);
  release(p);
}

void* counted(void* p) {
  if (p) g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}

bool counts() {
  return g_armed.load(std::memory_order_relaxed) && (t_arming || !g_thisThreadOnly.load(std::memory_order_relaxed));
}

void* allocate(std::size_t size) {
  if (counts()) g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which operator new would take for exhausted memory and throw.
  return counted(std::malloc(size ? size : 1));
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (counts()) g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment: 20 bytes at alignment 16 become 32.
  const std::size_t rounded = (size + a - 1) / a * a;
  return counted(std::aligned_alloc(a, rounded ? rounded : a));
}

}  // namespace

namespace rvtest {

// Arming comes last, so the count and the scope are set before anything is counted.
AllocationCounter::AllocationCounter(Scope scope) {
  g_allocations.store(0);
  t_arming = true;
  g_thisThreadOnly.store(scope == kThisThread);
  g_armed.store(true);
}

AllocationCounter::~AllocationCounter() {
  g_armed.store(false);
  t_arming = false;
}

s64 AllocationCounter::count() const { return g_allocations.load(); }

s64 liveArrayBlocks() { return g_liveArrays.load(); }

s64 liveBlocks() { return g_liveBlocks.load(); }

s64 AllocationCounter::stop() {
  g_armed.store(false);
  // Cleared on the calling thread, so stop and the destructor belong on the thread that armed.
  t_arming = false;
  return g_allocations.load();
}

}  // namespace rvtest

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = countArray(allocate(size))) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return countArray(allocate(size));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = countArray(allocateAligned(size, alignment))) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { freeArray(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { freeArray(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeArray(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeArray(p); }
