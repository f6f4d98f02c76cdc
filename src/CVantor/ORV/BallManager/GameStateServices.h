#pragma once
// The table engine (`VTTable`) as the per-player state slots and the stored
// game state use it. Reached like GameFlowServices: GameStateServices::Of
// (engine) is null for an engine that is not a table.
#include "Engine/VTEngine.h"

#include "rv/Types.h"

class GameStateServices {
 public:
  static GameStateServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<GameStateServices>() : nullptr; }

  // The table's "HotseatSaveMode" flag, which CheckUserFlag answers: a
  // save or load of one player's state is running.
  virtual void SetHotseatSaveMode(bool) = 0;
  // The version of the stored game state being read (set by the table's
  // reader before the ball manager's section); the writer writes 16.
  virtual u32 GetStoredStateVersion() = 0;
  // The table's reset: every object's Reset, the ball manager's
  // InitialReset, its "RESET".
  virtual void ResetTable() = 0;
  // The controller's motors stopped (its vibration switch stays).
  virtual void StopVibration() = 0;
  // The playing table's dot-matrix-visible flag (its setter is
  // GameFlowServices::SetDotmatrixVisible).
  virtual bool GetDotmatrixVisible() = 0;
  // The table's ball-collision vibration threshold.
  virtual f32 GetBallCollisionNudgeLimit() = 0;
  virtual void SetBallCollisionNudgeLimit(f32) = 0;

 protected:
  ~GameStateServices() = default;
};
