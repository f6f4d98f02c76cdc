// The geometry part of static mesh surface records: byte orders, element
// forms, half-float positions, the refusals of data the drawing code could
// not use, and the shared slot.
#include "rv/MemoryInputStream.h"
#include "rv/graphics/SimpleMeshSurfaceRepository.h"
#include "rv/scene/StaticGeometry.h"
#include "lib/StaticMeshWriter.h"
#include "support/ByteWriter.h"
#include "support/StaticMeshBytes.h"
#include "support/LoadErrors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using rvtest::ByteWriter;

using rvtest::compactElement;
using rvtest::fullElement;
using rvtest::GeometryRecord;
using rvtest::NodeRecord;
using rvtest::StreamRecord;

// Three vertices of three floats each, in the given order.
std::string floatPositions(bool bigEndian) {
  ByteWriter w;
  // These values have exact binary forms, so the tests can compare them with plain equality. Nine
  // floats are 36 bytes, which is three vertices at the 12-byte stride that triangle() declares.
  for (float f : {1.0f, 2.0f, 3.0f, -1.0f, 0.5f, 0.25f, 8.0f, 16.0f, 32.0f}) w.wF(f, bigEndian);
  return w.bytes;
}

// The smallest record the tests read successfully as a whole triangle, and the base that others
// modify. The flag has to reach both the vertex bytes and the record itself, because the positions
// are encoded here, before the record writes its own fields.
GeometryRecord triangle(bool bigEndian) {
  GeometryRecord g;
  g.streams = {{12, {compactElement(0, 0, 0)}, floatPositions(bigEndian)}};
  // A node is the first index, the index count and the link to its second child. A link of 0 marks
  // a leaf, so this single leaf covers indices 0 to 2.
  g.nodes = {{0, 3, 0}};
  // Out of order on purpose of the checks: 2 and 1 change value when their bytes are swapped,
  // while 0 reads the same either way.
  g.indices = {2, 0, 1};
  g.bigEndian = bigEndian;
  return g;
}

// Reads one record that is expected to be valid. A refused record leaves as an exception and fails
// the calling test. Callers pass temporary byte strings and go on using the result, so the
// geometry must not depend on the input after the read.
std::unique_ptr<Rv::StaticGeometry> read(const std::string& bytes, u8 platform) {
  auto geometry = std::make_unique<Rv::StaticGeometry>();
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  Rv::ThrowingReads throwing(stream);
  geometry->read(stream, platform);
  // The record must be consumed to its last byte; a field read with the wrong size shows up here
  // even if the values happen to look right.
  EXPECT_EQ(stream.position(), s64(bytes.size()));
  return geometry;
}

void expectPosition(const Rv::StaticGeometry& g, s32 vertex, float x, float y, float z) {
  Rv::Point3_float p;
  // A fatal assertion leaves just this helper, not the calling test. It keeps the comparisons
  // below from using a point that was never filled in.
  ASSERT_TRUE(g.position(vertex, p));
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}

TEST(StaticGeometry, SwappedAndUnswappedVariants) {
  struct Case {
    u8 platform;
    bool bigEndian;
  } const cases[] = {{0, true}, {1, true}, {2, true}, {9, true}, {3, false}, {4, false}, {200, false}};
  // Each platform number is paired with the byte order its data must have. The values 9 and 200
  // show that numbers outside the run 0 to 4 also have a defined order.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.platform));
    const auto g = read(triangle(c.bigEndian).bytes(), c.platform);
    EXPECT_EQ(g->indexFormat, 1);
    EXPECT_EQ(g->streamCount, 1);
    EXPECT_EQ(g->vertexCount, 3);
    EXPECT_EQ(g->indexCount, 3);
    EXPECT_EQ(g->index(0), 2u);
    EXPECT_EQ(g->index(2), 1u);
    expectPosition(*g, 0, 1, 2, 3);
    expectPosition(*g, 1, -1, 0.5f, 0.25f);
    expectPosition(*g, 2, 8, 16, 32);
  }
  // 32-bit indices follow the same rule.
  GeometryRecord wide = triangle(true);
  // Read in the wrong order, a 32-bit index 2 would become 0x02000000, far beyond the three
  // vertices.
  wide.indexFormat = 2;
  const auto g = read(wide.bytes(), 0);
  EXPECT_EQ(g->index(0), 2u);
  EXPECT_EQ(g->index(1), 0u);
}

TEST(StaticGeometry, HalfFloatPositionsAreUsedAsStored) {
  // Platform 0 swaps the 32-bit texture coordinates but not the halves
  // (which are stored little-endian).
  GeometryRecord g;
  // A 16-byte vertex: three halves and a padding half fill bytes 0 to 7, and two 32-bit texture
  // coordinates start at byte 8.
  g.streams = {{16, {fullElement(0, 1, 0, 0xA88046), compactElement(8, 2, 0)}, {}}};
  ByteWriter data;
  data.le16(0x3C00).le16(0xC000).le16(0x3800).le16(0).beF(0.5f).beF(0.75f);  // (1, -2, 0.5), (0.5, 0.75)
  // The limits of the half format: 0x7BFF is its largest finite value, 65504, 0x0001 its smallest
  // subnormal, 2^-24 or about 5.96e-8, and 0x8000 is negative zero.
  data.le16(0x7BFF).le16(0x0001).le16(0x8000).le16(0).beF(2).beF(4);
  g.streams[0].data = data.bytes;
  g.nodes = {{0, 3, 0}};
  // There are just two vertices, so vertex 1 is named twice to fill a triangle without an index
  // out of range.
  g.indices = {0, 1, 1};
  g.bigEndian = true;
  const auto geometry = read(g.bytes(), 0);
  expectPosition(*geometry, 0, 1, -2, 0.5f);
  expectPosition(*geometry, 1, 65504, 5.9604645e-8f, -0.0f);
  float uv[2];
  // Skips one 16-byte vertex and the 8 bytes of halves in the next, landing on the second vertex's
  // texture coordinates, which are by now in host order.
  std::memcpy(uv, geometry->streams[0].data.items() + 16 + 8, 8);
  EXPECT_EQ(uv[0], 2.0f);
  EXPECT_EQ(uv[1], 4.0f);
  EXPECT_EQ(geometry->streams[0].data.items()[0], 0x00);  // 0x3C00 still little-endian
  EXPECT_EQ(geometry->streams[0].data.items()[1], 0x3C);
}

TEST(StaticGeometry, CompactAndFullElementForms) {
  GeometryRecord g;
  // The last element starts at 60 and its three floats end exactly at 72, so an element may touch
  // the end of its vertex. The 72 zero bytes make one vertex.
  g.streams = {{72,
                {compactElement(0, 1, 0), compactElement(12, 2, 1), compactElement(20, 3, 2), compactElement(32, 4, 3),
                 compactElement(48, 5, 0), compactElement(52, 6, 1), fullElement(56, 3, 7, 0x53023),
                 compactElement(60, 0, 0)},
                std::string(72, '\0')}};
  g.indexFormat = 0;
  const auto geometry = read(g.bytes(), 3);
  struct Expected {
    u16 offset;
    u8 usage;
    u8 usageIndex;
    u32 type;
  } const expected[] = {{0, 4, 0, 0xA8804A},  {12, 6, 1, 0xB08049}, {20, 6, 2, 0xA8804A}, {32, 6, 3, 0x68804B},
                        {48, 10, 0, 0x688033}, {52, 10, 1, 0x443033}, {56, 3, 7, 0x53023}, {60, 1, 0, 0xA8804A}};
  ASSERT_EQ(geometry->streams[0].elements.count(), 8);
  for (s32 i = 0; i < 8; ++i) {
    // Elements keep their record order. Compact kinds 2, 3 and 4 all become usage 6 and differ in
    // type, so both fields are compared. The full element at offset 56 comes through with its
    // usage, index and type unchanged.
    const Rv::VertexElement& e = geometry->streams[0].elements[i];
    EXPECT_EQ(e.offset, expected[i].offset) << i;
    EXPECT_EQ(e.usage, expected[i].usage) << i;
    EXPECT_EQ(e.usageIndex, expected[i].usageIndex) << i;
    EXPECT_EQ(e.type, expected[i].type) << i;
  }
}

TEST(StaticGeometry, RefusesWhatDrawingCouldNotUse) {
  auto threeStreams = [] {
    GeometryRecord g = triangle(false);
    g.streams.push_back(g.streams[0]);
    g.streams.push_back(g.streams[0]);
    return g;
  };
  // Starts from a fresh valid triangle for each case, so a record carries one defect and the
  // refusal can be tied to it.
  auto with = [](auto change) {
    GeometryRecord g = triangle(false);
    change(g);
    return g;
  };
  struct Case {
    // The name goes into the failure trace; the message is a fragment that the error text must
    // contain, which tells one refusal from another since they share an error code.
    const char* name;
    GeometryRecord record;
    const char* message;
  } const cases[] = {
      {"three streams", threeStreams(), "more than two vertex streams"},
      {"stride 0", with([](GeometryRecord& g) { g.streams[0].stride = 0; }), "stride"},
      {"element past its vertex", with([](GeometryRecord& g) { g.streams[0].elements[0] = compactElement(4, 0, 0); }),
       "past its vertex"},
      {"index format 3", with([](GeometryRecord& g) { g.indexFormat = 3; }), "index format"},
      {"index naming no vertex", with([](GeometryRecord& g) { g.indices[1] = 3; }), "names no vertex"},
      {"node range past the indices", with([](GeometryRecord& g) { g.nodes[0] = {1, 3, 0}; }), "past the indices"},
      {"link past the nodes",
       with([](GeometryRecord& g) { g.nodes = {{0, 3, 2}, {0, 3, 0}}; }), "link out of range"},
      {"link to the first child",
       with([](GeometryRecord& g) { g.nodes = {{0, 3, 1}, {0, 3, 0}, {0, 3, 0}}; }), "link out of range"},
      {"link backwards", with([](GeometryRecord& g) { g.nodes = {{0, 3, 2}, {0, 3, 0}, {0, 3, 1}}; }),
       "out of range"},
      {"first subtree not ending at the second child",
       with([](GeometryRecord& g) { g.nodes = {{0, 3, 3}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}}; }), "do not form a tree"},
      {"child link leaving its parent's range",
       with([](GeometryRecord& g) {
         // Node 0 puts its second child at 4, so its first child owns nodes 1 to 3. Node 1 links
         // to 5, which exists among the six nodes but lies outside that range, so a check against
         // the node count alone would accept it.
         g.nodes = {{0, 3, 4}, {0, 3, 5}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}};
       }),
       "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.record.bytes();
    Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    Rv::StaticGeometry geometry;
    std::string message;
    stream.setErrorHandler(&Rv::throwingErrorHandler);
    try {
      geometry.read(stream, 3);
      ADD_FAILURE() << "accepted";
    } catch (const Rv::LoadError& error) {
      EXPECT_EQ(error.error().code(), Rv::SysError::CorruptData);
      // Copied out because the error object ends with this handler, while the text is searched
      // after it.
      message.assign(error.what().data(), size_t(error.what().length()));
    }
    // If the record was accepted, the message is still empty and this check fails too.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(StaticGeometry, DeepTreesAreRefusedAndTruncatedRecordsFail) {
  // A chain of interior nodes each with a leaf as first child: depth grows
  // by one per two nodes.
  auto chain = [](s32 depth) {
    GeometryRecord g = triangle(false);
    g.nodes.clear();
    for (s32 d = 0; d < depth; ++d) {
      // A first child directly follows its parent, so the leaf goes to self + 1 and the next
      // interior node to self + 2. For depth 2 the links are 2, 0, 4, 0, 0.
      const u32 self = u32(g.nodes.size());
      g.nodes.push_back({0, 3, self + 2});
      g.nodes.push_back({0, 3, 0});
    }
    // The closing leaf is the second child of the last interior node; without it that node's link
    // would point past the end. This gives 2 * depth + 1 nodes.
    g.nodes.push_back({0, 3, 0});
    return g;
  };
  // The limit itself is still accepted; the chain below is one level deeper and must be refused.
  EXPECT_EQ(read(chain(Rv::StaticGeometry::kMaxTreeDepth).bytes(), 3)->nodes.count(),
            2 * Rv::StaticGeometry::kMaxTreeDepth + 1);
  const std::string deep = chain(Rv::StaticGeometry::kMaxTreeDepth + 1).bytes();
  Rv::MemoryInputStream stream(deep.data(), s32(deep.size()));
  Rv::StaticGeometry geometry;
  EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { geometry.read(stream, 3); }).code(), Rv::SysError::CorruptData);

  const std::string full = triangle(false).bytes();
  // The stream is told a shorter length over the same full buffer. Running out of bytes must be
  // reported as the end of the data, not as corrupt data, even when a single byte is lacking.
  for (size_t cut : {size_t(1), size_t(20), full.size() - 1}) {
    Rv::MemoryInputStream truncated(full.data(), s32(cut));
    Rv::StaticGeometry g;
    EXPECT_EQ(rvtest::loadErrorOf(truncated, [&] { g.read(truncated, 3); }).code(), Rv::SysError::EndOfData) << cut;
  }
}

// What the tools' writer produces reads back with the same values, in
// every byte order and element form.
TEST(StaticGeometry, ReadsTheWritersRecords) {
  RvTools::MeshSurface s;
  for (int i = 0; i < 20; ++i) {
    RvTools::MeshVertex v;
    // Positions are small multiples of a quarter, which a half-float holds exactly, so the
    // half-position variants can also be compared for equality.
    v.position[0] = float(i);
    v.position[1] = float(i % 3) * 0.5f;
    v.position[2] = -float(i) * 0.25f;
    v.normal[1] = 1;
    v.texCoord[0] = float(i) / 20;
    s.vertices.push_back(v);
  }
  // Gives 18 triangles, or 54 indices, the last being 17, 18, 19. Each triangle is three
  // consecutive numbers, so it can be recognised after reordering.
  for (u32 i = 0; i + 2 < 20; ++i) s.indices.insert(s.indices.end(), {i, i + 1, i + 2});
  s.hasNormals = s.hasTexCoords = true;
  struct Case {
    u8 platform;
    bool compact, half, separate, wide;
    s32 leaf;
  } const cases[] = {{3, true, false, false, false, 4},
                     {0, false, false, true, false, 1},
                     {9, true, true, false, true, 0},
                     {0, true, true, true, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.platform));
    RvTools::StaticMeshOptions options;
    options.platform = c.platform;
    options.compactElements = c.compact;
    options.halfPositions = c.half;
    options.separateStreams = c.separate;
    options.wideIndices = c.wide;
    options.leafTriangles = c.leaf;
    std::vector<u8> out;
    std::string error;
    ASSERT_TRUE(RvTools::writeStaticMesh({s}, options, out, error)) << error;
    // Skip the mesh header (sphere, count) and the surface header (reserved,
    // platform, reserved, material).
    const std::string bytes(out.begin() + 20 + 28, out.end());
    // The platform byte follows the 20-byte mesh header and 4 reserved bytes. Finding it there
    // confirms the header layout that the skip above relies on.
    ASSERT_EQ(u8(out[20 + 4]), c.platform);
    const auto g = read(bytes, c.platform);
    EXPECT_EQ(g->streamCount, c.separate ? 2 : 1);
    EXPECT_EQ(g->vertexCount, 20);
    EXPECT_EQ(g->indexCount, 54);
    EXPECT_EQ(g->indexFormat, c.wide ? 2 : 1);
    std::vector<u32> indices;
    for (s32 i = 0; i < g->indexCount; ++i) indices.push_back(g->index(i));
    // Leaves reorder the triangles; each triangle stays whole.
    for (size_t t = 0; t < 18; ++t) {
      // The corner order within a triangle must survive as well: 5, 6, 7 passes at any place in
      // the list, but 6, 7, 5 does not.
      const u32 a = indices[3 * t];
      EXPECT_EQ(indices[3 * t + 1], a + 1);
      EXPECT_EQ(indices[3 * t + 2], a + 2);
    }
    for (s32 v = 0; v < 20; ++v) expectPosition(*g, v, float(v), float(v % 3) * 0.5f, -float(v) * 0.25f);
    // With separate streams the texture coordinates are looked up in stream 1, otherwise beside
    // the positions in stream 0.
    const Rv::VertexElement* uv = g->findElement(c.separate ? 1 : 0, Rv::kUsageTexCoord);
    ASSERT_NE(uv, nullptr);
    const auto& stream = g->streams[c.separate ? 1 : 0];
    float u;
    // Vertex 7 has u = 7 / 20 = 0.35. The coordinate is read as a 32-bit float in all variants,
    // including those with half-float positions.
    std::memcpy(&u, stream.data.items() + 7 * stream.stride + uv->offset, 4);
    EXPECT_FLOAT_EQ(u, 7.0f / 20);
    // A leaf size of 0 leaves the triangles in one node. A size of 1 gives 18 leaves, and a binary
    // tree over them has 17 interior nodes, 35 in total.
    if (c.leaf == 0) {
      EXPECT_EQ(g->nodes.count(), 1);
    } else if (c.leaf == 1) {
      EXPECT_EQ(g->nodes.count(), 2 * 18 - 1);
    }
  }
}

TEST(StaticGeometry, FreeingKeepsTheCountsAndTheSlotIsShared) {
  auto g = read(triangle(false).bytes(), 3);
  // Drops the vertex and index data but keeps the object. The counts still describe the mesh, so
  // code that needs the data must ask the in-memory queries or check the result of position().
  g->freeFromMainMemory();
  EXPECT_EQ(g->vertexCount, 3);
  EXPECT_EQ(g->indexCount, 3);
  EXPECT_EQ(g->verticesInMemory(), 0);
  EXPECT_FALSE(g->indicesInMemory());
  EXPECT_EQ(g->sizeInMainMemory(), 0);
  Rv::Point3_float p;
  EXPECT_FALSE(g->position(0, p));

  // A released slot is the next one handed out.
  const s32 slot = g->slot;
  // Destroying the geometry is what gives the slot back, which is why its number was saved first.
  // No other geometry may be created before the next one, or it could take the slot.
  g.reset();
  Rv::StaticGeometry next;
  EXPECT_EQ(next.slot, slot);
}

}  // namespace
