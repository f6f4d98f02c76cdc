#pragma once
// The score-text, hot-seat and stored-state tests' table: a game-flow
// table that is also the table engine of the per-player state slots
// (GameStateServices), read from a small skeleton with a ball manager "bm",
// its devices, a score board object "board" (saved with the state), a
// display interface "dmi" and a score display setup "setup" over the
// templates "points", "players", "balls", "speed" and "best". The host
// interface answers "pLayer", "BALL", "ScoreSpd" and "Best1Min" with
// English and localized texts of its own.
#include "BallManager/BallManager.h"
#include "BallManager/ScoreBoardServices.h"

#include "GameCalls.h"

#include "support/HostStubs.h"
#include "support/ScoreTextDoubles.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"
#include "support/TableServiceDefaults.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hotseat {

using Strings = std::vector<std::string>;

class HotSeatTable : public rvtest::GameTable, public rvtest::GameStateDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  void SetHotseatSaveMode(bool on) override;
  u32 GetStoredStateVersion() override { return storedVersion; }
  void ResetTable() override;
  void StopVibration() override { calls.push_back("stopMotors"); }
  bool GetDotmatrixVisible() override { return dotmatrixVisible; }
  f32 GetBallCollisionNudgeLimit() override { return nudgeLimit; }
  void SetBallCollisionNudgeLimit(f32 limit) override { nudgeLimit = limit; }
  ScoreBoardServices* GetScoreBoard() override { return board ? board : GameTable::GetScoreBoard(); }

  u32 storedVersion = 16;
  f32 nudgeLimit = 0.0f;
  rvtest::ScoreBoardDouble* board = nullptr;
  // The flag's changes, as "hotseat=0/1".
  bool logHotseat = false;
  std::function<void()> onResetTable;
};

// Skeleton lines of the usual table; extra lines follow. Without the
// display the table has no "dmi" and no setup in force. The saver and the
// launcher may be of other classes ("BallSaverNG", "Launcher").
std::string table(const std::string& lines = std::string(), bool display = true,
                  const std::string& saver = "BallSaver", const std::string& launcher = "PlungerLauncher");

struct Game : balltest::GameCalls<Game> {
  explicit Game(const std::string& skeleton = table(), const std::function<void(Game&)>& before = nullptr);

  // The first frame starts the table; then a game of that many players.
  void startGame(s64 players);
  // The current ball is lost and its end sequence is over; the next frame
  // changes the turn.
  void loseBall();
  std::string text(const char* label) { return dmi ? dmi->Text(label) : "<no display>"; }
  // The table's state as the next turn change would find it: the engine's
  // save (without hash) and the slots.
  std::string snapshot();

  rvtest::TestHostInterface host;
  std::unique_ptr<rvtest::ScopedHostInterface> hostScope;
  HotSeatTable t;
  BallManager* bm = nullptr;
  rvtest::ScoreBoardDouble* board = nullptr;
  rvtest::TextDisplayDouble* dmi = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
  Strings display;  // the display interface's log
};

}  // namespace hotseat
