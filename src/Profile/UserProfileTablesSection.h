#pragma once
// The tables section, id 0, version 1: one node per table, indexed by the
// table's context id 0 to 63, with its best score, its flags, the table's
// permanent storage (committed by the table runtime into the node's data
// buffer) and up to 10 local high scores, highest first.
//
// Body: u16 version, then per node: s64 best score, u16 flags (low 16 bits),
// u32 D and D bytes of stored data, u8 N and N entries of (s64 score, three
// u16 name characters, unused ones 0).
#include "Profile/UserProfileSection.h"

#include "Engine/DataBuffer.h"
#include "Engine/RCOReference.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

struct sTableLocalHighScoreEntry {
  Rv::EmbeddedUcs2<3> m_Name;
  s64 m_Score = 0;
};

class sTableNodeBase {
 public:
  static constexpr int kMaxLocalHighScores = 10;
  // Set whenever the node was handed out or changed; kept in memory only.
  static constexpr u32 kChanged = 1u << 30;

  // With 10 entries the lowest is replaced only by a strictly higher score;
  // otherwise the entry is appended. At most 3 characters of the name are
  // kept; the list is then sorted, highest first.
  void AddLocalHighScore(const Rv::PureUcs2& name, long long score);
  // When the node has no entries: marks it changed and appends the table
  // catalogue's default high scores of context id `index`, at most 10.
  void SetDefaultLocalHighscores(int index);
  // Best 0, flags 0, stored data released, no local high scores.
  void Reset();

  // The stored data from a file: copied into the buffer the node holds (at
  // most its size) or into a new one; none marks a held buffer not valid.
  void SetStoredData(const u8* data, u32 length);
  // The bytes written for the stored data: those of a valid buffer.
  u32 GetStoredDataLength() const;

  int GetLocalHighScoreCount() const { return m_LocalHighScoreCount; }
  const sTableLocalHighScoreEntry& GetLocalHighScore(int i) const { return m_LocalHighScores[i]; }
  void ClearLocalHighScores() { m_LocalHighScoreCount = 0; }
  // Appends an entry as it stands (no sorting); false when the list is full.
  bool AppendLocalHighScore(const sTableLocalHighScoreEntry& entry);

  s64 m_BestScore = 0;  // in the game's native score units
  u32 m_Flags = 0;      // low 16 bits stored; kChanged in memory only
  // The table's permanent storage; its filled flag is the valid flag.
  RCOReference<DataBuffer> m_StoredData;

 private:
  sTableLocalHighScoreEntry m_LocalHighScores[kMaxLocalHighScores];
  int m_LocalHighScoreCount = 0;
};

class UserProfileTablesSection : public UserProfileSection {
 public:
  static constexpr int kNodeCount = 64;

  UserProfileTablesSection() : UserProfileSection(0, 1) {}

  int GetDataSize() override;
  // Some node was handed out or changed since it was loaded.
  bool IsChanged() override;
  // A body that ends inside a node, or stored data or scores running past
  // the body, mark the handler malformed.
  bool Load(DataBufferIOHandler& h) override;
  void Save(DataBufferIOHandler& h) override;
  void ResetToDefault() override;

  // Every node: best 0, marked changed.
  void ClearSensitiveData();
  void SetDefaultLocalHighscores();

  // Node i, marked changed; null (and logged) for an index outside 0-63.
  sTableNodeBase* GetNode(int i);
  // The node without marking it; null outside 0-63.
  const sTableNodeBase* PeekNode(int i) const;

 private:
  sTableNodeBase m_Nodes[kNodeCount];
};
