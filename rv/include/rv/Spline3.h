#pragma once
// 3D splines, serialisable by type id: Rv::Spline3_float is the abstract
// root of the family (0x10000), Rv::BezierSpline3_float (0x10001) a chain
// of cubic segments.
//
// Stored form of a Bezier spline after its type id, little-endian: s32
// segment count n, then per segment 12 floats: the coefficients c0 to c3 of
// x, then those of y, then those of z, so that within a segment
// x(s) = c0 + c1 s + c2 s^2 + c3 s^3 for s in [0, 1].
#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/TypeInfo.h"
#include "rv/Vector3.h"

namespace Rv {

class Spline3_float;

class Spline3_float_creator {
 public:
  virtual ~Spline3_float_creator();
  // The root is abstract: a stream that names it holds corrupt data, which
  // goes to the stream's error handler.
  virtual Spline3_float* create(InputStream& stream, ModelMeta& meta);
};

class Spline3_float : public TypeInfoableRoot<0x10000, Spline3_float, Spline3_float_creator> {
 public:
  static constexpr char kTypeName[] = "Spline3_float";

  Spline3_float() = default;
  // Reads nothing.
  Spline3_float(InputStream& stream, ModelMeta& meta);
  virtual ~Spline3_float();

  // A new copy, owned by the caller.
  virtual Spline3_float* clone() const = 0;
  // The point at parameter t in [0, 1].
  virtual Point3_float getByT_float(float t) const = 0;

 protected:
  Spline3_float(const Spline3_float&) = default;
  Spline3_float& operator=(const Spline3_float&) = default;
};

class BezierSpline3_float_creator : public Spline3_float_creator {
 public:
  // A new spline loaded from the stream (owned by the caller).
  Spline3_float* create(InputStream& stream, ModelMeta& meta) override;
};

class BezierSpline3_float
    : public TypeInfoableDerived<0x10001, Spline3_float, BezierSpline3_float, BezierSpline3_float_creator> {
  using Base = TypeInfoableDerived<0x10001, Spline3_float, BezierSpline3_float, BezierSpline3_float_creator>;

 public:
  static constexpr char kTypeName[] = "BezierSpline3_float";

  // The polynomial coefficients c0 to c3 of each coordinate.
  struct Segment {
    float x[4];
    float y[4];
    float z[4];

    friend bool operator==(const Segment&, const Segment&) = default;
  };

  BezierSpline3_float() : Base() {}
  BezierSpline3_float(const BezierSpline3_float& other) : Base(other), m_segments(other.m_segments) {}
  BezierSpline3_float& operator=(const BezierSpline3_float& other) {
    m_segments = other.m_segments;
    return *this;
  }

  // Reads the stored form (after the type id). A negative count is corrupt
  // data; a short stream and corrupt data go to the stream's error handler
  // and leave the spline as it was.
  void load_(InputStream& stream, ModelMeta& meta);
  // Writes the stored form (without the type id).
  void save_(OutputStream& stream) const;

  Spline3_float* clone() const override;
  // Segment i = floor(t n) at s = t n - i; t = 1 gives the end of the last
  // segment. t is clamped to [0, 1] (a NaN counts as 0); a spline without
  // segments gives the origin.
  Point3_float getByT_float(float t) const override;

  const DynamicArray<Segment>& segments() const { return m_segments; }
  DynamicArray<Segment>& segments() { return m_segments; }

 private:
  DynamicArray<Segment> m_segments;
};

namespace ForceLink {
// Set by the spline module's static initialiser, which registers the spline
// family.
extern bool bezierSpline_float;
}  // namespace ForceLink

}  // namespace Rv
