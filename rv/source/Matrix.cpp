/*
 * Fills and inverts 4x4 float matrices stored column by column, element 4c + r, for column
 * vectors. The inverse and the determinant share one set of 2x2 minors. The projection loaders
 * clear all 16 elements and write the few that count; they differ in depth range and in whether
 * the picture is turned by a quarter. The Euler loaders multiply three axis rotations and can also
 * be picked by index from a table.
 */
#include "rv/Matrix.h"

#include <cmath>

namespace Rv {

namespace {

// Minors for the adjugate: pairs of 2x2 determinants of rows 0-1 and 2-3.
struct Minors {
  float b[12];
  float det;
};

Minors minorsOf(const float* a) {
  Minors r;
  r.b[0] = a[0] * a[5] - a[1] * a[4];
  r.b[1] = a[0] * a[6] - a[2] * a[4];
  r.b[2] = a[0] * a[7] - a[3] * a[4];
  r.b[3] = a[1] * a[6] - a[2] * a[5];
  r.b[4] = a[1] * a[7] - a[3] * a[5];
  r.b[5] = a[2] * a[7] - a[3] * a[6];
  r.b[6] = a[8] * a[13] - a[9] * a[12];
  r.b[7] = a[8] * a[14] - a[10] * a[12];
  r.b[8] = a[8] * a[15] - a[11] * a[12];
  r.b[9] = a[9] * a[14] - a[10] * a[13];
  r.b[10] = a[9] * a[15] - a[11] * a[13];
  r.b[11] = a[10] * a[15] - a[11] * a[14];
  const float* b = r.b;
  // Laplace expansion: each minor of the first pair times its complement in the second, with its
  // sign. For the identity only b[0] and b[11] are nonzero, both 1, so det is 1.
  r.det = b[0] * b[11] - b[1] * b[10] + b[2] * b[9] + b[3] * b[8] - b[4] * b[7] + b[5] * b[6];
  return r;
}

}  // namespace

float Matrix_float::getDeterminant() const { return minorsOf(m).det; }

void Matrix_float::getInverse(Matrix_float& out) const {
  // The inverse of the transpose is the transpose of the inverse, so the
  // expansion below works on the storage order directly.
  const float* a = m;
  Minors mn = minorsOf(a);
  const float* b = mn.b;
  // The matrix must be invertible, as its determinant is the divisor.
  const float inv = 1.0f / mn.det;
  // Collected apart from out, so that a matrix may be inverted into itself.
  float r[16];
  r[0] = (a[5] * b[11] - a[6] * b[10] + a[7] * b[9]) * inv;
  r[1] = (a[2] * b[10] - a[1] * b[11] - a[3] * b[9]) * inv;
  r[2] = (a[13] * b[5] - a[14] * b[4] + a[15] * b[3]) * inv;
  r[3] = (a[10] * b[4] - a[9] * b[5] - a[11] * b[3]) * inv;
  r[4] = (a[6] * b[8] - a[4] * b[11] - a[7] * b[7]) * inv;
  r[5] = (a[0] * b[11] - a[2] * b[8] + a[3] * b[7]) * inv;
  r[6] = (a[14] * b[2] - a[12] * b[5] - a[15] * b[1]) * inv;
  r[7] = (a[8] * b[5] - a[10] * b[2] + a[11] * b[1]) * inv;
  r[8] = (a[4] * b[10] - a[5] * b[8] + a[7] * b[6]) * inv;
  r[9] = (a[1] * b[8] - a[0] * b[10] - a[3] * b[6]) * inv;
  r[10] = (a[12] * b[4] - a[13] * b[2] + a[15] * b[0]) * inv;
  r[11] = (a[9] * b[2] - a[8] * b[4] - a[11] * b[0]) * inv;
  r[12] = (a[5] * b[7] - a[4] * b[9] - a[6] * b[6]) * inv;
  r[13] = (a[0] * b[9] - a[1] * b[7] + a[2] * b[6]) * inv;
  r[14] = (a[13] * b[1] - a[12] * b[3] - a[14] * b[0]) * inv;
  r[15] = (a[8] * b[3] - a[9] * b[1] + a[10] * b[0]) * inv;
  for (int i = 0; i < 16; ++i) out.m[i] = r[i];
}

// The transposed inverse keeps normals perpendicular to surfaces under uneven scaling: a scale of
// 2 along X becomes 0.5. All of the 4x4 matrix is transposed, so the inverse's translation ends up
// in elements 3, 7 and 11.
void Matrix_float::getNormalMatrix(Matrix_float& out) const {
  getInverse(out);
  out.getTranspose(out);
}

// Mirrors at the plane dot(n, p) + d = 0; n must have unit length. With n = (0, 1, 0) and d = -3,
// m[5] is -1 and the Y shift is 6, so y = 5 goes to 1.
void Matrix_float::loadReflection(const Vector3_float& n, float d) {
  const float v[3] = {n.x, n.y, n.z};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) m[4 * c + r] = (r == c ? 1.0f : 0.0f) - 2.0f * v[r] * v[c];
    m[4 * c + 3] = 0.0f;
  }
  setTranslation(n * (-2.0f * d));
  m[15] = 1.0f;
}

void Matrix_float::loadCamera(const Point3_float& eye, const Vector3_float& direction, const Vector3_float& up) {
  // up may be rough, since column 1 is made perpendicular from the other two, but must not be
  // parallel to direction, or the product is zero. direction is stored as given and must have unit
  // length.
  Vector3_float side = cross(up, direction).getNormalized();
  setColumn(0, side);
  setColumn(1, cross(direction, side));
  setColumn(2, direction);
  setColumn(3, eye);
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}

void Matrix_float::loadInterpolated_acute_noscale(const Matrix_float& a, const Matrix_float& b, float t) {
  Matrix_float ua = a;
  Matrix_float ub = b;
  ua.removeScale();
  ub.removeScale();
  Quaternion_float qa, qb;
  ua.setRotationTo(qa);
  ub.setRotationTo(qb);
  // The blend may be slightly short of unit length; its rotation is taken.
  Quaternion_float q = qa.getSlerp_acute(qb, t).getNormalized();
  // Taken before this matrix is written, so it may also be a or b. Translation is blended
  // linearly; the scale of both inputs is dropped.
  Point3_float ta = a.getTranslation();
  Point3_float tb = b.getTranslation();
  q.setRotationTo(*this);
  setTranslation(ta * (1.0f - t) + tb * t);
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}

namespace {

void clear(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
}

// Brings the edge of the view to 1, where x / -z is tan(fov / 2). The angle is in radians; a right
// angle gives 1.
float focal(float fov) { return 1.0f / std::tan(0.5f * fov); }

}  // namespace

// fov spans the X axis, and aspect is width over height. Depth after the division runs from -1 at
// z = -n to 1 at z = -f: n = 1 and f = 3 give m[10] = -2 and m[14] = -3, so z = -3 yields (6 - 3)
// / 3 = 1.
void Matrix_float::loadPerspective_openGl(float fov, float aspect, float n, float f) {
  float a = focal(fov);
  clear(m);
  m[0] = a;
  m[5] = aspect * a;
  m[10] = (n + f) / (n - f);
  m[11] = -1.0f;
  m[14] = 2.0f * n * f / (n - f);
}

// Depth runs from 0 at the near plane to 1 at the far one.
void Matrix_float::loadPerspective_d3d(float fov, float aspect, float n, float f) {
  float a = focal(fov);
  clear(m);
  m[0] = a;
  m[5] = aspect * a;
  m[10] = f / (n - f);
  m[11] = -1.0f;
  m[14] = n * f / (n - f);
}

// The OpenGL depth range with the picture turned a quarter: X goes to clip Y, and Y to negative
// clip X.
void Matrix_float::loadPerspective_iPhone(float fov, float aspect, float n, float f) {
  float a = focal(fov);
  clear(m);
  m[1] = a;
  m[4] = -aspect * a;
  m[10] = (n + f) / (n - f);
  m[11] = -1.0f;
  m[14] = 2.0f * n * f / (n - f);
}

// Turned the other way, X to negative clip Y, with depth from 0 near to -1 far.
void Matrix_float::loadPerspective_ctr(float fov, float aspect, float n, float f) {
  float a = focal(fov);
  clear(m);
  m[1] = -a;
  m[4] = aspect * a;
  m[10] = f / (f - n);
  m[11] = -1.0f;
  m[14] = n * f / (f - n);
}

// w stays 1, so depth is linear, from -1 at z = -n to 1 at z = -f.
void Matrix_float::loadOrtho_openGl(float l, float r, float b, float t, float n, float f) {
  clear(m);
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  m[10] = -2.0f / (f - n);
  m[12] = (l + r) / (l - r);
  m[13] = (b + t) / (b - t);
  m[14] = (n + f) / (n - f);
  m[15] = 1.0f;
}

void Matrix_float::loadOrtho_d3d(float l, float r, float b, float t, float n, float f) {
  clear(m);
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  m[10] = -1.0f / (f - n);
  m[12] = (l + r) / (l - r);
  m[13] = (b + t) / (b - t);
  m[14] = n / (n - f);
  m[15] = 1.0f;
}

void Matrix_float::loadOrtho_iPhone(float l, float r, float b, float t, float n, float f) {
  clear(m);
  m[1] = 2.0f / (r - l);
  m[4] = -2.0f / (t - b);
  m[10] = -2.0f / (f - n);
  m[12] = (l + r) / (l - r);
  m[13] = (b + t) / (b - t);
  m[14] = (n + f) / (n - f);
  m[15] = 1.0f;
}

// Depth runs from 0 at z = -n to -1 at z = -f, as in loadPerspective_ctr.
void Matrix_float::loadOrtho_ctr(float l, float r, float b, float t, float n, float f) {
  clear(m);
  m[1] = -2.0f / (r - l);
  m[4] = 2.0f / (t - b);
  m[10] = 1.0f / (f - n);
  m[12] = (l + r) / (l - r);
  m[13] = (b + t) / (b - t);
  m[14] = n / (f - n);
  m[15] = 1.0f;
}

namespace {

// The 3x3 rotation about axis 0 (X), 1 (Y) or 2 (Z), element 3c + r.
void axisRotation(int axis, float angle, float (&out)[9]) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  int i = (axis + 1) % 3;  // the two axes turned into each other
  int j = (axis + 2) % 3;
  for (int k = 0; k < 9; ++k) out[k] = 0.0f;
  out[4 * axis] = 1.0f;
  out[3 * i + i] = c;
  out[3 * i + j] = s;  // column i gets s in row j
  out[3 * j + i] = -s;
  out[3 * j + j] = c;
}

// out = a b for 3x3 matrices stored column by column.
void multiply3x3(float (&out)[9], const float (&a)[9], const float (&b)[9]) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      out[3 * c + r] = a[r] * b[3 * c] + a[3 + r] * b[3 * c + 1] + a[6 + r] * b[3 * c + 2];
}

template <int A1, int A2, int A3>
void loadEuler(Matrix_float& m, float a1, float a2, float a3) {
  float r1[9], r2[9], r3[9], r21[9], r[9];
  axisRotation(A1, a1, r1);
  axisRotation(A2, a2, r2);
  axisRotation(A3, a3, r3);
  // The first angle's matrix stands rightmost and so acts first on a column vector; all three turn
  // about the fixed axes.
  multiply3x3(r21, r2, r1);
  multiply3x3(r, r3, r21);
  m.loadIdentity();
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) m.m[4 * c + row] = r[3 * c + row];
}

}  // namespace

void loadRotateXyx(Matrix_float& m, float a1, float a2, float a3) { loadEuler<0, 1, 0>(m, a1, a2, a3); }
void loadRotateXyz(Matrix_float& m, float a1, float a2, float a3) { loadEuler<0, 1, 2>(m, a1, a2, a3); }
void loadRotateXzx(Matrix_float& m, float a1, float a2, float a3) { loadEuler<0, 2, 0>(m, a1, a2, a3); }
void loadRotateXzy(Matrix_float& m, float a1, float a2, float a3) { loadEuler<0, 2, 1>(m, a1, a2, a3); }
void loadRotateYxy(Matrix_float& m, float a1, float a2, float a3) { loadEuler<1, 0, 1>(m, a1, a2, a3); }
void loadRotateYxz(Matrix_float& m, float a1, float a2, float a3) { loadEuler<1, 0, 2>(m, a1, a2, a3); }
void loadRotateYzx(Matrix_float& m, float a1, float a2, float a3) { loadEuler<1, 2, 0>(m, a1, a2, a3); }
void loadRotateYzy(Matrix_float& m, float a1, float a2, float a3) { loadEuler<1, 2, 1>(m, a1, a2, a3); }
void loadRotateZxy(Matrix_float& m, float a1, float a2, float a3) { loadEuler<2, 0, 1>(m, a1, a2, a3); }
void loadRotateZxz(Matrix_float& m, float a1, float a2, float a3) { loadEuler<2, 0, 2>(m, a1, a2, a3); }
void loadRotateZyx(Matrix_float& m, float a1, float a2, float a3) { loadEuler<2, 1, 0>(m, a1, a2, a3); }
void loadRotateZyz(Matrix_float& m, float a1, float a2, float a3) { loadEuler<2, 1, 2>(m, a1, a2, a3); }

// The position is the key, sorted by first, second and third axis: 0 to 3 begin with X, and 6 is
// Yzx.
const LoadRotateFunction loadRotate_Matrix_float[12] = {
    loadRotateXyx, loadRotateXyz, loadRotateXzx, loadRotateXzy, loadRotateYxy, loadRotateYxz,
    loadRotateYzx, loadRotateYzy, loadRotateZxy, loadRotateZxz, loadRotateZyx, loadRotateZyz,
};

}  // namespace Rv
