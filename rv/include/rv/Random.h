#pragma once
// Pseudo-random generators: a cheap linear congruential one (FastRandom),
// the combined Tausworthe generator LFSR113 (GoodRandom) and its
// two-component variant (Random).
#include "rv/Types.h"

#include <bit>

namespace Rv {

// Every bit below the highest set bit of max also set: the mask of the
// rejection draws.
constexpr u32 randomMask(u32 max) {
  max |= max >> 1;
  max |= max >> 2;
  max |= max >> 4;
  max |= max >> 8;
  max |= max >> 16;
  return max;
}
constexpr u64 randomMask(u64 max) {
  max |= max >> 1;
  max |= max >> 2;
  max |= max >> 4;
  max |= max >> 8;
  max |= max >> 16;
  max |= max >> 32;
  return max;
}

// Scrambles a 32-bit value into a seed.
constexpr u32 seedMix(u32 x) {
  x -= std::rotr(x, 9);
  x ^= std::rotr(x, 17);
  x += std::rotr(x, 12);
  x ^= std::rotr(x, 28);
  x -= std::rotr(x, 14);
  x ^= std::rotr(x, 25);
  return x;
}

// The seed mix of the low 32 bits of the current uptime.
u32 uptimeSeed();

// state = state x 1664525 + 1013904223 (mod 2^32). Cheap, for the physics,
// particles and the game's flow objects.
class FastRandom {
public:
  constexpr FastRandom() = default;
  constexpr explicit FastRandom(u32 state) : m_state(state) {}

  constexpr u32 state() const { return m_state; }
  constexpr void setState(u32 state) { m_state = state; }

  // Seeds the state from the uptime.
  void randomize() { m_state = uptimeSeed(); }

  // One step; returns the new state.
  constexpr u32 next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state;
  }

  // A value in [0, max]: the high 16 bits of each new state, masked, until
  // one is not above max.
  constexpr u16 getU16(u16 max) {
    u32 mask = randomMask(u32(max));
    u32 value;
    do {
      value = (next() >> 16) & mask;
    } while (value > max);
    return u16(value);
  }

  // A value in [0, max]: each new state, masked, until one is not above max.
  constexpr u32 getU32(u32 max) {
    u32 mask = randomMask(max);
    u32 value;
    do {
      value = next() & mask;
    } while (value > max);
    return value;
  }

  // A value in [0, max]: each try takes two steps, the first for the low
  // word and the second for the high word.
  constexpr u64 getU64(u64 max) {
    u64 mask = randomMask(max);
    u64 value;
    do {
      u64 low = next() & u32(mask);
      u64 high = next() & u32(mask >> 32);
      value = (high << 32) | low;
    } while (value > max);
    return value;
  }

  // The float in [0, 1) whose mantissa is the top 23 bits of a state.
  static constexpr float toFloat(u32 state) { return std::bit_cast<float>((state >> 9) | 0x3F800000u) - 1.0f; }

  // One step, as a float in [0, 1).
  constexpr float getFloat() { return toFloat(next()); }

private:
  u32 m_state = 0;
};

namespace RandomSteps {
constexpr u32 z1(u32 z) { return ((z & 0xFFFFFFFEu) << 18) ^ (((z << 6) ^ z) >> 13); }
constexpr u32 z2(u32 z) { return ((z & 0xFFFFFFF8u) << 2) ^ (((z << 2) ^ z) >> 27); }
constexpr u32 z3(u32 z) { return ((z & 0xFFFFFFF0u) << 7) ^ (((z << 13) ^ z) >> 21); }
constexpr u32 z4(u32 z) { return ((z & 0xFFFFFF80u) << 13) ^ (((z << 3) ^ z) >> 12); }
}  // namespace RandomSteps

// L'Ecuyer's combined Tausworthe generator LFSR113: four 32-bit components.
class GoodRandom {
public:
  constexpr GoodRandom() = default;
  constexpr GoodRandom(u32 z1, u32 z2, u32 z3, u32 z4) : m_z1(z1), m_z2(z2), m_z3(z3), m_z4(z4) {}

  constexpr u32 z1() const { return m_z1; }
  constexpr u32 z2() const { return m_z2; }
  constexpr u32 z3() const { return m_z3; }
  constexpr u32 z4() const { return m_z4; }
  constexpr void setState(u32 z1, u32 z2, u32 z3, u32 z4) {
    m_z1 = z1;
    m_z2 = z2;
    m_z3 = z3;
    m_z4 = z4;
  }

  // z1 = (seed << 16) | 2, z2 = seed | 8, z3 = 16, z4 = 128, then 32 steps.
  constexpr void setSeed(u32 seed) {
    setState((seed << 16) | 2u, seed | 8u, 16u, 128u);
    for (int i = 0; i < 32; ++i) step();
  }
  // Seeds from the uptime.
  void randomize() { setSeed(uptimeSeed()); }

  // One step; returns z1 ^ z2 ^ z3 ^ z4.
  constexpr u32 getU32() {
    step();
    return m_z1 ^ m_z2 ^ m_z3 ^ m_z4;
  }

  // A value in [0, max] by masking draws until one is not above max.
  constexpr u32 getU32(u32 max) {
    u32 mask = randomMask(max);
    u32 value;
    do {
      value = getU32() & mask;
    } while (value > max);
    return value;
  }

  // A value in [0, max]; each try takes two draws, the first for the low
  // word and the second for the high word.
  constexpr u64 getU64(u64 max) {
    u64 mask = randomMask(max);
    u64 value;
    do {
      u64 low = getU32();
      u64 high = getU32();
      value = ((high << 32) | low) & mask;
    } while (value > max);
    return value;
  }

private:
  constexpr void step() {
    m_z1 = RandomSteps::z1(m_z1);
    m_z2 = RandomSteps::z2(m_z2);
    m_z3 = RandomSteps::z3(m_z3);
    m_z4 = RandomSteps::z4(m_z4);
  }

  u32 m_z1 = 2, m_z2 = 8, m_z3 = 16, m_z4 = 128;
};

// The first two components of GoodRandom, seeded at start-up.
class Random {
public:
  constexpr Random() = default;
  constexpr Random(u32 z1, u32 z2) : m_z1(z1), m_z2(z2) {}

  constexpr u32 z1() const { return m_z1; }
  constexpr u32 z2() const { return m_z2; }

  // z1 = (h << 16) | 2, z2 = h | 8, then 32 steps of both components.
  constexpr void setSeed(u32 h) {
    m_z1 = (h << 16) | 2u;
    m_z2 = h | 8u;
    for (int i = 0; i < 32; ++i) {
      m_z1 = RandomSteps::z1(m_z1);
      m_z2 = RandomSteps::z2(m_z2);
    }
  }
  // Seeds from the uptime.
  void randomize() { setSeed(uptimeSeed()); }

private:
  u32 m_z1 = 2, m_z2 = 8;
};

// The global generators. fastRandom and random are seeded by the game's
// start-up; goodRandom is never seeded, so its sequence is the same in
// every run.
extern FastRandom fastRandom;
extern Random random;
extern GoodRandom goodRandom;

}  // namespace Rv
