/*
 * Answers the meta game's questions for players sharing one device by passing them on to the table
 * being played. OnLoadingFinished has to run first, since it sets the engine and table pointers
 * that the other answers test for null.
 */
#include "Process/HotSeatMetaGame.h"

#include "QOM_GUI/Components/QOMPlayedTableInfo.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"

bool cHotSeatMetaGameInterface::IsMe(s32 player) { return m_Table && player == m_Table->GetCurrentPlayer(); }

s32 cHotSeatMetaGameInterface::GetMyColor() { return m_Table ? m_Table->GetCurrentPlayer() : 0; }

cHotSeatMetaGame::cHotSeatMetaGame() = default;
cHotSeatMetaGame::~cHotSeatMetaGame() = default;

cPinballMetaGameInterface* cHotSeatMetaGame::CreateInterface() {
  // Made on the first call and owned by this object; later calls return the same one.
  if (!m_Interface) m_Interface = std::make_unique<cHotSeatMetaGameInterface>(&QOMGui::playedTableInfo(0));
  return m_Interface.get();
}

void cHotSeatMetaGame::OnLoadingFinished() {
  m_Loaded = true;
  m_Engine = QOMGui::playedTable(0);
  m_Table = &QOMGui::playedTableInfo(0);
  Restart();
}

u32 cHotSeatMetaGame::GetPlayersPresenceMask() {
  // The count is taken as a byte: 32 players and more fill every bit.
  const u8 members = u8(GetMemberNum());
  // Shifting a 32-bit value by 32 is undefined, hence the separate case; 3 members give binary
  // 111.
  return members >= 32 ? 0xFFFFFFFFu : (1u << members) - 1u;
}

s32 cHotSeatMetaGame::GetMemberNum() {
  // The engine's count goes first; the table's is used only without an engine.
  if (m_Engine) return m_Engine->GetPlayerCount();
  return m_Table ? m_Table->GetPlayerCount() : 0;
}

s64 cHotSeatMetaGame::GetScoreOf(s32 member) { return m_Table ? m_Table->GetPlayerScore(member) : 0; }

s64 cHotSeatMetaGame::GetLeaderScore() { return m_Table ? m_Table->GetHostScore() : 0; }

void cHotSeatMetaGame::PostProcess(f32, bool) {
  const s64 score = GetLeaderScore();
  m_LeaderScore = score == 0 ? 1 : score;
}
