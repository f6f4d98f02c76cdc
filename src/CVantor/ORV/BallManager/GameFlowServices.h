#pragma once
#include "Engine/VTEngine.h"
#include "Engine/VTResourceOwner.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class CameraServices;
class NudgeServices;
class ScoreBoardServices;

// --- Game flow: what the ball manager and the game-flow objects use of the
// table engine (`VTTable`) and its playing table (`Table`, `PlayTable`),
// beside TableServices. Reached like it: GameFlowServices::Of(engine) is
// null for an engine that is not a table.
class GameFlowServices {
 public:
  static GameFlowServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<GameFlowServices>() : nullptr; }

  // The balls in play: bit n for ball n.
  virtual u32& GetBallsInPlay() = 0;
  // The game type the table was made for: the mode (0 a normal game, 1
  // and -1 the two multiplay kinds) and the number of players (1 for a
  // single player, 2 to 4 in hot seat, 1 in mode 1, 0 in mode -1).
  virtual s32 GetGameMode() = 0;
  virtual s32 GetPlayerCount() = 0;
  // The table host's multiplayer object's index for the argument (-1: its
  // own); -1 when the table has no active multiplayer object.
  virtual s32 MultiPlayerIndex(s32 player) = 0;
  // The multiplay score penalty in percent (set in the multiplay modes).
  virtual s32 GetPenaltyPercent() = 0;
  // The factor of every ball-save time: 1 unless the host sets another for
  // the game being played (0 in a competition game); stored with the
  // table's game state.
  virtual f32& GetBallSaveTimeFactor() = 0;
  // The seconds of the game being played.
  virtual f32 GetGameTime() = 0;
  // The table display's picture-in-picture layout mode.
  virtual s32 PipMode() = 0;
  // A game began: the playing table and the host are told.
  virtual void GameBegin() = 0;
  // The end of a single-player game (the score speed as a whole number)
  // and of a hot-seat game (a score of 0 for each absent player).
  virtual void GameEnd(u64 maxScore, u64 bestMinuteScore, s64 scoreSpeed, s32 flag) = 0;
  virtual void HotseatGameEnd(s32 players, u64 score0, u64 score1, u64 score2, u64 score3) = 0;

  // --- The ball manager's partners and the table runtime's game hooks.
  // The score board, the nudge manager and the camera manager are the
  // table's single objects of their kind; null when the table has none.
  virtual class ScoreBoardServices* GetScoreBoard() = 0;
  virtual class NudgeServices* GetNudgeManager() = 0;
  virtual class CameraServices* GetCameraManager() = 0;
  // The table's game modes (resource owners); entries may be null.
  virtual Rv::DynamicArray<VTResourceOwner*>& GetGameModes() = 0;
  // The table's reset followed by the ball manager's Start.
  virtual void Start() = 0;
  // The playing table's game-over flag.
  virtual bool IsGameOver() = 0;
  // In multiplay mode 1: the other side has started the game.
  virtual bool IsMultiplayGameStarted() = 0;
  // The balls left and the score shown by the playing table.
  virtual void SetNBalls(s32 balls) = 0;
  virtual void SetScorePS3(u64 score) = 0;
  // 0 to 3 select the display colours of the multiplayer sides; other
  // values change nothing.
  virtual void SetMultiDotmatrixColor(s32 index) = 0;
  // The host interface and the playing table are told the current player.
  virtual void PlayerChanged(s32 player) = 0;
  // The playing table's dot-matrix-visible flag.
  virtual void SetDotmatrixVisible(bool visible) = 0;
  // The extra balls and the balls per game the host adds for the game
  // type (0 unless set).
  virtual s32 GetExtraBallBonus() = 0;
  virtual s32 GetBallBonus() = 0;
  // The controller's motors stopped and its vibration switched off until
  // its next reset.
  virtual void StopControllerVibration() = 0;
  // Every lamp handler and light controller reset, the table-wide light
  // controller back in its base program.
  virtual void ResetAllLights() = 0;

 protected:
  ~GameFlowServices() = default;
};
