/*
 * Keeps a cache of friends' scores, one node per board, and refreshes it with one request at a
 * time. GetLBData hands out a node at once and queues its board if the data is too old; OnWork
 * drives UpdateNodes, which starts requests, and FinishRequest stores the answer and triggers
 * m_Event with the node's index. Sign-in and network events go through CheckOnlineState, which
 * turns the work on, or through Reset, which drops data, queue and request. Answers also raise the
 * best scores in the user profile.
 */
#include "Process/FriendsLBInfoHolder.h"

#include "Game/TableInfoHolder.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/OnlineLog.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"

#include "rv/StaticArray.h"

using PlatformLib::OnlineID;
using PlatformLib::RCOReference;
using PlatformLib::ScoreboardCache;

// --- FriendLBData

void FriendsLBInfoHolder::FriendLBData::Sort() {
  // Sorting moves rows, so m_UserIndex is out of date afterwards; callers follow with FindUser.
  if (m_Count < 2) return;
  Rv::StaticArray<sFriendLBEntry> rows(m_Rows, m_Count);
  rows.quickSort(0, m_Count - 1, ByScore());
}

void FriendsLBInfoHolder::FriendLBData::FindUser(const OnlineID& user) {
  m_UserIndex = -1;
  for (int i = 0; i < m_Count; ++i) {
    if (m_Rows[i].m_ID == user) {
      m_UserIndex = i;
      return;
    }
  }
}

void FriendsLBInfoHolder::FriendLBData::Update(const RCOReference<ScoreboardCache>& cache, const OnlineID& user,
                                               bool stopIfNoLocal) {
  m_Count = 0;
  m_UserIndex = -1;
  // A null cache counts as an empty one, which leaves just the local score, if there is one.
  const int n = cache ? cache->GetCount() : 0;
  for (int i = 0; i < n && i < kMaxRows; ++i) {
    const PlatformLib::ScoreboardEntry& e = *cache->GetEntry(i);
    sFriendLBEntry& row = m_Rows[i];
    row.m_ID = e.m_ID;
    row.m_Score = e.m_Score;
    row.m_Rank = e.m_Rank;
    row.m_Name.setAsUtf8(e.m_Name, static_cast<s32>(e.m_NameLength));
    m_Count = i + 1;
    if (e.m_ID == user) {
      m_UserIndex = i;
      // Done before SetLocalScoreIfNeed, because it may remove the pending profile entry that the
      // latter reads.
      UpdateProfileNode(m_BoardID, i, *cache);
    }
  }
  // In this early exit the rows keep the cache's order, and m_UserIndex from the loop is still
  // right.
  if (!SetLocalScoreIfNeed(user) && stopIfNoLocal) return;
  Sort();
  FindUser(user);
}

// Builds a board without service rows: it holds the player's pending score, or nothing.
void FriendsLBInfoHolder::FriendLBData::Update(const RCOReference<FriendsHandler>&, const OnlineID& user) {
  m_Count = 0;
  m_UserIndex = -1;
  if (!SetLocalScoreIfNeed(user)) return;
  Sort();
  FindUser(user);
}

bool FriendsLBInfoHolder::FriendLBData::UpdateUserScore(long long score, const OnlineID& user, bool noSort) {
  // An index outside the rows means the player has none yet, so one is appended with rank 0.
  if (m_UserIndex < 0 || m_UserIndex >= m_Count) {
    // No room for the player's row: nothing changed.
    if (m_Count >= kMaxRows) return false;
    sFriendLBEntry& row = m_Rows[m_Count];
    row.m_ID = user;
    row.m_Score = score;
    row.m_Rank = 0;
    row.m_Name.set(net.GetUserOnlineName());
    m_UserIndex = m_Count;
    ++m_Count;
  } else {
    sFriendLBEntry& row = m_Rows[m_UserIndex];
    // A lower score is refused, while an equal one passes and returns true.
    if (score < row.m_Score) return false;
    row.m_Score = score;
  }
  // With noSort the caller must run Sort and FindUser itself, as both Update methods do.
  if (!noSort) {
    Sort();
    FindUser(user);
  }
  return true;
}

bool FriendsLBInfoHolder::FriendLBData::SetLocalScoreIfNeed(const OnlineID& user) {
  const int pending = userProfile.FindEntry(m_BoardID);
  // The local score holder keeps no scores of its own here.
  const long long best = pending >= 0 ? userProfile.GetEntry(pending).m_Score : 0;
  // Zero stands for no local score, so a pending entry of 0 adds no row either.
  if (best == 0) return false;
  return UpdateUserScore(best, user, true);
}

// Brings the profile in line with the service's row for the player. It finds the first table that
// uses the board, raises that table's best if the service's is higher, drops a pending entry
// through RemoveEntrySafe, and writes the profile only if one of these changed it.
void FriendsLBInfoHolder::FriendLBData::UpdateProfileNode(int board, int row, const ScoreboardCache& cache) {
  const PlatformLib::ScoreboardEntry* entry = cache.GetEntry(row);
  if (!entry) return;
  for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) {
    const Rv::SharedPointer<cTableInfoBase> table = gTableInfoHolder.GetTableInfo(i);
    if (!table || table->m_AllTimeLBID != board) continue;
    bool raised = false;
    // The profile's nodes are the tables' context ids; one outside them
    // has none.
    if (sTableNodeBase* node = userProfile.m_TablesSection.GetNode(table->m_ContextID)) {
      if (entry->m_Score > node->m_BestScore) {
        node->m_BestScore = entry->m_Score;
        raised = true;
      }
    }
    const bool removed = userProfile.RemoveEntrySafe(board, entry->m_Score);
    if (raised || removed) userProfile.write();
    if (raised) {
      log_online.write(Rv::logInfo, "the best score of table %n is the service's %n", table->m_ContextID,
                       entry->m_Score);
      // This table has just been answered, so it is left out when the others are asked for.
      if (FriendsLBInfoHolder* holder = PlatformLib::Singleton<FriendsLBInfoHolder>::Peek()) holder->UpdateProfile(i);
    }
    return;
  }
}

// --- FriendsLBInfoHolder

FriendsLBInfoHolder::FriendsLBInfoHolder()
    : Service(Rv::String("FriendsLBInfoHolder"), true),
      m_FriendsHandler(PlatformLib::Singleton<FriendsHandler>::Get()) {
  net.GetUserEvents().RegisterEventHandler<FriendsLBInfoHolder, &FriendsLBInfoHolder::OnUserEvent>(this);
  net.GetNetEvents().RegisterEventHandler<FriendsLBInfoHolder, &FriendsLBInfoHolder::OnNetEvent>(this);
}

FriendsLBInfoHolder::~FriendsLBInfoHolder() {
  net.GetUserEvents().UnregisterEventHandler(this);
  net.GetNetEvents().UnregisterEventHandler(this);
}

void FriendsLBInfoHolder::Destroy() {
  // Take removes the holder from the singleton first, so Peek no longer finds it during the
  // shutdown below.
  if (FriendsLBInfoHolder* holder = PlatformLib::Singleton<FriendsLBInfoHolder>::Take()) {
    net.GetUserEvents().UnregisterEventHandler(holder);
    net.GetNetEvents().UnregisterEventHandler(holder);
    if (holder->m_Request) holder->m_Request->Cancel();
    holder->m_Request = RCOReference<GetScoreOfFriendsProcess>();
    holder->m_FriendsHandler = RCOReference<FriendsHandler>();
    holder->Shutdown();
    holder->Shutdown_AtExit();
  }
  // The friends handler goes last, after the holder has given up its own reference to it.
  if (FriendsHandler* handler = PlatformLib::Singleton<FriendsHandler>::Take()) {
    handler->Shutdown();
    handler->Shutdown_AtExit();
  }
}

float FriendsLBInfoHolder::Now() { return static_cast<float>(PlatformLib::gProcessManager.Uptime()); }

// The player's id depends on which server keeps the board. Rows are matched by this id, so a wrong
// one would add a second row for the player.
OnlineID FriendsLBInfoHolder::PlayerOn(int boardID) const {
  return GameCenter::isThisScoreboardIDForNewServer(boardID) ? PlatformBoardRead::ServerPlayer() : m_UserID;
}

FriendsLBInfoHolder::FriendLBNode* FriendsLBInfoHolder::FindNode(int boardID) const {
  const int i = FindNodeIndex(boardID);
  return i >= 0 ? m_Nodes[i].Get() : nullptr;
}

int FriendsLBInfoHolder::FindNodeIndex(int boardID) const {
  for (s32 i = 0; i < m_Nodes.count(); ++i) {
    if (m_Nodes[i]->m_BoardID == boardID) return i;
  }
  return -1;
}

// Never waits: the node comes back at once, and its m_Data may be null until an answer arrives.
// Callers must check it.
RCOReference<FriendsLBInfoHolder::FriendLBNode> FriendsLBInfoHolder::GetLBData(int boardID, float maxAge) {
  FriendLBNode* node = FindNode(boardID);
  if (!node) node = m_Nodes.add(RCOReference<FriendLBNode>(new FriendLBNode(boardID))).Get();
  RCOReference<FriendLBNode> handle(node);
  // The running request will already answer this board, so queueing it again would fetch it twice.
  if (m_Request && !m_Request->HasError() && m_Request->m_BoardID == boardID) return handle;
  const int listed = m_UpdateList.indexOf(boardID);
  if (listed >= 0) {
    // Served next.
    m_UpdateList.removeAt(listed);
    // UpdateNodes takes the last entry, so the end of the list is served first: asking for A in A,
    // B, C gives B, C, A.
    m_UpdateList.add(boardID);
    return handle;
  }
  // A negative age reads what is there and queues nothing new.
  if (maxAge < 0.0f) return handle;
  // At 1000 s with a maximum age of 300, data from 800 s is fresh (700 < 800) and data from 600 s
  // is not.
  if (node->m_Data && Now() - maxAge < node->m_Time) return handle;
  if (m_ActiveState == AS_Working && GetState() == PlatformLib::PS_Work) InsertViewToUpdateList(boardID);
  return handle;
}

void FriendsLBInfoHolder::UpdateNode(int boardID, long long score) {
  if (GetState() != PlatformLib::PS_Work) return;
  const int i = FindNodeIndex(boardID);
  if (i < 0 || !m_Nodes[i]->m_Data) return;
  FriendLBNode& node = *m_Nodes[i];
  // A refused score changes neither the time nor the listeners' view.
  if (!node.m_Data->UpdateUserScore(score, PlayerOn(boardID), false)) return;
  // The new time makes the node count as fresh, which also puts off its next refresh.
  node.m_Time = Now();
  m_Event.Trigger(i);
}

bool FriendsLBInfoHolder::IsUnderUpdate(int boardID) const {
  if (m_UpdateList.indexOf(boardID) >= 0) return true;
  // A failed request does not count, which lets FinishRequest queue its board again.
  return m_Request && m_Request->m_BoardID == boardID && !m_Request->HasError();
}

void FriendsLBInfoHolder::InsertViewToUpdateList(int boardID) {
  if (m_UpdateList.indexOf(boardID) < 0) m_UpdateList.add(boardID);
}

void FriendsLBInfoHolder::OnUserEvent(int event) {
  if (event == Net::UE_SignedIn || event == 3) CheckOnlineState();
  else if (event == Net::UE_SignedOut) Reset();
}

void FriendsLBInfoHolder::OnNetEvent(int event) {
  if (event == Net::NE_SignedInChanged) CheckOnlineState();
}

void FriendsLBInfoHolder::CheckOnlineState() {
  if (!net.IsUserOnline()) {
    Reset();
    return;
  }
  if (m_UserID != net.GetUserID()) {
    Reset();
    // Cleared for a new player so that UpdateProfile asks for all tables' boards once more.
    m_ProfileUpdated = false;
    m_UserID = net.GetUserID();
  }
  m_Cooldown = 0;
  // Set after Reset, which switches the work off, and before UpdateProfile, whose GetLBData calls
  // queue boards in this state only.
  m_ActiveState = AS_Working;
  for (s32 i = 0; i < m_Nodes.count(); ++i) {
    if (m_Nodes[i]->IsHeld()) InsertViewToUpdateList(m_Nodes[i]->m_BoardID);
  }
  UpdateProfile(-1);
}

// The nodes stay in the list and lose their data alone, so handles given out earlier remain
// attached to the nodes that later answers fill.
void FriendsLBInfoHolder::Reset() {
  m_ActiveState = AS_Off;
  for (s32 i = 0; i < m_Nodes.count(); ++i) {
    m_Nodes[i]->m_Data = RCOReference<FriendLBData>();
    m_Nodes[i]->m_Time = 0.0f;
  }
  m_UpdateList.removeAll();
  m_UpdateState = US_Idle;
  if (m_Request) m_Request->Cancel();
  m_Request = RCOReference<GetScoreOfFriendsProcess>();
}

void FriendsLBInfoHolder::UpdateProfile(int exceptTable) {
  if (m_ProfileUpdated) return;
  // Set before the loop, so this runs once per player until CheckOnlineState clears it.
  m_ProfileUpdated = true;
  for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) {
    if (i == exceptTable) continue;
    const int board = gTableInfoHolder.GetTableInfo(i)->m_AllTimeLBID;
    // A table without a board has nothing to ask for.
    if (board == -1) continue;
    GetLBData(board, kRefreshAge);
  }
}

bool FriendsLBInfoHolder::OnStart(double) {
  if (m_ActiveState == AS_Off || net.IsUserOnline()) CheckOnlineState();
  return true;
}

bool FriendsLBInfoHolder::OnWork(double) {
  if (m_ActiveState == AS_Working) UpdateNodes();
  // Returning false keeps the service in its work state.
  return false;
}

void FriendsLBInfoHolder::StartRequest(int boardID) {
  m_Request = RCOReference<GetScoreOfFriendsProcess>(GetScoreOfFriendsProcess::Create(boardID));
  m_UpdateState = US_Running;
}

// Returns the node's index, which FinishRequest passes on to the event's listeners.
int FriendsLBInfoHolder::StoreAnswer(int boardID, const RCOReference<ScoreboardCache>& cache) {
  int i = FindNodeIndex(boardID);
  if (i < 0) {
    m_Nodes.add(RCOReference<FriendLBNode>(new FriendLBNode(boardID)));
    i = m_Nodes.count() - 1;
  }
  FriendLBNode& node = *m_Nodes[i];
  node.m_Time = Now();
  if (!node.m_Data) node.m_Data = RCOReference<FriendLBData>(new FriendLBData(boardID));
  node.m_Data->Update(cache, PlayerOn(boardID), false);
  return i;
}

void FriendsLBInfoHolder::FinishRequest() {
  // The local reference keeps the request alive to the end, even if a call made from here clears
  // m_Request.
  const RCOReference<GetScoreOfFriendsProcess> request = m_Request;
  m_UpdateState = US_Idle;
  if (request->HasError() || request->IsCancelled()) {
    // Asked for again while a reader holds the node (a request cancelled
    // without an error still counts as updating its board).
    FriendLBNode* node = FindNode(request->m_BoardID);
    if (node && node->IsHeld() && !IsUnderUpdate(request->m_BoardID)) InsertViewToUpdateList(request->m_BoardID);
    m_UpdateState = US_CoolingDown;
    // Counted in calls of UpdateNodes, not in seconds.
    m_Cooldown = kFailureCooldown;
  } else {
    m_Event.Trigger(StoreAnswer(request->m_BoardID, request->m_Cache));
  }
  m_Request = RCOReference<GetScoreOfFriendsProcess>();
}

// Does at most one thing per call: count down after a failure, check the running request, or start
// a new one. Queued boards go before nodes that have merely grown old.
void FriendsLBInfoHolder::UpdateNodes() {
  switch (m_UpdateState) {
    case US_CoolingDown:
      // A cooldown of 3 uses up three calls, so a request can start on the fourth.
      if (--m_Cooldown <= 0) m_UpdateState = US_Idle;
      return;
    case US_Running:
      if (!m_Request) {
        m_UpdateState = US_Idle;
        return;
      }
      if (m_Request->IsFinished()) FinishRequest();
      return;
    default:
      break;
  }
  if (m_UpdateList.count() > 0) {
    const int board = m_UpdateList.last();
    // Removed before the start; from then on IsUnderUpdate finds the board through m_Request.
    m_UpdateList.remove();
    StartRequest(board);
    return;
  }
  const float oldest = Now() - kRefreshAge;
  for (s32 i = 0; i < m_Nodes.count(); ++i) {
    // Nodes that no reader holds are not refreshed by age. Only one request can run, so the loop
    // ends at the first match and later nodes wait for another call.
    if (m_Nodes[i]->IsHeld() && m_Nodes[i]->m_Time < oldest) {
      StartRequest(m_Nodes[i]->m_BoardID);
      return;
    }
  }
}
