#include "rv/Random.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FastRandom, BoundedDrawReferenceValues) {
  // The first draw from state 0 is 110 (above 100, rejected), the second 80.
  Rv::FastRandom r(0);
  EXPECT_EQ(r.getU16(100), 80);
  EXPECT_EQ(r.state(), 1196435762u);

  // A bound of 0 returns 0 after exactly one step.
  Rv::FastRandom a(0);
  EXPECT_EQ(a.getU16(0), 0);
  EXPECT_EQ(a.state(), 1013904223u);
  Rv::FastRandom b(0);
  EXPECT_EQ(b.getU32(0), 0u);
  EXPECT_EQ(b.state(), 1013904223u);

  // The full 64-bit range accepts the first pair of steps: low word from the
  // first, high word from the second.
  Rv::FastRandom c(0);
  EXPECT_EQ(c.getU64(std::numeric_limits<u64>::max()), (u64(1196435762) << 32) | 1013904223u);
  EXPECT_EQ(c.state(), 1196435762u);
}

TEST(FastRandom, BoundedDrawsCoverTheRange) {
  Rv::FastRandom r(12345);
  int seen[6] = {};
  for (int i = 0; i < 3000; ++i) {
    u16 v = r.getU16(5);
    ASSERT_LE(v, 5);
    ++seen[v];
    ASSERT_LE(r.getU32(5), 5u);
    ASSERT_LE(r.getU64((u64(1) << 40) + 3), (u64(1) << 40) + 3);
  }
  for (int count : seen) EXPECT_GT(count, 300);
}

TEST(FastRandom, FloatFromState) {
  using Rv::FastRandom;
  EXPECT_EQ(FastRandom::toFloat(0), 0.0f);
  EXPECT_EQ(FastRandom::toFloat(0x000001FF), 0.0f);  // the low 9 bits do not count
  EXPECT_EQ(FastRandom::toFloat(0x00000200), 1.0f / 8388608.0f);
  EXPECT_EQ(FastRandom::toFloat(0x80000000), 0.5f);
  EXPECT_EQ(FastRandom::toFloat(0xFFFFFFFF), 1.0f - 1.0f / 8388608.0f);
  Rv::FastRandom r(0);
  EXPECT_EQ(r.getFloat(), FastRandom::toFloat(1013904223u));
  EXPECT_EQ(r.state(), 1013904223u);
}

TEST(GoodRandom, SeedReferenceValues) {
  Rv::GoodRandom r;
  r.setSeed(0);
  EXPECT_EQ(r.z1(), 2554888269u);
  EXPECT_EQ(r.z2(), 8704u);
  EXPECT_EQ(r.z3(), 18087960u);
  EXPECT_EQ(r.z4(), 144703526u);
  EXPECT_EQ(r.getU32(), 2335182156u);

  // z3 and z4 do not depend on the seed.
  r.setSeed(0xDEADBEEF);
  EXPECT_EQ(r.z3(), 18087960u);
  EXPECT_EQ(r.z4(), 144703526u);
}

TEST(GoodRandom, BoundedDraws) {
  Rv::GoodRandom r;
  r.setSeed(0);
  Rv::GoodRandom copy = r;
  EXPECT_EQ(r.getU32(0), 0u);
  copy.getU32();
  EXPECT_EQ(r.getU32(), copy.getU32());  // one draw was taken

  // The full range accepts the first pair: low word first.
  r.setSeed(7);
  copy = r;
  u64 low = copy.getU32();
  u64 high = copy.getU32();
  EXPECT_EQ(r.getU64(std::numeric_limits<u64>::max()), (high << 32) | low);

  int seen[3] = {};
  for (int i = 0; i < 3000; ++i) {
    u32 v = r.getU32(2);
    ASSERT_LE(v, 2u);
    ++seen[v];
    ASSERT_LE(r.getU64(1000000000000ull), 1000000000000ull);
  }
  for (int count : seen) EXPECT_GT(count, 800);
}

TEST(Random, IsTheFirstTwoComponentsOfGoodRandom) {
  for (u32 seed : {0u, 1u, 0xDEADBEEFu}) {
    Rv::GoodRandom good;
    good.setSeed(seed);
    Rv::Random two;
    two.setSeed(seed);
    EXPECT_EQ(two.z1(), good.z1()) << seed;
    EXPECT_EQ(two.z2(), good.z2()) << seed;
  }
}

TEST(Random, SeedMixAndGlobals) {
  static_assert(Rv::seedMix(0) == 0);
  EXPECT_EQ(Rv::seedMix(0), 0u);
  EXPECT_EQ(Rv::seedMix(1), 259036330u);

  // The unseeded global generators start from their fixed states.
  EXPECT_EQ(Rv::goodRandom.z1(), 2u);
  EXPECT_EQ(Rv::goodRandom.z2(), 8u);
  EXPECT_EQ(Rv::goodRandom.z3(), 16u);
  EXPECT_EQ(Rv::goodRandom.z4(), 128u);
  EXPECT_EQ(Rv::random.z1(), 2u);
  EXPECT_EQ(Rv::random.z2(), 8u);
}

TEST(Random, MaskCoversTheBound) {
  EXPECT_EQ(Rv::randomMask(u32(0)), 0u);
  EXPECT_EQ(Rv::randomMask(u32(100)), 127u);
  EXPECT_EQ(Rv::randomMask(u32(128)), 255u);
  EXPECT_EQ(Rv::randomMask(u32(0x80000000u)), 0xFFFFFFFFu);
  EXPECT_EQ(Rv::randomMask(u64(1) << 40), (u64(1) << 41) - 1);
}

}  // namespace
