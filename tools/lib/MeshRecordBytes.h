#pragma once
// What the static and skinned mesh writers share: appending header and data
// words in either byte order, the bounding sphere around a set of points,
// the vertex streams of a surface and their element tables.
#include "rv/Types.h"
#include "rv/VertexElement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace RvTools::MeshRecord {

class Bytes {
 public:
  explicit Bytes(std::vector<u8>& out) : m_out(out) {}
  void u8_(u32 v) { m_out.push_back(u8(v)); }
  void le16(u32 v) {
    u8_(v);
    u8_(v >> 8);
  }
  void be16(u32 v) {
    u8_(v >> 8);
    u8_(v);
  }
  void le32(u32 v) {
    for (int i = 0; i < 4; ++i) u8_(v >> (8 * i));
  }
  void be32(u32 v) {
    for (int i = 3; i >= 0; --i) u8_(v >> (8 * i));
  }
  void word(u32 v, bool bigEndian) { bigEndian ? be32(v) : le32(v); }
  void leFloat(float f) { le32(std::bit_cast<u32>(f)); }
  void beFloat(float f) { be32(std::bit_cast<u32>(f)); }
  void dataFloat(float f, bool bigEndian) { word(std::bit_cast<u32>(f), bigEndian); }

 private:
  std::vector<u8>& m_out;
};

struct Sphere {
  float centre[3] = {0, 0, 0};
  float radius = 0;
};

// The sphere around a set of points: the centre of their box, the radius
// the largest distance from it, enlarged a little against float rounding;
// all zero for no points. forEach(add) calls add(const float* xyz) for
// every point.
template <class Points>
Sphere sphereAround(const Points& forEach) {
  double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::max()};
  double hi[3] = {-lo[0], -lo[0], -lo[0]};
  bool any = false;
  forEach([&](const float* p) {
    any = true;
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], double(p[a]));
      hi[a] = std::max(hi[a], double(p[a]));
    }
  });
  Sphere s;
  if (!any) return s;
  double c[3];
  for (int a = 0; a < 3; ++a) c[a] = 0.5 * (lo[a] + hi[a]);
  double r2 = 0;
  forEach([&](const float* p) {
    double d2 = 0;
    for (int a = 0; a < 3; ++a) d2 += (p[a] - c[a]) * (p[a] - c[a]);
    r2 = std::max(r2, d2);
  });
  for (int a = 0; a < 3; ++a) s.centre[a] = float(c[a]);
  s.radius = float(std::sqrt(r2) * (1 + 1e-6) + 1e-6);
  return s;
}

inline bool finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

struct Stream {
  u32 stride = 0;
  std::vector<Rv::VertexElement> elements;
};

// Adds the normal and texture coordinate elements a surface has to the end
// of a stream.
inline void addNormalAndTexCoord(Stream& stream, bool hasNormals, bool hasTexCoords) {
  if (hasNormals) {
    stream.elements.push_back({u16(stream.stride), Rv::kFloat3, Rv::kUsageNormal, 0});
    stream.stride += 12;
  }
  if (hasTexCoords) {
    stream.elements.push_back({u16(stream.stride), Rv::kFloat2, Rv::kUsageTexCoord, 0});
    stream.stride += 8;
  }
}

// The stream table of a surface: per stream its stride, its elements (in
// their compact form where compactFormat(element) gives one, a number >= 0,
// with compact set) and the size of its vertex data.
template <class CompactFormat>
void writeStreamTable(Bytes& b, const std::vector<Stream>& streams, size_t vertexCount, bool compact,
                      CompactFormat compactFormat) {
  b.be32(u32(streams.size()));
  for (const Stream& stream : streams) {
    b.be32(stream.stride);
    b.be32(u32(stream.elements.size()));
    for (const Rv::VertexElement& e : stream.elements) {
      b.be16(e.offset);
      const int f = compact ? compactFormat(e) : -1;
      if (f >= 0) {
        b.u8_(0);
        b.u8_(u32(f));
        b.u8_(e.usageIndex);
      } else {
        b.u8_(e.usage);
        b.u8_(e.usageIndex);
        b.be32(e.type);
        b.le32(0);
      }
    }
    b.be32(stream.stride * u32(vertexCount));
  }
}

}  // namespace RvTools::MeshRecord
