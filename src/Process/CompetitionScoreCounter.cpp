/*
 * Turns the current target and the game's score into a two-line text held in a fixed buffer.
 * Update compares target, id and score with the last ones seen and calls BuildText when the score
 * differs or a target change has cleared m_LastScore. BuildText formats both lines straight into
 * m_Text, and GetText gives a view of that buffer, so its contents change with the next rebuild.
 */
#include "Process/CompetitionScoreCounter.h"

#include "Game/ScoreText.h"
#include "Game/StringTable.h"

#include "rv/StaticUcs2.h"

namespace {

// Indexed by kind and line; the order must follow the values of eKind.
const char* const kLineKeys[CompetitionHandler::kKinds][2] = {
    {"CH_OWN_ALLTIME_0", "CH_OWN_ALLTIME_1"},
    {"CH_OWN_WEEKLY_0", "CH_OWN_WEEKLY_1"},
    {"CH_OWN_SUPERSCORE_0", "CH_OWN_SUPERSCORE_1"},
    {"CH_OWN_TOURNAMENT_0", "CH_OWN_TOURNAMENT_1"},
    {"CH_OPPONENT_ALLTIME_0", "CH_OPPONENT_ALLTIME_1"},
    {"CH_OPPONENT_WEEKLY_0", "CH_OPPONENT_WEEKLY_1"},
    {"CH_OPPONENT_SUPERSCORE_0", "CH_OPPONENT_SUPERSCORE_1"},
    {"CH_OPPONENT_TOURNAMENT_0", "CH_OPPONENT_TOURNAMENT_1"},
    {"CH_OPPONENT_LOCAL_0", "CH_OPPONENT_LOCAL_1"},
};

// The string table's text of a line (the table's missing text for an
// absent key; none without a table).
Rv::PureUcs2 lineText(int kind, int line) {
  const char* key = CompetitionScoreCounter::LineKey(kind, line);
  if (!key || !StringTable::sInstance) return Rv::PureUcs2();
  return StringTable::sInstance->getData(Rv::PureString(key));
}

bool isHighSurrogate(u16 unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

const char* CompetitionScoreCounter::LineKey(int kind, int line) {
  if (kind < 0 || kind >= CompetitionHandler::kKinds || line < 0 || line > 1) return nullptr;
  return kLineKeys[kind][line];
}

void CompetitionScoreCounter::Reset() {
  m_Kind = kNoKind;
  m_LastTarget = -1;
  m_LastScore = -1;
  // Makes the next Update take its target as a first one, which also restarts the update count.
  m_Valid = false;
  m_UpdateCount = 0;
}

void CompetitionScoreCounter::Update(const CompetitionHandler::Competition& c, long long score) {
  if (!m_Valid) {
    m_LastTarget = c.m_Target;
    m_CompetitionId = c.m_ID;
    m_Kind = static_cast<u8>(c.m_Kind);
    m_LastScore = -1;
    m_UpdateCount = 0;
    m_Valid = true;
  } else if (c.m_Target != m_LastTarget || c.m_ID != m_CompetitionId) {
    m_LastTarget = c.m_Target;
    m_CompetitionId = c.m_ID;
    m_Kind = static_cast<u8>(c.m_Kind);
    // No game score is expected to be -1, so this forces a rebuild even when the score has not
    // changed.
    m_LastScore = -1;
  }
  if (score == m_LastScore) return;
  m_Kind = static_cast<u8>(c.m_Kind);
  m_LastScore = score;
  ++m_UpdateCount;
  BuildText(c, score);
}

void CompetitionScoreCounter::BuildText(const CompetitionHandler::Competition& c, long long score) {
  const s32 zero = 0;
  Rv::StaticUcs2 first(m_Text, kTextCapacity);
  bool whole = first.format(lineText(c.m_Kind, 0), c.m_Name.view(), zero, zero, c.m_Rank);
  s32 n = first.length();
  if (n < kTextCapacity) {
    m_Text[n++] = 10;
    u16 points[48];
    Rv::StaticUcs2 remaining(points);
    long long missing = 0;
    // Target 1500 and score 1200 leave 300; a difference that does not fit is shown as 0.
    if (__builtin_sub_overflow(c.m_Target, score, &missing)) missing = 0;
    getScoreString(missing, remaining);
    Rv::StaticUcs2 second(m_Text + n, kTextCapacity - n);
    const Rv::PureUcs2 pointsText(points, remaining.length());
    // The format call stands before the && so that the second line is written even when the first
    // was cut.
    whole = second.format(lineText(c.m_Kind, 1), pointsText, zero, zero, c.m_Rank) && whole;
    n += second.length();
  } else {
    whole = false;
  }
  // A cut text keeps no lone first half of a pair at its end.
  if (!whole && n > 0 && isHighSurrogate(m_Text[n - 1])) --n;
  m_TextLength = n;
}
