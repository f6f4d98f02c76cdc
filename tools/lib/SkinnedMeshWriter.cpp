/*
 * Checks every surface, then builds one record in a local buffer and appends it to the caller's
 * vector at the very end, so a refused mesh leaves that vector as it was. Each surface first gets
 * its stream layout as a list of elements with offsets. writeStreamTable describes that list in
 * the record and writeVertex follows the same list to place the vertex bytes, so the table and the
 * data agree as long as both work from it. The byte, sphere and stream helpers come from
 * MeshRecord, which the static mesh writer uses too.
 */
#include "lib/SkinnedMeshWriter.h"

#include "lib/MeshRecordBytes.h"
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
using namespace MeshRecord;

// The compact form of an element in the skinned table, or -1.
int compactFormat(const VertexElement& e) {
  // Codes are tried in rising order and the lowest match wins; the element's offset plays no part
  // in it.
  for (int f = 0; f <= 9; ++f) {
    const Rv::CompactVertexElement c = Rv::skinnedCompactVertexElement(u8(f));
    if (c.usage == e.usage && c.type == e.type) return f;
  }
  return -1;
}

// 1.0f is 0x3F800000, so it becomes 3F 80 00 00 in big-endian order and 00 00 80 3F otherwise.
void putFloat(u8* p, float f, bool bigEndian) {
  const u32 v = std::bit_cast<u32>(f);
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (bigEndian ? 8 * (3 - i) : 8 * i));
}

// Needs a full stride of zeroed bytes at the given address, because bytes that no element covers
// are not written here.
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
        // Joints 5, 6, 7, 8 are stored as 8, 7, 6, 5 when reversed; the weights keep their order
        // either way.
        for (int i = 0; i < 4; ++i) p[reversed ? 3 - i : i] = v.joints[i];
        break;
      default:
        break;
    }
  }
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
    // With 65536 vertices the highest index is 65535, the largest a u16 holds.
    if (surface.vertices.size() > 65536) {
      error = which + "more than 65536 vertices (skinned surfaces draw 16-bit indices)";
      return false;
    }
    // This also refuses a surface without vertices: its index list is not empty, so the first
    // index already fails.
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

  // The sphere around every bind-pose position.
  const Sphere all = sphereAround([&](auto&& add) {
    // Vertices that no triangle uses count as well.
    for (const SkinnedSurface& surface : surfaces)
      for (const SkinnedVertex& v : surface.vertices) add(v.position);
  });
  for (int i = 0; i < 3; ++i) b.le32(0);
  b.le32(options.referenceJoint);
  for (float f : all.centre) b.leFloat(f);
  b.leFloat(all.radius);
  b.le32(u32(surfaces.size()));

  for (const SkinnedSurface& surface : surfaces) {
    std::vector<Stream> streams(1);
    Stream& skin = streams[0];
    const u32 positionType = options.halfPositions ? Rv::kFloat3_16 : Rv::kFloat3;
    skin.elements.push_back({0, positionType, Rv::kUsagePosition, 0});
    // Three halves fill 6 bytes; the stride of 8 keeps the floats behind them on a 4-byte
    // boundary. Weights and joints then start at 8 and 24 with a stride of 28, against 12, 28 and
    // 32 with full floats.
    skin.stride = options.halfPositions ? 8 : 12;
    skin.elements.push_back({u16(skin.stride), Rv::kFloat4, Rv::kUsageJointWeights, 0});
    skin.stride += 16;
    skin.elements.push_back(
        {u16(skin.stride), options.reversedJointIndices ? Rv::kSkinIndices : Rv::kSkinIndices4, Rv::kUsageJointIndices, 0});
    skin.stride += 4;
    // Adding a stream can move the vector's storage, so the reference skin must not be used from
    // here on. streams.back() below is the new stream if one was added and stream 0 if not.
    if (options.separateStreams && (surface.hasNormals || surface.hasTexCoords)) streams.emplace_back();
    addNormalAndTexCoord(streams.back(), surface.hasNormals, surface.hasTexCoords);

    b.le32(0);
    b.u8_(options.platform);
    for (int i = 0; i < 3 + 16; ++i) b.u8_(0);
    b.le32(surface.material);
    b.le32(surface.skeleton);
    b.u8_(1);  // 16-bit indices
    writeStreamTable(b, streams, surface.vertices.size(), options.compactElements, compactFormat);
    b.be32(u32(surface.indices.size()));
    for (u32 i : surface.indices) bigEndian ? b.be16(i) : b.le16(i);
    for (const Stream& stream : streams) {
      const size_t base = record.size();
      // The zero fill supplies the padding after half positions. Resizing can move the buffer, so
      // its address is taken only afterwards.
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
