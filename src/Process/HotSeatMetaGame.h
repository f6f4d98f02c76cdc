#pragma once
// cHotSeatMetaGame: the meta game of a local game of several players taking
// turns on one device. Every answer comes from the table being played: its
// first engine (QOMGui::playedTable(0): the players the game was started
// for) and what the GUI reads of it (QOMGui::playedTableInfo(0): the ball
// manager's scores and current player, the host's running score; its
// player count without an engine), taken when the table has loaded
// (OnLoadingFinished);
// before that every answer is the empty one. A member's colour is its
// player index; the game names no members (the in-game texts name a player
// by number), is not multiplay-like, and has no time: elapsed 0, left 1.
// PostProcess, after each table frame, keeps the running score as the
// leader score (0 kept as 1).
//
// cHotSeatMetaGameInterface: the local player is the ball manager's current
// player; its colour is its index. Scores set through it are ignored.
#include "QOM_GUI/Components/PinballMetaGame.h"

#include "rv/Types.h"

#include <memory>

class VTTable;
class cPlayedTableInfo;

class cHotSeatMetaGameInterface : public cPinballMetaGameInterface {
 public:
  // table: not owned (null: every answer the empty one).
  explicit cHotSeatMetaGameInterface(cPlayedTableInfo* table) : m_Table(table) {}
  bool IsValid() override { return true; }
  bool IsMe(s32 player) override;
  void SetScore(s64) override {}
  s32 GetMyColor() override;
  s32 GetPlayerColor(s32 player) override { return player; }

 private:
  cPlayedTableInfo* m_Table;
};

class cHotSeatMetaGame : public cPinballMetaGame {
 public:
  cHotSeatMetaGame();
  ~cHotSeatMetaGame() override;

  cPinballMetaGameInterface* CreateInterface() override;
  bool IsValid() override { return true; }
  bool IsMultiplayLike() override { return false; }
  void OnLoadingFinished() override;
  void OnTableVisible() override {}
  void Restart() override {}
  u32 GetPlayersPresenceMask() override;
  s32 GetMemberNum() override;
  s32 GetColorOf(s32 member) override { return member; }
  s64 GetScoreOf(s32 member) override;
  s64 GetLeaderScore() override;
  f32 GetElapsedTime() override { return 0.0f; }
  f32 GetTimeLeft() override { return 1.0f; }
  void PostProcess(f32 dt, bool visible) override;

  s64 GetStoredLeaderScore() const { return m_LeaderScore; }
  bool IsLoaded() const { return m_Loaded; }

 private:
  s64 m_LeaderScore = 0;
  bool m_Loaded = false;
  std::unique_ptr<cHotSeatMetaGameInterface> m_Interface;
  VTTable* m_Engine = nullptr;
  cPlayedTableInfo* m_Table = nullptr;
};
