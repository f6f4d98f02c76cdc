/*
 * Answers the table menus from the tournament, leaderboard and achievement handlers. A
 * leaderboard's first successful request adds a board that ties the holder's node to a GUI node;
 * later requests return the same GUI node, and Mirror brings it up to date there and in Refresh.
 */
#include "Process/OnlineTableMenuServices.h"

#include "Process/PTSHandler.h"
#include "Process/PinballAchievementHandler.h"

bool OnlineTableMenuServices::HasTournament(s32 contextId) const {
  return gPTSHandler.GetTournamentOfTable(contextId) != nullptr;
}

Rv::SharedPointer<cFriendsLBNode> OnlineTableMenuServices::GetLBData(s32 leaderboardId, f32 age) {
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> source =
      FriendsLBInfoHolder::Get()->GetLBData(leaderboardId, age);
  if (!source) return {};
  for (sBoard& board : m_Boards) {
    if (board.m_BoardID != leaderboardId) continue;
    // The holder was made again since: follow its new node.
    if (board.m_Source.Get() != source.Get()) {
      board.m_Source = source;
      // Back to the starting value, so that a time equal to the earlier node's cannot make the new
      // one look unchanged to Mirror.
      board.m_Time = -1.0f;
    }
    Mirror(board);
    return board.m_Node;
  }
  sBoard board;
  board.m_BoardID = leaderboardId;
  board.m_Source = source;
  board.m_Node = Rv::SharedPointer<cFriendsLBNode>(new cFriendsLBNode());
  Mirror(board);
  m_Boards.add(board);
  return board.m_Node;
}

bool OnlineTableMenuServices::IsAchievementUnlocked(s32 id) const {
  return cPinballAchievementHandler::Get()->IsAchivementUnlocked(id);
}

u32 OnlineTableMenuServices::GetAchievementStamp() const {
  return u32(cPinballAchievementHandler::Get()->m_Version);
}

void OnlineTableMenuServices::Refresh() {
  for (sBoard& board : m_Boards) Mirror(board);
}

void OnlineTableMenuServices::Mirror(sBoard& board) {
  const FriendsLBInfoHolder::FriendLBNode& source = *board.m_Source;
  const FriendsLBInfoHolder::FriendLBData* data = source.m_Data.Get();
  // Time and data pointer stand for the rows: while both are the same, the node and its stamp are
  // left alone.
  if (source.m_Time == board.m_Time && data == board.m_Data) return;
  board.m_Time = source.m_Time;
  board.m_Data = data;
  cFriendsLBNode& node = *board.m_Node;
  node.m_HasData = data != nullptr;
  node.m_EntryCount = data ? data->m_Count : 0;
  node.m_OwnIndex = data ? data->m_UserIndex : -1;
  // An empty list still counts as data, with a first score of 0.
  node.m_FirstScore = data && data->m_Count > 0 ? data->m_Rows[0].m_Score : 0;
  ++node.m_Stamp;
}
