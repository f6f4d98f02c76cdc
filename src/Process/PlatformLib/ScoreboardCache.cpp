/*
 * Fills and orders a fixed array of leaderboard rows. The constructor sets how many rows exist,
 * SetEntry writes only below that count, and Sort reorders them in place, so an index used for
 * filling may name another row afterwards.
 */
#include "Process/PlatformLib/ScoreboardCache.h"

#include "Process/PlatformLib/GameServerConnection.h"

#include "rv/StaticArray.h"

#include <cstring>

namespace PlatformLib {

int secpf(const ScoreboardEntry& a, const ScoreboardEntry& b) {
  // Compared, not subtracted: ranks far apart do not overflow.
  return a.m_Rank < b.m_Rank ? -1 : (a.m_Rank > b.m_Rank ? 1 : 0);
}

ScoreboardCache::ScoreboardCache(int size, int count) : m_Size(size) {
  m_Count = count < 0 ? 0 : (count > kMaxEntries ? kMaxEntries : count);
}

void ScoreboardCache::Clear() {
  m_Count = 0;
  m_Size = 0;
}

void ScoreboardCache::SetEntry(unsigned index, OnlineID id, int rank, const char* name, long long score) {
  SetEntry(index, id, rank, name ? Rv::PureString(name, static_cast<s32>(std::strlen(name))) : Rv::PureString(), score);
}

void ScoreboardCache::SetEntry(unsigned index, OnlineID id, int rank, const Rv::PureString& name, long long score) {
  // The count is never negative, so the cast is exact; an index of -1 arrives as a huge unsigned
  // value and is refused here.
  if (index >= static_cast<unsigned>(m_Count)) return;
  ScoreboardEntry& e = m_Entries[index];
  e.m_ID = id;
  e.m_Rank = rank;
  e.m_Score = score;
  const int length = name.data() && name.length() > 0 ? CutAtCharacter(name, ScoreboardEntry::kNameBytes) : 0;
  e.m_NameLength = static_cast<u32>(length);
  // No terminating zero is written, so m_NameLength alone marks the end.
  if (length > 0) std::memcpy(e.m_Name, name.data(), static_cast<std::size_t>(length));
}

void ScoreboardCache::Sort() {
  if (m_Count <= 0) return;
  Rv::StaticArray<ScoreboardEntry> rows(m_Entries, m_Count);
  rows.quickSort(0, m_Count - 1, &secpf);
}

}  // namespace PlatformLib
