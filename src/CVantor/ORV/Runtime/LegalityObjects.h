#pragma once
// The table's legality, achievement and high-score objects: each answers
// what only the table engine knows, computed afresh at every question.
//
// LegalStateChecker ("LegalStateChecker"): "getAvailabilityStatus" raises
// "availailityStatus" (bool; the name as table data spells it) with
// whether the game counts for the rankings: factory settings, legal state
// 0, an online or a side-by-side game (mode 1 or -1), and not tilted.
//
// AchievementAndTrophyBox ("AchievementAndTrophyBox"): "index" (s64, the
// provider's invalid value by default; saved) names the table's
// achievement slot; "getAvailabilityStatus" raises "availailityStatus"
// with whether achievements can be earned: factory settings, legal state
// 0, a single game (mode neither 1 nor -1, exactly one player), and not
// tilted; "earned" then has the host earn slot "index" (its low 32 bits).
//
// Not tilted: the nudge manager's tilt limit is 0 or below, or its tilt
// count is below it (a table without a nudge manager is not tilted).
//
// HighScoreInterface ("HighScoreInterface"): reads the table's local high
// scores, best first. "getNumOfHighScores" raises "numOfHighScores";
// "getScore" / "getInitial" (an entry index) raise "score" / "initial"
// with that entry (nothing for an index outside the list);
// "evaluateHighScore" (a player) decides whether that player's score
// enters the list: with fewer than 10 entries any score does, otherwise a
// score above one entry's (as unsigned values). A high score makes that
// player the current one (host, display colour, host interface) and raises
// "inputInitial" with the player; otherwise "notHighScore". "reset" runs
// the object's reset, which changes no answer.
//
// DefaultHighScoreTable ("DefaultHighScoreTable"): ten texts "Entry_0" to
// "Entry_9" (empty, saved), in one variant of size 10; read only through
// the engine's generic property access.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class LegalStateChecker : public VTTarget {
  VT_TARGET(LegalStateChecker, VTTarget)
  VT_SIGNAL(bool, availailityStatus)

  bool Available();
  void SlotHandlergetAvailabilityStatus() { Raise(availailityStatus, Available()); }
};

class AchievementAndTrophyBox : public VTTarget {
  VT_TARGET(AchievementAndTrophyBox, VTTarget)
  VT_FIELD(s64, index, static_cast<s64>(0x8000000000000000ull))
  VT_SIGNAL(bool, availailityStatus)

  bool Available();
  void SlotHandlerearned();
  void SlotHandlergetAvailabilityStatus() { Raise(availailityStatus, Available()); }
};

class HighScoreInterface : public VTTarget {
  VT_TARGET(HighScoreInterface, VTTarget)
  VT_SIGNAL(s64, numOfHighScores)
  VT_SIGNAL(s64, score)
  VT_SIGNAL(VTUcs2, initial)
  VT_SIGNAL(s64, inputInitial)
  VT_SIGNAL(VTVoid, notHighScore)

  static constexpr s32 kListSize = 10;

  void Reset() override {}
  void SlotHandlergetNumOfHighScores();
  void SlotHandlerreset() { Reset(); }
  void OngetScore(const s64& entry);
  void OngetInitial(const s64& entry);
  void OnevaluateHighScore(const s64& player);

 private:
  void SignalHighScore(s32 player);
};

class DefaultHighScoreTable : public VTTarget {
  VT_TARGET(DefaultHighScoreTable, VTTarget)
  VT_FIELDS(VTUcs2, Entry, 10)
};
