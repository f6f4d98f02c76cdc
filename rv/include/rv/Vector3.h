#pragma once
// Three-component float tuples: Point3_float is a position, Vector3_float a
// direction or offset. Plain values (three floats, zero by default) with the
// usual arithmetic; a point minus a point is a vector, a point plus a vector
// a point. Conversions between the two are explicit.
#include "rv/FloatRead.h"
#include "rv/Random.h"
#include "rv/Types.h"

#include <cmath>

namespace Rv {

struct Tuple3_float {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Tuple3_float() = default;
  constexpr Tuple3_float(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr void set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }

  constexpr float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }

  friend constexpr bool operator==(const Tuple3_float&, const Tuple3_float&) = default;

  // File form: x, y, z as 32-bit IEEE floats.
  template <class Stream>
  void read_le(Stream& stream) {
    float f[3];
    readFloats_le(stream, f);
    set(f[0], f[1], f[2]);
  }
  template <class Stream>
  void read_be(Stream& stream) {
    float f[3];
    readFloats_be(stream, f);
    set(f[0], f[1], f[2]);
  }
};

constexpr float dot(const Tuple3_float& a, const Tuple3_float& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Vector3_float : Tuple3_float {
  constexpr Vector3_float() = default;
  constexpr Vector3_float(float x_, float y_, float z_) : Tuple3_float(x_, y_, z_) {}
  constexpr explicit Vector3_float(const Tuple3_float& t) : Tuple3_float(t) {}

  constexpr float lengthSquared() const { return dot(*this, *this); }
  float length() const { return std::sqrt(lengthSquared()); }

  // Scales the vector to unit length and returns its length before. A zero
  // vector stays zero.
  float normalize() {
    float len = length();
    if (len > 0.0f) {
      x /= len;
      y /= len;
      z /= len;
    }
    return len;
  }
  Vector3_float getNormalized() const {
    Vector3_float v = *this;
    v.normalize();
    return v;
  }

  constexpr Vector3_float& operator+=(const Vector3_float& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  constexpr Vector3_float& operator-=(const Vector3_float& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  constexpr Vector3_float& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr Vector3_float& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }

  // A vector perpendicular to this one, not normalised: the smallest
  // component is dropped and the other two swapped with one negated.
  constexpr Vector3_float getAPerpendicular() const {
    float ax = x < 0.0f ? -x : x;
    float ay = y < 0.0f ? -y : y;
    float az = z < 0.0f ? -z : z;
    if (ax < ay && ax < az) return {0.0f, z, -y};
    if (ay < az) return {-z, 0.0f, x};
    return {y, -x, 0.0f};
  }

  // A random unit vector, uniform on the sphere. Takes two steps of the
  // generator.
  void setToRandom_unit(FastRandom& generator) {
    float u1 = FastRandom::toFloat(generator.next());
    float u2 = FastRandom::toFloat(generator.next());
    setFromAngleAndZ(u1, 2.0f * u2 - 1.0f);
  }

  // A random unit vector, uniform on the band of the sphere between the
  // polar angles angle1 and angle2 (radians from +Z). Takes two steps of the
  // generator.
  void setToRandom_unit_z(FastRandom& generator, float angle1, float angle2) {
    float u1 = FastRandom::toFloat(generator.next());
    float u2 = FastRandom::toFloat(generator.next());
    float c2 = std::cos(angle2);
    setFromAngleAndZ(u1, c2 + (std::cos(angle1) - c2) * u2);
  }

private:
  // (s sin phi, s cos phi, z) with phi = 2 pi u and s = sqrt(1 - z^2).
  void setFromAngleAndZ(float u, float zValue) {
    float phi = 6.2831855f * u;
    float r = 1.0f - zValue * zValue;
    float s = r > 0.0f ? std::sqrt(r) : 0.0f;
    set(s * std::sin(phi), s * std::cos(phi), zValue);
  }
};

constexpr Vector3_float cross(const Tuple3_float& a, const Tuple3_float& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr Vector3_float operator+(const Vector3_float& a, const Vector3_float& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3_float operator-(const Vector3_float& a, const Vector3_float& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3_float operator-(const Vector3_float& v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3_float operator*(const Vector3_float& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3_float operator*(float s, const Vector3_float& v) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3_float operator/(const Vector3_float& v, float s) { return {v.x / s, v.y / s, v.z / s}; }

struct Point3_float : Tuple3_float {
  constexpr Point3_float() = default;
  constexpr Point3_float(float x_, float y_, float z_) : Tuple3_float(x_, y_, z_) {}
  constexpr explicit Point3_float(const Tuple3_float& t) : Tuple3_float(t) {}

  constexpr Point3_float& operator+=(const Vector3_float& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  constexpr Point3_float& operator-=(const Vector3_float& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  constexpr Point3_float& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
};

constexpr Point3_float operator+(const Point3_float& p, const Vector3_float& v) {
  return {p.x + v.x, p.y + v.y, p.z + v.z};
}
constexpr Point3_float operator+(const Vector3_float& v, const Point3_float& p) { return p + v; }
constexpr Point3_float operator-(const Point3_float& p, const Vector3_float& v) {
  return {p.x - v.x, p.y - v.y, p.z - v.z};
}
constexpr Vector3_float operator-(const Point3_float& a, const Point3_float& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Sums and scalings of points, for averages and blends.
constexpr Point3_float operator+(const Point3_float& a, const Point3_float& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Point3_float operator-(const Point3_float& p) { return {-p.x, -p.y, -p.z}; }
constexpr Point3_float operator*(const Point3_float& p, float s) { return {p.x * s, p.y * s, p.z * s}; }
constexpr Point3_float operator*(float s, const Point3_float& p) { return {p.x * s, p.y * s, p.z * s}; }
constexpr Point3_float operator/(const Point3_float& p, float s) { return {p.x / s, p.y / s, p.z / s}; }

constexpr float distanceSquared(const Point3_float& a, const Point3_float& b) { return (a - b).lengthSquared(); }
inline float distance(const Point3_float& a, const Point3_float& b) { return (a - b).length(); }

}  // namespace Rv
