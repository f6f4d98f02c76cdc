#include "rv/Matrix3x4.h"
#include "rv/Quaternion.h"

#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Rv::Matrix3x4c_float;
using Rv::Matrix_float;
using Rv::Point3_float;
using Rv::Quaternion_float;
using Rv::Vector3_float;
using rvtest::matrixNear;
using rvtest::quaternionNear;
using rvtest::sameRotation;
using rvtest::tupleNear;

constexpr float kPi = std::numbers::pi_v<float>;

Quaternion_float randomUnit(Rv::FastRandom& random) {
  for (;;) {
    Quaternion_float q(random.getFloat() * 2 - 1, random.getFloat() * 2 - 1, random.getFloat() * 2 - 1,
                       random.getFloat() * 2 - 1);
    if (q.lengthSquared() > 0.01f && q.lengthSquared() <= 1) return q.getNormalized();
  }
}

Quaternion_float ofMatrix(const Matrix_float& m) {
  Quaternion_float q(9, 9, 9, 9);
  m.setRotationTo(q);
  return q;
}

Matrix_float ofQuaternion(const Quaternion_float& q) {
  Matrix_float m;
  q.setRotationTo(m);
  return m;
}

TEST(Quaternion, MatrixToQuaternionSpecialCases) {
  EXPECT_EQ(ofMatrix(Matrix_float::identity), Quaternion_float(0, 0, 0, 1));
  // A half turn about Y has trace -1: the largest diagonal element (Y) leads.
  Matrix_float halfY;
  halfY.rotateY_float(kPi);
  EXPECT_TRUE(quaternionNear(ofMatrix(halfY), Quaternion_float(0, 1, 0, 0)));
  // Exactly diag(-1, 1, -1) gives exactly (0, 1, 0, 0).
  const float e[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  EXPECT_EQ(ofMatrix(Matrix_float(e)), Quaternion_float(0, 1, 0, 0));
  // Half turns about X and Z, and a turn of 3/4 about an axis (trace < 0).
  Matrix_float halfX, halfZ;
  halfX.rotateX_float(kPi);
  halfZ.rotateZ_float(kPi);
  EXPECT_TRUE(sameRotation(ofMatrix(halfX), Quaternion_float(1, 0, 0, 0)));
  EXPECT_TRUE(sameRotation(ofMatrix(halfZ), Quaternion_float(0, 0, 1, 0)));
  Quaternion_float q;
  q.setRotation(Vector3_float(1, 2, -2) / 3.0f, 0.75f * 2 * kPi);
  EXPECT_TRUE(sameRotation(ofMatrix(ofQuaternion(q)), q));
}

TEST(Quaternion, RandomRotationsRoundTrip) {
  Rv::FastRandom random(2024);
  for (int i = 0; i < 500; ++i) {
    Quaternion_float q = randomUnit(random);
    Matrix_float m = ofQuaternion(q);
    ASSERT_TRUE(sameRotation(ofMatrix(m), q, 2e-5f)) << i;
    // The matrix agrees with rotating by the quaternion directly.
    Vector3_float v(0.3f, -1.2f, 2.0f);
    ASSERT_TRUE(tupleNear(m * v, q.rotate(v), 2e-5f));
    // And the rigid 3x4 form gives the same quaternion.
    Matrix3x4c_float r;
    r.set3x3(q);
    Quaternion_float back;
    r.get3x3(back);
    ASSERT_TRUE(sameRotation(back, q, 2e-5f));
  }
}

TEST(Quaternion, MatrixFormsAndProducts) {
  // Unit form writes only the nine rotation elements.
  Matrix_float m;
  for (float& e : m.m) e = 7;
  Quaternion_float q;
  q.setRotation({0, 0, 1}, kPi / 2);
  q.setRotationTo(m);
  const int untouched[] = {3, 7, 11, 12, 13, 14, 15};
  for (int i : untouched) EXPECT_EQ(m.m[i], 7.0f);
  EXPECT_TRUE(tupleNear(m.getColumn(0), Vector3_float(0, 1, 0)));
  EXPECT_TRUE(tupleNear(m.getColumn(1), Vector3_float(-1, 0, 0)));

  // The homogeneous form scales by the squared length; the unit form does not.
  Quaternion_float r(0.2f, -0.4f, 0.4f, 0.8f);
  Matrix_float unit = ofQuaternion(r);
  Matrix_float scaled;
  (r * 2.0f).setRotationAndScaleTo(scaled);
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(scaled.get(row, c), 4 * unit.get(row, c), 1e-5f);
  Matrix3x4c_float rigid;
  rigid.set3x3(r * 2.0f);
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) EXPECT_EQ(rigid.get(row, c), scaled.get(row, c));

  // Hamilton product: i j = k; the rotation of the product applies the
  // right operand first.
  EXPECT_EQ(Quaternion_float(1, 0, 0, 0) * Quaternion_float(0, 1, 0, 0), Quaternion_float(0, 0, 1, 0));
  Rv::FastRandom random(11);
  for (int i = 0; i < 20; ++i) {
    Quaternion_float a = randomUnit(random), b = randomUnit(random);
    EXPECT_TRUE(matrixNear(ofQuaternion(a * b), ofQuaternion(a) * ofQuaternion(b), 2e-5f));
  }
}

TEST(Quaternion, ShortArcSlerpAndAxis) {
  Rv::FastRandom random(77);
  Quaternion_float q = randomUnit(random);
  EXPECT_TRUE(quaternionNear(q.getSlerp_acute(-q, 0.5f), q));
  EXPECT_EQ(q.getSlerp_acute(q, 0.25f), q * 0.75f + q * 0.25f);  // the linear branch

  // A quarter turn about Z to a half turn about Z: a third of the way is 120 degrees.
  Quaternion_float a, b, expected;
  a.setRotation({0, 0, 1}, kPi / 2);
  b.setRotation({0, 0, 1}, kPi);
  expected.setRotation({0, 0, 1}, 2 * kPi / 3);
  EXPECT_TRUE(quaternionNear(a.getSlerp_acute(b, 1.0f / 3), expected));
  EXPECT_TRUE(quaternionNear(a.getSlerp_acute(b, 0), a));
  EXPECT_TRUE(quaternionNear(a.getSlerp_acute(b, 1), b));
  // The short way round: from +q to a q' with negative dot, the result
  // lies on the arc through -q'.
  Quaternion_float c;
  c.setRotation({0, 0, 1}, 1.5f * kPi + 0.2f);  // w < 0
  Quaternion_float mid = a.getSlerp_acute(c, 0.5f);
  Quaternion_float direct;
  direct.setRotation({0, 0, 1}, (kPi / 2 + (-kPi / 2 + 0.2f)) / 2);
  EXPECT_TRUE(sameRotation(mid, direct));

  EXPECT_EQ(Quaternion_float::identity.axis(1e-6f), Vector3_float(1, 0, 0));
  EXPECT_TRUE(tupleNear(a.axis(1e-6f), Vector3_float(0, 0, 1)));
  EXPECT_TRUE(tupleNear(Quaternion_float(0, 3, 4, 1).axis(1e-6f), Vector3_float(0, 0.6f, 0.8f)));
}

TEST(Matrix3x4, RigidOperations) {
  EXPECT_EQ(Matrix3x4c_float::identity, Matrix3x4c_float());
  const float ident[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(Matrix3x4c_float::identity, Matrix3x4c_float(ident));
  const float rowIdent[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Rv::Matrix3x4r_float::identity.m[i], rowIdent[i]);

  Matrix_float full;
  Rv::loadRotateYxz(full, 0.3f, -0.8f, 1.9f);
  full.setTranslation(Vector3_float(1, -2, 3));
  Matrix3x4c_float m(full);
  EXPECT_EQ(m.getTranslation(), Point3_float(1, -2, 3));
  Matrix_float back;
  m.getMatrix(back);
  EXPECT_EQ(back, full);
  Point3_float p(0.5f, 4, -1);
  EXPECT_TRUE(tupleNear(m * p, full * p));

  Matrix3x4c_float inv;
  m.getOrthogonalInverse(inv);
  Matrix_float fullInv;
  full.getInverse(fullInv);
  EXPECT_TRUE(tupleNear(inv * (m * p), p));
  Matrix_float invAsFull;
  inv.getMatrix(invAsFull);
  EXPECT_TRUE(matrixNear(invAsFull, fullInv));
  Matrix3x4c_float product;
  Rv::multiply(product, inv, m);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(product.m[i], ident[i], 1e-5f);
  Matrix3x4c_float same = m;
  same.getOrthogonalInverse(same);
  EXPECT_EQ(same, inv);

  Matrix3x4c_float turned = m;
  turned.rotateX(0.6f);
  full.rotateX_float(0.6f);
  Matrix_float turnedFull;
  turned.getMatrix(turnedFull);
  EXPECT_TRUE(matrixNear(turnedFull, full, 1e-6f));
}

}  // namespace
