/*
 * Answers a headless run's questions about the table in play, looking the table up anew on each
 * call. liveTable is the gate for all of HeadlessTableAccess: while it gives null, the bool
 * methods answer false and report leaves the live values at their defaults. Game ends come another
 * way: OnGameEnd copies the scores into m_last when the engine reports the end, and report merges
 * that copy in later, so an end stays readable once the table is no longer live.
 */
#include "TableFlow/HeadlessTable.h"

#include "TableFlow/GameFlowObject_Table.h"

#include "Ball/VTBall.h"
#include "BallManager/BallManager.h"
#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "Runtime/VTTable.h"

#include "Game/GameFlow.h"

#include <cstring>

namespace TableFlow {

namespace {

// The first table of the live flow object, when it has loaded and is the
// game's current state.
VTTable* liveTable() {
  GameFlowObject_Table* flow = GameFlowObject_Table::m_Instance;
  if (!flow || !flow->loaded() || flow->failed() || gameFlow.current() != flow) return nullptr;
  VTTable* table = flow->table(0);
  // The host is tested here so that callers can dereference GetHost without a check of their own.
  return table && !table->LoadFailed() && table->GetHost() ? table : nullptr;
}

BallManager* ballManager(VTTable& table) { return dynamic_cast<BallManager*>(&table.GetBallManager()); }

void reportPlayers(VTTable& table, Game::TableReport& out) {
  BallManager* manager = ballManager(table);
  if (!manager) return;
  out.players = *manager->GetPlayers();
  out.player = *manager->GetPlayer();
  out.ballsLeft = *manager->GetBallsLeft();
  // Fills every slot whatever the number of players; OnGameEnd clears the surplus in its own copy.
  for (s32 i = 0; i < Game::TableReport::kMaxPlayers; ++i) out.playerScores[i] = manager->GetPlayerScore(u32(i));
}

}  // namespace

void HeadlessGameInterface::OnGameEnd(int, ORVGameMode mode, int, int, bool, long long score, float, float) {
  ++m_ends;
  m_last = Game::TableReport();
  m_last.endMode = mode;
  m_last.score = static_cast<u64>(score);
  // Asks the flow object directly, not through liveTable, so the scores are taken even when the
  // flow is not the game's current state.
  if (VTTable* table = GameFlowObject_Table::m_Instance ? GameFlowObject_Table::m_Instance->table(0) : nullptr) {
    reportPlayers(*table, m_last);
  }
  m_last.endPlayers = m_last.players;
  for (s32 i = 0; i < Game::TableReport::kMaxPlayers; ++i) {
    // With two players, entries 0 and 1 keep their scores and the later ones become 0.
    m_last.endScores[i] = i < m_last.players ? m_last.playerScores[i] : 0;
  }
}

bool HeadlessTableAccess::ready() { return liveTable() != nullptr; }

void HeadlessTableAccess::report(Game::TableReport& out) {
  out = Game::TableReport();
  // The last end is filled in before the live-table check, so it is reported even without a table.
  if (m_interface) {
    out.gameEnds = m_interface->gameEnds();
    const Game::TableReport& end = m_interface->lastEnd();
    out.endMode = end.endMode;
    out.endPlayers = end.endPlayers;
    std::memcpy(out.endScores, end.endScores, sizeof out.endScores);
  }
  VTTable* table = liveTable();
  if (!table) return;
  Table::PlayTable& host = *table->GetHost();
  out.gameRunning = host.gameRunning();
  out.gameEnded = host.gameEnded();
  out.runFrames = host.runFrames();
  out.score = table->GetScore();
  reportPlayers(*table, out);
  const Rv::DynamicArray<VTBall*>& balls = table->GetBalls();
  for (s32 i = 0; i < balls.count() && out.balls < Game::TableReport::kMaxBalls; ++i) {
    const Physics::Ball* ball = balls[i] ? balls[i]->GetPhysicsBall() : nullptr;
    // Skipped balls leave no gap: if only balls[1] has no physics ball, balls[2] lands in
    // out.ball[1].
    if (!ball) continue;
    out.ball[out.balls++] = {ball->m_position.x, ball->m_position.y, ball->m_position.z};
  }
}

bool HeadlessTableAccess::storedState(bool withDigest, Rv::DynamicArray<u8>& out) {
  VTTable* table = liveTable();
  if (!table) return false;
  RCOReference<DataBuffer> buffer = DataBuffer::Create(VTTable::kSuspendCapacity);
  DataBufferIOHandler handler(buffer);
  if (!table->GetStoredState(handler, withDigest)) return false;
  // The position after writing is the number of bytes stored. Only these are copied out, and a
  // failed store leaves out untouched.
  const u32 size = handler.GetPosition();
  out.resize(static_cast<s32>(size));
  if (size > 0) std::memcpy(out.items(), buffer->GetData(), size);
  return true;
}

bool HeadlessTableAccess::restore(const u8* data, u32 length, bool displayStored, bool competitionStored) {
  VTTable* table = liveTable();
  if (!table || !data || length == 0) return false;
  GameFlowObject_Table& flow = *GameFlowObject_Table::m_Instance;
  DataBufferIOHandler handler(const_cast<u8*>(data), static_cast<int>(length));
  // Both flags must be set before SetStoredState runs, and they go back to true whether or not it
  // succeeds, so one restore's choice does not carry over to the next.
  flow.setDisplayStateStored(displayStored);
  flow.setCompetitionStateStored(competitionStored);
  const bool restored = table->SetStoredState(handler, true);
  flow.setDisplayStateStored(true);
  flow.setCompetitionStateStored(true);
  return restored;
}

bool HeadlessTableAccess::holding() {
  VTTable* table = liveTable();
  // A countdown of 0 still counts as holding; only a negative one does not.
  return table && table->GetHost()->countdown() >= 0;
}

}  // namespace TableFlow
