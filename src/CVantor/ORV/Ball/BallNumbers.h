#pragma once
// The low 32 bits of a 64-bit property or slot value, signed.
#include "rv/Types.h"

inline s32 Low32(s64 value) { return static_cast<s32>(static_cast<u32>(static_cast<u64>(value))); }

// The ball number as slots take it: the low 32 bits of the argument.
inline s32 BallNumber(s64 number) { return Low32(number); }

// The bit of ball n in a 32-bit ball set; 0 for numbers outside 0 to 31.
inline u32 BallBit(s64 number) { return number >= 0 && number < 32 ? (1u << number) : 0u; }
