/*
 * Works out a finished game's totals from the profile's bests and the friends' rows of the total
 * board. Init raises the stored best, sums the other tables, then calls ValidateWizardScore, which
 * needs those sums. Without friends' rows the profile totals still come out.
 */
#include "Process/PinballScoreCounter.h"

#include "Process/FriendsLBInfoHolder.h"
#include "Process/ScoreSums.h"
#include "Profile/PinballSuperScore.h"
#include "Profile/UserProfile.h"

#include <algorithm>

namespace {

// The rows of the friends' view of the total-score board; null while it
// has none (or there are no friends leaderboards).
const FriendsLBInfoHolder::FriendLBData* totalBoardRows() {
  FriendsLBInfoHolder* holder = PlatformLib::Singleton<FriendsLBInfoHolder>::Peek();
  if (!holder) return nullptr;
  const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> node =
      holder->GetLBData(ScoreListHandler::kTotalScoreBoard, -1.0f);
  // The pointer carries no counted reference, so use it at once and do not store it.
  return node ? node->m_Data.Get() : nullptr;
}

s64 publicValue(s64 native) {
  cPinballSuperScore total;
  total.SetNativeValue(native);
  return total.GetPublicValue();
}

}  // namespace

void cPinballScoreCounter::Init(int table, long long score, int flags) {
  m_Table = table;
  m_Flags = std::max(flags, 0);
  m_Score = score;
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(table);
  m_OldBest = node ? node->m_BestScore : 0;
  s64 best = m_OldBest;
  // An equal score is no new best; a table without a node has an old best of 0.
  if (score > m_OldBest && m_Flags == 0) {
    m_NewBest = true;
    best = score;
    if (node) node->m_BestScore = score;
  }

  m_LeaderboardTotal = 0;
  if (const FriendsLBInfoHolder::FriendLBData* rows = totalBoardRows()) {
    if (rows->m_UserIndex >= 0 && rows->m_UserIndex < rows->m_Count) {
      m_LeaderboardTotal = rows->m_Rows[rows->m_UserIndex].m_Score;
    }
  }

  // Starts at 1 for the table just played, which the loop skips. With an old best of 5,000,000, a
  // counting score of 8,000,000 and one other best of 2,000,000, the count is 2 and the public
  // total goes from 7 to 10.
  m_TablesWithScore = 1;
  m_OtherBests = 0;
  for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
    if (i == table) continue;
    const sTableNodeBase* other = userProfile.m_TablesSection.PeekNode(i);
    if (!other || other->m_BestScore == 0) continue;
    m_OtherBests = saturatedAdd(m_OtherBests, other->m_BestScore);
    ++m_TablesWithScore;
  }

  m_OldTotalPublic = publicValue(saturatedAdd(m_OldBest, m_OtherBests));
  m_NewTotal = saturatedAdd(m_OtherBests, best);
  m_NewTotalPublic = publicValue(m_NewTotal);
  m_TotalsValid = true;
  ValidateWizardScore();
}

void cPinballScoreCounter::ValidateWizardScore() {
  const FriendsLBInfoHolder::FriendLBData* rows = totalBoardRows();
  if (!rows) return;
  // Cleared first so that a repeated call does not add the rows twice.
  m_OthersTotal = 0;
  for (int i = 0; i < rows->m_Count; ++i) {
    if (i != rows->m_UserIndex) m_OthersTotal += rows->m_Rows[i].m_Score;
  }
  m_WizardValid = true;
  // With a count of 2, a new public total of 10 and others at 30 and 20, this gives 2 x (50 + 10)
  // = 120.
  m_WizardScore = m_TablesWithScore * (m_OthersTotal + m_NewTotalPublic);
}

void cPinballLocalScoreHolder::SetLocalScore(int leaderboard, long long score) {
  if (FriendsLBInfoHolder* holder = PlatformLib::Singleton<FriendsLBInfoHolder>::Peek()) {
    holder->UpdateNode(leaderboard, score);
  }
}
