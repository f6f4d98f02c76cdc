/*
 * Checks point and vector arithmetic, perpendiculars and random unit vectors. Hand-worked results
 * are compared exactly where floats can hold them, and with a tolerance elsewhere. The random
 * tests run a local copy of the generator's step beside the real one, so they can predict both
 * each vector and the state left behind. Fixed seeds make the runs repeatable.
 */
#include "rv/Vector3.h"

#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::tupleNear;

TEST(Vector3, ArithmeticOfPointsAndVectors) {
  Point3_float a(1, 2, 3);
  Point3_float b(4, 6, 3);
  Vector3_float d = b - a;
  EXPECT_EQ(d, Vector3_float(3, 4, 0));
  EXPECT_EQ(d.length(), 5.0f);
  EXPECT_EQ(Rv::distance(a, b), 5.0f);
  EXPECT_EQ(a + d, b);
  EXPECT_EQ(b - d, a);
  EXPECT_EQ((a + b) / 2.0f, Point3_float(2.5f, 4, 3));
  EXPECT_EQ(Rv::dot(Vector3_float(1, 2, 3), Vector3_float(4, -5, 6)), 12.0f);
  // Right-handed: X x Y = Z.
  EXPECT_EQ(Rv::cross(Vector3_float(1, 0, 0), Vector3_float(0, 1, 0)), Vector3_float(0, 0, 1));
  // By components: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6, 2*6 - 3*5 = -3.
  EXPECT_EQ(Rv::cross(Vector3_float(2, 3, 4), Vector3_float(5, 6, 7)), Vector3_float(-3, 6, -3));

  Vector3_float v(0, 3, 4);
  // normalize scales in place and returns the length from before.
  EXPECT_EQ(v.normalize(), 5.0f);
  EXPECT_TRUE(tupleNear(v, Vector3_float(0, 0.6f, 0.8f)));
  Vector3_float zero;
  // A zero vector has no direction: it is left unchanged and reports length 0, with no division
  // that would give NaN.
  EXPECT_EQ(zero.normalize(), 0.0f);
  EXPECT_EQ(zero, Vector3_float(0, 0, 0));
}

TEST(Vector3, PerpendicularOfAxesAndRandomVectors) {
  // Axis-aligned unit vectors give unit perpendiculars.
  const Vector3_float axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  for (const Vector3_float& a : axes) {
    // Two components tie at zero here. Whichever is dropped, the 1 is kept, so the result has unit
    // length.
    Vector3_float p = a.getAPerpendicular();
    EXPECT_EQ(Rv::dot(a, p), 0.0f);
    EXPECT_EQ(p.length(), 1.0f);
  }
  // The smallest component is dropped: the branches by hand.
  EXPECT_EQ(Vector3_float(1, 2, 3).getAPerpendicular(), Vector3_float(0, 3, -2));
  EXPECT_EQ(Vector3_float(2, 1, 3).getAPerpendicular(), Vector3_float(-3, 0, 2));
  EXPECT_EQ(Vector3_float(2, 3, 1).getAPerpendicular(), Vector3_float(3, -2, 0));

  // Random vectors: perpendicular, never short (the two larger components
  // are kept, so |p| >= sqrt(2/3) |v|), and normalisable to unit length.
  Rv::FastRandom random(99);
  for (int i = 0; i < 1000; ++i) {
    Vector3_float v(random.getFloat() * 2 - 1, random.getFloat() * 2 - 1, random.getFloat() * 2 - 1);
    // Very short vectors are skipped, as dividing by their length would magnify rounding errors.
    if (v.length() < 1e-3f) continue;
    v.normalize();
    Vector3_float p = v.getAPerpendicular();
    ASSERT_NEAR(Rv::dot(v, p), 0.0f, 1e-6f);
    // In a unit vector the smallest square is at most 1/3, so at least 2/3 remains, and sqrt(2/3)
    // is about 0.8165.
    ASSERT_GE(p.length(), 0.816f);
    ASSERT_NEAR(p.getNormalized().length(), 1.0f, 1e-6f);
  }
}

// The generator's float: the top 23 bits of the state as the mantissa of a
// number in [1, 2), minus 1.
float fastFloat(u32 state) { return std::bit_cast<float>((state >> 9) | 0x3F800000u) - 1.0f; }
// Unsigned overflow wraps, so the step works modulo 2^32.
u32 lcg(u32 state) { return state * 1664525u + 1013904223u; }

TEST(Vector3, RandomUnitVectorsFollowTheGenerator) {
  u32 state = 12345;
  Rv::FastRandom random(state);
  double sum[3] = {};
  const int count = 2000;
  for (int i = 0; i < count; ++i) {
    u32 s1 = lcg(state);
    u32 s2 = lcg(s1);
    // The first draw sets the angle around the z axis and the second sets the height. An even
    // spread of z gives an even spread over the sphere, and s is the radius of the circle at that
    // height.
    float phi = 6.2831855f * fastFloat(s1);
    float z = 2.0f * fastFloat(s2) - 1.0f;
    float s = std::sqrt(1.0f - z * z);
    Vector3_float v;
    v.setToRandom_unit(random);
    // Each vector must use exactly two draws; one more or less would shift all later values.
    ASSERT_EQ(random.state(), s2);
    ASSERT_FLOAT_EQ(v.x, s * std::sin(phi));
    ASSERT_FLOAT_EQ(v.y, s * std::cos(phi));
    ASSERT_EQ(v.z, z);
    ASSERT_NEAR(v.length(), 1.0f, 1e-5f);
    for (int k = 0; k < 3; ++k) sum[k] += v[k];
    state = s2;
  }
  // Each component has a deviation of about 0.58, so a mean of 2000 deviates by about 0.013 and
  // the limit leaves wide room.
  for (double s : sum) EXPECT_NEAR(s / count, 0.0, 0.06);
}

TEST(Vector3, RandomUnitVectorsOnABand) {
  const float angle1 = 0.3f, angle2 = 1.2f;
  Rv::FastRandom random(7);
  for (int i = 0; i < 1000; ++i) {
    u32 before = random.state();
    Vector3_float v;
    v.setToRandom_unit_z(random, angle1, angle2);
    u32 s2 = lcg(lcg(before));
    ASSERT_EQ(random.state(), s2);
    // The angles are measured from the z axis. A fraction of 0 gives cos(1.2), about 0.36, and a
    // fraction near 1 approaches cos(0.3), about 0.96.
    ASSERT_FLOAT_EQ(v.z, std::cos(angle2) + (std::cos(angle1) - std::cos(angle2)) * fastFloat(s2));
    ASSERT_NEAR(v.length(), 1.0f, 1e-5f);
    float polar = std::acos(v.z);
    ASSERT_GE(polar, angle1 - 1e-3f);
    ASSERT_LE(polar, angle2 + 1e-3f);
  }
  // A band that reaches the pole may round z to just above 1: still finite.
  Rv::FastRandom r2(1);
  for (int i = 0; i < 100; ++i) {
    Vector3_float v;
    v.setToRandom_unit_z(r2, 0.0f, 1e-4f);
    // With z above 1, 1 - z * z is negative, and its plain square root would put NaN into x and y.
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
}

}  // namespace
