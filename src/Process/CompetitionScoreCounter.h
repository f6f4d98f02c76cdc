#pragma once
// CompetitionScoreCounter: the in-game text of the current target, two
// lines joined by a line feed: the kind's "CH_<kind>_0" text with the
// opponent's name and rank, and its "CH_<kind>_1" text with the points
// still needed and the rank (string-table texts, %n placeholders: name or
// points, 0, 0, rank). The text is rebuilt only when the score changes,
// and a new target starts over. At most 1,024 UCS-2 units; a cut never
// leaves half of a surrogate pair. Main thread only.
#include "Process/CompetitionHandler.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class CompetitionScoreCounter {
 public:
  static constexpr int kTextCapacity = 1024;
  static constexpr u8 kNoKind = 255;

  // The string-table keys of a kind's two lines (null outside 0-8).
  static const char* LineKey(int kind, int line);

  void Update(const CompetitionHandler::Competition& c, long long score);
  void Reset();

  bool IsValid() const { return m_Valid; }
  u8 GetKind() const { return m_Kind; }
  int GetUpdateCount() const { return m_UpdateCount; }
  Rv::PureUcs2 GetText() const { return Rv::PureUcs2(m_Text, m_TextLength); }

  bool m_Valid = false;
  u8 m_Kind = kNoKind;
  s64 m_LastTarget = -1;
  s64 m_LastScore = -1;
  s64 m_CompetitionId = -1;
  int m_TextLength = 0;
  u16 m_Text[kTextCapacity] = {};
  int m_UpdateCount = 0;

 private:
  void BuildText(const CompetitionHandler::Competition& c, long long score);
};
