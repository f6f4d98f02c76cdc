/*
 * Reads leaderboard rows for two kinds of reader, a top list and the friends' scores, and turns
 * them into a ScoreboardCache. A negative board id goes to the game's own server through a query
 * transaction the reader sleeps on; other ids go to the platform service, whose callback fills the
 * reader while OnWork keeps polling. m_Step leads each reader from asking, through waiting, to
 * finishing, and m_AnswersOut counts the service callbacks still to come. Once a reader ends
 * without an error, OnStop triggers net's leaderboard results with its rows.
 */
#include "Process/LeaderboardReads.h"

#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/OnlineLog.h"

#include "rv/StdString.h"

#include <string>
#include <utility>

using PlatformLib::RCOReference;
using PlatformLib::ScoreboardCache;

namespace PlatformBoardRead {

namespace {

RCOReference<ScoreboardCache> emptyCache() { return RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0)); }

void logError(const Rv::Platform::GameServiceError& error) {
  log_online.write(Rv::logWarning, "Error in receiving scores: %n", Rv::toPureString(error.message));
}

}  // namespace

// Joins scores and players by index into cache rows. When ids is given it is emptied and refilled
// in row order, so ids[i] belongs to row i.
RCOReference<ScoreboardCache> StoreRows(const std::vector<Rv::Platform::GameServiceScore>& scores,
                                        const std::vector<Rv::Platform::GameServicePlayer>& players, bool logMismatch,
                                        Rv::DynamicArray<PlatformLib::OnlineID>* ids) {
  std::size_t n = scores.size();
  // Every row needs both halves, so the surplus is cut off: 5 scores with 3 players make 3 rows.
  if (players.size() < n) {
    if (logMismatch) log_online.write(Rv::logWarning, "scores != players");
    n = players.size();
  }
  const int rows = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
  RCOReference<ScoreboardCache> cache(ScoreboardCache::Create(rows, rows));
  if (ids) ids->removeAll();
  // Bounded by the count the cache reports, not by the count asked for.
  for (int i = 0; i < cache->GetCount(); ++i) {
    const Rv::Platform::GameServiceScore& score = scores[static_cast<std::size_t>(i)];
    const PlatformLib::OnlineID id = PlatformLib::OnlineIDFromIdentifier(Rv::toPureString(score.player));
    cache->SetEntry(static_cast<unsigned>(i), id, score.rank,
                    Rv::toPureString(players[static_cast<std::size_t>(i)].alias), score.value);
    if (ids) ids->add(id);
  }
  return cache;
}

// Takes two requests in a row, since the scores carry only player identifiers and the names need a
// second lookup. Each path calls answer exactly once and with a cache that is not null, so callers
// can read its count even after an error.
void Start(int board, bool friendsOnly, int count, bool logMismatch, Answer answer) {
  Rv::Platform::LocalGameService& service = GameCenter::service();
  service.loadScores(
      Rv::toStdString(GameCenter::convertLB(board)), friendsOnly, 1, count,
      [answer = std::move(answer), logMismatch](const Rv::Platform::GameServiceError& error,
                                                const std::vector<Rv::Platform::GameServiceScore>& scores) {
        if (error.failed()) {
          logError(error);
          answer(error.code, emptyCache());
          return;
        }
        // No scores is a success with an empty cache; the player lookup is skipped.
        if (scores.empty()) {
          answer(0, emptyCache());
          return;
        }
        std::vector<std::string> identifiers;
        identifiers.reserve(scores.size());
        for (const Rv::Platform::GameServiceScore& s : scores) identifiers.push_back(s.player);
        // The scores are copied into the inner callback because the outer callback's reference
        // cannot be relied on once it returns.
        GameCenter::service().loadPlayers(
            identifiers, [answer, logMismatch, scores](const Rv::Platform::GameServiceError& error,
                                                       const std::vector<Rv::Platform::GameServicePlayer>& players) {
              if (error.failed()) {
                logError(error);
                answer(error.code, emptyCache());
                return;
              }
              answer(0, StoreRows(scores, players, logMismatch, nullptr));
            });
      });
}

RCOReference<ScoreboardCache> StoreServerRows(const PlatformLib::GSScoreboardQueryTransaction& query,
                                              Rv::DynamicArray<PlatformLib::OnlineID>* ids) {
  // Emptied before the early return, so a query without entries leaves no ids from an earlier
  // read.
  if (ids) ids->removeAll();
  const int n = query.GetEntryCount();
  if (n <= 0) return emptyCache();
  RCOReference<ScoreboardCache> cache(ScoreboardCache::Create(n, n));
  for (int i = 0; i < cache->GetCount(); ++i) {
    const PlatformLib::GSSBQueryEntry* e = query.GetEntry(i);
    const PlatformLib::OnlineID id = static_cast<PlatformLib::OnlineID>(e->m_UserId);
    cache->SetEntry(static_cast<unsigned>(i), id, static_cast<int>(e->m_Rank),
                    Rv::PureString(e->m_Name.m_Bytes, e->m_Name.m_Length), static_cast<long long>(e->m_Score));
    if (ids) ids->add(id);
  }
  return cache;
}

// Returns a null reference while the transaction manager or the connection is missing; the caller
// has to test for that. The board id changes sign on the way: -7 asks the server for board 7.
RCOReference<PlatformLib::GSScoreboardQueryTransaction> StartServerQuery(PlatformLib::eScoreboardTaskType type,
                                                                        int board, int first, int count) {
  const RCOReference<PlatformLib::GameServerTransactionManager> manager = net.GetTransactionManager();
  const RCOReference<PlatformLib::GameServerConnection> connection = net.GetGameServer();
  if (!manager || !connection) return RCOReference<PlatformLib::GSScoreboardQueryTransaction>();
  return RCOReference<PlatformLib::GSScoreboardQueryTransaction>(new PlatformLib::GSScoreboardQueryTransaction(
      manager.Get(), type, GameCenter::convertLBForOwnServer(board), static_cast<int>(connection->GetServerUserId()),
      first, count));
}

// Gives kNoOnlineID without a connection, so the result can be compared with row ids at any time.
PlatformLib::OnlineID ServerPlayer() {
  const RCOReference<PlatformLib::GameServerConnection> connection = net.GetGameServer();
  return connection ? static_cast<PlatformLib::OnlineID>(connection->GetServerUserId()) : PlatformLib::kNoOnlineID;
}

}  // namespace PlatformBoardRead

namespace {

// A reader's end without a result: the error (a cancel counts as stopped)
// and an empty cache.
template <class Reader>
void endWithoutResult(Reader& reader) {
  // An error already set is kept, so the first cause is the one reported.
  if (!reader.HasError()) reader.SetError(PlatformLib::kProcessErrorStopped);
  if (!reader.m_Cache) reader.m_Cache = RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0));
  if (reader.m_Transaction) reader.m_Transaction->Cancel();
  reader.m_Transaction = RCOReference<PlatformLib::GSScoreboardQueryTransaction>();
}

// Waits for the query (a failed or cancelled one passes that on); without
// a connection the reader fails at once.
template <class Reader>
bool waitForQuery(Reader& reader, PlatformLib::eScoreboardTaskType type, int first, int count) {
  // Stored in the reader because OnWork reads the rows from it after waking, and a cancel has to
  // reach it.
  reader.m_Transaction = PlatformBoardRead::StartServerQuery(type, reader.m_BoardID, first, count);
  if (!reader.m_Transaction) {
    reader.SetError(PlatformLib::GameServerTransaction::kErrorNotLoggedIn);
    return false;
  }
  reader.WaitForProcess(RCOReference<PlatformLib::Process>(reader.m_Transaction), PlatformLib::SPFT_None,
                        PlatformLib::SPFT_None, PlatformLib::SPFT_Cancel, PlatformLib::PS_Finished);
  return true;
}

// A reader cancelled before its first run: no hook runs, so its end is
// made here.
template <class Reader>
void cancelUnstarted(Reader& reader) {
  // A reader that has been started is left alone here; its end is made in OnCancel.
  if (reader.GetState() != PlatformLib::PS_None) return;
  if (!reader.HasError()) reader.SetError(PlatformLib::kProcessErrorStopped);
  if (!reader.m_Cache) reader.m_Cache = RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0));
}

void logRefusedStart(const PlatformLib::Process& p) {
  log_online.write(Rv::logWarning, "%n is not started again while its answer is out", p.GetName());
}

}  // namespace

// --- cGetHighScoresProcess

cGetHighScoresProcess::cGetHighScoresProcess(int board, int firstRank, int count)
    : Process(Rv::String("cGetHighScoresProcess"), true),
      m_BoardID(board),
      m_FirstRank(firstRank),
      m_Count(static_cast<u8>(count < 0 ? 0 : (count > 255 ? 255 : count))) {}

// The caller gets the platform's subclass through the base type, with count already limited to
// 0-255: 300 becomes 255.
cGetHighScoresProcess* cGetHighScoresProcess::Create(int board, int firstRank, int count) {
  return new cAppleGetHighScoresProcess(board, firstRank, count);
}

void cGetHighScoresProcess::Start() {
  // An answer still out from the last run would otherwise land in the new one and be taken for its
  // result.
  if (m_AnswersOut > 0) {
    logRefusedStart(*this);
    return;
  }
  Process::Start();
}

void cGetHighScoresProcess::Cancel() {
  // Has to come before Process::Cancel, as it relies on the state the reader had before the
  // cancel.
  cancelUnstarted(*this);
  Process::Cancel();
}

bool cAppleGetHighScoresProcess::OnWork(double) {
  if (m_Step == kNotSent) {
    m_Step = kWaiting;
    if (GameCenter::isThisScoreboardIDForNewServer(m_BoardID)) {
      // Set before the wait, so the first OnWork after waking goes straight to collecting the
      // rows.
      m_Step = kAnswered;
      // Asleep until the query ends.
      if (!waitForQuery(*this, PlatformLib::SBTT_QueryTop, m_FirstRank, m_Count)) {
        m_Cache = RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0));
        return true;
      }
      return HasError();
    }
    // Counted before the request goes out, so the decrement in the callback always has its match.
    ++m_AnswersOut;
    // The callback holds this reference, which keeps the reader alive until the answer has come,
    // even if everyone else has let go of it.
    RCOReference<cAppleGetHighScoresProcess> self(this);
    PlatformBoardRead::Start(m_BoardID, false, m_Count, true, [self](int error, RCOReference<ScoreboardCache> cache) {
      // Done before the early return: a cancelled reader could otherwise never be started again.
      --self->m_AnswersOut;
      // A cancelled reader has ended: the answer stores nothing.
      if (self->IsCancelled() || self->IsFinished()) return;
      if (error != 0) self->SetError(error);
      self->m_Cache = std::move(cache);
      self->m_Step = kAnswered;
    });
    return HasError();
  }
  // Keeps polling until the callback moves m_Step on; an error ends the wait early.
  if (m_Step == kWaiting) return HasError();
  // Set only for a board of the game's own server; for the platform service the callback has
  // already stored the cache.
  if (m_Transaction) {
    // After a failed query the transaction's entries are not read; the reader gets an empty cache
    // in place of a null one.
    if (!HasError()) m_Cache = PlatformBoardRead::StoreServerRows(*m_Transaction, nullptr);
    else m_Cache = RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0));
    m_Transaction = RCOReference<PlatformLib::GSScoreboardQueryTransaction>();
  }
  return true;
}

// Ends at once even with a service answer still out; the callback then finds the reader cancelled
// or finished and drops the rows.
bool cAppleGetHighScoresProcess::OnCancel(double) {
  endWithoutResult(*this);
  return true;
}

bool cAppleGetHighScoresProcess::OnStop(double) {
  // A reader that failed or was cancelled triggers no result, so listeners hear only of completed
  // reads.
  if (HasError() || !m_Cache) return true;
  sLBDataInfo info;
  info.m_BoardID = m_BoardID;
  info.m_Kind = sLBDataInfo::kTopList;
  net.GetLeaderboardResults().Trigger(this, info, m_Cache.Get());
  return true;
}

// --- GetScoreOfFriendsProcess

GetScoreOfFriendsProcess::GetScoreOfFriendsProcess(int board)
    : Process(Rv::String("GetScoreOfFriendsProcess"), true), m_BoardID(board) {}

GetScoreOfFriendsProcess* GetScoreOfFriendsProcess::Create(int board) { return new cAppleGetScoreOfFriendsProcess(board); }

void GetScoreOfFriendsProcess::Start() {
  if (m_AnswersOut > 0) {
    logRefusedStart(*this);
    return;
  }
  Process::Start();
}

void GetScoreOfFriendsProcess::Cancel() {
  cancelUnstarted(*this);
  Process::Cancel();
}

// Goes through the same steps as the top list, but asks for friends only, from rank 1 and up to
// kRows rows, and also collects the players' ids in m_Players.
bool cAppleGetScoreOfFriendsProcess::OnWork(double) {
  if (m_Step == kNotSent) {
    m_Step = kWaiting;
    if (GameCenter::isThisScoreboardIDForNewServer(m_BoardID)) {
      m_Step = kAnswered;
      if (!waitForQuery(*this, PlatformLib::SBTT_QueryFriends, 1, kRows)) {
        m_Cache = RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0));
        return true;
      }
      return false;
    }
    ++m_AnswersOut;
    RCOReference<cAppleGetScoreOfFriendsProcess> self(this);
    PlatformBoardRead::Start(m_BoardID, true, kRows, false, [self](int error, RCOReference<ScoreboardCache> cache) {
      --self->m_AnswersOut;
      // Set even for a reader that has already ended, so no later step waits for an answer that
      // has come.
      self->m_Step = kAnswered;
      if (self->IsCancelled() || self->IsFinished()) return;
      if (error != 0) self->SetError(error);
      self->m_Players.removeAll();
      // Has to run before the cache is moved into the reader, after which the local reference is
      // no longer usable.
      for (int i = 0; i < cache->GetCount(); ++i) self->m_Players.add(cache->GetEntry(i)->m_ID);
      self->m_Cache = std::move(cache);
    });
    return false;
  }
  if (m_Step == kWaiting) return false;
  if (m_Transaction) {
    if (!HasError()) m_Cache = PlatformBoardRead::StoreServerRows(*m_Transaction, &m_Players);
    else m_Cache = RCOReference<ScoreboardCache>(ScoreboardCache::Create(0, 0));
    m_Transaction = RCOReference<PlatformLib::GSScoreboardQueryTransaction>();
  }
  return true;
}

bool cAppleGetScoreOfFriendsProcess::OnCancel(double) {
  // The service's answer refers to this reader: the cancel waits for it. A
  // reader cancelled before it asked has nothing to wait for.
  if (m_AnswersOut > 0) return false;
  endWithoutResult(*this);
  return true;
}

bool cAppleGetScoreOfFriendsProcess::OnStop(double) {
  if (HasError() || !m_Cache) return true;
  sLBDataInfo info;
  info.m_BoardID = m_BoardID;
  info.m_Kind = sLBDataInfo::kFriends;
  // Only the low byte is passed on, which is exact for up to 255 players.
  info.m_PlayerCount = static_cast<u8>(m_Players.count() & 0xFF);
  info.m_Size = m_Cache->GetSize();
  // Points into the reader's own array, so it holds only as long as that list is unchanged; an
  // empty list has no first element to point to and gives null.
  info.m_Players = m_Players.count() > 0 ? &m_Players[0] : nullptr;
  net.GetLeaderboardResults().Trigger(this, info, m_Cache.Get());
  return true;
}
