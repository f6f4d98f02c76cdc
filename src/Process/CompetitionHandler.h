#pragma once
// CompetitionHandler: the next scores to beat in a single game on one
// table. One per playing table, made with it and given its catalogue entry
// (its context id names the profile node, its all-time board the table's
// friends rows). The list holds the targets the game can still reach:
//
//   kind 0  the player's own best on the table (the profile and the board)
//   kind 2  the player's own total-score value, as points still needed here
//   kind 4  a friend above the player on the table's board
//   kind 6  a friend above the player on the total-score board (978836)
//
// (1, 3, 5, 7 and 8 are the weekly, tournament and local kinds: no list
// makes them, the texts know them.) A total-score target is the points this
// game must add to the other tables' bests to pass the board's value
// (millions of points): (value + 1) x 1,000,000 minus the other tables'
// bests.
//
//   handler.PostInitialize();          // the table has started
//   handler.Update();                  // every frame of a game
//   handler.FindCompetition(score);    // the current target, if any
//   handler.FindBeatenCompetition(score);
//
// Update reads the friends leaderboards' cache only (its GetLBData asks for
// a refresh of a board older than 300 s, as for any reader) and the
// profile's table nodes; a profile node is peeked, never marked changed.
// The best target beaten in the game (m_BeatenScore) goes with the table's
// saved game: 8 bytes, big-endian. Main thread only.
#include "Process/PlatformLib/OnlineID.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"

struct TableInfo;

class CompetitionHandler {
 public:
  static constexpr int kKinds = 9;
  static constexpr int kTotalScoreBoard = 978836;
  static constexpr float kMaxAge = 300.0f;
  // An own target is current from this share of it on (compared as floats).
  static constexpr float kOwnShare = 0.899999f;

  enum eKind {
    CK_OwnAllTime = 0,
    CK_OwnWeekly = 1,
    CK_OwnSuperScore = 2,
    CK_OwnTournament = 3,
    CK_OpponentAllTime = 4,
    CK_OpponentWeekly = 5,
    CK_OpponentSuperScore = 6,
    CK_OpponentTournament = 7,
    CK_OpponentLocal = 8,
  };

  struct Competition {
    s32 m_Kind = 0;
    s64 m_Target = 0;  // points to reach in this game
    s64 m_Score = 0;   // the entry's value as shown (points, or the board's value)
    s32 m_Rank = 0;    // the opponent's 1-based row; 0 for own targets
    Rv::EmbeddedUcs2<32ul> m_Name;
    s64 m_ID = PlatformLib::kNoOnlineID;

    // Target ascending, then kind, then name unit by unit (a prefix first):
    // negative, 0 or positive.
    static int compare(const Competition& a, const Competition& b);
    // A target of the opponents: current as soon as it is the next one.
    bool IsOpponent() const { return m_Kind == 4 || m_Kind == 5 || m_Kind == 6 || m_Kind == 8; }
  };

  CompetitionHandler() = default;
  explicit CompetitionHandler(const TableInfo* table) : m_Table(table) {}
  ~CompetitionHandler();
  CompetitionHandler(const CompetitionHandler&) = delete;
  CompetitionHandler& operator=(const CompetitionHandler&) = delete;

  void SetTable(const TableInfo* table) { m_Table = table; }

  // The player now; the user and net events of `net` followed from here on.
  void PostInitialize();
  // Another player (1 signed in, 2 signed out, 3): Reset, then OnNetEvent.
  void OnUserEvent(int event);
  // The online state changed: offline asks for a refresh, online again
  // takes it back.
  void OnNetEvent(int event);
  // A new game: no target, nothing beaten, the game counts; the bests are
  // forgotten when the player is another one.
  void Reset();
  // The list rebuilt; the current target stays current when it is in it.
  void Update();
  // A current target that is no longer in the list is dropped (list
  // emptied).
  bool HasCompetition();
  void FindCompetition(long long score);
  void FindBeatenCompetition(long long score);
  const Competition* Current() const {
    return m_Current >= 0 && m_Current < m_Competitions.count() ? &m_Competitions[m_Current] : nullptr;
  }

  void Save(Rv::OutputStream& out);
  // Short data goes to the stream's error handler.
  void Load(Rv::InputStream& in);

  Rv::DynamicArray<Competition> m_Competitions;
  int m_Current = -1;
  s64 m_BeatenScore = 0;
  s64 m_BeatenId = -1;
  s64 m_UserId = -1;
  s64 m_TotalBest = -1;
  s64 m_TableBest = -1;
  const TableInfo* m_Table = nullptr;
  int m_GameInvalid = 0;
  bool m_NeedsRefresh = false;
  bool m_Online = false;

 private:
  void Add(s32 kind, s64 target, s64 score, s32 rank, s64 id, const Rv::EmbeddedUcs2<32ul>* name);
};
