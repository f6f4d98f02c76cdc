#pragma once
// The leaderboard screen's scoreboard viewer: one board at a time, filtered
// to all players (0), the player's neighbourhood (1) or the friends (2).
// The screen sets the board and the filter and polls the version; when it
// moved, it reads the rows, the board size and the player's rank. Each
// change of board, filter or country flag drops the rows at once and leads
// to one request at the next update: on the platform game service for a
// board id of zero or above, on the game's own score server for a negative
// one.
//
//   RCOReference<cPinballScoreboardViewerBase> viewer(cPinballScoreboardViewerBase::Create(100));
//   viewer->SetScoreboardID(978846);
//   ...each frame: if (viewer->GetVersion() != drawn) redraw from GetEntry(rank)
//
// The version moves twice per request, when it starts and when its answer
// is stored. Every request carries a generation: an answer to a request
// made before the last change of board, filter, country flag or Reset is
// dropped, so the rows shown are always those of the current board. A
// platform answer holds a counted reference to the viewer; one reaching a
// cancelled viewer stores nothing. A server query that fails or is
// cancelled leaves an empty board; the viewer goes on. Main thread only.
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/Process.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/ScoreboardCache.h"
#include "Process/PlatformLib/ScoreboardTransactions.h"

#include "rv/Types.h"

class cPinballScoreboardViewerBase : public PlatformLib::Process {
 public:
  // A started viewer with that page size (the leaderboard screen: 100).
  static cPinballScoreboardViewerBase* Create(int pageSize);

  virtual bool SetScoreboardID(int id) = 0;
  virtual int GetScoreboardID() const = 0;
  virtual bool SetFilter(int filter) = 0;
  virtual int GetFilter() const = 0;
  virtual bool SetMyCountry(bool myCountry) = 0;
  virtual bool GetMyCountry() const = 0;
  virtual int GetScoreboardSize() const = 0;
  virtual int GetVersion() const = 0;
  virtual bool IsLoading() const = 0;
  // The row of that rank; null without rows or outside them.
  virtual const PlatformLib::ScoreboardEntry* GetEntry(int rank) = 0;
  virtual int GetUserRank() const = 0;
  virtual void Reset() = 0;

 protected:
  explicit cPinballScoreboardViewerBase(const Rv::String& name) : Process(name, false) {}
};

class cPinballScoreboardViewer : public cPinballScoreboardViewerBase {
 public:
  enum eLoadState : u8 { LS_Idle = 0, LS_TopList = 4, LS_Ranked = 5 };
  enum eFilter : u8 { F_All = 0, F_AroundMe = 1, F_Friends = 2, F_None = 255 };

  bool SetScoreboardID(int id) override;
  int GetScoreboardID() const override { return m_ScoreboardID; }
  bool SetFilter(int filter) override;
  int GetFilter() const override { return m_Filter; }
  bool SetMyCountry(bool myCountry) override;
  bool GetMyCountry() const override { return m_MyCountry; }
  int GetScoreboardSize() const override { return m_ScoreboardSize; }
  int GetVersion() const override { return m_Version; }
  bool IsLoading() const override { return m_LoadState != LS_Idle; }
  const PlatformLib::ScoreboardEntry* GetEntry(int rank) override;
  int GetUserRank() const override { return m_UserRank; }
  void Reset() override;
  // Drops the rows; the next update asks again. True.
  virtual bool Refresh() = 0;

  // Index of the first row of that player; -1 when none or without rows.
  int FindOnlineID(const PlatformLib::OnlineID& id) const;
  // Row i gets rank m_FirstRank + i.
  void UpdateRanks();
  // Shows the rows of an answer for the player: a ranked list (load state
  // 5) is sorted by rank and numbered from m_FirstRank; null or no rows is
  // an empty board.
  void StoreRows(PlatformLib::RCOReference<PlatformLib::ScoreboardCache> rows, PlatformLib::OnlineID player);

  int m_ScoreboardID = -1;
  int m_UserRank = -1;
  int m_FirstRank = 1;
  int m_ScoreboardSize = 0;
  int m_PageSize = 0;
  int m_Version = 0;
  u8 m_LoadState = LS_Idle;
  u8 m_Filter = F_All;
  bool m_MyCountry = false;
  PlatformLib::RCOReference<PlatformLib::ScoreboardCache> m_Cache;
  // Raised by every change of what is shown; a request remembers it.
  u32 m_Generation = 0;

 protected:
  explicit cPinballScoreboardViewer(int pageSize);
  // Ends a request: load state 0, the version moved.
  void Answered();
};

class cAppleScoreboardViewer : public cPinballScoreboardViewer {
 public:
  explicit cAppleScoreboardViewer(int pageSize) : cPinballScoreboardViewer(pageSize) {}

  bool Refresh() override;
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override;
  void Update();

  bool m_RefreshRequested = false;
  PlatformLib::RCOReference<PlatformLib::GSScoreboardQueryTransaction> m_Transaction;
  // The generation the held query was made for.
  u32 m_TransactionGeneration = 0;

 private:
  void ReadPlatform(bool friends);
  void TakeQuery();
};
