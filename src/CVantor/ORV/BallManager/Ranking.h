#pragma once
// Ranking ("Ranking"): goes through the players of a game in the order of
// their scores. Its reset (every engine reset, and the slot "reset") takes
// a snapshot of the scores from the ball manager ("Scores", by player: the
// current player's live from the score board, the others' stored) and
// orders the player numbers by it, lowest score first ("Players"); equal
// scores keep the order the base library's selection pass leaves (100,
// 100, 50 for players 0, 1, 2 give 2, 1, 0). Each "getNext" emits "place"
// with "PlaceCounter", then "player1_score" ... "player4_score" for places
// 0 to 3 with the score ranked there, and moves on, back to place 0 after
// the ball manager's last player.
//
// Safe form: a saved ranking whose "Players" names a player outside
// "Scores" (or beyond the fourth) announces only the place for that entry.
#include "Engine/VTArrayPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"

class BallManager;

class Ranking : public VTTarget {
  VT_TARGET(Ranking, VTTarget)
  VT_FIELD(s32, PlaceCounter, 0)
  VT_FIELD(Rv::DynamicArray<s64>, Players)
  VT_FIELD(Rv::DynamicArray<s64>, Scores)
  VT_SIGNAL(s64, place)
  VT_SIGNAL(s64, player1_score)
  VT_SIGNAL(s64, player2_score)
  VT_SIGNAL(s64, player3_score)
  VT_SIGNAL(s64, player4_score)

  void Reset() override;
  void Onreset() { Reset(); }
  void OngetNext();

 private:
  BallManager* FindManager();
  BallManager* m_manager = nullptr;
};
