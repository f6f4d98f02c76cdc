#pragma once
// cPinballScoreCounter: the figures of one finished single game, worked out
// once when its finish process is made: the table's old and new best (the
// profile's node of the table's context id, raised here when the game beat
// it and counts), the player's total over every table's best before and
// after the game (native points and the total-score board's public value,
// points / 1,000,000), the player's own row on the friends' view of that
// board, and the derived ("wizard") score:
//
//   wizard = tables with a best x (the other players' totals + the new public total)
//
// The friends' view is only read (an age of -1 asks for no refresh); while
// it has no rows the wizard score stays uncomputed and ValidateWizardScore
// may be asked again later. A game whose flags are non-zero (negative flags
// count as 0) sets no best and is counted for nothing.
//
// cPinballLocalScoreHolder: a score the player just made, put into the
// player's row of the friends leaderboard of its board, so that the menus
// show it before the service has it. Main thread only.
#include "rv/Types.h"

class cPinballScoreCounter {
 public:
  // The boards are ScoreListHandler::kTotalScoreBoard and kWizardBoard.
  void Init(int table, long long score, int flags);
  // The wizard score from the friends' view of the total-score board, when
  // that view has rows.
  void ValidateWizardScore();

  s32 m_Table = -1;
  s64 m_OldBest = 0;
  s64 m_Score = 0;
  s64 m_NewTotal = 0;
  s64 m_NewTotalPublic = 0;
  s64 m_OldTotalPublic = 0;
  s64 m_LeaderboardTotal = 0;
  s64 m_OtherBests = 0;
  s8 m_TablesWithScore = 0;
  s64 m_OthersTotal = 0;
  s64 m_WizardScore = 0;
  bool m_WizardValid = false;
  bool m_TotalsValid = false;
  bool m_NewBest = false;
  s32 m_Flags = 0;
};

class cPinballLocalScoreHolder {
 public:
  // Nothing to set up: the scores live in the friends leaderboards.
  static void Init() {}
  static long long GetLocalScore(int) { return 0; }
  // The player's row of the board's friends leaderboard raised to score
  // (a board nobody reads yet has no row to raise).
  static void SetLocalScore(int leaderboard, long long score);
};
