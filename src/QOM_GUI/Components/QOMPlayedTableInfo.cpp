#include "QOM_GUI/Components/QOMPlayedTableInfo.h"

#include "BallManager/BallManager.h"
#include "Game/TableInfo.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"

namespace {

BallManager* ManagerOf(VTTable* engine) {
  return engine ? dynamic_cast<BallManager*>(&engine->GetBallManager()) : nullptr;
}

cPlayedTableInfo* s_infos[2] = {};
cEnginePlayedTableInfo s_engines[2];
cEnginePlayedTableInfo s_none;

}  // namespace

s64 cEnginePlayedTableInfo::GetScore() { return m_Engine ? s64(m_Engine->GetScore()) : 0; }

s64 cEnginePlayedTableInfo::GetHostScore() {
  Table::PlayTable* host = m_Engine ? m_Engine->GetHost() : nullptr;
  return host ? host->score() : 0;
}

s32 cEnginePlayedTableInfo::GetCurrentPlayer() {
  BallManager* manager = ManagerOf(m_Engine);
  return manager ? *manager->GetPlayer() : 0;
}

s32 cEnginePlayedTableInfo::GetPlayerCount() {
  BallManager* manager = ManagerOf(m_Engine);
  return manager ? *manager->GetPlayers() : 0;
}

s64 cEnginePlayedTableInfo::GetPlayerScore(s32 player) {
  return m_Engine ? s64(m_Engine->GetPlayerScore(player)) : 0;
}

bool cEnginePlayedTableInfo::IsGameInProgress() {
  Table::PlayTable* host = m_Engine ? m_Engine->GetHost() : nullptr;
  return host && host->gameRunning();
}

bool cEnginePlayedTableInfo::IsDotMatrixVisible() { return m_Engine && m_Engine->GetDotmatrixVisible(); }

s32 cEnginePlayedTableInfo::GetDMSize() {
  Table::PlayTable* host = m_Engine ? m_Engine->GetHost() : nullptr;
  return host ? host->GetDMSize() : 0;
}

s32 cEnginePlayedTableInfo::GetTableId() {
  Table::PlayTable* host = m_Engine ? m_Engine->GetHost() : nullptr;
  return host && host->info() ? host->info()->contextId : -1;
}

bool cEnginePlayedTableInfo::GetCompetition(sPlayedCompetition& out) {
  Table::PlayTable* host = m_Engine ? m_Engine->GetHost() : nullptr;
  Table::ScoreCounterView* counter = host ? host->environment().scoreCounterView() : nullptr;
  if (!counter || !counter->counterActive()) return false;
  out.m_Update = counter->counterUpdate();
  out.m_Score = counter->counterScore();
  out.m_Target = counter->counterTarget();
  out.m_Text = counter->counterText();
  return true;
}

namespace QOMGui {

void setPlayedTableInfo(int index, cPlayedTableInfo* info) {
  if (index == 0 || index == 1) s_infos[index] = info;
}

cPlayedTableInfo& playedTableInfo(int index) {
  if (index != 0 && index != 1) return s_none;
  if (s_infos[index]) return *s_infos[index];
  s_engines[index].SetEngine(playedTable(index));
  return s_engines[index];
}

}  // namespace QOMGui
