/*
 * Keeps the saved state of 64 tables and turns it into a versioned byte block and back. Load and
 * Save walk the nodes in index order and must agree field by field with each other and with
 * GetDataSize. Callers reach a node through GetNode, which marks it changed, or PeekNode, which
 * does not; IsChanged gathers these marks. Load overwrites a node's flags and Reset clears them,
 * while Save leaves the mark set.
 */
#include "Profile/UserProfileTablesSection.h"

#include "Profile/ProfileLog.h"
#include "Profile/UserProfileHost.h"

#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"

#include <climits>
#include <cstring>

// --- Nodes.

void sTableNodeBase::AddLocalHighScore(const Rv::PureUcs2& name, long long score) {
  sTableLocalHighScoreEntry entry;
  entry.m_Name.set(Rv::PureUcs2(name.data(), name.length() < 3 ? name.length() : 3));
  entry.m_Score = score;
  // A full list is taken to be sorted, so its last entry is the lowest. If that is 500, a new 500
  // is dropped, while 501 takes the last place and the sort moves it up.
  if (m_LocalHighScoreCount == kMaxLocalHighScores) {
    if (score <= m_LocalHighScores[kMaxLocalHighScores - 1].m_Score) return;
    m_LocalHighScores[kMaxLocalHighScores - 1] = entry;
  } else {
    m_LocalHighScores[m_LocalHighScoreCount++] = entry;
  }
  Rv::StaticArray<sTableLocalHighScoreEntry> list(m_LocalHighScores, m_LocalHighScoreCount);
  list.quickSort(0, m_LocalHighScoreCount - 1,
                 [](const sTableLocalHighScoreEntry& a, const sTableLocalHighScoreEntry& b) {
                   return a.m_Score > b.m_Score;
                 });
}

void sTableNodeBase::SetDefaultLocalHighscores(int index) {
  if (m_LocalHighScoreCount > 0) return;
  // Marked before the host is asked, so the node counts as changed even when there is no host or
  // it has no defaults.
  m_Flags |= kChanged;
  UserProfileHost* host = UserProfileHost::m_Instance;
  if (!host) return;
  Rv::DynamicArray<sDefaultLocalHighScore> defaults;
  if (!host->GetDefaultLocalHighScores(index, defaults)) return;
  for (const sDefaultLocalHighScore& d : defaults) {
    sTableLocalHighScoreEntry entry;
    entry.m_Name.setAsUtf8(d.m_Name.data(), d.m_Name.length());
    entry.m_Score = d.m_Score;
    if (!AppendLocalHighScore(entry)) break;
  }
}

bool sTableNodeBase::AppendLocalHighScore(const sTableLocalHighScoreEntry& entry) {
  if (m_LocalHighScoreCount >= kMaxLocalHighScores) return false;
  m_LocalHighScores[m_LocalHighScoreCount++] = entry;
  return true;
}

void sTableNodeBase::Reset() {
  m_BestScore = 0;
  m_Flags = 0;
  m_StoredData.Set(nullptr);
  m_LocalHighScoreCount = 0;
}

void sTableNodeBase::SetStoredData(const u8* data, u32 length) {
  if (length == 0) {
    // The buffer is kept and only marked unfilled, so GetStoredDataLength gives 0 and Save writes
    // no bytes for it.
    if (m_StoredData) m_StoredData->SetFilled(false);
    return;
  }
  if (!m_StoredData) m_StoredData = DataBuffer::Create(length);
  DataBuffer& buffer = *m_StoredData;
  // A held buffer keeps its size: 300 bytes for a buffer of 256 are cut to 256.
  const u32 n = length < buffer.GetSize() ? length : buffer.GetSize();
  std::memcpy(buffer.GetData(), data, n);
  buffer.SetFilled(true);
}

u32 sTableNodeBase::GetStoredDataLength() const {
  return m_StoredData && m_StoredData->IsFilled() ? m_StoredData->GetSize() : 0;
}

// --- The section.

int UserProfileTablesSection::GetDataSize() {
  // 2 bytes of version, then per node 15 fixed bytes (8 best score, 2 flags, 4 length, 1 count)
  // and 14 per high score (8 score, 3 times 2 name). With empty nodes this is 2 + 64 * 15 = 962.
  // The sum is 64 bits wide so that it can pass INT_MAX before it is capped.
  s64 size = 2;
  for (const sTableNodeBase& node : m_Nodes)
    size += 15 + s64(node.GetStoredDataLength()) + 14 * s64(node.GetLocalHighScoreCount());
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

bool UserProfileTablesSection::IsChanged() {
  for (const sTableNodeBase& node : m_Nodes)
    if (node.m_Flags & sTableNodeBase::kChanged) return true;
  return false;
}

bool UserProfileTablesSection::Load(DataBufferIOHandler& h) {
  const u32 end = ReadBodyEnd(h);
  const u16 version = h.se_read<u16>();
  // A body too short for its version, or of another version, is skipped whole: the position goes
  // to its end for whatever follows, and the nodes fall back to defaults without a malformed mark.
  if (h.GetPosition() > end || version != m_Version) {
    h.SetPosition(end);
    ResetToDefault();
    return false;
  }
  // The nodes are read from the body alone; the outer position moves past
  // it at once.
  const u32 bodyStart = h.GetPosition();
  DataBufferIOHandler body(h.GetData() + bodyStart, static_cast<int>(end - bodyStart));
  h.SetPosition(end);
  for (sTableNodeBase& node : m_Nodes) {
    // 14 is the fixed part before the stored data: 8 + 2 + 4 bytes. The count byte behind the data
    // is covered by the check below.
    if (body.Left() < 14) {
      log_profile.write(Rv::logWarning, "tables section: a node runs past the section");
      h.MarkMalformed();
      return false;
    }
    node.m_BestScore = body.se_read<s64>();
    node.m_Flags = body.se_read<u16>();
    const u32 length = body.se_read<u32>();
    if (length > body.Left()) {
      log_profile.write(Rv::logWarning, "tables section: stored data of %n bytes runs past the section",
                               s64(length));
      h.MarkMalformed();
      return false;
    }
    node.SetStoredData(body.GetData() + body.GetPosition(), length);
    body.SetPosition(body.GetPosition() + length);
    const u32 count = body.se_read<u8>();
    // The count is one byte, so the product is at most 255 * 14 = 3570 and cannot overflow.
    if (body.HasReadPastEnd() || count * 14 > body.Left()) {
      log_profile.write(Rv::logWarning, "tables section: high scores run past the section");
      h.MarkMalformed();
      return false;
    }
    node.ClearLocalHighScores();
    for (u32 k = 0; k < count; ++k) {
      sTableLocalHighScoreEntry entry;
      entry.m_Score = body.se_read<s64>();
      u16 name[3];
      for (u16& c : name) c = body.se_read<u16>();
      s32 nameLength = 0;
      while (nameLength < 3 && name[nameLength] != 0) ++nameLength;
      entry.m_Name.set(Rv::PureUcs2(name, nameLength));
      node.AppendLocalHighScore(entry);  // entries after the tenth are dropped
    }
  }
  return true;
}

void UserProfileTablesSection::Save(DataBufferIOHandler& h) {
  WriteHeader(h);
  for (const sTableNodeBase& node : m_Nodes) {
    h.se_write<s64>(node.m_BestScore);
    // The cast drops kChanged, which is bit 30.
    h.se_write<u16>(static_cast<u16>(node.m_Flags));
    const u32 length = node.GetStoredDataLength();
    h.se_write<u32>(length);
    if (length > 0) h.WriteBytes(node.m_StoredData->GetData(), length);
    h.se_write<u8>(static_cast<u8>(node.GetLocalHighScoreCount()));
    for (int k = 0; k < node.GetLocalHighScoreCount(); ++k) {
      const sTableLocalHighScoreEntry& entry = node.GetLocalHighScore(k);
      h.se_write<s64>(entry.m_Score);
      // A name ends at its first zero character, as it is read.
      bool ended = false;
      for (s32 c = 0; c < 3; ++c) {
        const u16 unit = !ended && c < entry.m_Name.count() ? entry.m_Name.data()[c] : 0;
        ended = unit == 0;
        h.se_write<u16>(unit);
      }
    }
  }
}

void UserProfileTablesSection::ResetToDefault() {
  for (sTableNodeBase& node : m_Nodes) node.Reset();
}

// Only the best score goes; stored data and local high scores stay as they are.
void UserProfileTablesSection::ClearSensitiveData() {
  for (sTableNodeBase& node : m_Nodes) {
    node.m_BestScore = 0;
    node.m_Flags |= sTableNodeBase::kChanged;
  }
}

void UserProfileTablesSection::SetDefaultLocalHighscores() {
  for (int i = 0; i < kNodeCount; ++i) m_Nodes[i].SetDefaultLocalHighscores(i);
}

// The mark is set on handing out, as the caller may write through the pointer unseen; PeekNode
// reads without turning IsChanged true.
sTableNodeBase* UserProfileTablesSection::GetNode(int i) {
  if (i < 0 || i >= kNodeCount) {
    log_profile.write(Rv::logWarning, "no table node %n (0 to 63)", i);
    return nullptr;
  }
  m_Nodes[i].m_Flags |= sTableNodeBase::kChanged;
  return &m_Nodes[i];
}

const sTableNodeBase* UserProfileTablesSection::PeekNode(int i) const {
  return i >= 0 && i < kNodeCount ? &m_Nodes[i] : nullptr;
}
