#pragma once
// cPinballMetaGame: a game that spans several participants, as the GUI sees
// it: who takes part (members counted from 0), their colours, scores and
// names, the leader, the time, and the match's rules: the limit (positive a
// score limit, negative a time limit in seconds, negated; 0 none) and the
// penalty (a percentage code of the host list). The table flow object owns
// the one of the game being played and names it to the GUI
// (QOMPlayedMetaGame.h); the in-game texts and the meta-game info layer
// read it.
//
// cPinballMetaGameInterface: the meta game's view of the local player
// (which member is "me", the player's colour), made on demand by
// CreateInterface and owned by the meta game.
//
// The local hot-seat meta game is not multiplay-like, answers 1.0 for the
// time left and names no members (GetNameOf gives the empty text; callers
// name a member by its number then).
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class cPinballMetaGameInterface {
 public:
  virtual ~cPinballMetaGameInterface() = default;
  virtual bool IsValid() = 0;
  virtual bool IsMe(s32 player) = 0;
  virtual void SetScore(s64 score) = 0;
  virtual s32 GetMyColor() = 0;
  virtual s32 GetPlayerColor(s32 player) = 0;
};

class cPinballMetaGame {
 public:
  virtual ~cPinballMetaGame() = default;

  // The same interface on every call.
  virtual cPinballMetaGameInterface* CreateInterface() = 0;
  virtual bool IsValid() = 0;
  virtual bool IsMultiplayLike() = 0;
  virtual void OnLoadingFinished() = 0;
  virtual void OnTableVisible() = 0;
  virtual void Restart() = 0;
  virtual u32 GetPlayersPresenceMask() = 0;
  virtual s32 GetMemberNum() = 0;
  virtual s32 GetColorOf(s32 member) = 0;
  virtual s64 GetScoreOf(s32 member) = 0;
  // The member's display name; the empty text when the meta game has none.
  virtual Rv::PureUcs2 GetNameOf(s32) { return Rv::PureUcs2(); }
  virtual s64 GetLeaderScore() = 0;
  virtual f32 GetElapsedTime() = 0;
  // Seconds.
  virtual f32 GetTimeLeft() = 0;
  virtual void PostProcess(f32 dt, bool visible) = 0;

  s64 GetLimit() const { return m_Limit; }
  s32 GetPenalty() const { return m_Penalty; }
  void SetLimit(s64 limit) { m_Limit = limit; }
  void SetPenalty(s32 penalty) { m_Penalty = penalty; }

 protected:
  s64 m_Limit = 0;
  s32 m_Penalty = 0;
};
