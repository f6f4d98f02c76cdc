/*
 * Hands out interface ids 0 to 7 from one counter.
 */
#include "Engine/Interface.h"

#include "rv/Unreachable.h"

s32 InterfaceBase::GetNextInterfaceID() {
  static s32 next = 0;
  if (next >= kMaxInterfaces) Rv::unreachable("more than 8 run-time interface types");
  return next++;
}
