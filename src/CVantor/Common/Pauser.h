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
#include "VTRegistration.h"
#include "VTResourceOwner.h"
#include "VTTarget.h"

// "Pauser": Game pauses Pause.
class Pauser : public VTTarget {
  VT_TARGET(Pauser, VTTarget)

  void Initialize() override;

  VTResourceOwnerBase** GetGame() { return &m_game; }
  void SetGame(VTResourceOwnerBase* const& value) { m_game = value; }
  VTResourceOwnerBase** GetPause() { return &m_pause; }
  void SetPause(VTResourceOwnerBase* const& value) { m_pause = value; }

 private:
  VTResourceOwnerBase* m_game = nullptr;
  VTResourceOwnerBase* m_pause = nullptr;
};

// "PauserX": Game pauses the modes in Pause1 .. Pause<n>, in that order.
class PauserX : public VTTarget {
  VT_TARGET(PauserX, VTTarget)
  static constexpr s32 kMaxPaused = 16;

  void Initialize() override;

  VTResourceOwnerBase** GetGame() { return &m_game; }
  void SetGame(VTResourceOwnerBase* const& value) { m_game = value; }
  // Slots 1 to 16.
  VTResourceOwnerBase** GetPause(int k) { return &m_pause[k - 1]; }
  void SetPause(int k, VTResourceOwnerBase* const& value) { m_pause[k - 1] = value; }

 private:
  VTResourceOwnerBase* m_game = nullptr;
  VTResourceOwnerBase* m_pause[kMaxPaused] = {};
};
