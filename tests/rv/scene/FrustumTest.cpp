// View volumes on their own: projection and unprojection, the matrix forms
// of the back ends, corners and enclosing spheres, and the point and sphere
// classes on the boundaries.
#include "rv/graphics/Frustum.h"

#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::matrixNear;
using rvtest::tupleNear;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

PerspectiveFrustum perspective(float fov, float aspect, float n, float f) {
  PerspectiveFrustum frustum;
  frustum.set(fov, aspect, n, f);
  return frustum;
}

float separation(const Point3_float& a, const Point3_float& b) {
  const Vector3_float d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

TEST(Frustum, PerspectiveProjectAndUnproject) {
  const PerspectiveFrustum frustum = perspective(kPi / 2, 1, 1, 100);
  struct Case {
    Point3_float view;
    Point3_float device;
  };
  const Case cases[] = {
      {{0, 0, -1}, {0, 0, -1}},            // near plane
      {{0, 0, -100}, {0, 0, 1}},           // far plane
      {{1, -1, -1}, {1, -1, -1}},          // a near corner
      {{-50, 25, -50}, {-1, 0.5f, 97.0f / 99.0f}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tupleNear(frustum.project(c.view), c.device, 1e-5f)) << c.view.z;
    EXPECT_TRUE(tupleNear(frustum.unproject(c.device), c.view, 2e-3f)) << c.view.z;
  }
  // Off-square frusta: the projection agrees with the matrix and
  // unproject undoes it.
  const PerspectiveFrustum wide = perspective(1.2f, 1.7f, 0.25f, 40);
  Matrix_float m;
  wide.load_openGl(m);
  for (Point3_float p : {Point3_float{0.3f, -0.2f, -0.5f}, Point3_float{-9, 4, -33}}) {
    EXPECT_TRUE(tupleNear(wide.project(p), m.transformProjected(p), 1e-5f));
    EXPECT_TRUE(tupleNear(wide.unproject(wide.project(p)), p, 1e-3f));
  }

  PerspectiveFrustum vertical = perspective(1, 2, 1, 10);
  vertical.setVerticalFov(0.8f);
  EXPECT_NEAR(vertical.yScale(), 1 / std::tan(0.4f), 1e-5f);
}

TEST(Frustum, MatrixFormsFollowTheBuilders) {
  const PerspectiveFrustum p = perspective(1.1f, 1.5f, 0.5f, 80);
  Matrix_float got, expected;
  p.load_d3d(got);
  expected.loadPerspective_d3d(1.1f, 1.5f, 0.5f, 80);
  EXPECT_TRUE(matrixNear(got, expected));
  p.load_ctr(got);
  expected.loadPerspective_ctr(1.1f, 1.5f, 0.5f, 80);
  EXPECT_TRUE(matrixNear(got, expected));
  p.load_iPhone(got);
  expected.loadPerspective_iPhone(1.1f, 1.5f, 0.5f, 80);
  EXPECT_TRUE(matrixNear(got, expected));

  OrthoFrustum o;
  o.set(-4, 6, -2, 3, 1, 50);
  o.load_d3d(got);
  expected.loadOrtho_d3d(-4, 6, -2, 3, 1, 50);
  EXPECT_TRUE(matrixNear(got, expected));
  o.load_ctr(got);
  expected.loadOrtho_ctr(-4, 6, -2, 3, 1, 50);
  EXPECT_TRUE(matrixNear(got, expected));
  o.load_iPhone(got);
  expected.loadOrtho_iPhone(-4, 6, -2, 3, 1, 50);
  EXPECT_TRUE(matrixNear(got, expected));

  // Stereo frusta put shear and offset into every form.
  StereoPerspectiveFrustum stereo;
  stereo.setPerspective(p);
  stereo.setStereo(0.25f, -0.5f);
  void (Frustum::*forms[])(Matrix_float&) const = {&Frustum::load_openGl, &Frustum::load_d3d, &Frustum::load_ctr,
                                                  &Frustum::load_iPhone};
  for (auto form : forms) {
    (p.*form)(expected);
    expected.m[8] = 0.25f;
    expected.m[12] = -0.5f;
    (stereo.*form)(got);
    EXPECT_TRUE(matrixNear(got, expected));
  }
}

TEST(Frustum, CornersAndEnclosingSpheres) {
  const PerspectiveFrustum frustum = perspective(kPi / 2, 2, 1, 10);  // x scale 1, y scale 2
  Point3_float c[8];
  frustum.getCorners(c);
  const Point3_float expected[8] = {{-1, -0.5f, -1}, {1, -0.5f, -1}, {1, 0.5f, -1}, {-1, 0.5f, -1},
                                    {-10, -5, -10},  {10, -5, -10},  {10, 5, -10},  {-10, 5, -10}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(tupleNear(c[i], expected[i])) << i;
    EXPECT_TRUE(frustum.bound(c[i])) << i;
  }

  // A wide frustum: the sphere is centred on the far face and holds it
  // exactly; a narrow one passes through all eight corners.
  BoundingSphere_float s;
  frustum.getBoundingSphere(s);
  EXPECT_TRUE(tupleNear(s.centre, {0, 0, -10}));
  EXPECT_NEAR(s.radius, std::sqrt(125.0f), 1e-4f);
  for (const Point3_float& corner : c) EXPECT_LE(separation(corner, s.centre), s.radius * 1.00001f);

  const PerspectiveFrustum narrow = perspective(0.5f, 1, 1, 10);
  narrow.getCorners(c);
  narrow.getBoundingSphere(s);
  EXPECT_GT(s.centre.z, -10.0f);
  for (const Point3_float& corner : c) EXPECT_NEAR(separation(corner, s.centre), s.radius, 1e-3f);

  OrthoFrustum box;
  box.set(-4, 6, -2, 3, 1, 50);
  box.getCorners(c);
  EXPECT_TRUE(tupleNear(c[0], {-4, 3, -1}));
  EXPECT_TRUE(tupleNear(c[2], {6, -2, -1}));
  EXPECT_TRUE(tupleNear(c[7], {-4, -2, -50}));
  box.getBoundingSphere(s);
  EXPECT_TRUE(tupleNear(s.centre, {1, 0.5f, -25.5f}));
  for (const Point3_float& corner : c) EXPECT_NEAR(separation(corner, s.centre), s.radius, 1e-4f);
}

TEST(Frustum, BoundariesOfPointsAndSpheres) {
  const PerspectiveFrustum frustum = perspective(kPi / 2, 1, 1, 100);
  // Points on a face are inside; a hair beyond is not.
  struct PointCase {
    Point3_float p;
    bool inside;
  };
  const PointCase points[] = {
      {{5, 0, -5}, true},    {{-5, 5, -5}, true},       {{0, 0, -1}, true},  {{0, 0, -100}, true},
      {{5.01f, 0, -5}, false}, {{0, -5.01f, -5}, false}, {{0, 0, -0.99f}, false}, {{0, 0, -100.5f}, false},
  };
  for (const PointCase& c : points) EXPECT_EQ(frustum.bound(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;

  // A sphere centred on the near plane crosses it, however small.
  for (float r : {1e-4f, 0.5f, 2.0f, 50.0f}) EXPECT_EQ(frustum.boundSphere({0, 0, -1}, r), 3) << r;

  struct SphereCase {
    Point3_float centre;
    float radius;
    int expected;
  };
  const SphereCase spheres[] = {
      {{0, 0, -50}, 10, 1},   {{0, 0, -0.5f}, 0.4f, 0}, {{0, 0, -101}, 0.5f, 0}, {{0, 0, -99.5f}, 1, 3},
      {{60, 0, -50}, 5, 0},   {{52, 0, -50}, 5, 3},     {{0, 45, -50}, 3, 1},
  };
  for (const SphereCase& c : spheres)
    EXPECT_EQ(frustum.boundSphere(c.centre, c.radius), c.expected) << c.centre.x << " " << c.centre.y << " "
                                                                   << c.centre.z;

  // The margin widens every face.
  MarginPerspectiveFrustum margin;
  margin.setPerspective(frustum);
  margin.setMargin(1);
  EXPECT_TRUE(margin.bound({0, 0, -0.5f}));
  EXPECT_TRUE(margin.bound({5.5f, 0, -5}));
  EXPECT_FALSE(margin.bound({0, 0, -101.5f}));
  EXPECT_EQ(margin.boundSphere({0, 0, -0.5f}, 0.4f), 3);

  OrthoFrustum box;
  box.set(-4, 6, -2, 3, 1, 50);
  EXPECT_TRUE(box.bound({6, 3, -50}));
  EXPECT_FALSE(box.bound({6.01f, 3, -20}));
  EXPECT_EQ(box.boundSphere({1, 0, -10}, 2), 1);
  EXPECT_EQ(box.boundSphere({1, 0, -1}, 0.5f), 3);
  EXPECT_EQ(box.boundSphere({9, 0, -10}, 2), 0);
}

TEST(Frustum, ObliqueNearPlane) {
  ObliquePerspectiveFrustum oblique;
  oblique.perspective().set(1.2f, 1.25f, 1, 50);
  // With the ordinary near plane (-z - near >= 0) every form is the
  // perspective form.
  oblique.setPlane(0, 0, -1, -1);
  void (Frustum::*forms[])(Matrix_float&) const = {&Frustum::load_openGl, &Frustum::load_d3d, &Frustum::load_ctr,
                                                  &Frustum::load_iPhone};
  for (auto form : forms) {
    Matrix_float got, expected;
    (oblique.*form)(got);
    (oblique.perspective().*form)(expected);
    EXPECT_TRUE(matrixNear(got, expected, 1e-4f));
  }

  // A tilted plane: its points get the near depth of each form (-1 for
  // OpenGL and iPhone, 0 for Direct3D and ctr), points on the kept side a
  // depth beyond it.
  const float plane[4] = {0.2f, -0.1f, -1, -3};
  oblique.setPlane(plane[0], plane[1], plane[2], plane[3]);
  const Point3_float onPlane[] = {{0, 0, -3}, {5, 0, -2}, {0, 10, -4}};
  const float nearDepth[] = {-1, 0, 0, -1};
  for (int f = 0; f < 4; ++f) {
    Matrix_float m;
    (oblique.*forms[f])(m);
    for (const Point3_float& p : onPlane) EXPECT_NEAR(m.transformProjected(p).z, nearDepth[f], 1e-4f) << f;
    const float kept = m.transformProjected({0, 0, -10}).z;
    EXPECT_GT(std::fabs(kept - nearDepth[f]), 0.01f) << f;
  }
  EXPECT_TRUE(tupleNear(oblique.unproject(oblique.project({1, 2, -7})), {1, 2, -7}, 1e-3f));
}
