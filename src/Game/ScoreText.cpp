/*
 * Turns scores, score limits and penalties into display text. getScoreString fills a local buffer
 * from its last unit backwards, first the suffix, then the digits, then the sign, so nothing has
 * to be reversed or moved. Limits and penalties are looked up by value in arrays paired by index
 * with string-table keys, and keyText fetches the text from the StringTable instance.
 */
#include "Game/ScoreText.h"

#include "Game/Applet.h"
#include "Game/StringTable.h"

namespace {

Rv::EmbeddedUcs2<1> initialSeparator() {
  Rv::EmbeddedUcs2<1> text;
  text.set(Rv::PureString(","));
  return text;
}

// Writes the grouped digits of value into the end of buf; returns the index
// of the first unit written.
s32 writeGrouped(u64 value, u16* buf, s32 end) {
  s32 p = end;
  s32 digits = 0;
  const Rv::PureUcs2 separator = thousandsSeparator.view();
  // Working from the right, 1234567 puts down 7, 6, 5, a separator, 4, 3, 2, a separator and 1.
  // Testing at the end lets 0 still come out as one digit.
  do {
    if (digits > 0 && digits % 3 == 0) {
      for (s32 i = separator.length() - 1; i >= 0; --i) buf[--p] = separator[i];
    }
    buf[--p] = u16('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0);
  return p;
}

const u16 kNoUnits[1] = {0};

Rv::PureUcs2 keyText(const char* key) {
  // Without a table the view has length 0 but still points at real storage.
  if (!StringTable::sInstance) return Rv::PureUcs2(kNoUnits, 0);
  if (!key) return StringTable::sInstance->emptyText();
  return StringTable::sInstance->getData(Rv::PureString(key));
}

}  // namespace

Rv::EmbeddedUcs2<1> thousandsSeparator = initialSeparator();

// Each entry shares its index with scoreLimitKeys, so the two arrays must change together: -300 at
// index 7 goes with MPHOSTLIST_TL_5MIN.
const s32 scoreLimits[kScoreLimitCount] = {1000000, 5000000, 10000000, 25000000, 50000000,
                                           100000000, -60, -300, -600};
const char* const scoreLimitKeys[kScoreLimitCount] = {
    "MPHOSTLIST_SL_1M",  "MPHOSTLIST_SL_5M",   "MPHOSTLIST_SL_10M",  "MPHOSTLIST_SL_25M",  "MPHOSTLIST_SL_50M",
    "MPHOSTLIST_SL_100M", "MPHOSTLIST_TL_1MIN", "MPHOSTLIST_TL_5MIN", "MPHOSTLIST_TL_10MIN"};
const s32 penalties[kPenaltyCount] = {0, 5, 10, 25, 50, 100};
const char* const penaltyKeys[kPenaltyCount] = {"MPHOSTLIST_P_0",  "MPHOSTLIST_P_5",  "MPHOSTLIST_P_10",
                                                "MPHOSTLIST_P_25", "MPHOSTLIST_P_50", "MPHOSTLIST_P_100"};

void getScoreString(s64 score, Rv::StaticUcs2& out, s64 limit) {
  // 19 digits, 6 separators, a sign and the suffix.
  u16 buf[40];
  const s32 end = s32(sizeof buf / sizeof buf[0]);
  s32 tail = end;
  const bool millions = limit != kNoScoreLimit && score >= limit;
  if (millions) {
    const Rv::PureUcs2 suffix = millionMeasureText.view();
    for (s32 i = suffix.length() - 1; i >= 0; --i) buf[--tail] = suffix[i];
  }
  const bool negative = score < 0;
  // The magnitude without overflow for the smallest value.
  u64 magnitude = negative ? u64(0) - u64(score) : u64(score);
  // The division drops the remainder: with a limit of 1000000, a score of 1999999 becomes 1 and
  // the suffix.
  if (millions) magnitude /= 1000000u;
  s32 p = writeGrouped(magnitude, buf, tail);
  if (negative) buf[--p] = '-';
  out.set(Rv::PureUcs2(buf + p, end - p));
}

Rv::PureUcs2 getScoreLimitString(s32 limit) {
  for (s32 i = 0; i < kScoreLimitCount; ++i) {
    if (scoreLimits[i] == limit) return keyText(scoreLimitKeys[i]);
  }
  return keyText(nullptr);
}

Rv::PureUcs2 getPenaltyString(s32 penalty) {
  for (s32 i = 0; i < kPenaltyCount; ++i) {
    if (penalties[i] == penalty) return keyText(penaltyKeys[i]);
  }
  return keyText(nullptr);
}
