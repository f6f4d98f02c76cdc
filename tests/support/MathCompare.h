/*
 * Each check compares component by component against an absolute, inclusive tolerance and returns
 * a gtest AssertionResult, so a failed EXPECT_TRUE prints the values. The first component out of
 * tolerance ends the check. matrixNear takes its printed matrices from describe, and sameRotation
 * is built on quaternionNear.
 */
#pragma once
// Tolerant comparisons of the math types for tests.
#include "rv/Matrix.h"
#include "rv/Quaternion.h"
#include "rv/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace rvtest {

// Reads through get(r, c), whereas matrixNear's "element i" is an index into m.
inline std::string describe(const Rv::Matrix_float& a) {
  std::ostringstream out;
  for (int r = 0; r < 4; ++r) {
    out << "\n  ";
    for (int c = 0; c < 4; ++c) out << a.get(r, c) << (c < 3 ? ", " : "");
  }
  return out.str();
}

inline ::testing::AssertionResult matrixNear(const Rv::Matrix_float& actual, const Rv::Matrix_float& expected,
                                             float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) {
    // The negated <= makes a NaN fail, where a plain > would let it pass. Equal infinities fail
    // too, since their difference is NaN.
    if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance))
      return ::testing::AssertionFailure() << "element " << i << " differs: " << actual.m[i] << " vs "
                                           << expected.m[i] << "\nactual:" << describe(actual)
                                           << "\nexpected:" << describe(expected);
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult tupleNear(const Rv::Tuple3_float& actual, const Rv::Tuple3_float& expected,
                                            float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
      return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                           << expected.x << ", " << expected.y << ", " << expected.z << ")";
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult quaternionNear(const Rv::Quaternion_float& a, const Rv::Quaternion_float& b,
                                                 float tolerance = 1e-5f) {
  float d[4] = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  for (float v : d) {
    if (!(std::fabs(v) <= tolerance))
      return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                           << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
  }
  return ::testing::AssertionSuccess();
}

// Equal as rotations: q or -q.
inline ::testing::AssertionResult sameRotation(const Rv::Quaternion_float& a, const Rv::Quaternion_float& b,
                                               float tolerance = 1e-5f) {
  // For a = (0, 0, 0, 1) and b = (0, 0, 0, -1), w differs by 2 in the first check, but the second
  // compares with -b and passes.
  if (quaternionNear(a, b, tolerance) || quaternionNear(a, -b, tolerance)) return ::testing::AssertionSuccess();
  // Both signs failed: compared again for the message, which shows b as given.
  return quaternionNear(a, b, tolerance);
}

}  // namespace rvtest
