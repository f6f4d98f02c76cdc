#pragma once
// Pausers: relations declared in the skeleton between game modes that share
// no resource. While the mode "Game" holds its resources, the modes it is
// told to pause are paused and cannot start; when it releases them they may
// continue (VTResourceOwner.h). A pauser registers its relations once, at
// initialization (RegisterPause on Game, which does nothing unless Game is a
// "ResourceOwner"), and is inert afterwards. Priorities play no part: Game
// may pause a more important mode. The same relation registered twice
// counts once.
//
// "PauserX<n>" pauses up to n modes, Pause1 .. Pause<n>; n is at most 16
// (larger sizes in a class name are cut down to 16).
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTTarget.h"

// "Pauser": Game pauses Pause.
class Pauser : public VTTarget {
  VT_TARGET(Pauser, VTTarget)
  VT_FIELD(VTResourceOwnerBase*, Game)
  VT_FIELD(VTResourceOwnerBase*, Pause)

  void Initialize() override;
};

// "PauserX": Game pauses the modes in Pause1 .. Pause<n> (positions 0 to
// n - 1 of the field), in that order.
class PauserX : public VTTarget {
  VT_TARGET(PauserX, VTTarget)
  static constexpr s32 kMaxPaused = 16;

  VT_FIELD(VTResourceOwnerBase*, Game)
  VT_FIELDS(VTResourceOwnerBase*, Pause, kMaxPaused)

  void Initialize() override;
};
