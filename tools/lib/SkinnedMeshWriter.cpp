#include "lib/SkinnedMeshWriter.h"

#include "lib/StaticMeshWriter.h"
#include "rv/VertexElement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace RvTools {

namespace {

using Rv::VertexElement;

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
  void leFloat(float f) { le32(std::bit_cast<u32>(f)); }

 private:
  std::vector<u8>& m_out;
};

struct Stream {
  u32 stride = 0;
  std::vector<VertexElement> elements;
};

// The compact form of an element in the skinned table, or -1.
int compactFormat(const VertexElement& e) {
  for (int f = 0; f <= 9; ++f) {
    const Rv::CompactVertexElement c = Rv::skinnedCompactVertexElement(u8(f));
    if (c.usage == e.usage && c.type == e.type) return f;
  }
  return -1;
}

void writeElement(Bytes& b, const VertexElement& e, bool compact) {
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

void putFloat(u8* p, float f, bool bigEndian) {
  const u32 v = std::bit_cast<u32>(f);
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (bigEndian ? 8 * (3 - i) : 8 * i));
}

void writeVertex(u8* at, const Stream& stream, const SkinnedVertex& v, bool bigEndian, bool reversed) {
  for (const VertexElement& e : stream.elements) {
    u8* p = at + e.offset;
    switch (e.usage) {
      case Rv::kUsagePosition:
        for (int i = 0; i < 3; ++i) {
          if (e.type == Rv::kFloat3_16) {
            const u16 h = floatToHalf(v.position[i]);
            p[2 * i] = u8(h);
            p[2 * i + 1] = u8(h >> 8);
          } else {
            putFloat(p + 4 * i, v.position[i], bigEndian);
          }
        }
        break;
      case Rv::kUsageNormal:
        for (int i = 0; i < 3; ++i) putFloat(p + 4 * i, v.normal[i], bigEndian);
        break;
      case Rv::kUsageTexCoord:
        for (int i = 0; i < 2; ++i) putFloat(p + 4 * i, v.texCoord[i], bigEndian);
        break;
      case Rv::kUsageJointWeights:
        for (int i = 0; i < 4; ++i) putFloat(p + 4 * i, v.weights[i], bigEndian);
        break;
      case Rv::kUsageJointIndices:
        for (int i = 0; i < 4; ++i) p[reversed ? 3 - i : i] = v.joints[i];
        break;
      default:
        break;
    }
  }
}

bool finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

bool writeSkinnedMesh(const std::vector<SkinnedSurface>& surfaces, const SkinnedMeshOptions& options,
                      std::vector<u8>& out, std::string& error) {
  for (size_t s = 0; s < surfaces.size(); ++s) {
    const SkinnedSurface& surface = surfaces[s];
    const std::string which = "surface " + std::to_string(s) + ": ";
    if (surface.indices.empty() || surface.indices.size() % 3 != 0) {
      error = which + "the index list must hold whole triangles, at least one";
      return false;
    }
    if (surface.vertices.size() > 65536) {
      error = which + "more than 65536 vertices (skinned surfaces draw 16-bit indices)";
      return false;
    }
    for (u32 i : surface.indices)
      if (i >= surface.vertices.size()) {
        error = which + "index " + std::to_string(i) + " out of range";
        return false;
      }
    for (const SkinnedVertex& v : surface.vertices)
      if (!finite(v.position, 3) || !finite(v.normal, 3) || !finite(v.texCoord, 2) || !finite(v.weights, 4)) {
        error = which + "a vertex value is not finite";
        return false;
      }
  }
  const bool bigEndian = Rv::isBigEndianData(options.platform);
  std::vector<u8> record;
  Bytes b(record);

  // The sphere around every bind-pose position: the centre of their box.
  double lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::numeric_limits<double>::max();
    hi[a] = -lo[a];
  }
  bool any = false;
  for (const SkinnedSurface& surface : surfaces)
    for (const SkinnedVertex& v : surface.vertices) {
      any = true;
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], double(v.position[a]));
        hi[a] = std::max(hi[a], double(v.position[a]));
      }
    }
  double centre[3] = {0, 0, 0}, r2 = 0;
  if (any) {
    for (int a = 0; a < 3; ++a) centre[a] = 0.5 * (lo[a] + hi[a]);
    for (const SkinnedSurface& surface : surfaces)
      for (const SkinnedVertex& v : surface.vertices) {
        double d2 = 0;
        for (int a = 0; a < 3; ++a) d2 += (v.position[a] - centre[a]) * (v.position[a] - centre[a]);
        r2 = std::max(r2, d2);
      }
  }
  for (int i = 0; i < 3; ++i) b.le32(0);
  b.le32(options.referenceJoint);
  for (double c : centre) b.leFloat(float(c));
  b.leFloat(any ? float(std::sqrt(r2) * (1 + 1e-6) + 1e-6) : 0.0f);
  b.le32(u32(surfaces.size()));

  for (const SkinnedSurface& surface : surfaces) {
    std::vector<Stream> streams(1);
    Stream& skin = streams[0];
    const u32 positionType = options.halfPositions ? Rv::kFloat3_16 : Rv::kFloat3;
    skin.elements.push_back({0, positionType, Rv::kUsagePosition, 0});
    skin.stride = options.halfPositions ? 8 : 12;
    skin.elements.push_back({u16(skin.stride), Rv::kFloat4, Rv::kUsageJointWeights, 0});
    skin.stride += 16;
    skin.elements.push_back(
        {u16(skin.stride), options.reversedJointIndices ? Rv::kSkinIndices : Rv::kSkinIndices4, Rv::kUsageJointIndices, 0});
    skin.stride += 4;
    if (options.separateStreams && (surface.hasNormals || surface.hasTexCoords)) streams.emplace_back();
    Stream& rest = streams.back();
    if (surface.hasNormals) {
      rest.elements.push_back({u16(rest.stride), Rv::kFloat3, Rv::kUsageNormal, 0});
      rest.stride += 12;
    }
    if (surface.hasTexCoords) {
      rest.elements.push_back({u16(rest.stride), Rv::kFloat2, Rv::kUsageTexCoord, 0});
      rest.stride += 8;
    }

    b.le32(0);
    b.u8_(options.platform);
    for (int i = 0; i < 3 + 16; ++i) b.u8_(0);
    b.le32(surface.material);
    b.le32(surface.skeleton);
    b.u8_(1);  // 16-bit indices
    b.be32(u32(streams.size()));
    for (const Stream& stream : streams) {
      b.be32(stream.stride);
      b.be32(u32(stream.elements.size()));
      for (const VertexElement& e : stream.elements) writeElement(b, e, options.compactElements);
      b.be32(stream.stride * u32(surface.vertices.size()));
    }
    b.be32(u32(surface.indices.size()));
    for (u32 i : surface.indices) bigEndian ? b.be16(i) : b.le16(i);
    for (const Stream& stream : streams) {
      const size_t base = record.size();
      record.resize(base + size_t(stream.stride) * surface.vertices.size(), 0);
      for (size_t v = 0; v < surface.vertices.size(); ++v)
        writeVertex(record.data() + base + v * stream.stride, stream, surface.vertices[v], bigEndian,
                    options.reversedJointIndices);
    }
  }
  out.insert(out.end(), record.begin(), record.end());
  return true;
}

}  // namespace RvTools
