#pragma once
// cPinballSuperScore: a score in the game's points (the native value) and
// as kept on the total-score leaderboard (the public value, points /
// 1,000,000 truncated toward zero).
#include "rv/Types.h"

class cPinballSuperScore {
 public:
  static constexpr s64 kScale = 1000000;

  cPinballSuperScore() = default;
  explicit cPinballSuperScore(long long publicValue) : m_Native(publicValue * kScale) {}

  s64 GetNativeValue() const { return m_Native; }
  s64 GetPublicValue() const { return m_Native / kScale; }
  s64 GetScoreboardValue() const { return m_Native / kScale; }
  void SetPublicValue(long long value) { m_Native = value * kScale; }
  void SetNativeValue(long long value) { m_Native = value; }

 private:
  s64 m_Native = 0;
};
