#pragma once
// What a headless run reads of the table being played and does to it: the
// table libraries sit above the shell, so they put an implementation in
// place (setHeadlessTable) and the headless loop reaches the table through
// it. Without one a headless run has no table to report on.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Game {

struct TableReport {
  static constexpr s32 kMaxPlayers = 4;
  static constexpr s32 kMaxBalls = 32;
  struct Ball {
    f32 x = 0;
    f32 y = 0;
    f32 z = 0;
  };
  bool gameRunning = false;
  bool gameEnded = false;
  // The frames the table has run (those it was held or counted down in
  // not counted).
  u32 runFrames = 0;
  // The best player's score.
  u64 score = 0;
  // The ball manager's players, current player and balls left to play.
  s32 players = 0;
  s32 player = 0;
  s32 ballsLeft = 0;
  u64 playerScores[kMaxPlayers] = {};
  // The table's balls, in ball-number order.
  s32 balls = 0;
  Ball ball[kMaxBalls];
  // The game ends the engine reported, and the last one: its game mode (1
  // single, 2 hot seat), players and each player's score.
  s32 gameEnds = 0;
  s32 endMode = 0;
  s32 endPlayers = 0;
  u64 endScores[kMaxPlayers] = {};
};

class HeadlessTable {
 public:
  virtual ~HeadlessTable() = default;
  // Whether a table has loaded and runs its frames.
  virtual bool ready() = 0;
  virtual void report(TableReport& out) = 0;
  // The table's stored game state (with the engine's schema digest in
  // front when asked); false when there is no table or it does not fit.
  virtual bool storedState(bool withDigest, Rv::DynamicArray<u8>& out) = 0;
  // Restores a stored state with its digest; false when the table refuses
  // it. displayStored: the table's stream holds the display's state (a
  // state written before it did leaves the display as the reset made it);
  // competitionStored: it holds the friend competitions' record (one
  // written before it did leaves nothing beaten).
  virtual bool restore(const u8* data, u32 length, bool displayStored, bool competitionStored) = 0;
  // Whether the host holds the table still (the countdown after a restore,
  // a pause): its frames step nothing.
  virtual bool holding() = 0;
};

// The implementation in use (not owned; null: none).
void setHeadlessTable(HeadlessTable* table);
HeadlessTable* headlessTable();

}  // namespace Game
