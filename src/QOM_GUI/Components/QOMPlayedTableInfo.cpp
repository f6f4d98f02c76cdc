/*
 * Answers the GUI's questions about a played table by following engine, host and ball manager,
 * with an empty answer where a link is missing. playedTableInfo picks an installed override first,
 * then the engine-backed object of that index, which looks its engine up anew at each call.
 */
#include "QOM_GUI/Components/QOMPlayedTableInfo.h"

#include "BallManager/BallManager.h"
#include "Game/TableInfo.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"

namespace {

Table::PlayTable* HostOf(VTTable* engine) { return engine ? engine->GetHost() : nullptr; }

BallManager* ManagerOf(VTTable* engine) {
  // The cast is made on the address, so a manager of another class gives null, and with it player
  // 0 and count 0, instead of throwing.
  return engine ? dynamic_cast<BallManager*>(&engine->GetBallManager()) : nullptr;
}

// Overrides are not owned: whoever installs one must put null back before it goes. s_none gets
// neither engine nor slot, so it gives the empty answers.
cPlayedTableInfo* s_infos[2] = {};
cEnginePlayedTableInfo s_engines[2];
cEnginePlayedTableInfo s_none;

}  // namespace

// A followed slot wins over m_Engine; SetEngine resets the slot to -1 to make the given engine
// count again.
VTTable* cEnginePlayedTableInfo::GetEngine() const { return m_Slot >= 0 ? QOMGui::playedTable(m_Slot) : m_Engine; }

s64 cEnginePlayedTableInfo::GetScore() {
  VTTable* engine = GetEngine();
  return engine ? s64(engine->GetScore()) : 0;
}

s64 cEnginePlayedTableInfo::GetHostScore() {
  Table::PlayTable* host = HostOf(GetEngine());
  return host ? host->score() : 0;
}

s32 cEnginePlayedTableInfo::GetCurrentPlayer() {
  BallManager* manager = ManagerOf(GetEngine());
  return manager ? *manager->GetPlayer() : 0;
}

s32 cEnginePlayedTableInfo::GetPlayerCount() {
  BallManager* manager = ManagerOf(GetEngine());
  return manager ? *manager->GetPlayers() : 0;
}

s64 cEnginePlayedTableInfo::GetPlayerScore(s32 player) {
  VTTable* engine = GetEngine();
  return engine ? s64(engine->GetPlayerScore(player)) : 0;
}

bool cEnginePlayedTableInfo::IsGameInProgress() {
  Table::PlayTable* host = HostOf(GetEngine());
  return host && host->gameRunning();
}

bool cEnginePlayedTableInfo::IsDotMatrixVisible() {
  VTTable* engine = GetEngine();
  return engine && engine->GetDotmatrixVisible();
}

s32 cEnginePlayedTableInfo::GetDMSize() {
  Table::PlayTable* host = HostOf(GetEngine());
  return host ? host->GetDMSize() : 0;
}

s32 cEnginePlayedTableInfo::GetTableId() {
  Table::PlayTable* host = HostOf(GetEngine());
  return host && host->info() ? host->info()->contextId : -1;
}

bool cEnginePlayedTableInfo::GetCompetition(sPlayedCompetition& out) {
  Table::PlayTable* host = HostOf(GetEngine());
  Table::ScoreCounterView* counter = host ? host->environment().scoreCounterView() : nullptr;
  // On false, out is left untouched, so a caller reusing one struct still sees the previous
  // values.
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
  // The objects start with slot -1, so the slot has to be set before the first answer; repeating
  // it is harmless.
  s_engines[index].FollowSlot(index);
  return s_engines[index];
}

}  // namespace QOMGui
