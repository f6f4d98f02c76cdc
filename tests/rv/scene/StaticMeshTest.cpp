// Static meshes: their records (byte orders, element forms, half floats,
// refusals), drawing through scenes and directly (the node walk over the
// culling tree), buffers shared between clones, freeing main memory, and
// the mesh nodes that place them in models.
#include "platform/HeadlessGlContext.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Model.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/MultiStreamStaticMesh.h"
#include "rv/scene/Scene.h"
#include "rv/scene/SpecialNodes.h"
#include "support/GlCallRecorder.h"
#include "support/MaterialDoubles.h"
#include "support/ModelBytes.h"
#include "support/StaticMeshBytes.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::ByteWriter;
using rvtest::compactElement;
using rvtest::fullElement;
using rvtest::GeometryRecord;
using rvtest::NodeRecord;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using Tables = tModelMeta<Tc>;
using Draw = std::pair<int, int>;  // index count, byte offset

// Spheres in view space for a camera at the origin looking down -z.
constexpr float kInside[4] = {0, 0, -10, 1};
// The sphere reaches from z 40 to z -60 and surrounds the camera, so it is neither wholly inside
// the view nor wholly outside it. A mesh or node with it has to be decided by what lies below it
// in the tree.
constexpr float kCrossing[4] = {0, 0, -10, 50};
// The sphere spans z 9 to 11, behind a camera that sees only z -1 to -100.
constexpr float kBehind[4] = {0, 0, 10, 1};

void setSphere(NodeRecord& node, const float (&s)[4]) {
  for (int i = 0; i < 4; ++i) node.sphere[i] = s[i];
}

// Three vertices (positions only) and `indices` indices over them, with
// the given tree.
GeometryRecord geometry(u32 indices, std::vector<NodeRecord> nodes, u8 indexFormat = 1) {
  // The indices cycle through 0, 1, 2, so a tree can claim ranges of whatever length a test needs
  // over the same three vertices. Positions are written little-endian, which matches the platform
  // 3 that mesh() stores.
  GeometryRecord g;
  g.indexFormat = indexFormat;
  ByteWriter data;
  for (float f : {0.0f, 0.0f, -10.0f, 1.0f, 0.0f, -10.0f, 0.0f, 1.0f, -10.0f}) data.leF(f);
  g.streams = {{12, {compactElement(0, 0, 0)}, data.bytes}};
  for (u32 i = 0; i < indices; ++i) g.indices.push_back(i % 3);
  g.nodes = std::move(nodes);
  return g;
}

// A node covers `count` indices from `first`. Its first child is the node right after it and
// `second` is the position of the other child; 0 marks a leaf. With second 4 at node 0, the
// children are nodes 1 and 4.
NodeRecord node(u32 first, u32 count, u32 second, const float (&sphere)[4]) {
  NodeRecord n{first, count, second};
  setSphere(n, sphere);
  return n;
}

// A headless context with a recorder, the drawing helper locked on it, a
// perspective camera at the origin looking down -z (90 degrees, near 1,
// far 100) and load tables with two test materials.
class StaticMeshTest : public ::testing::Test {
 protected:
  // The order matters: the test material is registered before the type information is updated, and
  // the window is open before a context is built on it. A failed ASSERT here skips the test body,
  // but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(ForceLink::meshes && ForceLink::specialNodes);
    rvtest::registerTestMaterial();
    TypeInfo::update();
    ASSERT_TRUE(m_window.open()) << m_window.error();
    // The context gets the recorder's functions, so the tests can count and inspect the GL calls
    // it makes.
    m_context = std::make_unique<GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Graphics>(*m_context);
    m_graphics->lock();
    PerspectiveFrustum frustum;
    frustum.set(kPi / 2, 1, 1, 100);
    m_camera.set(frustum);
    m_graphics->setCamera(m_camera);
    m_scene.setActiveCamera(&m_camera);
    // The materials take positions 0 and 1, which makes 2 the first position a record may not
    // name.
    for (int i = 0; i < 2; ++i) m_tables.materials.add(new rvtest::TestMaterial());
    // Calls made during the set-up are dropped, so a test that counts calls without clearing first
    // starts from zero.
    m_recorder.clear();
  }
  // The static pointer is cleared while m_graphics still exists. The members are destroyed only
  // after TearDown, and the pointer would otherwise carry the address of a dead helper into the
  // next test.
  void TearDown() override { Graphics::m_activeGraphics = nullptr; }

  // Reads a record that must be accepted. A load error is reported as a test failure and leaves
  // the result null, so callers check the mesh before they use it.
  SharedPointer<MultiStreamStaticMesh> read(const std::string& record) {
    const std::string bytes = ByteWriter().le32(0xC041).raw(record).bytes;
    MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    ThrowingReads throwing(stream);
    SharedPointer<MultiStreamStaticMesh> mesh;
    try {
      // The cast is not checked at run time; it relies on the 0xC041 written in front of the
      // record selecting this mesh class.
      mesh = static_cast<MultiStreamStaticMesh*>(Mesh::create(stream, m_tables));
    } catch (const LoadError& error) {
      ADD_FAILURE() << std::string(error.what().data(), size_t(error.what().length()));
    }
    // The reader must consume the record to its last byte. A wrong size or a skipped field shows
    // up here even if the mesh looks right.
    EXPECT_EQ(stream.position(), s64(bytes.size()));
    return mesh;
  }

  // The message a refused record gives.
  std::string refusal(const std::string& record) {
    // The same prefix as in read(), but here an error is the wanted outcome. If the record is
    // accepted, the test fails and the empty string returned contains none of the expected
    // messages.
    const std::string bytes = ByteWriter().le32(0xC041).raw(record).bytes;
    MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    stream.setErrorHandler(&throwingErrorHandler);
    try {
      SharedPointer<Mesh> mesh(Mesh::create(stream, m_tables));
    } catch (const LoadError& error) {
      EXPECT_EQ(error.error().code(), SysError::CorruptData);
      return std::string(error.what().data(), size_t(error.what().length()));
    }
    ADD_FAILURE() << "accepted";
    return "";
  }

  SharedPointer<MultiStreamStaticMesh> mesh(const float* sphere, const GeometryRecord& g, u32 material = 0) {
    return read(rvtest::meshRecord(sphere, {rvtest::surfaceRecord(3, material, g)}));
  }

  // A node showing the mesh, entered into the scene.
  Transformable& show(Mesh& shown) {
    // The nodes are held by pointer because the scene and the returned reference need an address
    // that stays the same when the vector grows.
    m_nodes.push_back(std::make_unique<Transformable>());
    Transformable& n = *m_nodes.back();
    n.setRenderable(&shown);
    n.addTo(m_scene);
    return n;
  }

  // Turns the recorded glDrawElements calls into count and offset pairs, and checks on the way
  // that each draws triangles with 16-bit indices. The offset is in bytes, so a range starting at
  // index 90 appears as 180.
  std::vector<Draw> draws() const {
    std::vector<Draw> out;
    for (const rvtest::GlCall& call : m_recorder.callsNamed("drawElements")) {
      EXPECT_EQ(call.args[0], GL_TRIANGLES);
      EXPECT_EQ(call.args[2], GL_UNSIGNED_SHORT);
      out.emplace_back(int(call.args[1]), int(call.args[3]));
    }
    return out;
  }

  // Renders the scene once and answers the draws.
  std::vector<Draw> renderScene() {
    // The upload comes before the clear, so afterwards the recorder holds just the calls of this
    // render. The false keeps the geometry in main memory, unlike the true in the test of freed
    // geometry.
    m_scene.upload(*m_context, false);
    m_recorder.clear();
    m_scene.render(*m_graphics, {});
    return draws();
  }

  // Members are destroyed in reverse order, so this order is needed: the helper goes before the
  // context, and the context before the window, recorder and display it was built from. The nodes
  // come last and so go while the scene still exists.
  Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Display m_display{DisplayConfig{64, 64}};
  std::unique_ptr<GraphicsContext> m_context;
  std::unique_ptr<Graphics> m_graphics;
  PerspectiveCamera m_camera;
  Scene m_scene;
  Tables m_tables;
  std::vector<std::unique_ptr<Transformable>> m_nodes;
};

TEST_F(StaticMeshTest, RecordVariantsReadTheSamePositions) {
  // The same triangle stored for a big-endian platform (0 and 9), with its
  // positions once as three floats and once as halves, and for a
  // little-endian one (3).
  auto record = [](u8 platform, bool halves) {
    const bool big = platform == 0 || platform == 9;
    GeometryRecord g;
    ByteWriter data;
    const float p[9] = {1, 2, 3, -0.5f, 0.25f, 8, 4, 0, -2};
    // The same nine values as halves. For example 0xB800 has the sign set, exponent bits 14 (2 to
    // the -1) and no fraction, which is -0.5; 0x4200 is 2 times 1.5, which is 3.
    const u16 h[9] = {0x3C00, 0x4000, 0x4200, 0xB800, 0x3400, 0x4800, 0x4400, 0, 0xC000};
    for (int v = 0; v < 3; ++v) {
      // Halves are written low byte first even for the big-endian platforms, while the floats and
      // the texture coordinates follow the platform's order.
      for (int c = 0; c < 3; ++c) halves ? data.le16(h[3 * v + c]) : data.wF(p[3 * v + c], big);
      data.wF(0.5f * float(v), big).wF(1, big);  // texture coordinates (compact form 2)
    }
    g.streams = {{halves ? 14u : 20u,
                  {halves ? fullElement(0, 1, 0, 0xA88046) : compactElement(0, 0, 0),
                   compactElement(halves ? 6 : 12, 2, 0)},
                  data.bytes}};
    g.nodes = {{0, 3, 0}};
    // The indices run backwards so that the points read below show that they follow the index
    // list: the first one is vertex 2, (4, 0, -2).
    g.indices = {2, 1, 0};
    g.bigEndian = big;
    // The radius does not fit the triangle on purpose: getting 9 back shows that the stored sphere
    // is used, not one computed from the positions.
    const float sphere[4] = {1, 1, 1, 9};
    return rvtest::meshRecord(sphere, {rvtest::surfaceRecord(platform, 1, g)});
  };
  for (auto [platform, halves] : {std::pair<u8, bool>{0, false}, {9, true}, {3, false}, {3, true}, {0, true}}) {
    SCOPED_TRACE(std::to_string(platform) + (halves ? " halves" : " floats"));
    auto m = read(record(platform, halves));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->boundingSphere().radius, 9.0f);
    ASSERT_EQ(m->nSurfaces(), 1);
    EXPECT_EQ(m->surface(0)->material(), m_tables.materials[1].get());
    EXPECT_EQ(m->staticSurface(0).platform(), platform);
    DynamicArray<Point3_float> points;
    m->staticSurface(0).getGeometry(points);
    ASSERT_EQ(points.count(), 3);
    EXPECT_EQ(points[0], Point3_float(4, 0, -2));
    EXPECT_EQ(points[1], Point3_float(-0.5f, 0.25f, 8));
    EXPECT_EQ(points[2], Point3_float(1, 2, 3));
    Aabb_float box;
    m->calculateAabb(box);
    EXPECT_EQ(box.getMin(), Point3_float(-0.5f, 0, -2));
    EXPECT_EQ(box.getMax(), Point3_float(4, 2, 8));
    // The texture coordinates of vertex 1 are in host order.
    const StaticGeometryStream& st = m->staticSurface(0).geometry()->streams[0];
    // The bytes are copied as they lie in memory, so the values match only if the reader has
    // already swapped them. Vertex 1 starts one stride in, and its coordinates follow 6 bytes of
    // halves or 12 bytes of floats.
    float uv[2];
    std::memcpy(uv, st.data.items() + st.stride + (halves ? 6 : 12), 8);
    EXPECT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 1.0f);
  }
}

TEST_F(StaticMeshTest, RefusesStreamsNodeLinksAndMaterialsOutOfRange) {
  const GeometryRecord fine = geometry(3, {{0, 3, 0}});
  GeometryRecord threeStreams = fine;
  threeStreams.streams.assign(3, fine.streams[0]);
  // The root names node 7 as its second child in a tree of three nodes. Walking such a link would
  // read past the node list, so it has to be caught on loading.
  GeometryRecord badLink = geometry(3, {{0, 3, 7}, {0, 3, 0}, {0, 3, 0}});
  // The material cases take the first position past the two loaded ones and 0xFFFFFFFF, which
  // would be -1 if read as signed. The last case keeps the 16 bytes of the sphere and then claims
  // 1000 surfaces with no data behind them.
  struct Case {
    std::string record;
    const char* message;
  } const cases[] = {
      {rvtest::meshRecord(kInside, {rvtest::surfaceRecord(3, 0, threeStreams)}), "more than two vertex streams"},
      {rvtest::meshRecord(kInside, {rvtest::surfaceRecord(3, 0, badLink)}), "node link out of range"},
      {rvtest::meshRecord(kInside, {rvtest::surfaceRecord(3, 2, fine)}), "material position outside"},
      {rvtest::meshRecord(kInside, {rvtest::surfaceRecord(3, 0xFFFFFFFF, fine)}), "material position outside"},
      {ByteWriter().raw(rvtest::meshRecord(kInside, {})).bytes.substr(0, 16) + ByteWriter().le32(1000).bytes,
       "surface count"},
  };
  // Taken before the refusals: a refused record that kept its slot would lower the count.
  const s32 freeSlots = simpleMeshSurfaceRepository.freeCount();
  for (const Case& c : cases) EXPECT_NE(refusal(c.record).find(c.message), std::string::npos) << c.message;
  // The geometry made before a refusal went back with its slot.
  EXPECT_GE(simpleMeshSurfaceRepository.freeCount(), freeSlots);
}

TEST_F(StaticMeshTest, NodeWalkDrawsTheVisibleRangesMergingNeighbours) {
  struct Case {
    const char* name;
    // The mesh's own sphere is judged before the tree. If it is wholly inside the view, the tree
    // is not consulted.
    const float* meshSphere;
    std::vector<NodeRecord> nodes;
    u32 indices;
    std::vector<Draw> expected;
  };
  // Neighbouring visible ranges merge into one draw. With the middle leaf hidden, indices 0 to 29
  // and 60 to 89 remain, drawn at bytes 0 and 120. In the subtree case node 1 is wholly inside, so
  // its children's spheres no longer count; its range 0 to 59 joins 60 to 89 in one draw of 90. A
  // tree of a single node is drawn whatever that node's sphere says.
  const std::vector<Case> cases = {
      {"two adjacent leaves", kCrossing,
       {node(0, 60, 2, kCrossing), node(0, 30, 0, kInside), node(30, 30, 0, kInside)}, 60, {{60, 0}}},
      {"two leaves with a gap", kCrossing,
       {node(0, 120, 2, kCrossing), node(0, 30, 0, kInside), node(90, 30, 0, kInside)}, 120, {{30, 0}, {30, 180}}},
      {"a hidden leaf between two", kCrossing,
       {node(0, 90, 2, kCrossing), node(0, 30, 0, kInside), node(30, 60, 4, kCrossing), node(30, 30, 0, kBehind),
        node(60, 30, 0, kInside)},
       90,
       {{30, 0}, {30, 120}}},
      {"a subtree inside drawn whole, then its neighbour", kCrossing,
       {node(0, 90, 4, kCrossing), node(0, 60, 3, kInside), node(0, 30, 0, kBehind), node(30, 30, 0, kBehind),
        node(60, 30, 0, kInside)},
       90,
       {{90, 0}}},
      {"every leaf hidden", kCrossing,
       {node(0, 60, 2, kCrossing), node(0, 30, 0, kBehind), node(30, 30, 0, kBehind)}, 60, {}},
      {"a mesh inside the view draws its whole list", kInside,
       {node(0, 120, 2, kCrossing), node(0, 30, 0, kBehind), node(90, 30, 0, kInside)}, 120, {{120, 0}}},
      {"a single node draws the whole list", kCrossing, {node(0, 45, 0, kBehind)}, 45, {{45, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = mesh(c.meshSphere, geometry(c.indices, c.nodes));
    ASSERT_TRUE(m);
    Transformable& n = show(*m);
    EXPECT_EQ(renderScene(), c.expected);
    // The buffers are released while the node is still listed in the scene. Then the node leaves,
    // so the next case draws its own mesh alone.
    m_scene.removeFrom(*m_context);
    n.removeFrom(m_scene);
  }
}

TEST_F(StaticMeshTest, SurfacesWithThirtyTwoBitIndicesDrawNothing) {
  // Index format 2 stores 32-bit indices. The tree is the one that gives a draw of 60 in the walk
  // test, so the format alone accounts for the missing draw.
  auto m = mesh(kCrossing, geometry(60, {node(0, 60, 2, kCrossing), node(0, 30, 0, kInside), node(30, 30, 0, kInside)}, 2));
  ASSERT_TRUE(m);
  show(*m);
  EXPECT_TRUE(renderScene().empty());
  // Bound and set up all the same.
  const u32 indexBuffer = m_context->simpleMeshSurfaceNode(m->staticSurface(0).geometry()->slot).indexBuffer;
  EXPECT_EQ(m_recorder.count("bindBuffer", {GL_ELEMENT_ARRAY_BUFFER, double(indexBuffer)}), 1u);
  // Without culling the result must be the same, so the refusal to draw does not depend on the
  // node walk.
  m_scene.setCullingEnabled(false);
  EXPECT_TRUE(renderScene().empty());
}

TEST_F(StaticMeshTest, DirectDrawingCullsTheMeshAndWalksItsTree) {
  auto m = mesh(kCrossing, geometry(120, {node(0, 120, 2, kCrossing), node(0, 30, 0, kInside), node(90, 30, 0, kBehind)}));
  ASSERT_TRUE(m);
  // No scene is involved here, so the surface is uploaded by hand and has to be removed by hand at
  // the end.
  m->staticSurface(0).upload(*m_context, false);
  m_recorder.clear();
  m->render(*m_graphics, Matrix_float(), RenderFlags{});
  EXPECT_EQ(draws(), (std::vector<Draw>{{30, 0}}));
  // Moved behind the camera it draws nothing.
  m_recorder.clear();
  Matrix_float behind;
  // The centre moves from z -10 to 190. With radius 50 the sphere spans z 140 to 240, entirely
  // behind the camera, and the mesh is dropped before its tree matters.
  behind.loadTranslation({0, 0, 200});
  m->render(*m_graphics, behind, RenderFlags{});
  EXPECT_TRUE(draws().empty());
  m->staticSurface(0).removeFrom(*m_context);
}

TEST_F(StaticMeshTest, StreamsBindToThePassAttributesByUsage) {
  // Positions (3 floats), normals (compact 1), two texture sets (compact 2
  // and a full float4) and a colour (compact 5); the pass has no location
  // for the second texture set.
  GeometryRecord g = geometry(3, {{0, 3, 0}});
  // The vertex bytes are all zero because only the attribute set-up is checked. The strides are
  // the sums of the elements: 12 + 12 is 24, and 8 + 16 + 4 is 28.
  g.streams = {{24, {compactElement(0, 0, 0), compactElement(12, 1, 0)}, std::string(3 * 24, '\0')},
               {28, {compactElement(0, 2, 0), fullElement(8, 6, 1, 0x68804B), compactElement(24, 5, 0)},
                std::string(3 * 28, '\0')}};
  auto m = mesh(kInside, g);
  ASSERT_TRUE(m);
  m->staticSurface(0).upload(*m_context, false);
  PassParameters pass;
  // The locations are distinct and not in usage order, so binding by element order instead of by
  // usage would give wrong pointers.
  pass.attributes[PassParameters::kPos] = 3;
  pass.attributes[PassParameters::kNormal] = 5;
  pass.attributes[PassParameters::kColor] = 1;
  pass.attributes[PassParameters::kTex0] = 0;
  m_recorder.clear();
  float matrices[48] = {};
  m->staticSurface(0).render(*m_graphics, &pass, matrices, 1u << 16);
  std::vector<std::vector<double>> pointers;
  for (const rvtest::GlCall& call : m_recorder.callsNamed("vertexAttribPointer")) pointers.push_back(call.args);
  // Each row is location, component count, type, normalised flag, stride and offset. Offsets start
  // again at 0 in the second stream. The colour is four bytes scaled to 0..1, and the second
  // texture set adds no row.
  const std::vector<std::vector<double>> expected = {
      {3, 3, GL_FLOAT, 0, 24, 0}, {5, 3, GL_FLOAT, 0, 24, 12}, {0, 2, GL_FLOAT, 0, 28, 0}, {1, 4, GL_UNSIGNED_BYTE, 1, 28, 24}};
  EXPECT_EQ(pointers, expected);
  // One bit for each location given to the pass: 0, 1, 3 and 5. A location left enabled without a
  // pointer of its own would show as an extra bit.
  EXPECT_EQ(m_context->vertexAttribArrayMask(), (1u << 0) | (1u << 1) | (1u << 3) | (1u << 5));
  EXPECT_EQ(draws(), (std::vector<Draw>{{3, 0}}));
  m->staticSurface(0).removeFrom(*m_context);
}

TEST_F(StaticMeshTest, ClonesShareTheBuffersThroughTheSlotUseCount) {
  auto m = mesh(kInside, geometry(3, {{0, 3, 0}}));
  ASSERT_TRUE(m);
  SharedPointer<Mesh> copy(m->clone(false, false));
  auto& clone = static_cast<MultiStreamStaticMesh&>(*copy);
  // The clone refers to the very same geometry object, hence to the same slot. The counts below
  // rest on this.
  ASSERT_EQ(clone.staticSurface(0).geometry(), m->staticSurface(0).geometry());
  EXPECT_EQ(clone.surface(0)->material(), m->surface(0)->material());
  const s32 slot = m->staticSurface(0).geometry()->slot;

  m->staticSurface(0).upload(*m_context, false);
  clone.staticSurface(0).upload(*m_context, false);
  // The second upload finds the slot filled and only raises its use count. One genBuffers call
  // supplies both buffers.
  EXPECT_EQ(m_recorder.count("genBuffers"), 1u);
  EXPECT_EQ(m_recorder.count("bufferData"), 2u);  // indices, then the stream
  EXPECT_EQ(m_context->simpleMeshSurfaceNode(slot).useCount, 2);
  EXPECT_NE(m_context->simpleMeshSurfaceNode(slot).indexBuffer, 0u);

  m_recorder.clear();
  m->staticSurface(0).removeFrom(*m_context);
  // The first removal just lowers the count from 2 to 1, since the clone still draws from the
  // buffers. The second reaches 0 and deletes the index buffer and the stream buffer.
  EXPECT_EQ(m_recorder.count("deleteBuffers"), 0u);
  clone.staticSurface(0).removeFrom(*m_context);
  EXPECT_EQ(m_recorder.count("deleteBuffers"), 2u);
  EXPECT_EQ(m_context->simpleMeshSurfaceNode(slot).useCount, 0);
  EXPECT_EQ(m_context->simpleMeshSurfaceNode(slot).indexBuffer, 0u);

  // The slot goes back when the last surface using the geometry goes.
  const s32 freeBefore = simpleMeshSurfaceRepository.freeCount();
  m.reset();
  EXPECT_EQ(simpleMeshSurfaceRepository.freeCount(), freeBefore);
  copy.reset();
  EXPECT_EQ(simpleMeshSurfaceRepository.freeCount(), freeBefore + 1);

  // Cloning with materials gives each surface its own registered material.
  auto again = mesh(kInside, geometry(3, {{0, 3, 0}}));
  SharedPointer<Mesh> own(again->clone(true, false));
  Material* cloned = own->surface(0)->material();
  EXPECT_NE(cloned, again->surface(0)->material());
  EXPECT_GE(cloned->repositoryIndex, 0);
}

TEST_F(StaticMeshTest, FreedGeometryIsEmptyAndStillDraws) {
  auto m = mesh(kInside, geometry(6, {{0, 6, 0}}));
  ASSERT_TRUE(m);
  show(*m);
  // The true frees the main-memory copy once the buffers are filled. From here on the positions
  // exist only in the GL buffers.
  m_scene.upload(*m_context, true);
  DynamicArray<Point3_float> points;
  m->staticSurface(0).getGeometry(points);
  EXPECT_TRUE(points.isEmpty());
  Aabb_float box;
  m->calculateAabb(box);
  EXPECT_TRUE(box.isEmpty());
  EXPECT_EQ(m->surface(0)->sizeInMainMemory(), 0);
  const RenderableSurface* hit = nullptr;
  // The answer 2 means no hit, as it lies beyond the segment's range of 0 to 1. With its positions
  // in memory the triangle would be hit at z -10, at t 0.5.
  EXPECT_EQ(m->intersectSegmentMin(*m_nodes[0], {0.2f, 0.2f, 0}, {0, 0, -20}, hit), 2.0f);
  m_recorder.clear();
  m_scene.render(*m_graphics, {});
  EXPECT_EQ(draws(), (std::vector<Draw>{{6, 0}}));
}

TEST_F(StaticMeshTest, BoundsPickingAndComparison) {
  auto m = mesh(kCrossing, geometry(3, {{0, 3, 0}}));
  ASSERT_TRUE(m);
  Transformable& n = show(*m);
  Matrix_float placed;
  placed.loadTranslation({0, 0, 5});
  placed.m[0] = 2;  // x scaled by 2
  n.setMatrix(placed);
  BoundingSphere_float world;
  m->getBoundingSphere(n, world);
  // The centre moves with the matrix, from z -10 to -5. The radius grows by the largest axis
  // scale, 50 times 2, although only x is stretched, so the sphere still encloses the mesh.
  EXPECT_EQ(world.centre, Point3_float(0, 0, -5));
  EXPECT_EQ(world.radius, 100.0f);
  EXPECT_EQ(m->bound(n, m_camera), 3);

  // The triangle (0,0,-10) (1,0,-10) (0,1,-10) in model space, placed at
  // z -5 with x doubled: a segment down the z axis at x 0.4 hits at t 0.5.
  const RenderableSurface* hit = nullptr;
  EXPECT_NEAR(m->intersectSegmentMin(n, {0.4f, 0.1f, 0}, {0, 0, -10}, hit), 0.5f, 1e-5f);
  EXPECT_EQ(hit, m->surface(0));
  hit = nullptr;
  // World x 2.2 is model x 1.1, just past the corner at 1, so the segment misses. A miss leaves
  // the hit pointer as it was.
  EXPECT_EQ(m->intersectSegmentMin(n, {2.2f, 0.1f, 0}, {0, 0, -10}, hit), 2.0f);
  EXPECT_EQ(hit, nullptr);

  // Equal: another static mesh with as many surfaces, whatever its data.
  auto other = mesh(kInside, geometry(30, {{0, 30, 0}}), 1);
  auto twoSurfaces = read(rvtest::meshRecord(kInside, {rvtest::surfaceRecord(3, 0, geometry(3, {{0, 3, 0}})),
                                                        rvtest::surfaceRecord(3, 1, geometry(3, {{0, 3, 0}}))}));
  EXPECT_TRUE(m->equals(*other));
  EXPECT_FALSE(m->equals(*twoSurfaces));
  // Removing the first surface moves the second to position 0 together with its material. The
  // surface counts now agree, which is enough for the meshes to compare equal.
  twoSurfaces->removeSurface(0);
  EXPECT_EQ(twoSurfaces->nSurfaces(), 1);
  EXPECT_EQ(twoSurfaces->surface(0)->material(), m_tables.materials[1].get());
  EXPECT_TRUE(m->equals(*twoSurfaces));

  // A mesh without surfaces never enters a scene.
  auto empty = read(rvtest::meshRecord(kInside, {}));
  const s32 before = m_scene.renderables().count();
  show(*empty);
  EXPECT_EQ(m_scene.renderables().count(), before);
}

// --- Mesh nodes in model files.

// A mesh node subtree: the transformable record, the mesh position, the
// children (each followed by an empty state block), the end mark.
rvtest::Bytes meshNode(const char* name, u32 position, std::vector<rvtest::Bytes> children = {}) {
  rvtest::NodeFields fields;
  fields.name = name;
  rvtest::Bytes b;
  b.u32_(0x1002).raw(rvtest::transformableRecord(fields)).u32_(position);
  // A child's bytes already end with its own end mark, so the zero written after them is the state
  // block. The final zero closes this node.
  for (const rvtest::Bytes& child : children) b.raw(child).u32_(0);
  return b.u32_(0);
}

// Builds a whole model file around the given meshes: a header of zeros, the materials "floor" at
// position 0 and "wall" at 1, one mesh collection, then the node tree. Each mesh gets the same
// 0xC041 prefix as in read().
std::string meshModel(std::vector<std::string> meshes, const rvtest::Bytes& root) {
  rvtest::Bytes b;
  b.u32_(0x4D5652).u32_(1);
  for (int i = 0; i < 8; ++i) b.u32_(0);
  for (int i = 0; i < 10; ++i) b.f32_(0);
  b.u32_(2).raw(rvtest::testMaterialRecord(std::string("floor"), 0, 1)).raw(rvtest::testMaterialRecord(std::string("wall"), 0, 2));
  b.u32_(1).u32_(0xB001).u32_(u32(meshes.size()));
  for (const std::string& m : meshes) b.u32_(0xC041).raw(m);
  return b.raw(root).u32_(0).str();
}

// The handler throws at the first error, and the error comes back as a value. On success the
// default SysError is returned, whose code is None.
SysError load(Fp::Model& model, const std::string& bytes) {
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  try {
    model.loadWithHeader("m.rvm", stream, nullptr, nullptr);
  } catch (const LoadError& error) {
    return error.error();
  }
  return SysError();
}

TEST_F(StaticMeshTest, MeshNodesShareOrCloneTheirMeshes) {
  const std::string first = rvtest::meshRecord(kInside, {rvtest::surfaceRecord(3, 1, geometry(3, {{0, 3, 0}}))});
  const std::string second = rvtest::meshRecord(kInside, {});
  Fp::Model model;
  // Nodes a and b name mesh 0 and c names mesh 1. The model lists its spaces parent first, then
  // the children in file order, which the casts below rely on.
  ASSERT_EQ(load(model, meshModel({first, second}, meshNode("a", 0, {meshNode("b", 0), meshNode("c", 1)}))).code(),
            SysError::None);
  ASSERT_EQ(model.spaces().count(), 3);
  auto* a = static_cast<Transformable_Mesh*>(model.spaces()[0]);
  auto* b = static_cast<Transformable_Mesh*>(model.spaces()[1]);
  auto* c = static_cast<Transformable_Mesh*>(model.spaces()[2]);
  ASSERT_TRUE(a->isKindOf<Transformable_Mesh>());
  ASSERT_NE(a->mesh(), nullptr);
  EXPECT_EQ(a->mesh(), b->mesh());
  EXPECT_EQ(a->mesh()->referenceCount(), 2);  // the load's collection is gone
  EXPECT_NE(c->mesh(), nullptr);
  // The model lists the surface and its material.
  ASSERT_EQ(model.surfaces().count(), 1);
  EXPECT_EQ(model.surfaces()[0]->material(), model.findMaterialByName("wall"));
  // Collected again, the mesh collection holds each mesh once.
  {
    Tables collected;
    model.getModelMeta(collected);
    auto* collection = static_cast<ModelComponentCollection_Mesh*>(collected.findModelComponentByTypeId(0xB001));
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count(), 2);
  }

  // Entered into a scene: the node of the mesh without surfaces stays out.
  Scene scene;
  scene.add(model);
  s32 listed = 0;
  // The scene's list can contain null entries, so the occupied ones are counted instead of taking
  // the list's length.
  for (Space* s : scene.renderables()) listed += s != nullptr;
  EXPECT_EQ(listed, 2);
  scene.remove(model);

  for (unsigned flags : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(flags);
    Fp::Model copy;
    model.copyTo(copy, flags, false);
    auto* ca = static_cast<Transformable_Mesh*>(copy.spaces()[0]);
    auto* cb = static_cast<Transformable_Mesh*>(copy.spaces()[1]);
    ASSERT_TRUE(ca->isKindOf<Transformable_Mesh>());
    // The bit with value 2 gives each copied node a mesh of its own, so the sharing between a and
    // b is lost in the copy. Without it the copies point at the original mesh. Even a cloned mesh
    // keeps the original geometry, and materials are cloned only when all bits are set.
    if (flags & 2) {
      EXPECT_NE(ca->mesh(), a->mesh());
      EXPECT_NE(ca->mesh(), cb->mesh());
      auto& own = static_cast<MultiStreamStaticMesh&>(*ca->mesh());
      EXPECT_EQ(own.staticSurface(0).geometry(), static_cast<MultiStreamStaticMesh*>(a->mesh())->staticSurface(0).geometry());
      if (flags == 0xFFFFFFFFu) {
        EXPECT_NE(own.surface(0)->material(), a->mesh()->surface(0)->material());
      } else {
        EXPECT_EQ(own.surface(0)->material(), a->mesh()->surface(0)->material());
      }
    } else {
      EXPECT_EQ(ca->mesh(), a->mesh());
      EXPECT_EQ(cb->mesh(), a->mesh());
    }
  }
  // Destroying one sharing node keeps the mesh for the other.
  SharedPointer<Mesh> held(a->mesh());
  // Destroying the model releases the references of both nodes, which leaves the one in `held`.
  // The pointers a, b and c must not be used after this.
  model.destroy();
  EXPECT_EQ(held->referenceCount(), 1);
}

TEST_F(StaticMeshTest, MeshNodesRefusePositionsOutsideTheCollection) {
  const std::string first = rvtest::meshRecord(kInside, {rvtest::surfaceRecord(3, 0, geometry(3, {{0, 3, 0}}))});
  Fp::Model model;
  // With one mesh in the collection, position 1 is the first invalid one. The refused load must
  // also leave no nodes behind in the model.
  EXPECT_EQ(load(model, meshModel({first}, meshNode("a", 1))).code(), SysError::CorruptData);
  EXPECT_EQ(model.spaces().count(), 0);
  // Without a collection at all.
  rvtest::Bytes noCollection;
  noCollection.u32_(0x4D5652).u32_(1);
  // These 18 zero words stand for the 8 integers and 10 floats in meshModel(), as a float 0 has
  // the same bytes as an integer 0. The two zeros after them are the counts of materials and of
  // collections.
  for (int i = 0; i < 18; ++i) noCollection.u32_(0);
  noCollection.u32_(0).u32_(0).raw(meshNode("a", 0)).u32_(0);
  EXPECT_EQ(load(model, noCollection.str()).code(), SysError::CorruptData);
}

}  // namespace
