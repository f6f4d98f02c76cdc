#include "rv/MemoryInputStream.h"
#include "rv/Spline3.h"

#include "support/LoadErrors.h"
#include "support/MathCompare.h"
#include "support/ModelMetaStub.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

using Rv::BezierSpline3_float;
using Rv::Point3_float;
using Rv::SysError;
using rvtest::tupleNear;

namespace {

// Three segments with distinct coefficients: segment i, axis a, power k
// has the coefficient (i + 1) * 10^a + k (plus a fraction for y).
BezierSpline3_float threeSegments() {
  BezierSpline3_float spline;
  for (int i = 0; i < 3; ++i) {
    BezierSpline3_float::Segment& s = spline.segments().add();
    for (int k = 0; k < 4; ++k) {
      s.x[k] = float(i + 1) + float(k);
      s.y[k] = float(10 * (i + 1)) + float(k) + 0.25f;
      s.z[k] = -float(100 * (i + 1)) - float(k);
    }
  }
  return spline;
}

std::string le32(u32 v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[size_t(i)] = char(v >> (8 * i));
  return out;
}

std::string leFloat(float f) {
  u32 bits;
  std::memcpy(&bits, &f, 4);
  return le32(bits);
}

}  // namespace

TEST(BezierSpline, StoredFormRoundTrip) {
  Rv::TypeInfo::update();
  const BezierSpline3_float original = threeSegments();
  rvtest::StringOutputStream out;
  original.save_(out);

  // The stored form: count, then x c0..c3, y c0..c3, z c0..c3 per segment.
  std::string expected = le32(3);
  for (const auto& s : original.segments()) {
    for (float f : s.x) expected += leFloat(f);
    for (float f : s.y) expected += leFloat(f);
    for (float f : s.z) expected += leFloat(f);
  }
  ASSERT_EQ(out.text(), expected);

  // Read back through the family's creation by id.
  const std::string file = le32(0x10001) + out.text() + "tail";
  Rv::MemoryInputStream stream(file.data(), s32(file.size()));
  std::unique_ptr<Rv::Spline3_float> loaded(Rv::Spline3_float::tiCreate(stream, rvtest::unusedModelMeta()));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->isKindOf<BezierSpline3_float>());
  EXPECT_EQ(static_cast<BezierSpline3_float&>(*loaded).segments(), original.segments());
  EXPECT_EQ(stream.position(), s64(file.size()) - 4);

  // A clone is a deep copy of the same class.
  std::unique_ptr<Rv::Spline3_float> copy(loaded->clone());
  loaded.reset();
  ASSERT_TRUE(copy->isKindOf<BezierSpline3_float>());
  EXPECT_EQ(static_cast<BezierSpline3_float&>(*copy).segments(), original.segments());
}

TEST(BezierSpline, LoadReplacesTheSegmentsOrFailsWithoutChange) {
  BezierSpline3_float spline = threeSegments();
  const std::string one = le32(1) + std::string(48, '\0');
  Rv::MemoryInputStream stream(one.data(), s32(one.size()));
  spline.load_(stream, rvtest::unusedModelMeta());
  ASSERT_EQ(spline.segments().count(), 1);
  EXPECT_EQ(spline.getByT_float(0.5f), Point3_float(0, 0, 0));

  spline = threeSegments();
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  const Case failures[] = {
      {"negative count", le32(0xFFFFFFFF), SysError::CorruptData},
      {"short segment data", le32(2) + std::string(60, '\0'), SysError::EndOfData},
      {"huge count", le32(0x7FFFFFFF) + std::string(96, '\0'), SysError::EndOfData},
      {"no count", "ab", SysError::EndOfData},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    Rv::MemoryInputStream bad(c.bytes.data(), s32(c.bytes.size()));
    EXPECT_EQ(rvtest::loadErrorOf(bad, [&] { spline.load_(bad, rvtest::unusedModelMeta()); }).code(), c.code);
    EXPECT_EQ(spline.segments(), threeSegments().segments());
  }
}

TEST(BezierSpline, EvaluatesBySegment) {
  const BezierSpline3_float spline = threeSegments();
  const auto& s = spline.segments();
  // t = 0: c0 of the first segment.
  EXPECT_EQ(spline.getByT_float(0.0f), Point3_float(s[0].x[0], s[0].y[0], s[0].z[0]));
  // t = 1: the end of the last segment, the sum of its coefficients.
  EXPECT_TRUE(tupleNear(spline.getByT_float(1.0f), Point3_float(3 + 4 + 5 + 6, 30 + 31 + 32 + 33 + 1, -(300 + 301 + 302 + 303)), 1e-3f));
  // t = 0.5 is s = 0.5 in the middle segment: c0 + c1/2 + c2/4 + c3/8.
  auto cubic = [](const float* c, float x) { return c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x; };
  EXPECT_TRUE(tupleNear(spline.getByT_float(0.5f), Point3_float(cubic(s[1].x, 0.5f), cubic(s[1].y, 0.5f), cubic(s[1].z, 0.5f)), 1e-3f));
  // t = 0.25: segment 0 at s = 0.75.
  EXPECT_TRUE(tupleNear(spline.getByT_float(0.25f), Point3_float(cubic(s[0].x, 0.75f), cubic(s[0].y, 0.75f), cubic(s[0].z, 0.75f)), 1e-3f));
  // Outside [0, 1] the parameter is clamped; nothing is read outside.
  EXPECT_EQ(spline.getByT_float(-3.0f), spline.getByT_float(0.0f));
  EXPECT_EQ(spline.getByT_float(7.0f), spline.getByT_float(1.0f));
  EXPECT_EQ(spline.getByT_float(std::numeric_limits<float>::quiet_NaN()), spline.getByT_float(0.0f));
  EXPECT_EQ(BezierSpline3_float().getByT_float(0.5f), Point3_float(0, 0, 0));
}
