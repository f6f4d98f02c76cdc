/*
 * Checks axis-aligned boxes, bounding spheres and segment intersections against geometry worked
 * out by hand. The tests build their own values and share no state, so their order is free.
 * Expected values are compared exactly where the arithmetic allows it and with a tolerance where
 * roots or rotations bring in rounding. The intersection functions give the hit as a fraction of
 * the segment, 0 at its start and 1 at its end, and the tests expect 2.0f for a miss.
 */
#include "rv/Aabb.h"
#include "rv/BoundingSphere.h"
#include "rv/Intersection.h"
#include "rv/Matrix.h"
#include "rv/MemoryInputStream.h"

#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using Rv::Aabb_float;
using Rv::BoundingSphere_float;
using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::tupleNear;

TEST(Aabb, AddGrowsFromEmptyToTheBoxOfThePoints) {
  Aabb_float box;
  // Empty is a state of its own: it holds nothing, not even the origin, whereas a box of one point
  // has zero half extents and is not empty.
  EXPECT_TRUE(box.isEmpty());
  EXPECT_FALSE(box.contains({0, 0, 0}));
  box.add(Point3_float(1, 2, 3));
  EXPECT_FALSE(box.isEmpty());
  EXPECT_EQ(box.centre, Point3_float(1, 2, 3));
  EXPECT_EQ(box.halfExtents, Vector3_float(0, 0, 0));
  box.add(Point3_float(3, 2, 1));
  // The points span (1, 2, 1) to (3, 2, 3), so the centre is (2, 2, 2) and the y half extent stays
  // 0.
  EXPECT_EQ(box.centre, Point3_float(2, 2, 2));
  EXPECT_EQ(box.halfExtents, Vector3_float(1, 0, 1));
  // A point inside changes nothing.
  box.add(Point3_float(2.5f, 2, 1.5f));
  EXPECT_EQ(box.getMin(), Point3_float(1, 2, 1));
  EXPECT_EQ(box.getMax(), Point3_float(3, 2, 3));
}

TEST(Aabb, UnionContainmentAndOverlap) {
  Aabb_float a = Aabb_float::fromMinMax({0, 0, 0}, {2, 2, 2});
  Aabb_float b = Aabb_float::fromMinMax({2, 1, 1}, {3, 4, 5});  // touches a's face x = 2
  Aabb_float far = Aabb_float::fromMinMax({5, 5, 5}, {6, 6, 6});
  // Boxes are closed: sharing only the face x = 2 counts as overlap, in either order, and the
  // corner (2, 2, 2) is contained below.
  EXPECT_TRUE(a.intersects(b));
  EXPECT_TRUE(b.intersects(a));
  EXPECT_FALSE(a.intersects(far));
  EXPECT_FALSE(a.intersects(Aabb_float()));
  EXPECT_TRUE(a.contains({2, 2, 2}));
  EXPECT_FALSE(a.contains({2.001f, 1, 1}));

  Aabb_float u = a;
  u.add(Aabb_float());  // empty adds nothing
  EXPECT_EQ(u.centre, a.centre);
  u.add(far);
  // The union is one box from the smaller minimum to the larger maximum, so it also covers the gap
  // between 2 and 5.
  EXPECT_EQ(u.getMin(), Point3_float(0, 0, 0));
  EXPECT_EQ(u.getMax(), Point3_float(6, 6, 6));
  Aabb_float fromEmpty;
  // Adding to an empty box takes over the other box unchanged; the origin must not slip in as an
  // extra point.
  fromEmpty.add(b);
  EXPECT_EQ(fromEmpty.getMax(), Point3_float(3, 4, 5));
  fromEmpty.setEmpty();
  EXPECT_TRUE(fromEmpty.isEmpty());
}

TEST(Aabb, ReadsCentreThenHalfExtentsLittleEndian) {
  const float values[6] = {1, 2, 3, 0.5f, -1, 4};
  unsigned char bytes[24];
  std::memcpy(bytes, values, sizeof bytes);  // the test host is little-endian
  Rv::MemoryInputStream stream(bytes, 24);
  Aabb_float box;
  box.read_le(stream);
  EXPECT_EQ(box.centre, Point3_float(1, 2, 3));
  // The negative half extent comes back as stored: reading neither checks nor corrects the values.
  EXPECT_EQ(box.halfExtents, Vector3_float(0.5f, -1, 4));
  EXPECT_EQ(stream.position(), 24);
}

TEST(BoundingSphere, ReadsBothByteOrders) {
  // Both arrays hold the same four words with the bytes of each word reversed, so the two readers
  // must agree on centre and radius.
  const unsigned char le[16] = {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40};
  const unsigned char be[16] = {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0, 0x40, 0x80, 0, 0};
  for (const unsigned char* bytes : {le, be}) {
    Rv::MemoryInputStream stream(bytes, 16);
    BoundingSphere_float sphere;
    // Compares addresses, not contents, to pick the reader that suits the array.
    if (bytes == le)
      sphere.read_le(stream);
    else
      sphere.read_be(stream);
    EXPECT_EQ(sphere.centre, Point3_float(1, 2, 3));
    EXPECT_EQ(sphere.radius, 4.0f);
  }
}

TEST(BoundingSphere, TransformMapsTheCentreAndScalesByTheLongestAxis) {
  Rv::Matrix_float m;
  m.setColumn(0, Vector3_float(2, 0, 0));
  m.setColumn(1, Vector3_float(0, 0, 3));  // y goes to z, scaled by 3
  m.setColumn(2, Vector3_float(0, -1, 0));
  m.setTranslation(Vector3_float(10, 0, 0));
  const BoundingSphere_float sphere({1, 1, 1}, 0.5f);
  BoundingSphere_float out;
  sphere.getTransformed(m, out);
  // The columns are the images of the axes: (2, 0, 0) + (0, 0, 3) + (0, -1, 0) + (10, 0, 0) = (12,
  // -1, 3). The radius takes the longest column, 0.5 * 3 = 1.5, so the sphere still covers what it
  // held.
  EXPECT_TRUE(tupleNear(out.centre, Point3_float(12, -1, 3)));
  EXPECT_FLOAT_EQ(out.radius, 1.5f);
}

TEST(BoundingSphere, ThreePointSphereTakesAnEdgeOrTheCircumsphere) {
  struct Case {
    const char* name;
    Point3_float a, b, c;
    float tolerance;
    Point3_float centre;
    float radius;
  };
  // Height of an equilateral triangle of side 1. Its circumcentre lies h / 3 above the base and 1
  // / sqrt(3) from the vertices.
  const float h = std::sqrt(3.0f) / 2.0f;
  // In the acute cases the apex is 1.05 from the middle of the base, outside the edge sphere of
  // radius 1 but inside the one enlarged to 1.1. The circumcentre height is (1.05 * 1.05 - 1) / (2
  // * 1.05) = 0.1025 / 2.1.
  const Case cases[] = {
      // Obtuse: the sphere on the longest edge (b-c, tried last).
      {"obtuse", {2, 1, 0}, {0, 0, 0}, {4, 0, 0}, 0.0f, {2, 0, 0}, 2.0f},
      // Equilateral: no edge sphere holds the third vertex.
      {"equilateral", {0, 0, 0}, {1, 0, 0}, {0.5f, h, 0}, 0.0f, {0.5f, h / 3.0f, 0}, 1.0f / std::sqrt(3.0f)},
      // Slightly acute: the circumsphere at tolerance 0 ...
      {"acute", {0, 0, 0}, {2, 0, 0}, {1, 1.05f, 0}, 0.0f, {1, 0.1025f / 2.1f, 0}, std::sqrt(1.0f + 0.0488095f * 0.0488095f)},
      // ... but the 10% larger edge sphere already holds the apex.
      {"acute, tolerance 0.1", {0, 0, 0}, {2, 0, 0}, {1, 1.05f, 0}, 0.1f, {1, 0, 0}, 1.1f},
      // The circumsphere is enlarged too.
      {"equilateral, tolerance 0.1", {0, 0, 0}, {1, 0, 0}, {0.5f, h, 0}, 0.1f, {0.5f, h / 3.0f, 0}, 1.1f / std::sqrt(3.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundingSphere_float sphere;
    sphere.calculate(c.a, c.b, c.c, c.tolerance);
    EXPECT_TRUE(tupleNear(sphere.centre, c.centre, 1e-5f));
    EXPECT_NEAR(sphere.radius, c.radius, 1e-5f);
  }
}

TEST(Intersection, SegmentAgainstTriangle) {
  const Point3_float a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  struct Case {
    const char* name;
    Point3_float start;
    Vector3_float segment;
    float expected;
  };
  // From the back face, z runs from -1 by 4 and reaches 0 at 0.25. Both ends of the segment count
  // as hits. A segment lying in the plane is a miss even where it crosses the triangle.
  const Case cases[] = {
      {"ends on the triangle", {0.2f, 0.2f, 1}, {0, 0, -1}, 1.0f},
      {"starts on the triangle", {0.2f, 0.2f, 0}, {0, 0, 1}, 0.0f},
      {"crosses half-way", {0.2f, 0.2f, 1}, {0, 0, -2}, 0.5f},
      {"from the back face", {0.25f, 0.25f, -1}, {0, 0, 4}, 0.25f},
      {"in the plane", {-1, 0.2f, 0}, {3, 0, 0}, 2.0f},
      {"beside the triangle", {0.8f, 0.8f, 1}, {0, 0, -2}, 2.0f},
      {"stops short", {0.2f, 0.2f, 1}, {0, 0, -0.5f}, 2.0f},
      {"points away", {0.2f, 0.2f, 1}, {0, 0, 1}, 2.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Rv::intersectSegmentVsTriangle(k.start, k.segment, a, b, c, 1e-6f), k.expected);
    // The winding does not matter.
    EXPECT_EQ(Rv::intersectSegmentVsTriangle(k.start, k.segment, a, c, b, 1e-6f), k.expected);
  }
}

TEST(Intersection, SegmentAgainstRectangleCoversBothHalves) {
  // Corners a, b, c with b between them; d = (0, 1, 0).
  const Point3_float a(0, 0, 0), b(1, 0, 0), c(1, 1, 0);
  const Vector3_float down(0, 0, -2);
  EXPECT_EQ(Rv::intersectSegmentVsRectangle({0.8f, 0.2f, 1}, down, a, b, c, 1e-6f), 0.5f);  // triangle a, b, c
  EXPECT_EQ(Rv::intersectSegmentVsRectangle({0.2f, 0.8f, 1}, down, a, b, c, 1e-6f), 0.5f);  // triangle c, d, a
  // The same segment misses the triangle a, b, c, so the hit above can only come from the other
  // half.
  EXPECT_EQ(Rv::intersectSegmentVsTriangle({0.2f, 0.8f, 1}, down, a, b, c, 1e-6f), 2.0f);
  EXPECT_EQ(Rv::intersectSegmentVsRectangle({1.5f, 0.5f, 1}, down, a, b, c, 1e-6f), 2.0f);
}

TEST(Intersection, SegmentThroughTheRectanglesDiagonalHitsIt) {
  // A touch rectangle off the screen's centre (0.7 wide, at -0.4, -0.9),
  // seen by a perspective camera on the z axis: rays aimed at points of the
  // diagonal between its two halves, and at its centre as a touch there
  // unprojects, all hit at the plane.
  const Point3_float centre(-0.4f, -0.9f, 0.0f);
  const Vector3_float hx(0.35f, 0, 0), hy(0, 0.35f, 0);
  const Point3_float a = centre - hx - hy, b = centre + hx - hy, c = centre + hx + hy;
  const Point3_float eye(0, 0, 164.8f);
  // Runs from 1 to 63, which leaves out the two corners at the ends of the diagonal.
  for (int i = 1; i < 64; ++i) {
    SCOPED_TRACE(i);
    const float f = float(i) / 64.0f;
    const Point3_float target(a.x + f * (c.x - a.x), a.y + f * (c.y - a.y), 0.0f);
    // Starts 0.1% of the way short of the target, so the hit comes at about 0.001 / 0.6 = 0.0017
    // of the segment. The bound 1.5 below only has to tell a hit from the 2.0f of a miss.
    const Point3_float start = eye + (target - eye) * 0.999f;
    const Vector3_float segment = (target - eye) * 0.6f;
    EXPECT_LT(Rv::intersectSegmentVsRectangle(start, segment, a, b, c, 1e-6f), 1.5f);
  }
  const float t = Rv::intersectSegmentVsRectangle({-0.396f, -0.891f, 0.016474f},
                                                  {-23.884089f, -53.739197f, -98.368942f}, a, b, c, 1e-6f);
  // The plane is z = 0, so the fraction is the start height over the drop, about 0.000167; x and y
  // then come to the centre (-0.4, -0.9).
  EXPECT_NEAR(t, 0.016474f / 98.368942f, 1e-6f);
}
