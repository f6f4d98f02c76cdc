#pragma once
// The scoreboard service (service byte 83) of the game server: leaderboard
// queries, score submission and the friends list, each a transaction.
//
//   RCOReference<GSScoreboardQueryTransaction> q(
//       new GSScoreboardQueryTransaction(&manager, PlatformLib::SBTT_QueryTop, board, user, 1, 10));
//   ...once q->IsFinished() and !q->HasError(): q->GetEntry(0)->m_Score ...
//
// Query rows come from the rows' object pool and go back to it with the
// query; every row is read within its reply, and a row that does not read
// whole is skipped.
#include "Process/PlatformLib/GameServerTransaction.h"

#include "Engine/ObjectPool.h"
#include "rv/DynamicArray.h"
#include "rv/String.h"

namespace PlatformLib {

enum eScoreboardTaskType {
  SBTT_UpdateFriends = 0,
  SBTT_SetScore = 1,
  SBTT_QueryTop = 2,      // board, start rank, count
  SBTT_QueryUser = 3,     // board, user
  SBTT_QueryFriends = 4,  // board, user, count
  SBTT_QueryAround = 5,   // board, user, count
};

inline constexpr char kScoreboardService = 83;

// One scoreboard row.
struct GSSBQueryEntry : public PooledObject<GSSBQueryEntry> {
  unsigned int m_Rank = 0;
  unsigned int m_UserId = 0;
  GameServerText<64> m_Name;
  unsigned long long m_Score = 0;
  char m_Extra[64] = {};
  unsigned char m_ExtraLength = 0;

  // One row at the buffer's position: false when the buffer ends first.
  // Names and extra data beyond 64 bytes are skipped.
  bool Read(ReadBuffer& in);
};

class GSScoreboardQueryTransaction : public GameServerTransaction {
 public:
  static constexpr int kMaxEntries = 255;

  // type is one of the queries 2 to 5; start is read by type 2 only, user
  // by the others, count by all but 3.
  GSScoreboardQueryTransaction(GameServerTransactionManager* manager, eScoreboardTaskType type, int board, int user,
                               int start, int count);
  ~GSScoreboardQueryTransaction() override;

  RCOReference<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& result) override;

  int GetEntryCount() const { return m_EntryCount; }
  const GSSBQueryEntry* GetEntry(int i) const { return i >= 0 && i < m_EntryCount ? m_Entries[i] : nullptr; }

 private:
  eScoreboardTaskType m_Type;
  int m_Board;
  int m_User;
  int m_Start;
  int m_Count;
  GSSBQueryEntry* m_Entries[kMaxEntries] = {};
  int m_EntryCount = 0;
};

class GSSetScoreTransaction : public GameServerTransaction {
 public:
  static constexpr int kMaxExtra = 64;

  // Keeps at most the first 64 bytes of extra (which may be null).
  GSSetScoreTransaction(GameServerTransactionManager* manager, int board, int user, unsigned long long score,
                        RCOReference<WriteBuffer> extra);

  RCOReference<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& result) override;

 private:
  int m_Board;
  int m_User;
  unsigned long long m_Score;
  char m_Extra[kMaxExtra] = {};
  int m_ExtraLength = 0;
};

class GSUpdateFriendsTransaction : public GameServerTransaction {
 public:
  // The count goes out in one byte: a longer list sends its first 255.
  static constexpr int kMaxFriends = 255;

  GSUpdateFriendsTransaction(GameServerTransactionManager* manager, int user, const Rv::DynamicArray<Rv::String>& friends);

  RCOReference<WriteBuffer> CreateRequest() override;
  void ProcessResult(ReadBuffer& result) override;

 private:
  int m_User;
  Rv::DynamicArray<Rv::String> m_Friends;
};

}  // namespace PlatformLib
