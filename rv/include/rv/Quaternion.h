#pragma once
// Rotation quaternions {x, y, z, w}, w the scalar part. Never normalised on
// construction or assignment. The product a * b rotates by b first, then a.
#include "rv/FloatRead.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

#include <cmath>

namespace Rv {

struct Matrix_float;

struct Quaternion_float {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static const Quaternion_float identity;

  // The identity rotation (0, 0, 0, 1).
  constexpr Quaternion_float() = default;
  constexpr Quaternion_float(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  friend constexpr bool operator==(const Quaternion_float&, const Quaternion_float&) = default;

  constexpr void set(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }

  // w = cos(angle / 2), (x, y, z) = axis sin(angle / 2); the axis is used as
  // given (unit length expected).
  void setRotation(const Vector3_float& axis, float angle) {
    float s = std::sin(0.5f * angle);
    set(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle));
  }

  // Writes the nine rotation elements (rows and columns 0-2) of out in the
  // unit form; the other seven elements are left as they were.
  inline void setRotationTo(Matrix_float& out) const;
  // The same nine elements in the homogeneous form: a quaternion that is not
  // of unit length scales them by its squared length.
  inline void setRotationAndScaleTo(Matrix_float& out) const;

  // The 3x3 rotation, element 3c + r holding row r of column c.
  constexpr void getRotationElements(float (&out)[9], bool homogeneous) const {
    float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    if (homogeneous) {
      out[0] = ww + xx - yy - zz;
      out[4] = ww - xx + yy - zz;
      out[8] = ww - xx - yy + zz;
    } else {
      out[0] = 1.0f - 2.0f * (yy + zz);
      out[4] = 1.0f - 2.0f * (xx + zz);
      out[8] = 1.0f - 2.0f * (xx + yy);
    }
    out[1] = 2.0f * (xy + wz);  // row 1, column 0
    out[2] = 2.0f * (xz - wy);  // row 2, column 0
    out[3] = 2.0f * (xy - wz);  // row 0, column 1
    out[5] = 2.0f * (yz + wx);  // row 2, column 1
    out[6] = 2.0f * (xz + wy);  // row 0, column 2
    out[7] = 2.0f * (yz - wx);  // row 1, column 2
  }

  // The normalised (x, y, z) when its squared length is at least epsilon,
  // otherwise (1, 0, 0).
  Vector3_float axis(float epsilon) const {
    Vector3_float v(x, y, z);
    float len2 = v.lengthSquared();
    if (len2 < epsilon) return {1.0f, 0.0f, 0.0f};
    return v / std::sqrt(len2);
  }

  constexpr float dot(const Quaternion_float& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
  constexpr float lengthSquared() const { return dot(*this); }
  float length() const { return std::sqrt(lengthSquared()); }
  // Scales to unit length; a zero quaternion stays zero.
  void normalize() {
    float len = length();
    if (len > 0.0f) set(x / len, y / len, z / len, w / len);
  }
  Quaternion_float getNormalized() const {
    Quaternion_float q = *this;
    q.normalize();
    return q;
  }
  constexpr Quaternion_float getConjugate() const { return {-x, -y, -z, w}; }

  // Rotates v by this (unit) quaternion: q v q*.
  constexpr Vector3_float rotate(const Vector3_float& v) const {
    // v + 2 w (u x v) + 2 u x (u x v), u = (x, y, z).
    Vector3_float u(x, y, z);
    Vector3_float t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }

  // Spherical interpolation from this (t = 0) to other (t = 1) along the
  // shorter arc; a linear blend when the two are nearly equal. The result is
  // not renormalised.
  Quaternion_float getSlerp_acute(const Quaternion_float& other, float t) const {
    float d = dot(other);
    float sign = 1.0f;
    if (d < 0.0f) {
      d = -d;
      sign = -1.0f;
    }
    float w0, w1;
    if (d >= 0.99999f) {
      w0 = 1.0f - t;
      w1 = sign * t;
    } else {
      float theta = std::acos(d);
      float s = std::sin(theta);
      w0 = std::sin((1.0f - t) * theta) / s;
      w1 = sign * std::sin(t * theta) / s;
    }
    return {w0 * x + w1 * other.x, w0 * y + w1 * other.y, w0 * z + w1 * other.z, w0 * w + w1 * other.w};
  }

  // File form: x, y, z, w as 32-bit IEEE floats.
  template <class Stream>
  void read_le(Stream& stream) {
    float f[4];
    readFloats_le(stream, f);
    set(f[0], f[1], f[2], f[3]);
  }
  template <class Stream>
  void read_be(Stream& stream) {
    float f[4];
    readFloats_be(stream, f);
    set(f[0], f[1], f[2], f[3]);
  }
};

inline constexpr Quaternion_float Quaternion_float::identity{};

// The Hamilton product a b: the rotation of b applies first.
constexpr Quaternion_float operator*(const Quaternion_float& a, const Quaternion_float& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
constexpr Quaternion_float operator+(const Quaternion_float& a, const Quaternion_float& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Quaternion_float operator-(const Quaternion_float& a, const Quaternion_float& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Quaternion_float operator-(const Quaternion_float& q) { return {-q.x, -q.y, -q.z, -q.w}; }
constexpr Quaternion_float operator*(const Quaternion_float& q, float s) {
  return {q.x * s, q.y * s, q.z * s, q.w * s};
}
constexpr Quaternion_float operator*(float s, const Quaternion_float& q) { return q * s; }

}  // namespace Rv

// The conversions to and from matrices live with the matrix.
#include "rv/Matrix.h"
