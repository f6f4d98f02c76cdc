#pragma once
// 4x4 float matrices, column-major with column vectors: the element in row r
// and column c is m[4c + r]; columns 0, 1 and 2 hold the images of the X, Y
// and Z axes and column 3 the translation (m[12], m[13], m[14]). A point is
// transformed as p' = M p. Angles are radians; positive angles turn
// counter-clockwise about their axis (right-handed).
#include "rv/FloatRead.h"
#include "rv/Quaternion.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

#include <cmath>

namespace Rv {

struct Matrix_float {
  float m[16];

  static const Matrix_float identity;

  // The identity.
  constexpr Matrix_float() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  // Sixteen elements in storage (column-major) order.
  constexpr explicit Matrix_float(const float (&elements)[16]) : m{} {
    for (int i = 0; i < 16; ++i) m[i] = elements[i];
  }

  friend constexpr bool operator==(const Matrix_float&, const Matrix_float&) = default;

  constexpr float operator[](int i) const { return m[i]; }
  constexpr float& operator[](int i) { return m[i]; }
  constexpr float get(int row, int column) const { return m[4 * column + row]; }
  constexpr float& at(int row, int column) { return m[4 * column + row]; }

  // The first three elements of a column (0-2 the axes, 3 the translation).
  constexpr Vector3_float getColumn(int c) const { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }
  constexpr void setColumn(int c, const Tuple3_float& v) {
    m[4 * c] = v.x;
    m[4 * c + 1] = v.y;
    m[4 * c + 2] = v.z;
  }
  constexpr Point3_float getTranslation() const { return {m[12], m[13], m[14]}; }
  constexpr void setTranslation(const Tuple3_float& t) { setColumn(3, t); }

  constexpr void loadIdentity() { *this = Matrix_float(); }
  // A pure translation.
  constexpr void loadTranslation(const Vector3_float& t) {
    loadIdentity();
    setTranslation(t);
  }

  // p' = M p with the translation.
  constexpr Point3_float transformPoint(const Point3_float& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // v' = M v by the 3x3 part only.
  constexpr Vector3_float transformVector(const Vector3_float& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
  // M (p, 1) divided by its fourth component (for projections).
  constexpr Point3_float transformProjected(const Point3_float& p) const {
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    Point3_float q = transformPoint(p);
    return {q.x / w, q.y / w, q.z / w};
  }

  // this = this other (other applies first to a point).
  constexpr void multiply(const Matrix_float& other);

  // The general inverse (adjugate over determinant). A singular matrix gives
  // non-finite elements; no check is made.
  void getInverse(Matrix_float& out) const;
  // The transpose of the general inverse of the whole matrix.
  void getNormalMatrix(Matrix_float& out) const;
  // The inverse of a rigid transform: transposed 3x3 part, translation
  // -(R^T t), bottom row (0, 0, 0, 1).
  constexpr void getCuteInverse(Matrix_float& out) const;
  constexpr void getTranspose(Matrix_float& out) const;
  float getDeterminant() const;

  // The reflection in the plane n.p + d = 0 (n of unit length): 3x3 part
  // I - 2 n n^T, translation -2 d n.
  void loadReflection(const Vector3_float& n, float d);
  // The placement of a camera in the world (not its view matrix): column 0 =
  // normalise(up x direction), column 1 = direction x column 0, column 2 =
  // direction as given, column 3 = eye.
  void loadCamera(const Point3_float& eye, const Vector3_float& direction, const Vector3_float& up);

  // Normalises the first three elements of columns 0, 1 and 2.
  void removeScale();
  // Normalises the axis columns and scales them by sx, sy and sz.
  void setScale(float sx, float sy, float sz);
  // Gram-Schmidt on columns 0, 1 and 2 in that order.
  void orthonormalize3x3();

  // Post-multiply by a rotation about an axis: this = this R.
  void rotateX_float(float angle);
  void rotateY_float(float angle);
  void rotateZ_float(float angle);
  // R from the quaternion of the (unit) axis and the angle.
  void rotate_float(const Vector3_float& axis, float angle);

  // The quaternion of the rotation part.
  inline void setRotationTo(Quaternion_float& out) const;

  // The rotation of the short-arc slerp between the rotations of a and b
  // at t, and the translation blended linearly; scale in a or b is dropped.
  void loadInterpolated_acute_noscale(const Matrix_float& a, const Matrix_float& b, float t);

  // Projections. a = 1 / tan(fov / 2), fov the horizontal field of view,
  // aspect the width over the height, n and f the near and far distances.
  // The iPhone forms turn the image a quarter turn for a portrait-mounted
  // screen; the d3d and ctr forms map depth to a range of length one.
  void loadPerspective_openGl(float fov, float aspect, float n, float f);
  void loadPerspective_d3d(float fov, float aspect, float n, float f);
  void loadPerspective_iPhone(float fov, float aspect, float n, float f);
  void loadPerspective_ctr(float fov, float aspect, float n, float f);
  void loadOrtho_openGl(float l, float r, float b, float t, float n, float f);
  void loadOrtho_d3d(float l, float r, float b, float t, float n, float f);
  void loadOrtho_iPhone(float l, float r, float b, float t, float n, float f);
  void loadOrtho_ctr(float l, float r, float b, float t, float n, float f);

  // File form: 16 floats in storage order.
  template <class Stream>
  void read_le(Stream& stream) {
    readFloats_le(stream, m);
  }
  template <class Stream>
  void read_be(Stream& stream) {
    readFloats_be(stream, m);
  }

private:
  // Replaces columns i and j (all four rows) by c col_i + s col_j and
  // c col_j - s col_i.
  constexpr void turnColumns(int i, int j, float c, float s) {
    for (int r = 0; r < 4; ++r) {
      float a = m[4 * i + r];
      float b = m[4 * j + r];
      m[4 * i + r] = c * a + s * b;
      m[4 * j + r] = c * b - s * a;
    }
  }
};

inline constexpr Matrix_float Matrix_float::identity{};

// out = a b (b applies first to a point). out may be a or b.
constexpr void multiply(Matrix_float& out, const Matrix_float& a, const Matrix_float& b) {
  float r[16] = {};
  for (int c = 0; c < 4; ++c) {
    float b0 = b.m[4 * c], b1 = b.m[4 * c + 1], b2 = b.m[4 * c + 2], b3 = b.m[4 * c + 3];
    for (int row = 0; row < 4; ++row)
      r[4 * c + row] = a.m[row] * b0 + a.m[4 + row] * b1 + a.m[8 + row] * b2 + a.m[12 + row] * b3;
  }
  for (int i = 0; i < 16; ++i) out.m[i] = r[i];
}

constexpr void Matrix_float::multiply(const Matrix_float& other) { Rv::multiply(*this, *this, other); }

constexpr Matrix_float operator*(const Matrix_float& a, const Matrix_float& b) {
  Matrix_float r;
  multiply(r, a, b);
  return r;
}
constexpr Point3_float operator*(const Matrix_float& a, const Point3_float& p) { return a.transformPoint(p); }
constexpr Vector3_float operator*(const Matrix_float& a, const Vector3_float& v) { return a.transformVector(v); }

constexpr void Matrix_float::getCuteInverse(Matrix_float& out) const {
  const float t0 = m[12], t1 = m[13], t2 = m[14];
  const float r[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};  // columns
  for (int c = 0; c < 3; ++c) {
    for (int row = 0; row < 3; ++row) out.m[4 * c + row] = r[3 * row + c];
    out.m[4 * c + 3] = 0.0f;
  }
  // -(R^T t): row i of R^T is column i of R.
  out.m[12] = -(r[0] * t0 + r[1] * t1 + r[2] * t2);
  out.m[13] = -(r[3] * t0 + r[4] * t1 + r[5] * t2);
  out.m[14] = -(r[6] * t0 + r[7] * t1 + r[8] * t2);
  out.m[15] = 1.0f;
}

constexpr void Matrix_float::getTranspose(Matrix_float& out) const {
  float r[16] = {};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r[4 * row + c] = m[4 * c + row];
  for (int i = 0; i < 16; ++i) out.m[i] = r[i];
}

inline void Matrix_float::removeScale() {
  for (int c = 0; c < 3; ++c) setColumn(c, getColumn(c).getNormalized());
}

inline void Matrix_float::setScale(float sx, float sy, float sz) {
  setColumn(0, getColumn(0).getNormalized() * sx);
  setColumn(1, getColumn(1).getNormalized() * sy);
  setColumn(2, getColumn(2).getNormalized() * sz);
}

inline void Matrix_float::orthonormalize3x3() {
  Vector3_float a = getColumn(0).getNormalized();
  Vector3_float b = getColumn(1);
  b = (b - a * dot(a, b)).getNormalized();
  Vector3_float c = getColumn(2);
  c = (c - a * dot(a, c) - b * dot(b, c)).getNormalized();
  setColumn(0, a);
  setColumn(1, b);
  setColumn(2, c);
}

inline void Matrix_float::rotateX_float(float angle) { turnColumns(1, 2, std::cos(angle), std::sin(angle)); }
inline void Matrix_float::rotateY_float(float angle) { turnColumns(2, 0, std::cos(angle), std::sin(angle)); }
inline void Matrix_float::rotateZ_float(float angle) { turnColumns(0, 1, std::cos(angle), std::sin(angle)); }

// The quaternion of a 3x3 rotation given as R(row, column).
template <class Element>
inline Quaternion_float quaternionOfRotation(Element R) {
  Quaternion_float q;
  float trace = R(0, 0) + R(1, 1) + R(2, 2);
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f);
    float h = 0.5f / s;
    q.w = 0.5f * s;
    q.x = h * (R(2, 1) - R(1, 2));
    q.y = h * (R(0, 2) - R(2, 0));
    q.z = h * (R(1, 0) - R(0, 1));
    return q;
  }
  int i = 0;
  if (R(1, 1) > R(0, 0)) i = 1;
  if (R(2, 2) > R(i, i)) i = 2;
  int j = (i + 1) % 3;
  int k = (j + 1) % 3;
  float s = std::sqrt(R(i, i) - R(j, j) - R(k, k) + 1.0f);
  float h = 0.5f / s;
  float v[3];
  v[i] = 0.5f * s;
  v[j] = h * (R(j, i) + R(i, j));
  v[k] = h * (R(k, i) + R(i, k));
  q.x = v[0];
  q.y = v[1];
  q.z = v[2];
  q.w = h * (R(k, j) - R(j, k));
  return q;
}

inline void Matrix_float::setRotationTo(Quaternion_float& out) const {
  out = quaternionOfRotation([this](int r, int c) { return m[4 * c + r]; });
}

inline void Matrix_float::rotate_float(const Vector3_float& axis, float angle) {
  Quaternion_float q;
  q.setRotation(axis, angle);
  Matrix_float r;
  q.setRotationTo(r);
  multiply(r);
}

// The nine rotation elements of a quaternion, unit or homogeneous form.
inline void Quaternion_float::setRotationTo(Matrix_float& out) const {
  float d[9];
  getRotationElements(d, false);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out.m[4 * c + r] = d[3 * c + r];
}

inline void Quaternion_float::setRotationAndScaleTo(Matrix_float& out) const {
  float d[9];
  getRotationElements(d, true);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out.m[4 * c + r] = d[3 * c + r];
}

// Euler-angle builders: a pure rotation R = R3(a3) R2(a2) R1(a1) about the
// fixed axes named in order (the first applies first); translation zero.
// Example: loadRotateZyx(m, a, b, c) = Rx(c) Ry(b) Rz(a).
void loadRotateXyx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateXyz(Matrix_float& m, float a1, float a2, float a3);
void loadRotateXzx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateXzy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYxy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYxz(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYzx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateYzy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZxy(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZxz(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZyx(Matrix_float& m, float a1, float a2, float a3);
void loadRotateZyz(Matrix_float& m, float a1, float a2, float a3);

using LoadRotateFunction = void (*)(Matrix_float&, float, float, float);
// The twelve builders by index: Xyx, Xyz, Xzx, Xzy, Yxy, Yxz, Yzx, Yzy, Zxy,
// Zxz, Zyx, Zyz.
extern const LoadRotateFunction loadRotate_Matrix_float[12];

}  // namespace Rv
