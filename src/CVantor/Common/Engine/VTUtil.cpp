/*
 * Formats scores and answers small questions about bits, digits and rounding. Point2Str alone
 * depends on more than its arguments: for whole millions it asks the host for the word to append.
 * Both of its paths get their digits from groupedDigits.
 */
#include "Engine/VTUtil.h"

#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"

#include <bit>

namespace {

// Decimal digits of v with ',' between groups of three, as code units;
// returns the count (at most 26).
s32 groupedDigits(u64 v, u16* out) {
  char reversed[32];
  s32 n = 0;
  do {
    // Every fourth slot holds a comma, written only once another digit is due, so 123 gets none.
    // 1234567 is collected as 765,432,1 and reversed to 1,234,567.
    if (n % 4 == 3) reversed[n++] = ',';
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (s32 i = 0; i < n; ++i) out[i] = static_cast<u16>(reversed[n - 1 - i]);
  return n;
}

}  // namespace

VTUcs2 Point2Str(VTEngine* engine, u64 points, bool useMillion) {
  u16 digits[32];
  VTUcs2 text;
  if (!useMillion || points == 0 || points % 1000000 != 0) {
    text.Set(digits, static_cast<u32>(groupedDigits(points, digits)));
    return text;
  }
  const s32 n = groupedDigits(points / 1000000, digits);
  VTInterface* host = VTInterface::m_Instance;
  const Rv::PureString key(points == 1000000 ? "Million" : "Million_s");
  const bool english = !(engine && engine->GetLocalize() && host && host->IsLocalizationEnabled());
  VTUcs2 word;
  if (host) {
    word = host->GetString(key, english);
  } else {
    word.Set(key.data(), static_cast<u32>(key.length()));
  }
  const u32 total = static_cast<u32>(n) + 1 + word.GetLength();
  // Sized first and filled in below: 3000000 gives n = 1, so the total is 1 digit, 1 blank and the
  // word's length.
  text.Set(static_cast<const u16*>(nullptr), total);
  // The handle's own new units.
  u16* units = const_cast<u16*>(text.GetText());
  for (s32 i = 0; i < n; ++i) units[i] = digits[i];
  units[n] = ' ';
  for (u32 i = 0; i < word.GetLength(); ++i) units[static_cast<u32>(n) + 1 + i] = word.GetText()[i];
  return text;
}

s32 StrLen(const char* text) {
  s32 n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

s32 GetFirstBit(int x) {
  const u32 bits = static_cast<u32>(x);
  // Zero is singled out because std::countr_zero would return 32 for it.
  return bits == 0 ? -1 : std::countr_zero(bits);
}

s32 GetBitNum(int x) { return std::popcount(static_cast<u32>(x)); }

bool IsNumeric(char c) { return c >= '0' && c <= '9'; }

bool IsNumeric(const Rv::PureString& text) {
  if (text.length() <= 0) return false;
  s32 i = text[0] == '-' ? 1 : 0;
  for (; i < text.length(); ++i) {
    if (!IsNumeric(text[i])) return false;
  }
  return true;
}

int Round(float x) {
  // Only NaN differs from itself.
  if (!(x == x)) return 0;
  const float r = x >= 0.0f ? x + 0.5f : x - 0.5f;
  // The range is tested before the cast, because converting a float outside the int range is
  // undefined behaviour.
  if (r >= 2147483648.0f) return 0x7FFFFFFF;
  if (r <= -2147483648.0f) return static_cast<int>(0x80000000u);
  return static_cast<int>(r);
}
