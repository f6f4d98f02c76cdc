#include "Engine/VTPoolThreadCheck.h"

#include "rv/Unreachable.h"

#include <atomic>
#include <cstdint>

namespace {

// The claiming thread, named by the address of a thread-local byte (unique
// among the threads alive); 0 when nothing is claimed.
std::atomic<std::uintptr_t> s_owner{0};
thread_local char t_marker = 0;

std::uintptr_t callerId() { return reinterpret_cast<std::uintptr_t>(&t_marker); }

}  // namespace

void VTPoolThreadCheck::Claim() { s_owner.store(callerId(), std::memory_order_release); }

void VTPoolThreadCheck::Release() { s_owner.store(0, std::memory_order_release); }

bool VTPoolThreadCheck::IsClaimed() { return s_owner.load(std::memory_order_acquire) != 0; }

bool VTPoolThreadCheck::IsClaimedByCaller() { return s_owner.load(std::memory_order_acquire) == callerId(); }

void VTPoolThreadCheck::CheckSlow() {
  const std::uintptr_t owner = s_owner.load(std::memory_order_acquire);
  if (owner != 0 && owner != callerId()) {
    Rv::unreachable("engine pools used by a second thread while the loader thread holds them");
  }
}
