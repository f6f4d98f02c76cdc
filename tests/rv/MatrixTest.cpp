#include "rv/Matrix.h"

#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Rv::Matrix_float;
using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::matrixNear;
using rvtest::tupleNear;

constexpr float kPi = std::numbers::pi_v<float>;

// Elements written row by row, as they read on paper.
Matrix_float rows(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13, float a20,
                  float a21, float a22, float a23, float a30, float a31, float a32, float a33) {
  const float e[16] = {a00, a10, a20, a30, a01, a11, a21, a31, a02, a12, a22, a32, a03, a13, a23, a33};
  return Matrix_float(e);
}

// The axis rotations written out by hand.
Matrix_float rotX(float a) {
  float c = std::cos(a), s = std::sin(a);
  return rows(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}
Matrix_float rotY(float a) {
  float c = std::cos(a), s = std::sin(a);
  return rows(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}
Matrix_float rotZ(float a) {
  float c = std::cos(a), s = std::sin(a);
  return rows(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}
Matrix_float rotAbout(int axis, float a) { return axis == 0 ? rotX(a) : axis == 1 ? rotY(a) : rotZ(a); }

Matrix_float translation(float x, float y, float z) {
  Matrix_float m;
  m.loadTranslation({x, y, z});
  return m;
}

// A well-conditioned general matrix (not affine).
Matrix_float general() { return rows(2, -1, 0, 3, 1, 3, -2, 1, 0, 1, 4, -1, 0.5f, 0, 1, 2); }

TEST(Matrix, LayoutAndProducts) {
  // Column-major: translation in 12-14, element (r, c) at 4c + r.
  Matrix_float t = translation(1, 2, 3);
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(general().m[4], -1.0f);  // row 0, column 1
  EXPECT_EQ(general().get(0, 1), -1.0f);
  EXPECT_EQ(Matrix_float::identity, Matrix_float());

  // T R: R applies first, so (1, 0, 0) turns to (0, 1, 0) and moves to (1, 1, 0).
  Matrix_float r;
  r.rotateZ_float(kPi / 2);
  Matrix_float tr;
  Rv::multiply(tr, translation(1, 0, 0), r);
  EXPECT_TRUE(tupleNear(tr * Point3_float(1, 0, 0), Point3_float(1, 1, 0)));
  EXPECT_TRUE(tupleNear(tr * Vector3_float(1, 0, 0), Vector3_float(0, 1, 0)));

  // A product by hand (row r of a times column c of b).
  Matrix_float a = rows(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  Matrix_float b = rows(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ(a * b, rows(7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  // The product may overwrite either operand; the member multiplies on the right.
  Matrix_float c = a;
  c.multiply(b);
  EXPECT_EQ(c, a * b);
  c = b;
  Rv::multiply(c, a, c);
  EXPECT_EQ(c, a * b);
}

TEST(Matrix, GeneralInverseAndNormalMatrix) {
  Matrix_float m = general();
  Matrix_float inv;
  m.getInverse(inv);
  EXPECT_TRUE(matrixNear(inv * m, Matrix_float::identity));
  EXPECT_TRUE(matrixNear(m * inv, Matrix_float::identity));
  Matrix_float normal;
  m.getNormalMatrix(normal);
  Matrix_float invT;
  inv.getTranspose(invT);
  EXPECT_EQ(normal, invT);
  // In place.
  Matrix_float same = m;
  same.getInverse(same);
  EXPECT_EQ(same, inv);

  // A singular matrix gives non-finite elements.
  Matrix_float singular = rows(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ(singular.getDeterminant(), 0.0f);
  singular.getInverse(inv);
  EXPECT_FALSE(std::isfinite(inv.m[0]));
}

TEST(Matrix, RigidInverseMatchesGeneralInverse) {
  Rv::FastRandom random(5);
  for (int i = 0; i < 50; ++i) {
    Matrix_float m;
    Rv::loadRotateZyx(m, random.getFloat() * 6, random.getFloat() * 6, random.getFloat() * 6);
    m.setTranslation(Vector3_float(random.getFloat() * 10 - 5, random.getFloat() * 10 - 5, random.getFloat() * 10));
    Matrix_float cute, inv;
    m.getCuteInverse(cute);
    m.getInverse(inv);
    ASSERT_TRUE(matrixNear(cute, inv, 2e-5f));
    ASSERT_TRUE(matrixNear(cute * m, Matrix_float::identity));
  }
  // The bottom row of the rigid inverse is (0, 0, 0, 1) whatever was there.
  Matrix_float odd = translation(1, 2, 3);
  odd.m[3] = 5;
  odd.m[15] = 7;
  Matrix_float cute;
  odd.getCuteInverse(cute);
  EXPECT_EQ(cute, translation(-1, -2, -3));
}

TEST(Matrix, AxisRotationsPostMultiply) {
  const float a = 0.7f;
  Matrix_float base = general();
  Matrix_float m = base;
  m.rotateX_float(a);
  EXPECT_TRUE(matrixNear(m, base * rotX(a)));
  m = base;
  m.rotateY_float(a);
  EXPECT_TRUE(matrixNear(m, base * rotY(a)));
  m = base;
  m.rotateZ_float(a);
  EXPECT_TRUE(matrixNear(m, base * rotZ(a)));
  // An arbitrary axis: about Z it is rotateZ; about a diagonal axis a third
  // of a turn cycles the axes.
  m = base;
  m.rotate_float({0, 0, 1}, a);
  EXPECT_TRUE(matrixNear(m, base * rotZ(a)));
  Matrix_float cyc;
  Vector3_float diag = Vector3_float(1, 1, 1).getNormalized();
  cyc.rotate_float(diag, 2 * kPi / 3);
  EXPECT_TRUE(tupleNear(cyc * Vector3_float(1, 0, 0), Vector3_float(0, 1, 0)));
  EXPECT_TRUE(tupleNear(cyc * Vector3_float(0, 1, 0), Vector3_float(0, 0, 1)));
  // Counter-clockwise: X turns to Y about Z.
  Matrix_float z;
  z.rotateZ_float(kPi / 2);
  EXPECT_TRUE(tupleNear(z * Vector3_float(1, 0, 0), Vector3_float(0, 1, 0)));
}

TEST(Matrix, EulerBuildersAreProductsOfAxisRotations) {
  struct Case {
    Rv::LoadRotateFunction load;
    int a1, a2, a3;
  };
  // Index order of the table: Xyx, Xyz, Xzx, Xzy, Yxy, Yxz, Yzx, Yzy, Zxy, Zxz, Zyx, Zyz.
  const Case cases[12] = {
      {Rv::loadRotateXyx, 0, 1, 0}, {Rv::loadRotateXyz, 0, 1, 2}, {Rv::loadRotateXzx, 0, 2, 0},
      {Rv::loadRotateXzy, 0, 2, 1}, {Rv::loadRotateYxy, 1, 0, 1}, {Rv::loadRotateYxz, 1, 0, 2},
      {Rv::loadRotateYzx, 1, 2, 0}, {Rv::loadRotateYzy, 1, 2, 1}, {Rv::loadRotateZxy, 2, 0, 1},
      {Rv::loadRotateZxz, 2, 0, 2}, {Rv::loadRotateZyx, 2, 1, 0}, {Rv::loadRotateZyz, 2, 1, 2},
  };
  const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {1.5f, 0.25f, -0.75f}, {-2.5f, 3.0f, 0.1f}};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Rv::loadRotate_Matrix_float[i], cases[i].load);
    for (const auto& a : angles) {
      Matrix_float m = general();  // every element is overwritten
      cases[i].load(m, a[0], a[1], a[2]);
      // R = R3(a3) R2(a2) R1(a1): the first axis applies first.
      Matrix_float expected = rotAbout(cases[i].a3, a[2]) * rotAbout(cases[i].a2, a[1]) * rotAbout(cases[i].a1, a[0]);
      EXPECT_TRUE(matrixNear(m, expected));
    }
  }
  // loadRotateXyz (a, 0, 0) is rotateX_float (a) of the identity.
  Matrix_float m, x;
  Rv::loadRotateXyz(m, 0.9f, 0, 0);
  x.rotateX_float(0.9f);
  EXPECT_TRUE(matrixNear(m, x, 1e-6f));
}

TEST(Matrix, PerspectiveBuilders) {
  // fov a quarter turn: a = 1; aspect 2, near 1, far 3.
  const float fov = kPi / 2, aspect = 2, n = 1, f = 3;
  Matrix_float m = general();
  m.loadPerspective_openGl(fov, aspect, n, f);
  EXPECT_TRUE(matrixNear(m, rows(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0)));
  // The near plane maps to depth -1, the far plane to 1.
  EXPECT_NEAR(m.transformProjected({0, 0, -n}).z, -1.0f, 1e-6f);
  EXPECT_NEAR(m.transformProjected({0, 0, -f}).z, 1.0f, 1e-6f);

  m = general();
  m.loadPerspective_d3d(fov, aspect, n, f);
  EXPECT_TRUE(matrixNear(m, rows(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.5f, -1.5f, 0, 0, -1, 0)));
  EXPECT_NEAR(m.transformProjected({0, 0, -n}).z, 0.0f, 1e-6f);
  EXPECT_NEAR(m.transformProjected({0, 0, -f}).z, 1.0f, 1e-6f);

  m = general();
  m.loadPerspective_iPhone(fov, aspect, n, f);
  EXPECT_TRUE(matrixNear(m, rows(0, -2, 0, 0, 1, 0, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0)));

  m = general();
  m.loadPerspective_ctr(fov, aspect, n, f);
  EXPECT_TRUE(matrixNear(m, rows(0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1.5f, 1.5f, 0, 0, -1, 0)));
  EXPECT_NEAR(m.transformProjected({0, 0, -n}).z, 0.0f, 1e-6f);
  EXPECT_NEAR(m.transformProjected({0, 0, -f}).z, -1.0f, 1e-6f);
}

TEST(Matrix, OrthoBuilders) {
  // l -1, r 3, b 0, t 2, n 1, f 5: every element is exact in binary.
  const float l = -1, r = 3, b = 0, t = 2, n = 1, f = 5;
  Matrix_float m = general();
  m.loadOrtho_openGl(l, r, b, t, n, f);
  EXPECT_EQ(m, rows(0.5f, 0, 0, -0.5f, 0, 1, 0, -1, 0, 0, -0.5f, -1.5f, 0, 0, 0, 1));
  EXPECT_TRUE(tupleNear(m * Point3_float(l, b, -n), Point3_float(-1, -1, -1)));
  EXPECT_TRUE(tupleNear(m * Point3_float(r, t, -f), Point3_float(1, 1, 1)));

  m = general();
  m.loadOrtho_d3d(l, r, b, t, n, f);
  EXPECT_EQ(m, rows(0.5f, 0, 0, -0.5f, 0, 1, 0, -1, 0, 0, -0.25f, -0.25f, 0, 0, 0, 1));
  EXPECT_TRUE(tupleNear(m * Point3_float(l, b, -n), Point3_float(-1, -1, 0)));
  EXPECT_TRUE(tupleNear(m * Point3_float(r, t, -f), Point3_float(1, 1, 1)));

  m = general();
  m.loadOrtho_iPhone(l, r, b, t, n, f);
  EXPECT_EQ(m, rows(0, -1, 0, -0.5f, 0.5f, 0, 0, -1, 0, 0, -0.5f, -1.5f, 0, 0, 0, 1));

  m = general();
  m.loadOrtho_ctr(l, r, b, t, n, f);
  EXPECT_EQ(m, rows(0, 1, 0, -0.5f, -0.5f, 0, 0, -1, 0, 0, 0.25f, 0.25f, 0, 0, 0, 1));
}

TEST(Matrix, CameraPlacement) {
  // Eye at (1, 2, 3) looking down -Z with a direction of length 2, Y up.
  Matrix_float m = general();
  m.loadCamera({1, 2, 3}, {0, 0, -2}, {0, 1, 0});
  // column 0 = normalise(up x dir) = (-1, 0, 0); column 1 = dir x column 0
  // = (0, 2, 0); column 2 = dir as given; column 3 = eye.
  EXPECT_EQ(m, rows(-1, 0, 0, 1, 0, 2, 0, 2, 0, 0, -2, 3, 0, 0, 0, 1));

  // With a unit direction the placement is rigid. Its inverse takes the eye
  // to the origin and points ahead of the eye onto the camera's +Z axis
  // (column 2 is the direction).
  Vector3_float dir = Vector3_float(1, -1, -2).getNormalized();
  Point3_float eye(4, 5, 6);
  m.loadCamera(eye, dir, {0, 1, 0});
  EXPECT_TRUE(tupleNear(m.getColumn(0), Rv::cross(Vector3_float(0, 1, 0), dir).getNormalized()));
  EXPECT_NEAR(Rv::dot(m.getColumn(0), m.getColumn(1)), 0.0f, 1e-6f);
  EXPECT_NEAR(m.getColumn(1).y, std::sqrt(1 - dir.y * dir.y), 1e-6f);  // up stays up
  Matrix_float view;
  m.getCuteInverse(view);
  EXPECT_TRUE(tupleNear(view * eye, Point3_float(0, 0, 0)));
  EXPECT_TRUE(tupleNear(view * (eye + dir * 3.0f), Point3_float(0, 0, 3)));
}

TEST(Matrix, ReflectionScaleAndOrthonormalisation) {
  // The plane n.p + d = 0 with n = +Y, d = -2: the plane y = 2.
  Matrix_float r;
  r.loadReflection({0, 1, 0}, -2);
  EXPECT_EQ(r, rows(1, 0, 0, 0, 0, -1, 0, 4, 0, 0, 1, 0, 0, 0, 0, 1));
  EXPECT_EQ(r * Point3_float(1, 5, 3), Point3_float(1, -1, 3));
  Vector3_float n = Vector3_float(1, 2, 2) / 3.0f;
  r.loadReflection(n, 1.5f);
  Point3_float onPlane = Point3_float(0, 0, 0) + n * -1.5f;
  EXPECT_TRUE(tupleNear(r * onPlane, onPlane));
  EXPECT_TRUE(matrixNear(r * r, Matrix_float::identity));

  Matrix_float m;
  Rv::loadRotateXyz(m, 0.4f, 0.5f, 0.6f);
  Matrix_float rot = m;
  m.setTranslation(Vector3_float(7, 8, 9));
  m.setScale(2, 3, 4);
  EXPECT_NEAR(m.getColumn(0).length(), 2, 1e-5f);
  EXPECT_NEAR(m.getColumn(1).length(), 3, 1e-5f);
  EXPECT_NEAR(m.getColumn(2).length(), 4, 1e-5f);
  m.removeScale();
  m.setTranslation(Vector3_float(0, 0, 0));
  EXPECT_TRUE(matrixNear(m, rot));

  // Gram-Schmidt: column 0 keeps its direction, column 1 stays in the plane
  // of columns 0 and 1.
  Matrix_float g = rows(2, 1, 0, 5, 0, 1, 1, 6, 0, 0, 3, 7, 0, 0, 0, 1);
  g.orthonormalize3x3();
  EXPECT_TRUE(matrixNear(g, rows(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1)));
}

TEST(Matrix, InterpolationDropsScale) {
  Matrix_float a = translation(0, 0, 0);
  Matrix_float b;
  b.rotateZ_float(kPi / 2);
  b.setScale(3, 3, 3);
  b.setTranslation(Vector3_float(2, 0, 4));
  Matrix_float m = general();
  m.loadInterpolated_acute_noscale(a, b, 0.5f);
  Matrix_float expected = rotZ(kPi / 4);
  expected.setTranslation(Vector3_float(1, 0, 2));
  EXPECT_TRUE(matrixNear(m, expected));
  m.loadInterpolated_acute_noscale(a, b, 1.0f);
  expected = rotZ(kPi / 2);
  expected.setTranslation(Vector3_float(2, 0, 4));
  EXPECT_TRUE(matrixNear(m, expected));
}

}  // namespace
