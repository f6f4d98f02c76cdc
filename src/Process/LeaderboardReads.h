#pragma once
// The two readers of a leaderboard: cGetHighScoresProcess reads the top of
// a board, GetScoreOfFriendsProcess the player's friends on a board. Each
// is a game-side class with a static Create that builds the platform's
// (cAppleGetHighScoresProcess, cAppleGetScoreOfFriendsProcess). A negative
// board id is board -id of the game's own score server (a scoreboard query
// of the game-server link); any other id is a board of the platform game
// service, read as its scores, then their players.
//
//   RCOReference<cGetHighScoresProcess> top(cGetHighScoresProcess::Create(978836, 1, 10));
//   ...updates until top->IsFinished(): top->m_Cache (an empty cache and
//   top->HasError() after a failure)
//
// A reader starts at the next process-manager update. A finished read
// without an error triggers the online layer's leaderboard-result event
// (Net::GetLeaderboardResults) with the reader, an sLBDataInfo and the
// cache. A failure (an error of the service or the server, a cancel) ends
// the reader with its error set and an empty cache; it triggers nothing.
//
// Every platform answer holds a counted reference to the reader that asked,
// so no answer reaches a released reader; a reader is not started again
// while an answer is out. The friends reader's cancel ends only once the
// service has answered; an answer that comes to a cancelled reader stores
// nothing. Main thread only.
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/ScoreboardCache.h"
#include "Process/PlatformLib/ScoreboardTransactions.h"

#include "platform/LocalGameService.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

#include <functional>
#include <vector>

// The payload of the leaderboard-result event.
struct sLBDataInfo {
  static constexpr u8 kTopList = 0;
  static constexpr u8 kFriends = 2;

  s32 m_BoardID = 0;
  u8 m_Kind = kTopList;
  // The low byte of the number of collected player ids (0 for top lists).
  u8 m_PlayerCount = 0;
  s32 m_One = 1;
  // The cache's size (0 for top lists).
  s32 m_Size = 0;
  // The collected player ids, in row order (null for top lists).
  const PlatformLib::OnlineID* m_Players = nullptr;
  s32 m_Reserved[2] = {0, 0};
};

namespace PlatformBoardRead {

// The rows of a platform answer: scores and players paired by position,
// cut to the shorter list ("scores != players" logged when logMismatch);
// size and count are the number of rows (at most 128 are kept). Ids come
// from the identifiers ("G:" and decimal digits, else -1); ids, when
// given, is emptied and gets each row's id.
PlatformLib::RCOReference<PlatformLib::ScoreboardCache> StoreRows(
    const std::vector<Rv::Platform::GameServiceScore>& scores,
    const std::vector<Rv::Platform::GameServicePlayer>& players, bool logMismatch,
    Rv::DynamicArray<PlatformLib::OnlineID>* ids);

// Called once with the error code (0: none) and the rows (an empty cache
// after an error).
using Answer = std::function<void(int error, PlatformLib::RCOReference<PlatformLib::ScoreboardCache> cache)>;

// Asks the platform game service for count rows of a board from rank 1
// (all players, or the player and the friends), then for their players.
void Start(int board, bool friendsOnly, int count, bool logMismatch, Answer answer);

// The rows of a finished query: one per entry, in order, with the server
// user id; ids, when given, is emptied and gets each row's id.
PlatformLib::RCOReference<PlatformLib::ScoreboardCache> StoreServerRows(
    const PlatformLib::GSScoreboardQueryTransaction& query, Rv::DynamicArray<PlatformLib::OnlineID>* ids);

// A query of the game-server link for board id (negative) made on the
// online layer's connection; null when the layer has no connection.
PlatformLib::RCOReference<PlatformLib::GSScoreboardQueryTransaction> StartServerQuery(
    PlatformLib::eScoreboardTaskType type, int board, int first, int count);

// The player as the server's rows name it: the server user id of the
// online layer's connection (high 32 bits 0); -1 without a connection.
PlatformLib::OnlineID ServerPlayer();

}  // namespace PlatformBoardRead

class cGetHighScoresProcess : public PlatformLib::Process {
 public:
  enum eStep : u8 { kNotSent = 0, kWaiting = 1, kAnswered = 2 };

  static cGetHighScoresProcess* Create(int board, int firstRank, int count);

  // Refused while an answer is out.
  void Start() override;
  // A reader cancelled before it ran ends without a result too.
  void Cancel() override;

  int m_BoardID = 0;
  int m_FirstRank = 1;
  u8 m_Step = kNotSent;
  u8 m_Count = 0;
  PlatformLib::RCOReference<PlatformLib::ScoreboardCache> m_Cache;

 protected:
  cGetHighScoresProcess(int board, int firstRank, int count);
  // Platform answers not yet delivered.
  int m_AnswersOut = 0;
};

class cAppleGetHighScoresProcess : public cGetHighScoresProcess {
 public:
  cAppleGetHighScoresProcess(int board, int firstRank, int count) : cGetHighScoresProcess(board, firstRank, count) {}

  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  bool OnStop(double dt) override;

  PlatformLib::RCOReference<PlatformLib::GSScoreboardQueryTransaction> m_Transaction;
};

class GetScoreOfFriendsProcess : public PlatformLib::Process {
 public:
  enum eStep : u8 { kNotSent = 0, kWaiting = 1, kAnswered = 2 };
  static constexpr int kRows = 100;

  static GetScoreOfFriendsProcess* Create(int board);

  // Refused while an answer is out.
  void Start() override;
  // A reader cancelled before it ran ends without a result too.
  void Cancel() override;
  // Not used by the game.
  virtual void GetFriendList() {}

  int m_BoardID = 0;
  u8 m_Step = kNotSent;
  PlatformLib::RCOReference<PlatformLib::ScoreboardCache> m_Cache;

 protected:
  explicit GetScoreOfFriendsProcess(int board);
  int m_AnswersOut = 0;
};

class cAppleGetScoreOfFriendsProcess : public GetScoreOfFriendsProcess {
 public:
  explicit cAppleGetScoreOfFriendsProcess(int board) : GetScoreOfFriendsProcess(board) {}

  bool OnWork(double dt) override;
  // Done only once the answer has come.
  bool OnCancel(double dt) override;
  bool OnStop(double dt) override;

  // The rows' ids, in order.
  Rv::DynamicArray<PlatformLib::OnlineID> m_Players;
  PlatformLib::RCOReference<PlatformLib::GSScoreboardQueryTransaction> m_Transaction;
};
