#pragma once
// Score texts shared by the GUI and the dot-matrix display: digit grouping
// with the thousands separator, the million suffix from a limit on, and the
// texts of the multiplayer host list's score limits and penalties.
#include "rv/EmbeddedUcs2.h"
#include "rv/PureUcs2.h"
#include "rv/StaticUcs2.h"
#include "rv/Types.h"

// "," by default.
extern Rv::EmbeddedUcs2<1> thousandsSeparator;

// Score limits: a score when positive, a time limit in seconds (negated)
// when negative; each with its string-table key.
inline constexpr s32 kScoreLimitCount = 9;
extern const s32 scoreLimits[kScoreLimitCount];
extern const char* const scoreLimitKeys[kScoreLimitCount];
inline constexpr s32 kPenaltyCount = 6;
extern const s32 penalties[kPenaltyCount];
extern const char* const penaltyKeys[kPenaltyCount];

// The score grouped in threes from the right ("1,234,567"); from limit on,
// the score in millions followed by millionMeasureText ("1,234M");
// kNoScoreLimit never abbreviates. A negative score is written as "-" and
// its grouped magnitude. Cut at the buffer's capacity.
inline constexpr s64 kNoScoreLimit = 0x7FFFFFFFFFFFFFFFll;
void getScoreString(s64 score, Rv::StaticUcs2& out, s64 limit = kNoScoreLimit);

// The global string table's text of the limit's (or penalty's) key; the
// empty text for a value without a key or without a table.
Rv::PureUcs2 getScoreLimitString(s32 limit);
Rv::PureUcs2 getPenaltyString(s32 penalty);
