#pragma once
// StartSignal ("StartSignal"): the signal "Start" (void) that the ball
// manager raises on every StartSignal object of the table when a game
// starts, one object after the other in the order the engine lists them
// (VTTypeManager::GetIterator("StartSignal")), before the players' starting
// state is taken. No slot, no state.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

class StartSignal : public VTTarget {
  VT_TARGET(StartSignal, VTTarget)
  VT_SIGNAL(VTVoid, Start)

  // Raises "Start" (for the ball manager).
  void Fire() { Raise(Start); }
};
