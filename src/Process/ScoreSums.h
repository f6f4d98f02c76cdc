#pragma once
// Sums of scores (the bests of every table, a board's totals): they stop at
// the largest or smallest value instead of overflowing.
#include "rv/Types.h"

#include <limits>

inline s64 saturatedAdd(s64 a, s64 b) {
  s64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<s64>::max() : std::numeric_limits<s64>::min();
}
