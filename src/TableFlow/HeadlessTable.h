#pragma once
// The headless run's view of the table being played (Game/HeadlessTable.h)
// over the live table flow object's first engine, and the engine interface
// of the game that also keeps the game ends the engine reports (the
// interface's other answers are ORVInterface's).
//
// A game's end: the mode, the best score and, when it is a hot-seat game,
// every player's score as the ball manager hands them to HotseatGameEnd
// (the ball manager's player scores at that moment).
#include "Game/HeadlessTable.h"

#include "Runtime/ORVInterface.h"

namespace TableFlow {

class HeadlessGameInterface : public ORVInterface {
 public:
  void OnGameEnd(int contextId, ORVGameMode mode, int difficulty, int preset, bool flag, long long score,
                 float sinceReset, float gameTime) override;
  s32 gameEnds() const { return m_ends; }
  const Game::TableReport& lastEnd() const { return m_last; }

 private:
  s32 m_ends = 0;
  Game::TableReport m_last;
};

class HeadlessTableAccess final : public Game::HeadlessTable {
 public:
  // interface: where the game ends are kept (not owned; null: none).
  explicit HeadlessTableAccess(HeadlessGameInterface* interface) : m_interface(interface) {}
  bool ready() override;
  void report(Game::TableReport& out) override;
  bool storedState(bool withDigest, Rv::DynamicArray<u8>& out) override;
  bool restore(const u8* data, u32 length, bool displayStored, bool competitionStored) override;
  bool holding() override;

 private:
  HeadlessGameInterface* m_interface;
};

}  // namespace TableFlow
