/*
 * Builds a sorted list of score targets for one table and tracks which one is next or was just
 * beaten. Update refills the list from the profile's bests and the cached boards, sorts it and
 * finds the current entry again; FindCompetition and FindBeatenCompetition rely on that ascending
 * order. They share m_Current, an index into the list with -1 for none. PostInitialize notes the
 * player and connects the events, and Reset clears the list and the beaten score for a new game.
 */
#include "Process/CompetitionHandler.h"

#include "Process/FriendsLBInfoHolder.h"
#include "Process/Net.h"
#include "Process/ScoreSums.h"
#include "Profile/UserProfile.h"

#include "Game/TableInfo.h"


namespace {

constexpr s64 kMillion = 1000000;

// (value + 1) x 1,000,000 - others; false when it does not fit (a board
// value from the service far beyond any game).
bool totalTarget(s64 value, s64 others, s64& need) {
  // For a board value of 3 and 3,200,000 points on other tables, need is 4,000,000 - 3,200,000 =
  // 800,000.
  s64 scaled = 0;
  if (__builtin_mul_overflow(value + 1, kMillion, &scaled)) return false;
  return !__builtin_sub_overflow(scaled, others, &need);
}

// The rows a board's node holds, and the player's among them (-1: none).
void rowsOf(const FriendsLBInfoHolder::FriendLBData& data, int& count, int& mine) {
  // The count is clamped to the array's size, so callers can index the rows without further
  // checks.
  count = data.m_Count < 0 ? 0 : (data.m_Count < FriendsLBInfoHolder::kMaxRows ? data.m_Count : FriendsLBInfoHolder::kMaxRows);
  mine = data.m_UserIndex >= 0 && data.m_UserIndex < count ? data.m_UserIndex : -1;
}

}  // namespace

int CompetitionHandler::Competition::compare(const Competition& a, const Competition& b) {
  if (a.m_Target != b.m_Target) return a.m_Target < b.m_Target ? -1 : 1;
  if (a.m_Kind != b.m_Kind) return a.m_Kind < b.m_Kind ? -1 : 1;
  const s32 n = a.m_Name.count() < b.m_Name.count() ? a.m_Name.count() : b.m_Name.count();
  for (s32 i = 0; i < n; ++i) {
    const u16 x = a.m_Name.data()[i];
    const u16 y = b.m_Name.data()[i];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.m_Name.count() == b.m_Name.count()) return 0;
  return a.m_Name.count() < b.m_Name.count() ? -1 : 1;
}

CompetitionHandler::~CompetitionHandler() {
  net.GetUserEvents().UnregisterEventHandler(this);
  net.GetNetEvents().UnregisterEventHandler(this);
}

void CompetitionHandler::PostInitialize() {
  m_UserId = net.GetUserID();
  // Removing the handler first keeps a second call from registering it twice.
  net.GetUserEvents().UnregisterEventHandler(this);
  net.GetUserEvents().RegisterEventHandler<CompetitionHandler, &CompetitionHandler::OnUserEvent>(this);
  net.GetNetEvents().UnregisterEventHandler(this);
  net.GetNetEvents().RegisterEventHandler<CompetitionHandler, &CompetitionHandler::OnNetEvent>(this);
  m_Online = net.IsUserOnline();
  m_NeedsRefresh = false;
}

void CompetitionHandler::OnUserEvent(int event) {
  Reset();
  OnNetEvent(event);
}

void CompetitionHandler::OnNetEvent(int) {
  const bool online = net.IsUserOnline();
  // Only a change of state matters; repeated events with the same state leave m_NeedsRefresh as it
  // was.
  if (online == m_Online) return;
  m_Online = online;
  m_NeedsRefresh = !online;
}

void CompetitionHandler::Reset() {
  // For the same player the bests survive a new game, as they hold whichever table he plays next
  // with this handler.
  if (net.GetUserID() != m_UserId) {
    m_TotalBest = -1;
    m_TableBest = -1;
    m_UserId = net.GetUserID();
  }
  m_GameInvalid = 0;
  m_Current = -1;
  m_BeatenScore = 0;
  m_Competitions.removeAll();
}

void CompetitionHandler::Add(s32 kind, s64 target, s64 score, s32 rank, s64 id, const Rv::EmbeddedUcs2<32ul>* name) {
  Competition& c = m_Competitions.add();
  c.m_Kind = kind;
  c.m_Target = target;
  c.m_Score = score;
  c.m_Rank = rank;
  c.m_ID = id;
  // Own targets pass null and keep the empty default name.
  if (name) c.m_Name = *name;
}

void CompetitionHandler::Update() {
  FriendsLBInfoHolder* holder = PlatformLib::Singleton<FriendsLBInfoHolder>::Peek();
  if (!holder) return;
  const s32 contextId = m_Table ? m_Table->contextId : -1;
  const UserProfileTablesSection& tables = userProfile.m_TablesSection;
  const sTableNodeBase* own = tables.PeekNode(contextId);
  // m_TableBest only rises here and below, so a board that lags behind the profile cannot lower
  // it.
  if (own && own->m_BestScore > m_TableBest) m_TableBest = own->m_BestScore;

  // The current target, found again in the new list.
  bool hadCurrent = false;
  Competition current;
  if (const Competition* c = Current()) {
    hadCurrent = true;
    // Copied by value, because Current points into the list that is emptied next.
    current = *c;
  }
  m_Competitions.removeAll();

  s64 others = 0;
  for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
    if (const sTableNodeBase* node = tables.PeekNode(i)) others = saturatedAdd(others, node->m_BestScore);
  }
  // Takes this table's best out of the sum again: bests of 5, 7 and 9 with 7 on this table leave
  // 14.
  if (own) others = saturatedAdd(others, -own->m_BestScore);
  const s64 me = holder->m_UserID;

  // The total-score board.
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> total = holder->GetLBData(kTotalScoreBoard, kMaxAge);
  if (total && total->m_Data && m_GameInvalid < 1) {
    const FriendsLBInfoHolder::FriendLBData& data = *total->m_Data;
    int count = 0, mine = -1;
    rowsOf(data, count, mine);
    if (mine >= 0 && data.m_Rows[mine].m_Score >= 0 && data.m_Rows[mine].m_Score > m_TotalBest) {
      m_TotalBest = data.m_Rows[mine].m_Score;
    }
    s64 need = 0;
    // While m_TotalBest is still -1 the scaled value is 0, so with non-negative bests need is not
    // positive and no own target is added.
    if (totalTarget(m_TotalBest, others, need) && need > 0) Add(CK_OwnSuperScore, need, m_TotalBest, 0, me, nullptr);
    // Rows before the player's are the ones ahead of him; a player who is not on the board has all
    // rows ahead.
    const int above = mine >= 0 ? mine : count;
    for (int i = 0; i < above; ++i) {
      const FriendsLBInfoHolder::sFriendLBEntry& row = data.m_Rows[i];
      // A friend whose value the other tables' bests already pass gives need <= 0 and is no
      // target.
      if (row.m_Score <= 0 || !totalTarget(row.m_Score, others, need) || need <= 0) continue;
      Add(CK_OpponentSuperScore, need, row.m_Score, i + 1, row.m_ID, &row.m_Name);
    }
  }

  // The table's own board.
  if (m_Table && m_Table->leaderboardAllTime != -1) {
    PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> board =
        holder->GetLBData(m_Table->leaderboardAllTime, kMaxAge);
    if (board && board->m_Data && m_GameInvalid < 1) {
      const FriendsLBInfoHolder::FriendLBData& data = *board->m_Data;
      int count = 0, mine = -1;
      rowsOf(data, count, mine);
      if (mine >= 0 && data.m_Rows[mine].m_Score > 0 && data.m_Rows[mine].m_Score > m_TableBest) {
        m_TableBest = data.m_Rows[mine].m_Score;
      }
      for (int i = 0; i < count; ++i) {
        const FriendsLBInfoHolder::sFriendLBEntry& row = data.m_Rows[i];
        // Compared by score and not by row, since the profile's best may be higher than the
        // player's row on the board.
        if (i == mine || row.m_Score <= 0 || row.m_Score <= m_TableBest) continue;
        Add(CK_OpponentAllTime, row.m_Score, row.m_Score, i + 1, row.m_ID, &row.m_Name);
      }
    }
  }

  if (m_TableBest > 0 && m_GameInvalid < 1) Add(CK_OwnAllTime, m_TableBest, m_TableBest, 0, me, nullptr);

  if (m_Competitions.count() > 1) {
    m_Competitions.quickSort(0, m_Competitions.count() - 1,
                             [](const Competition& a, const Competition& b) { return Competition::compare(a, b); });
  }

  if (!hadCurrent) return;
  m_Current = -1;
  for (s32 i = 0; i < m_Competitions.count(); ++i) {
    const Competition& c = m_Competitions[i];
    // The rank is left out of the match, so a friend who only moved to another row stays current.
    // A target whose value changed is not found and leaves m_Current at -1.
    if (c.m_Kind == current.m_Kind && c.m_Target == current.m_Target && c.m_Name == current.m_Name) {
      m_Current = i;
      break;
    }
  }
}

bool CompetitionHandler::HasCompetition() {
  if (m_Current == -1) return false;
  // An index past the end can remain after the list has shrunk; the code below then clears both.
  if (m_Current >= 0 && m_Current < m_Competitions.count()) return true;
  m_Competitions.removeAll();
  m_Current = -1;
  return false;
}

// Sorted order makes the first target above the score the next one, and the search ends there. An
// opponent's becomes current at once, an own one only from kOwnShare on: for a target of 1,000,000
// that is a score of about 899,999. Otherwise m_Current keeps its value.
void CompetitionHandler::FindCompetition(long long score) {
  for (s32 i = 0; i < m_Competitions.count(); ++i) {
    const Competition& c = m_Competitions[i];
    if (c.m_Target <= score) continue;
    if (c.IsOpponent() || static_cast<float>(score) >= kOwnShare * static_cast<float>(c.m_Target)) m_Current = i;
    return;
  }
}

// Reports one target per call, lowest first. With targets 100 and 300, a score of 500 and nothing
// beaten, the first call selects 100, the second 300, and the third leaves m_Current at -1.
// Raising m_BeatenScore prevents repeats, so of several entries with an equal target just the
// first is reported. A score equal to the target does not beat it.
void CompetitionHandler::FindBeatenCompetition(long long score) {
  m_Current = -1;
  for (s32 i = 0; i < m_Competitions.count(); ++i) {
    const Competition& c = m_Competitions[i];
    if (c.m_Target < score && c.m_Target > m_BeatenScore) {
      m_BeatenScore = c.m_Target;
      m_BeatenId = c.m_ID;
      m_Current = i;
      return;
    }
  }
}

void CompetitionHandler::Save(Rv::OutputStream& out) {
  u8 bytes[8];
  const u64 v = static_cast<u64>(m_BeatenScore);
  // The highest byte goes first, as Load reads it: 258 ends in the bytes 1 and 2.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<u8>(v >> (56 - 8 * i));
  out.writeSafe(bytes, 8);
}

void CompetitionHandler::Load(Rv::InputStream& in) { m_BeatenScore = in.fread_be_s64(); }
