#pragma once
// Metrics: the value domains over which the newer interpolator moves its
// position toward its goal. A metric tells the signed way from one value to
// another (Distance(a, b), positive when a lies ahead of b), folds a value
// into the domain (Normalize) and decides when two values count as equal
// (Near).
//
//   LinearMetric         a line clamped to [min, max]
//   LinearElasticMetric  a line whose ends reflect
//   CircularMetric       a circle of one turn from origin = min over
//                        span = max - min, the shorter way round
//   CWMetric             that circle, never a positive way
//   CCWMetric            that circle, never a negative way
//
// An interpolator makes its own instance of a kind from one of the shared
// prototypes (MetricList.h) with CreateInstance(min, max) and holds it in a
// VTPtr<Metric>; the last holder's release destroys it. Distance, Normalize
// and Near allocate nothing and lock nothing; all arithmetic is float.
#include "Engine/ReferenceCountedObject.h"

#include "rv/Types.h"

class Metric : public ReferenceCountedObject {
 public:
  Metric() = default;

  // A new object of the receiver's kind, every number 0, count 0 (both
  // arguments are ignored).
  virtual Metric* Create(f32 min, f32 max) = 0;
  // Create, then the new object's Init; count 0, the caller takes the
  // first reference.
  virtual Metric* CreateInstance(f32 min, f32 max);
  virtual void Init(f32 min, f32 max);
  virtual f32 Distance(f32 a, f32 b) const = 0;
  virtual f32 Normalize(f32 x) const = 0;
  virtual bool Near(f32 a, f32 b, f32 tolerance) const = 0;

  f32 GetMin() const { return m_Min; }
  f32 GetMax() const { return m_Max; }

 protected:
  f32 m_Min = 0.0f;
  f32 m_Max = 0.0f;
};

// Distance a - b; Normalize clamps (not-a-number gives max; with min above
// max every value gives min); Near when |a - b| < tolerance.
class LinearMetric : public Metric {
 public:
  Metric* Create(f32 min, f32 max) override;
  f32 Distance(f32 a, f32 b) const override;
  f32 Normalize(f32 x) const override;
  bool Near(f32 a, f32 b, f32 tolerance) const override;
};

// Normalize reflects a value at the end it passed ([0, 10]: 12 gives 8, -3
// gives 3, 25 gives -5 and then 5). A value more than one width beyond the
// range is first folded with fmod over twice the width (the same result
// without a reflection per width); a range with max not above min and an
// infinite value give min, not-a-number is returned as it is.
class LinearElasticMetric : public LinearMetric {
 public:
  Metric* Create(f32 min, f32 max) override;
  f32 Normalize(f32 x) const override;
};

// Init sets the origin and the span (the inherited min and max stay 0).
// Distance takes the shorter way round (at half a turn the way across the
// seam); Normalize wraps into [origin, origin + span] (span 360: 360 gives
// 0, -360 gives 360); Near holds directly or across the seam. A span that
// is not above 0 or not finite, or an infinite value, normalizes to the
// origin (the plain formula gives not-a-number, at which an interpolator
// would never arrive).
class CircularMetric : public Metric {
 public:
  Metric* Create(f32 min, f32 max) override;
  void Init(f32 min, f32 max) override;
  f32 Distance(f32 a, f32 b) const override;
  f32 Normalize(f32 x) const override;
  bool Near(f32 a, f32 b, f32 tolerance) const override;

  f32 GetOrigin() const { return m_Origin; }
  f32 GetPeriod() const { return m_Period; }

 protected:
  // d = (a - origin) - (b - origin) and the way round the other side,
  // | |d| - span |, negative when d > 0.
  f32 Direct(f32 a, f32 b) const { return (a - m_Origin) - (b - m_Origin); }
  f32 Around(f32 d) const;

  f32 m_Origin = 0.0f;
  f32 m_Period = 0.0f;
};

// The way that is never positive: d when d <= 0, else -| |d| - span |.
class CWMetric : public CircularMetric {
 public:
  Metric* Create(f32 min, f32 max) override;
  f32 Distance(f32 a, f32 b) const override;
};

// The way that is never negative: d when d >= 0, else | |d| - span |.
class CCWMetric : public CircularMetric {
 public:
  Metric* Create(f32 min, f32 max) override;
  f32 Distance(f32 a, f32 b) const override;
};
