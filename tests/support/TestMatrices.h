#pragma once
// Matrices for tests, in the engine's storage (row-vector form: the
// translation in elements 12 to 14).
#include "rv/Matrix.h"

#include <cmath>

namespace rvtest {

inline Rv::Matrix_float translation(float x, float y, float z) {
  Rv::Matrix_float m;
  m.loadTranslation({x, y, z});
  return m;
}

// A turn by `radians` that takes axis a towards axis b (0 x, 1 y, 2 z),
// then a move by (tx, ty, tz).
inline Rv::Matrix_float turn(int a, int b, float radians, float tx, float ty, float tz) {
  Rv::Matrix_float m;
  const float c = std::cos(radians), s = std::sin(radians);
  m.m[4 * a + a] = c;
  m.m[4 * a + b] = s;
  m.m[4 * b + a] = -s;
  m.m[4 * b + b] = c;
  m.m[12] = tx;
  m.m[13] = ty;
  m.m[14] = tz;
  return m;
}

// About z (x towards y), then moved.
inline Rv::Matrix_float rotationZ(float radians, float tx = 0, float ty = 0, float tz = 0) {
  return turn(0, 1, radians, tx, ty, tz);
}

// About x (y towards z), then moved.
inline Rv::Matrix_float rotationX(float radians, float tx = 0, float ty = 0, float tz = 0) {
  return turn(1, 2, radians, tx, ty, tz);
}

}  // namespace rvtest
