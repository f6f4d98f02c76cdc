/*
 * Loads, saves, copies and evaluates piecewise cubic curves in 3D. A creator reads a spline from a
 * stream into a new object that the caller then owns, while the creator of the abstract type only
 * reports corrupt data. A segment holds four polynomial coefficients per axis in ascending powers,
 * and evaluation spreads one parameter from 0 to 1 evenly over the segments.
 */
#include "rv/Spline3.h"

#include <bit>
#include <memory>

namespace Rv {

namespace ForceLink {
// Runs staticTypeInfo() during static initialization; the stored value is just true.
bool bezierSpline_float = (BezierSpline3_float::staticTypeInfo(), true);
}  // namespace ForceLink

Spline3_float_creator::~Spline3_float_creator() = default;

Spline3_float* Spline3_float_creator::create(InputStream& stream, ModelMeta&) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead("abstract spline type in stream");
}

Spline3_float::Spline3_float(InputStream&, ModelMeta&) {}

Spline3_float::~Spline3_float() = default;

Spline3_float* BezierSpline3_float_creator::create(InputStream& stream, ModelMeta& meta) {
  // Owned until loaded: a failed load unwinds past here.
  auto spline = std::make_unique<BezierSpline3_float>();
  spline->load_(stream, meta);
  return spline.release();
}

void BezierSpline3_float::load_(InputStream& stream, ModelMeta&) {
  const s32 n = stream.fread_le_s32();
  if (n < 0) {
    stream.setLastError(SysError(SysError::CorruptData, 0));
    stream.failRead("negative spline segment count");
  }
  // Grown as the segments arrive, so that a corrupt count runs into the end
  // of the data instead of allocating its size.
  DynamicArray<Segment> segments;
  segments.reserve(n < 1024 ? n : 1024);
  for (s32 i = 0; i < n; ++i) {
    float f[12];
    // The stream holds four x, then four y, then four z coefficients, so f[4] is y[0] and f[8] is
    // z[0].
    readFloats_le(stream, f);
    Segment& segment = segments.add();
    for (int k = 0; k < 4; ++k) {
      segment.x[k] = f[k];
      segment.y[k] = f[4 + k];
      segment.z[k] = f[8 + k];
    }
  }
  // Replaced only after the last segment was read, so a load that unwinds leaves the old segments
  // in place.
  m_segments = std::move(segments);
}

void BezierSpline3_float::save_(OutputStream& stream) const {
  // Writes the low byte first whatever the host's order, to match the little-endian reads in
  // load_.
  auto put = [](u8* out, u32 value) {
    for (int b = 0; b < 4; ++b) out[b] = static_cast<u8>(value >> (8 * b));
  };
  u8 bytes[48];
  put(bytes, static_cast<u32>(m_segments.count()));
  stream.writeSafe(bytes, 4);
  for (const Segment& segment : m_segments) {
    for (int k = 0; k < 4; ++k) {
      put(bytes + 4 * k, std::bit_cast<u32>(segment.x[k]));
      put(bytes + 16 + 4 * k, std::bit_cast<u32>(segment.y[k]));
      put(bytes + 32 + 4 * k, std::bit_cast<u32>(segment.z[k]));
    }
    stream.writeSafe(bytes, 48);
  }
}

Spline3_float* BezierSpline3_float::clone() const { return new BezierSpline3_float(*this); }

Point3_float BezierSpline3_float::getByT_float(float t) const {
  const s32 n = m_segments.count();
  if (n == 0) return {};
  // The negated comparison also catches NaN, which would pass both clamps and reach the integer
  // cast.
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const float tn = t * static_cast<float>(n);
  const s32 i = static_cast<s32>(tn);
  // Reached at t = 1, or just below it through rounding. The last segment is then taken at s = 1,
  // where the cubic is the sum of its coefficients.
  if (i >= n) {
    const Segment& last = m_segments[n - 1];
    return {last.x[0] + last.x[1] + last.x[2] + last.x[3], last.y[0] + last.y[1] + last.y[2] + last.y[3],
            last.z[0] + last.z[1] + last.z[2] + last.z[3]};
  }
  // With n = 4 and t = 0.625, tn is 2.5, so segment 2 is evaluated at s = 0.5.
  const float s = tn - static_cast<float>(i);
  const Segment& g = m_segments[i];
  auto cubic = [s](const float (&c)[4]) { return c[0] + s * (c[1] + s * (c[2] + s * c[3])); };
  return {cubic(g.x), cubic(g.y), cubic(g.z)};
}

}  // namespace Rv
