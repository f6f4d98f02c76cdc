/*
 * Loads mesh surfaces into main memory, validates them and answers queries about their vertices
 * and indices. A read takes the index format, the layout and size of each vertex stream, the
 * culling tree, the indices and at last the vertex data, and converts the data to host byte order.
 * The tree and the indices are checked only after that, since both checks need the loaded counts
 * and data. Later queries rely on those checks and on the data still being in memory; each object
 * also holds a repository slot for its whole life.
 */
#include "rv/scene/StaticGeometry.h"

#include "rv/Half.h"
#include "rv/graphics/SimpleMeshSurfaceRepository.h"
#include "rv/SysError.h"

#include <cstring>

namespace Rv {

namespace {

// The largest s32, because array counts and read sizes are signed 32-bit values.
constexpr u32 kMaxBlock = 0x7FFFFFFF;

[[noreturn]] void refuse(InputStream& stream, const char* what) {
  // The error is recorded first, as failRead does not return.
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead(what);
}

u32 readSize(InputStream& stream, u64 bytes) {
  if (bytes > kMaxBlock) refuse(stream, "static mesh block larger than 2 GiB");
  return u32(bytes);
}

VertexElement readElement(InputStream& stream, bool skinned) {
  VertexElement e;
  e.offset = stream.fread_be_u16();
  const u8 k = stream.fread_u8();
  // A nonzero byte is the usage itself and starts the long form, 12 bytes with the offset. Zero
  // starts the compact form of 5 bytes, where one format byte yields both usage and type through a
  // table that differs for skinned meshes.
  if (k != 0) {
    e.usage = k;
    e.usageIndex = stream.fread_u8();
    e.type = stream.fread_be_u32();
    u8 ignored[4];
    stream.fread(ignored, 4);
  } else {
    const u8 format = stream.fread_u8();
    const CompactVertexElement compact = skinned ? skinnedCompactVertexElement(format) : compactVertexElement(format);
    e.usageIndex = stream.fread_u8();
    e.usage = compact.usage;
    e.type = compact.type;
  }
  return e;
}

float halfAt(const u8* p) {
  u16 h;
  // Copied bytewise because the address inside a packed vertex need not be aligned.
  std::memcpy(&h, p, 2);
  return halfToFloat(h);
}

float floatAt(const u8* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

// Fills out in steps of 1 MiB, so memory grows along with the reads instead of being claimed at
// once from the stated size. A block of 2.5 MiB takes steps of 1, 1 and 0.5 MiB. The size must fit
// an s32, which readSize ensures.
void readBlock(InputStream& stream, DynamicArray<u8>& out, u32 size) {
  constexpr u32 kStep = 1u << 20;
  out.resize(0);
  u32 done = 0;
  while (done < size) {
    const u32 n = size - done < kStep ? size - done : kStep;
    out.expand_tight(s32(done + n));
    stream.fread(out.items() + done, s32(n));
    done += n;
  }
}

// The slot is given back by the destructor.
StaticGeometry::StaticGeometry() : slot(simpleMeshSurfaceRepository.add()) {}

StaticGeometry::~StaticGeometry() { simpleMeshSurfaceRepository.remove(slot); }

void StaticGeometry::read(InputStream& stream, u8 platform) { read(stream, platform, false); }

void StaticGeometry::readSkinned(InputStream& stream, u8 platform) { read(stream, platform, true); }

void StaticGeometry::read(InputStream& stream, u8 platform, bool skinned) {
  indexFormat = stream.fread_u8();
  // 0 means no indices, 1 means 16-bit and 2 means 32-bit indices.
  if (indexFormat > 2) refuse(stream, "static mesh surface with an unknown index format");
  const u32 nStreams = stream.fread_be_u32();
  if (nStreams > u32(kMaxStreams)) refuse(stream, "static mesh surface with more than two vertex streams");
  u32 dataSizes[kMaxStreams] = {0, 0};
  for (u32 s = 0; s < nStreams; ++s) {
    StaticGeometryStream& st = streams[s];
    const u32 stride = stream.fread_be_u32();
    // Zero must be refused because vertex counts are found by dividing by the stride.
    if (stride == 0 || stride > 0xFFFF) refuse(stream, "static mesh stream with a stride of 0 or above 65535");
    st.stride = s32(stride);
    const u32 nElements = stream.fread_be_u32();
    st.elements.resize(0);
    for (u32 e = 0; e < nElements; ++e) {
      const VertexElement element = readElement(stream, skinned);
      // Keeps later vertex reads inside the vertex: with a stride of 12, a 12-byte element at
      // offset 4 would end at 16 and is refused.
      if (u32(element.offset) + u32(vertexAttributeFormat(element.type).size) > stride)
        refuse(stream, "static mesh vertex element reaching past its vertex");
      st.elements.add(element);
    }
    // Kept aside, because the vertex bytes themselves come after the tree and the indices.
    dataSizes[s] = readSize(stream, stream.fread_be_u32());
    streamCount = s32(s + 1);
  }

  // Skinned surfaces have no culling tree in the stream, not even a count.
  const u32 nNodes = skinned ? 0 : stream.fread_be_u32();
  nodes.resize(0);
  for (u32 n = 0; n < nNodes; ++n) {
    StaticGeometryNode node;
    node.sphere.read_be(stream);
    node.first = stream.fread_be_u32();
    node.count = stream.fread_be_u32();
    node.secondChild = stream.fread_be_u32();
    nodes.add(node);
  }

  indexCount = 0;
  indexData.resize(0);
  if (indexFormat != 0) {
    const u32 n = stream.fread_be_u32();
    // Multiplied in 64 bits: 0x40000000 indices of 4 bytes would wrap to 0 in 32 bits and pass the
    // size check.
    const u32 bytes = readSize(stream, u64(n) * (indexFormat == 1 ? 2 : 4));
    readBlock(stream, indexData, bytes);
    indexCount = s32(n);
    indexDataToHost(indexData.items(), indexData.count(), indexFormat, isBigEndianData(platform));
  }

  vertexCount = 0;
  const bool bigEndian = isBigEndianData(platform);
  for (s32 s = 0; s < streamCount; ++s) {
    StaticGeometryStream& st = streams[s];
    readBlock(stream, st.data, dataSizes[s]);
    vertexDataToHost(st.data.items(), st.data.count(), st.stride, st.elements.items(), st.elements.count(),
                     bigEndian);
    vertexCount = st.data.count() / st.stride;
  }
  checkTree(stream);
  // Must follow the conversion to host order, since index() reads host-order values.
  checkIndices(stream);
}

void StaticGeometry::checkTree(InputStream& stream) const {
  // The sum is taken in 64 bits so that a large first plus count cannot wrap below indexCount.
  for (const StaticGeometryNode& node : nodes)
    if (u64(node.first) + node.count > u64(indexCount)) refuse(stream, "static mesh node range past the indices");
  if (nodes.isEmpty()) return;
  // Walks the tree as drawing does, checking that each subtree ends where
  // its parent's second child begins. An explicit stack of (node, end of
  // the range its subtree must fill) keeps deep trees off the call stack.
  struct Pending {
    u32 node;
    u32 limit;
    s32 depth;
  };
  // Depth-first order leaves at most one waiting sibling per level, so the depth check below also
  // bounds the stack.
  Pending stack[2 * kMaxTreeDepth + 2];
  s32 top = 0;
  stack[top++] = {0, u32(nodes.count()), 0};
  u32 expected = 0;  // the position the next node in preorder must have
  while (top > 0) {
    const Pending p = stack[--top];
    // Catches a first subtree that ends too early. With five nodes and a root whose second child
    // is 3, a leaf at 1 leaves node 2 expected, but 3 is popped, so the mesh is refused.
    if (p.node != expected) refuse(stream, "static mesh node links do not form a tree");
    if (p.depth > kMaxTreeDepth) refuse(stream, "static mesh culling tree too deep");
    expected = p.node + 1;
    const u32 second = nodes[s32(p.node)].secondChild;
    // A secondChild of 0 marks a leaf.
    if (second == 0) continue;
    // The first child always sits right after its parent, so the second must leave room for it and
    // stay inside the parent's range.
    if (second <= p.node + 1 || second >= p.limit) refuse(stream, "static mesh node link out of range");
    stack[top++] = {second, p.limit, p.depth + 1};
    // Pushed last so that it is popped first, which gives preorder.
    stack[top++] = {p.node + 1, second, p.depth + 1};
  }
}

void StaticGeometry::checkIndices(InputStream& stream) const {
  if (indexFormat == 0) return;
  // An index must be valid in each stream, so the shortest one decides: with 100 and 90 vertices,
  // index 89 passes and 90 is refused. Without streams, any index is refused.
  s32 vertices = streamCount > 0 ? 0x7FFFFFFF : 0;
  for (s32 s = 0; s < streamCount; ++s) {
    const s32 n = streams[s].data.count() / streams[s].stride;
    if (n < vertices) vertices = n;
  }
  for (s32 i = 0; i < indexCount; ++i)
    if (index(i) >= u32(vertices)) refuse(stream, "static mesh index names no vertex");
}

// Layouts, counts and tree nodes survive. Afterwards verticesInMemory gives 0 and position returns
// false, but index must not be called any more.
void StaticGeometry::freeFromMainMemory() {
  for (StaticGeometryStream& st : streams) st.data = DynamicArray<u8>();
  indexData = DynamicArray<u8>();
}

const VertexElement* StaticGeometry::findElement(s32 stream, u8 usage) const {
  if (stream < 0 || stream >= streamCount) return nullptr;
  // The first match wins; usageIndex is not compared.
  for (const VertexElement& e : streams[stream].elements)
    if (e.usage == usage) return &e;
  return nullptr;
}

s32 StaticGeometry::verticesInMemory() const {
  if (streamCount == 0) return 0;
  return streams[0].data.count() / streams[0].stride;
}

// Does no range check: i must lie in 0 to indexCount - 1 and the index data must be in memory.
u32 StaticGeometry::index(s32 i) const {
  const u8* p = indexData.items();
  if (indexFormat == 1) {
    u16 v;
    std::memcpy(&v, p + 2 * i, 2);
    return v;
  }
  u32 v;
  std::memcpy(&v, p + 4 * i, 4);
  return v;
}

bool StaticGeometry::position(s32 vertex, Point3_float& out) const {
  const VertexElement* e = findElement(0, kUsagePosition);
  if (!e || vertex < 0 || vertex >= verticesInMemory()) return false;
  const u8* p = streams[0].data.items() + s64(vertex) * streams[0].stride + e->offset;
  const VertexAttributeFormat format = vertexAttributeFormat(e->type);
  float v[3] = {0, 0, 0};
  // Components the format lacks stay 0, and those past the third are ignored.
  const s32 n = format.components < 3 ? format.components : 3;
  for (s32 c = 0; c < n; ++c) {
    if (format.glType == 0x1406) {
      v[c] = floatAt(p + 4 * c);
    } else if (format.glType == 0x8D61) {
      v[c] = halfAt(p + 2 * c);
    } else if (format.glType == 0x1401) {
      // Bytes are normalised: unsigned 255 and, in the branch below, signed 127 both give 1.0.
      v[c] = float(p[c]) / 255.0f;
    } else {
      v[c] = float(s8(p[c])) / 127.0f;
    }
  }
  out.set(v[0], v[1], v[2]);
  return true;
}

s32 StaticGeometry::sizeInMainMemory() const {
  s64 n = indexData.count();
  for (const StaticGeometryStream& st : streams) n += st.data.count();
  // Summed in 64 bits and clamped, as several blocks may together exceed an s32.
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : s32(n);
}

}  // namespace Rv
