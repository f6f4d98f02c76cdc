#pragma once
// 3x4 float matrices for rigid transforms. Matrix3x4c_float keeps four
// columns of three: the basis columns at 0-2, 3-5 and 6-8 (element 3c + r is
// row r of column c) and the translation at 9-11. Matrix3x4r_float is its
// row-major twin (three rows of four).
#include "rv/Matrix.h"
#include "rv/Quaternion.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

#include <cmath>

namespace Rv {

struct Matrix3x4c_float {
  float m[12];

  static const Matrix3x4c_float identity;

  // The identity.
  constexpr Matrix3x4c_float() : m{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}
  constexpr explicit Matrix3x4c_float(const float (&elements)[12]) : m{} {
    for (int i = 0; i < 12; ++i) m[i] = elements[i];
  }
  // The upper three rows of an affine 4x4 matrix.
  constexpr explicit Matrix3x4c_float(const Matrix_float& a) : m{} {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r) m[3 * c + r] = a.m[4 * c + r];
  }

  friend constexpr bool operator==(const Matrix3x4c_float&, const Matrix3x4c_float&) = default;

  constexpr float get(int row, int column) const { return m[3 * column + row]; }
  constexpr float& at(int row, int column) { return m[3 * column + row]; }
  constexpr Vector3_float getColumn(int c) const { return {m[3 * c], m[3 * c + 1], m[3 * c + 2]}; }
  constexpr void setColumn(int c, const Tuple3_float& v) {
    m[3 * c] = v.x;
    m[3 * c + 1] = v.y;
    m[3 * c + 2] = v.z;
  }
  constexpr Point3_float getTranslation() const { return {m[9], m[10], m[11]}; }
  constexpr void setTranslation(const Tuple3_float& t) { setColumn(3, t); }

  // The affine 4x4 form (bottom row 0, 0, 0, 1).
  constexpr void getMatrix(Matrix_float& out) const {
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 3; ++r) out.m[4 * c + r] = m[3 * c + r];
      out.m[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
  }

  constexpr Point3_float transformPoint(const Point3_float& p) const {
    return {m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
            m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
  }
  constexpr Vector3_float transformVector(const Vector3_float& v) const {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
  }

  // The 3x3 part from q in the homogeneous form: a quaternion that is not of
  // unit length scales it by its squared length. The translation is kept.
  constexpr void set3x3(const Quaternion_float& q) {
    float d[9];
    q.getRotationElements(d, true);
    for (int i = 0; i < 9; ++i) m[i] = d[i];
  }
  // The quaternion of the 3x3 part.
  void get3x3(Quaternion_float& out) const {
    out = quaternionOfRotation([this](int r, int c) { return m[3 * c + r]; });
  }

  // Transposed 3x3 part and translation -(R^T t).
  constexpr void getOrthogonalInverse(Matrix3x4c_float& out) const {
    const float t0 = m[9], t1 = m[10], t2 = m[11];
    float r[9] = {};
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < 3; ++row) r[3 * row + c] = m[3 * c + row];
    for (int i = 0; i < 9; ++i) out.m[i] = r[i];
    // Component i of R^T t is column i of R (row i of r) dotted with t.
    out.m[9] = -(r[0] * t0 + r[3] * t1 + r[6] * t2);
    out.m[10] = -(r[1] * t0 + r[4] * t1 + r[7] * t2);
    out.m[11] = -(r[2] * t0 + r[5] * t1 + r[8] * t2);
  }

  // Post-multiplies the 3x3 part by a rotation about X: column 1 becomes
  // c col1 + s col2 and column 2 c col2 - s col1.
  void rotateX(float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    for (int r = 0; r < 3; ++r) {
      float a = m[3 + r];
      float b = m[6 + r];
      m[3 + r] = c * a + s * b;
      m[6 + r] = c * b - s * a;
    }
  }
};

inline constexpr Matrix3x4c_float Matrix3x4c_float::identity{};

// out = a b as affine transforms (b applies first). out may be a or b.
constexpr void multiply(Matrix3x4c_float& out, const Matrix3x4c_float& a, const Matrix3x4c_float& b) {
  float r[12] = {};
  for (int c = 0; c < 4; ++c) {
    float b0 = b.m[3 * c], b1 = b.m[3 * c + 1], b2 = b.m[3 * c + 2];
    for (int row = 0; row < 3; ++row)
      r[3 * c + row] = a.m[row] * b0 + a.m[3 + row] * b1 + a.m[6 + row] * b2 + (c == 3 ? a.m[9 + row] : 0.0f);
  }
  for (int i = 0; i < 12; ++i) out.m[i] = r[i];
}

constexpr Point3_float operator*(const Matrix3x4c_float& a, const Point3_float& p) { return a.transformPoint(p); }
constexpr Vector3_float operator*(const Matrix3x4c_float& a, const Vector3_float& v) {
  return a.transformVector(v);
}

struct Matrix3x4r_float {
  float m[12];

  static const Matrix3x4r_float identity;

  constexpr Matrix3x4r_float() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0} {}

  friend constexpr bool operator==(const Matrix3x4r_float&, const Matrix3x4r_float&) = default;
};

inline constexpr Matrix3x4r_float Matrix3x4r_float::identity{};

}  // namespace Rv
