/*
 * Checks the surfaces, then writes header, stream table, culling tree, indices and vertex data of
 * each into a local record, which reaches the caller's vector only when all of it succeeded.
 * TreeBuilder sorts a copy of the triangles into tree order, and its index list is written in
 * place of the surface's own, because the nodes refer to ranges of that list. Vertices keep their
 * order, so index values stay valid. floatToHalf serves the skinned writer as well.
 */
#include "lib/StaticMeshWriter.h"

#include "lib/MeshRecordBytes.h"
#include "rv/VertexElement.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace RvTools {

namespace {

using Rv::VertexElement;
using namespace MeshRecord;

// first and count are measured in indices, not triangles. A first child needs no field, since
// preorder puts it right after its parent. secondChild stays 0 in a leaf, a number no child can
// have because node 0 is the root.
struct TreeNode {
  Sphere sphere;
  u32 first = 0;
  u32 count = 0;
  u32 secondChild = 0;
};

// Builds the culling tree over triangles [begin, end) in preorder and
// appends the leaves' indices in tree order.
class TreeBuilder {
 public:
  // Sorting works on this copy, so the surface stays unchanged; it is held by reference and must
  // outlive the builder.
  TreeBuilder(const MeshSurface& surface, s32 leafTriangles)
      : m_surface(surface), m_leafTriangles(leafTriangles) {
    const size_t n = surface.indices.size() / 3;
    m_triangles.resize(n);
    for (size_t t = 0; t < n; ++t)
      m_triangles[t] = {surface.indices[3 * t], surface.indices[3 * t + 1], surface.indices[3 * t + 2]};
  }

  // Meant for one call per builder, as another would append a second tree to the same vectors.
  void build() { node(0, m_triangles.size()); }

  std::vector<TreeNode> nodes;
  std::vector<u32> indices;

 private:
  using Triangle = std::array<u32, 3>;

  const float* position(u32 vertex) const { return m_surface.vertices[vertex].position; }

  // The sum of the corners is three times the centroid. It is only compared with other such sums,
  // so the division is left out.
  float centroid(const Triangle& t, int axis) const {
    return position(t[0])[axis] + position(t[1])[axis] + position(t[2])[axis];
  }

  // Takes its slot before the children take theirs, which gives the preorder. Five triangles with
  // leaves of two give node 0 over all, leaf 1 with two, node 2 with three, then leaves 3 and 4
  // with one and two. Node 0 has count 15 and second child 2; node 2 has first 6, count 9 and
  // second child 4.
  u32 node(size_t begin, size_t end) {
    const u32 self = u32(nodes.size());
    nodes.emplace_back();
    const u32 first = u32(indices.size());
    const size_t n = end - begin;
    u32 second = 0;
    // Past this test n is at least 2, so both halves below hold a triangle and the recursion ends.
    if (m_leafTriangles <= 0 || n <= size_t(m_leafTriangles)) {
      for (size_t t = begin; t < end; ++t) indices.insert(indices.end(), m_triangles[t].begin(), m_triangles[t].end());
    } else {
      float lo[3], hi[3];
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<float>::max();
        hi[a] = -lo[a];
      }
      for (size_t t = begin; t < end; ++t)
        for (int a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], centroid(m_triangles[t], a));
          hi[a] = std::max(hi[a], centroid(m_triangles[t], a));
        }
      int axis = 0;
      for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
      // A stable sort keeps triangles with equal sums in their earlier order, so the file does not
      // depend on how a library's sort treats ties.
      std::stable_sort(m_triangles.begin() + long(begin), m_triangles.begin() + long(end),
                       [&](const Triangle& a, const Triangle& b) { return centroid(a, axis) < centroid(b, axis); });
      // Halving by count rather than by position keeps the tree balanced even when all centroids
      // coincide.
      const size_t middle = begin + n / 2;
      node(begin, middle);
      second = node(middle, end);
    }
    // Looked up by index only now, because the recursive calls grow the vector and would leave an
    // earlier reference dangling.
    TreeNode& record = nodes[self];
    record.first = first;
    record.count = u32(indices.size()) - first;
    record.secondChild = second;
    // The children may have reordered this range but not changed its members, so the sphere covers
    // exactly the triangles below this node.
    record.sphere = sphereAround([&](auto&& add) {
      for (size_t t = begin; t < end; ++t)
        for (u32 v : m_triangles[t]) add(position(v));
    });
    return self;
  }

  const MeshSurface& m_surface;
  s32 m_leafTriangles;
  std::vector<Triangle> m_triangles;
};

// The compact format number of an element, or -1 when it has none.
int compactFormat(const VertexElement& e) {
  // The static table has its own codes, so each writer hands its own lookup to writeStreamTable.
  for (int f = 0; f <= 6; ++f) {
    const Rv::CompactVertexElement c = Rv::compactVertexElement(u8(f));
    if (c.usage == e.usage && c.type == e.type) return f;
  }
  return -1;
}

void writeVertexData(std::vector<u8>& out, const Stream& stream, const MeshSurface& surface, bool bigEndian) {
  const size_t base = out.size();
  out.resize(base + size_t(stream.stride) * surface.vertices.size(), 0);
  for (size_t v = 0; v < surface.vertices.size(); ++v) {
    const MeshVertex& vertex = surface.vertices[v];
    for (const VertexElement& e : stream.elements) {
      std::vector<u8> bytes;
      Bytes b(bytes);
      // Every usage other than position and normal reads the texture coordinates; a new usage
      // needs its own branch here.
      const float* values = e.usage == Rv::kUsagePosition ? vertex.position
                            : e.usage == Rv::kUsageNormal ? vertex.normal
                                                          : vertex.texCoord;
      switch (e.type) {
        case Rv::kFloat3:
          for (int i = 0; i < 3; ++i) b.dataFloat(values[i], bigEndian);
          break;
        case Rv::kFloat2:
          for (int i = 0; i < 2; ++i) b.dataFloat(values[i], bigEndian);
          break;
        case Rv::kFloat3_16:
          for (int i = 0; i < 3; ++i) b.le16(floatToHalf(values[i]));
          break;
        default:
          break;
      }
      std::memcpy(out.data() + base + v * size_t(stream.stride) + e.offset, bytes.data(), bytes.size());
    }
  }
}

}  // namespace

u16 floatToHalf(float value) {
  const u32 x = std::bit_cast<u32>(value);
  const u32 sign = (x >> 16) & 0x8000u;
  const u32 exponent = (x >> 23) & 0xFFu;
  u32 mantissa = x & 0x7FFFFFu;
  // Setting 0x200 keeps a NaN whose upper mantissa bits are all zero from turning into infinity.
  if (exponent == 255) return u16(sign | 0x7C00u | (mantissa ? 0x200u | (mantissa >> 13) : 0u));
  // Moves the exponent from bias 127 to bias 15: 1.0 has 127, becomes 15 and ends as 0x3C00.
  const int halfExponent = int(exponent) - 127 + 15;
  if (halfExponent >= 31) return u16(sign | 0x7C00u);
  if (halfExponent <= 0) {
    // Below 2^-25, less than half the smallest half value 2^-24, only a signed zero remains.
    if (halfExponent < -10) return u16(sign);
    mantissa |= 0x800000u;
    // The implicit leading one is now explicit, and the shift runs from 14 to 24 as values shrink.
    // Rounding up to 0x400 is correct, since that is the smallest normal half.
    const int shift = 14 - halfExponent;
    u32 h = mantissa >> shift;
    const u32 rest = mantissa & ((1u << shift) - 1);
    const u32 halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (h & 1))) ++h;
    return u16(sign | h);
  }
  u32 h = sign | (u32(halfExponent) << 10) | (mantissa >> 13);
  const u32 rest = mantissa & 0x1FFFu;
  // A tie goes to the even neighbour: 1 + 2^-11 stays 0x3C00, while 1 + 3 * 2^-11 goes from 0x3C01
  // to 0x3C02. A carry may run into the exponent, so 65520 goes from 0x7BFF to 0x7C00, infinity.
  if (rest > 0x1000u || (rest == 0x1000u && (h & 1))) ++h;
  return u16(h);
}

bool writeStaticMesh(const std::vector<MeshSurface>& surfaces, const StaticMeshOptions& options,
                     std::vector<u8>& out, std::string& error, StaticMeshStats* stats) {
  for (size_t s = 0; s < surfaces.size(); ++s) {
    const MeshSurface& surface = surfaces[s];
    const std::string which = "surface " + std::to_string(s) + ": ";
    if (surface.indices.empty() || surface.indices.size() % 3 != 0) {
      error = which + "the index list must hold whole triangles, at least one";
      return false;
    }
    for (u32 i : surface.indices)
      if (i >= surface.vertices.size()) {
        error = which + "index " + std::to_string(i) + " out of range";
        return false;
      }
    for (const MeshVertex& v : surface.vertices)
      if (!finite(v.position, 3) || !finite(v.normal, 3) || !finite(v.texCoord, 2)) {
        error = which + "a vertex value is not finite";
        return false;
      }
  }
  const bool bigEndian = Rv::isBigEndianData(options.platform);
  std::vector<u8> record;
  Bytes b(record);

  const Sphere all = sphereAround([&](auto&& add) {
    for (const MeshSurface& surface : surfaces)
      for (const MeshVertex& v : surface.vertices) add(v.position);
  });
  for (float f : all.centre) b.leFloat(f);
  b.leFloat(all.radius);
  b.le32(u32(surfaces.size()));

  StaticMeshStats counted;
  for (const MeshSurface& surface : surfaces) {
    // Stream layout.
    std::vector<Stream> streams(1);
    const u32 positionType = options.halfPositions ? Rv::kFloat3_16 : Rv::kFloat3;
    streams[0].elements.push_back({0, positionType, Rv::kUsagePosition, 0});
    streams[0].stride = options.halfPositions ? 8 : 12;
    if (options.separateStreams && (surface.hasNormals || surface.hasTexCoords)) streams.emplace_back();
    addNormalAndTexCoord(streams.back(), surface.hasNormals, surface.hasTexCoords);

    TreeBuilder tree(surface, options.leafTriangles);
    tree.build();
    // The conditional applies to the whole "or": 65536 vertices still get format 1, 65537 get
    // format 2.
    const u8 indexFormat = options.wideIndices || surface.vertices.size() > 65536 ? 2 : 1;

    b.le32(0);
    b.u8_(options.platform);
    for (int i = 0; i < 3; ++i) b.u8_(0);
    for (int i = 0; i < 4; ++i) b.le32(0);
    b.le32(surface.material);
    b.u8_(indexFormat);
    writeStreamTable(b, streams, surface.vertices.size(), options.compactElements, compactFormat);
    b.be32(u32(tree.nodes.size()));
    for (const TreeNode& node : tree.nodes) {
      for (float f : node.sphere.centre) b.beFloat(f);
      b.beFloat(node.sphere.radius);
      b.be32(node.first);
      b.be32(node.count);
      b.be32(node.secondChild);
    }
    b.be32(u32(tree.indices.size()));
    for (u32 i : tree.indices) {
      if (indexFormat == 1) {
        bigEndian ? b.be16(i) : b.le16(i);
      } else {
        b.word(i, bigEndian);
      }
    }
    for (const Stream& stream : streams) writeVertexData(record, stream, surface, bigEndian);
    // The limit is the largest s32. Testing after each surface stops the work before more is added
    // to a record already too large.
    if (record.size() > 0x7FFFFFFFu) {
      error = "the mesh record is larger than 2 GiB";
      return false;
    }
    ++counted.surfaces;
    counted.vertices += s32(surface.vertices.size());
    counted.triangles += s32(surface.indices.size() / 3);
    counted.nodes += s32(tree.nodes.size());
  }
  out.insert(out.end(), record.begin(), record.end());
  if (stats) *stats = counted;
  return true;
}

}  // namespace RvTools
