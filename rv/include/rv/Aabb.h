#pragma once
// Rv::Aabb_float: an axis-aligned box kept as its centre and half extents.
// A box whose half extent x is negative is empty; new boxes start empty.
// File form: the centre, then the half extents, six floats.
#include "rv/FloatRead.h"
#include "rv/Vector3.h"

namespace Rv {

struct Aabb_float {
  Point3_float centre;
  Vector3_float halfExtents{-1.0f, -1.0f, -1.0f};

  constexpr Aabb_float() = default;
  constexpr Aabb_float(const Point3_float& centre_, const Vector3_float& halfExtents_)
      : centre(centre_), halfExtents(halfExtents_) {}

  // The box spanned by two opposite corners (min <= max per axis).
  static constexpr Aabb_float fromMinMax(const Point3_float& min, const Point3_float& max) {
    return {(min + max) * 0.5f, (max - min) * 0.5f};
  }

  constexpr bool isEmpty() const { return halfExtents.x < 0.0f; }
  constexpr void setEmpty() { *this = Aabb_float(); }

  constexpr Point3_float getMin() const { return centre - halfExtents; }
  constexpr Point3_float getMax() const { return centre + halfExtents; }

  // An empty box becomes the box of the single point; otherwise the box
  // grows to the smallest box that holds the old box and the point.
  constexpr void add(const Point3_float& p) {
    if (isEmpty()) {
      centre = p;
      halfExtents = {0.0f, 0.0f, 0.0f};
      return;
    }
    Point3_float lo = getMin();
    Point3_float hi = getMax();
    for (int a = 0; a < 3; ++a) {
      if (p[a] < lo[a]) lo[a] = p[a];
      if (p[a] > hi[a]) hi[a] = p[a];
    }
    *this = fromMinMax(lo, hi);
  }

  // Grows to hold another box; an empty box adds nothing.
  constexpr void add(const Aabb_float& other) {
    if (other.isEmpty()) return;
    if (isEmpty()) {
      *this = other;
      return;
    }
    Point3_float lo = getMin();
    Point3_float hi = getMax();
    const Point3_float otherLo = other.getMin();
    const Point3_float otherHi = other.getMax();
    for (int a = 0; a < 3; ++a) {
      if (otherLo[a] < lo[a]) lo[a] = otherLo[a];
      if (otherHi[a] > hi[a]) hi[a] = otherHi[a];
    }
    *this = fromMinMax(lo, hi);
  }

  // Whether the point lies in the box (faces included); false when empty.
  constexpr bool contains(const Point3_float& p) const {
    if (isEmpty()) return false;
    for (int a = 0; a < 3; ++a) {
      const float d = p[a] - centre[a];
      if (d > halfExtents[a] || d < -halfExtents[a]) return false;
    }
    return true;
  }

  // Whether two boxes share a point (touching faces count); false when
  // either is empty.
  constexpr bool intersects(const Aabb_float& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    for (int a = 0; a < 3; ++a) {
      const float d = other.centre[a] - centre[a];
      const float reach = halfExtents[a] + other.halfExtents[a];
      if (d > reach || d < -reach) return false;
    }
    return true;
  }

  template <class Stream>
  void read_le(Stream& stream) {
    float f[6];
    readFloats_le(stream, f);
    centre.set(f[0], f[1], f[2]);
    halfExtents.set(f[3], f[4], f[5]);
  }
};

}  // namespace Rv
