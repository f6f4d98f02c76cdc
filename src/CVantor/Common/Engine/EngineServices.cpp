/*
 * Hands out service keys from 0 to kCapacity - 1, distinct even across threads.
 */
#include "Engine/EngineServices.h"

#include "rv/Unreachable.h"

#include <atomic>

u32 EngineServices::NextKey() {
  static std::atomic<u32> next{0};
  const u32 key = next.fetch_add(1);
  if (key >= kCapacity) Rv::unreachable("more engine service types than EngineServices::kCapacity");
  return key;
}
