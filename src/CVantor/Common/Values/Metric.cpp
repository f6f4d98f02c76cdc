#include "Values/Metric.h"

#include <cmath>

Metric* Metric::CreateInstance(f32 min, f32 max) {
  Metric* instance = Create(min, max);
  instance->Init(min, max);
  return instance;
}

void Metric::Init(f32 min, f32 max) {
  m_Min = min;
  m_Max = max;
}

// --- LinearMetric.

Metric* LinearMetric::Create(f32, f32) { return new LinearMetric(); }

f32 LinearMetric::Distance(f32 a, f32 b) const { return a - b; }

f32 LinearMetric::Normalize(f32 x) const {
  const f32 v = m_Max > x ? x : m_Max;
  return v > m_Min ? v : m_Min;
}

bool LinearMetric::Near(f32 a, f32 b, f32 tolerance) const { return std::fabs(a - b) < tolerance; }

// --- LinearElasticMetric.

namespace {

// x reflected at the end e (2e - x, or e - (x - e) where 2e - x leaves the
// float range).
f32 ReflectAt(f32 e, f32 x) {
  const f32 r = 2.0f * e - x;
  return std::isfinite(r) ? r : e - (x - e);
}

}  // namespace

Metric* LinearElasticMetric::Create(f32, f32) { return new LinearElasticMetric(); }

f32 LinearElasticMetric::Normalize(f32 x) const {
  if (std::isnan(x)) return x;
  if (!(m_Max > m_Min) || std::isinf(x)) return m_Min;
  const f32 width = m_Max - m_Min;
  const f32 twice = 2.0f * width;
  if (std::isfinite(twice) && (x < m_Min - width || x > m_Max + width)) {
    // Every two widths the reflections repeat.
    f32 t = std::fmod(x - m_Min, twice);
    if (t < 0.0f) t += twice;
    x = m_Min + t;
  }
  // Within one width of the range one reflection brings the value in; the
  // passes beyond it only catch rounding at the ends.
  for (int pass = 0; pass < 4; ++pass) {
    if (x < m_Min) {
      x = ReflectAt(m_Min, x);
    } else if (x > m_Max) {
      x = ReflectAt(m_Max, x);
    } else {
      return x;
    }
  }
  return x < m_Min ? m_Min : (x > m_Max ? m_Max : x);
}

// --- CircularMetric.

Metric* CircularMetric::Create(f32, f32) { return new CircularMetric(); }

void CircularMetric::Init(f32 min, f32 max) {
  m_Origin = min;
  m_Period = max - min;
}

f32 CircularMetric::Around(f32 d) const {
  const f32 w = std::fabs(std::fabs(d) - m_Period);
  return d > 0.0f ? -w : w;
}

f32 CircularMetric::Distance(f32 a, f32 b) const {
  const f32 d = Direct(a, b);
  const f32 w = Around(d);
  return std::fabs(d) < std::fabs(w) ? d : w;
}

f32 CircularMetric::Normalize(f32 x) const {
  if (!(m_Period > 0.0f) || std::isinf(m_Period) || std::isinf(x)) return m_Origin;
  const f32 d = x - m_Origin;
  if (d >= 0.0f) return std::fmod(d, m_Period) + m_Origin;
  // d negative or not a number.
  return m_Period - std::fmod(-d, m_Period) + m_Origin;
}

bool CircularMetric::Near(f32 a, f32 b, f32 tolerance) const {
  const f32 direct = std::fabs(a - b);
  return direct < tolerance || std::fabs(m_Period - direct) < tolerance;
}

// --- One-way circles.

Metric* CWMetric::Create(f32, f32) { return new CWMetric(); }

f32 CWMetric::Distance(f32 a, f32 b) const {
  const f32 d = Direct(a, b);
  return d <= 0.0f ? d : -std::fabs(std::fabs(d) - m_Period);
}

Metric* CCWMetric::Create(f32, f32) { return new CCWMetric(); }

f32 CCWMetric::Distance(f32 a, f32 b) const {
  const f32 d = Direct(a, b);
  return d >= 0.0f ? d : std::fabs(std::fabs(d) - m_Period);
}
