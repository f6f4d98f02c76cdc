#pragma once
// Counts the heap allocations of the whole test binary while armed: the
// binary's global operator new and delete are replaced (by linking
// AllocationCounter.cpp, which any use of this header does) with versions
// that count and then use malloc and free.
//
//   rvtest::AllocationCounter counter;  // armed, at 0
//   scene.step(0.016f);
//   EXPECT_EQ(counter.stop(), 0);
#include "rv/Types.h"

namespace rvtest {

class AllocationCounter {
 public:
  enum Scope { kAllThreads, kThisThread };
  // Arms the counter at 0. Counters do not nest. With kThisThread only the
  // allocations of the arming thread count (a test whose peer runs on a
  // thread of the same process, as the stand-in servers do).
  explicit AllocationCounter(Scope scope = kAllThreads);
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since arming.
  s64 count() const;
  // Disarms and returns the count.
  s64 stop();
};

// Array blocks (new[]) allocated and not yet freed in this process, counted
// whether or not a counter is armed: a difference across an operation shows
// storage it left behind.
s64 liveArrayBlocks();
// Every block of operator new (arrays included) not yet freed, counted in
// the same way.
s64 liveBlocks();

}  // namespace rvtest
