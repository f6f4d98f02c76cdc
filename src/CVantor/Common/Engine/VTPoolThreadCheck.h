#pragma once
// The engine's process-wide pools (string pool, global block allocator,
// class object pools, type registry) take no locks: they rely on one thread
// at a time. While the loader thread builds a table's engine during a flow
// switch, the main thread must not create or free engine strings or pooled
// objects.
//
// Debug builds check this: the thread that builds an engine during a switch
// claims the pools (VTPoolClaim around its work), and any use of a pool by
// another thread while the claim stands stops the program. Without a claim
// nothing is checked. Release builds check nothing.
#include "rv/Types.h"

class VTPoolThreadCheck {
 public:
  // The calling thread becomes the only one allowed to use the pools.
  static void Claim();
  // Ends the claim (from any thread).
  static void Release();
  // True while a claim stands and the calling thread made it.
  static bool IsClaimedByCaller();
  static bool IsClaimed();

  // Called by every pool operation.
  static void Check() {
#ifndef NDEBUG
    CheckSlow();
#endif
  }

 private:
  static void CheckSlow();
};

// Claims the pools for the lifetime of the object.
class VTPoolClaim {
 public:
  VTPoolClaim() { VTPoolThreadCheck::Claim(); }
  ~VTPoolClaim() { VTPoolThreadCheck::Release(); }
  VTPoolClaim(const VTPoolClaim&) = delete;
  VTPoolClaim& operator=(const VTPoolClaim&) = delete;
};
