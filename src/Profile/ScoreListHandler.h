#pragma once
// ScoreListHandler: the scores of finished games that wait to be submitted
// to the platform game service's leaderboards, one entry per leaderboard
// id holding the best score not yet sent. It is the profile section with
// id 12, version 1, so unsent scores survive a restart.
//
// Body: u16 version, u8 count, count entries of (s32 key, s64 score). The
// count byte holds at most 127 entries (a stored count above 127 reads as
// none), so a save writes the first 127.
#include "Profile/UserProfileSection.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class ScoreListHandler : public UserProfileSection {
 public:
  static constexpr int kMaxStoredEntries = 127;
  // The total-score leaderboard and the derived ("wizard") one.
  static constexpr int kTotalScoreBoard = 978836;
  static constexpr int kWizardBoard = 978876;

  struct sScoreListEntry {
    s32 m_Key;  // leaderboard id
    s64 m_Score;
  };

  ScoreListHandler() : UserProfileSection(12, 1) {}

  // Raises the entry of key to score when score is strictly greater, or
  // appends a new entry; the list changed either way.
  void AddEntry(int key, long long score);
  // Index of the first entry of key, -1 when none.
  int FindEntry(int key) const;
  // Removes the first entry of key unless it holds a greater score (a
  // better score still waits); true when removed.
  bool RemoveEntrySafe(int key, long long score);

  int GetEntryCount() const { return m_Entries.count(); }
  const sScoreListEntry& GetEntry(int i) const { return m_Entries[i]; }

  int GetDataSize() override;
  bool IsChanged() override { return m_Changed; }
  // A count that disagrees with the size marks the handler malformed.
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override;

 protected:
  Rv::DynamicArray<sScoreListEntry> m_Entries;
  bool m_Changed = false;
};
