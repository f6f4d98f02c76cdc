#pragma once
// What the in-game texts and the meta-game info layer read of a table
// being played (index 0 the first table, 1 the second one): its engine's
// score, players and display flag, its host's game-in-progress flag,
// score, dot-matrix size and catalogue id, and the table's live
// competition counter.
//
// playedTableInfo(i) answers over the engine that QOMGui::playedTable(i)
// names (QOMPlayedTables.h), or over the one set here in its place (tests'
// own); the counter is the one the host's environment shows
// (Table::ScoreCounterView);
// with no engine every answer is the empty one (score 0, no players, no
// game, display size 0, id -1, no counter).
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class VTTable;

// The table's competition counter as the in-game texts read it.
struct sPlayedCompetition {
  s32 m_Update = -1;   // grows with every change of the text
  s64 m_Score = 0;     // the player's score it was built for
  s64 m_Target = 0;    // the score to beat
  Rv::PureUcs2 m_Text;  // two lines
};

class cPlayedTableInfo {
 public:
  virtual ~cPlayedTableInfo() = default;
  // The engine's score (the highest of the game's players).
  virtual s64 GetScore() = 0;
  // The table host's own score.
  virtual s64 GetHostScore() = 0;
  // The ball manager's current player (from 0) and count.
  virtual s32 GetCurrentPlayer() = 0;
  virtual s32 GetPlayerCount() = 0;
  virtual s64 GetPlayerScore(s32 player) = 0;
  virtual bool IsGameInProgress() = 0;
  virtual bool IsDotMatrixVisible() = 0;
  virtual s32 GetDMSize() = 0;
  // The table's catalogue context id (-1: none).
  virtual s32 GetTableId() = 0;
  // False while the counter is not active.
  virtual bool GetCompetition(sPlayedCompetition& out) = 0;
};

// The answers over an engine instance and its table host: a given one, or
// the one QOMGui::playedTable(slot) names at each call (FollowSlot), so
// that a reference kept across tables never answers for one that is gone.
class cEnginePlayedTableInfo : public cPlayedTableInfo {
 public:
  explicit cEnginePlayedTableInfo(VTTable* engine = nullptr) : m_Engine(engine) {}
  void SetEngine(VTTable* engine) {
    m_Engine = engine;
    m_Slot = -1;
  }
  void FollowSlot(int slot) { m_Slot = slot; }
  VTTable* GetEngine() const;

  s64 GetScore() override;
  s64 GetHostScore() override;
  s32 GetCurrentPlayer() override;
  s32 GetPlayerCount() override;
  s64 GetPlayerScore(s32 player) override;
  bool IsGameInProgress() override;
  bool IsDotMatrixVisible() override;
  s32 GetDMSize() override;
  s32 GetTableId() override;
  // The counter of the host's environment (Table::ScoreCounterView).
  bool GetCompetition(sPlayedCompetition& out) override;

 private:
  VTTable* m_Engine;
  int m_Slot = -1;
};

namespace QOMGui {

// index 0 or 1 (others: ignored, or the empty answers); null puts back the
// answers over the engine of playedTable(index).
void setPlayedTableInfo(int index, cPlayedTableInfo* info);
cPlayedTableInfo& playedTableInfo(int index);

}  // namespace QOMGui
