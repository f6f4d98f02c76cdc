/*
 * Keeps a list of best scores by key and converts it to and from its profile section. m_Changed
 * tells the profile that the list differs from the last saved or loaded state; Save and Load clear
 * it.
 */
#include "Profile/ScoreListHandler.h"

void ScoreListHandler::AddEntry(int key, long long score) {
  const int i = FindEntry(key);
  if (i >= 0) {
    if (score > m_Entries[i].m_Score) m_Entries[i].m_Score = score;
  } else {
    m_Entries.add(sScoreListEntry{key, score});
  }
  m_Changed = true;
}

int ScoreListHandler::FindEntry(int key) const {
  for (int i = 0; i < m_Entries.count(); ++i)
    if (m_Entries[i].m_Key == key) return i;
  return -1;
}

bool ScoreListHandler::RemoveEntrySafe(int key, long long score) {
  const int i = FindEntry(key);
  if (i < 0 || m_Entries[i].m_Score > score) return false;
  m_Entries.removeAt(i);
  m_Changed = true;
  return true;
}

int ScoreListHandler::GetDataSize() {
  const int count = m_Entries.count() < kMaxStoredEntries ? m_Entries.count() : kMaxStoredEntries;
  return 3 + 12 * count;
}

bool ScoreListHandler::Load(DataBufferIOHandler& h) {
  const u32 end = ReadBodyEnd(h);
  const u32 size = end - h.GetPosition();
  const u16 version = h.se_read<u16>();
  if (h.GetPosition() > end || version != m_Version) {
    h.SetPosition(end);
    return false;
  }
  const u32 count = h.se_read<u8>();
  // The size covers version, count and entries: two entries give 2 + 1 + 24 = 27 bytes.
  if (size != 3 + 12 * count) {
    h.MarkMalformed();
    h.SetPosition(end);
    return false;
  }
  // A larger count with a matching size is not malformed; its entries are passed over and Load
  // still succeeds.
  if (count <= kMaxStoredEntries) {
    for (u32 i = 0; i < count; ++i) {
      sScoreListEntry entry;
      entry.m_Key = h.se_read<s32>();
      entry.m_Score = h.se_read<s64>();
      m_Entries.add(entry);
    }
  }
  h.SetPosition(end);
  m_Changed = false;
  return true;
}

void ScoreListHandler::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  // Derived from GetDataSize so that the count byte and the entries written agree with the size
  // announced for the section.
  const int count = (GetDataSize() - 3) / 12;
  h.se_write<u8>(static_cast<u8>(count));
  for (int i = 0; i < count; ++i) {
    h.se_write<s32>(m_Entries[i].m_Key);
    h.se_write<s64>(m_Entries[i].m_Score);
  }
  m_Changed = false;
}

void ScoreListHandler::ResetToDefault() {
  m_Entries.removeAll();
  m_Changed = true;
}
