/*
 * Splits ball sets into ball numbers and picks the extreme ball of a set, walking bits 0 to 31
 * upward so that lower numbers come first.
 */
#include "Sensors/BallSelection.h"

#include <cfloat>

#include "Physics/PhysicsBall.h"

VT_REGISTER(Bits2Balls, "Bits2Balls") {
  r.Slot("bits", &Self::Onbits);
  VT_SIG(balls);
  VT_SIG(first);
  VT_SIG(count);
  VT_SIG(empty);
}

VT_REGISTER(BallSelector, "BallSelector") {
  r.Slot("getTopBallfromBits", &Self::OngetTopBallfromBitsBy_Y);
  r.Slot("getTopBallfromBitsBy_Y", &Self::OngetTopBallfromBitsBy_Y);
  r.Slot("getTopBallfromBitsBy_Z", &Self::OngetTopBallfromBitsBy_Z);
  VT_SIG(topBall);
  VT_SIG(noBall);
}

void Bits2Balls::Onbits(const s64& bits) {
  const u32 set = static_cast<u32>(static_cast<u64>(bits));
  s64 n = 0;
  for (s32 i = 0; i < 32; ++i) {
    if (!(set & (1u << i))) continue;
    Raise(balls, static_cast<s64>(i));
    if (n == 0) Raise(first, static_cast<s64>(i));
    ++n;
  }
  Raise(count, n);
  if (n == 0) Raise(empty);
}

void BallSelector::SelectTop(s64 bits, bool byZ) {
  if (bits == 0) {
    Raise(noBall);
    return;
  }
  const u32 set = static_cast<u32>(static_cast<u64>(bits));
  s64 best = -1;
  f32 bestValue = -FLT_MAX;
  for (s32 i = 0; i < 32; ++i) {
    if (!(set & (1u << i))) continue;
    const Physics::Ball* ball = m_table ? m_table->FindPhysicsBall(i) : nullptr;
    if (!ball) continue;
    const f32 value = byZ ? ball->m_position.z : ball->m_position.y;
    // The strict comparison keeps the first ball on a tie, and a coordinate that is not a number
    // never wins.
    if (value > bestValue) {
      best = i;
      bestValue = value;
    }
  }
  // This is still -1 when no ball of the set could be looked up, so a non-zero set never raises
  // noBall.
  Raise(topBall, best);
}
