#pragma once
// The engine tests raise signals by their index and an untyped value, as
// the engine itself does (VTTarget::RaiseSignal is the engine's own).
#include "Engine/VTTarget.h"

#include "rv/Types.h"

struct VTTargetTestAccess {
  static void Raise(VTTarget& object, u32 signal, const void* value) { object.RaiseSignal(signal, value); }
};
