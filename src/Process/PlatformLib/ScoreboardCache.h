#pragma once
// ScoreboardCache: the rows of one leaderboard read (player, rank, score,
// name), at most 128, the record every reader of a board ends in. A cache
// is filled by its creator and not changed afterwards: a new read makes a
// new cache, shared through RCOReference<ScoreboardCache>.
//
//   RCOReference<ScoreboardCache> cache(ScoreboardCache::Create(n, n));
//   cache->SetEntry(0, 4321, 1, "Ann", 5000);
//   cache->Sort();                       // lowest rank first
//
// Rows past the count are never written; names are UTF-8 of at most 32
// bytes, cut before a character that would not fit.
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/PureString.h"
#include "rv/Types.h"

namespace PlatformLib {

struct ScoreboardEntry {
  static constexpr int kNameBytes = 32;

  OnlineID m_ID = kNoOnlineID;
  s32 m_Rank = 0;
  s64 m_Score = 0;
  u32 m_NameLength = 0;
  char m_Name[kNameBytes] = {};

  Rv::PureString GetName() const { return Rv::PureString(m_Name, static_cast<s32>(m_NameLength)); }
};

// Three-way order of two rows by rank, lowest first.
int secpf(const ScoreboardEntry& a, const ScoreboardEntry& b);

class ScoreboardCache : public ReferenceCountedObject {
 public:
  static constexpr int kMaxEntries = 128;

  // size is kept as it is given; count rows (at most 128, none when
  // negative) are made unset: id -1, rank 0, score 0, no name.
  ScoreboardCache(int size, int count);
  static ScoreboardCache* Create(int size, int count) { return new ScoreboardCache(size, count); }

  // Count and size 0.
  void Clear();
  // Ignored for an index at or past the count. A null name is empty; a
  // name is its bytes up to the terminating zero, cut as the class says.
  void SetEntry(unsigned index, OnlineID id, int rank, const char* name, long long score);
  // The same with a name of a given length (not terminated).
  void SetEntry(unsigned index, OnlineID id, int rank, const Rv::PureString& name, long long score);
  // Rows by rank, lowest first (equal ranks in no set order).
  void Sort();

  int GetCount() const { return m_Count; }
  int GetSize() const { return m_Size; }
  // Row i, null outside the count.
  const ScoreboardEntry* GetEntry(int i) const { return i >= 0 && i < m_Count ? &m_Entries[i] : nullptr; }

 private:
  ScoreboardEntry m_Entries[kMaxEntries];
  s32 m_Count = 0;
  s32 m_Size = 0;
};

}  // namespace PlatformLib
