// Skinned meshes: record decoding (compact element formats, byte orders,
// half floats), CPU skinning and picking, the joint uniform block and
// attribute binding of a draw, and the records the reader refuses.
#include "MeshRecordRead.h"
#include "platform/HeadlessGlContext.h"
#include "rv/ErrorHandler.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Intersection.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Joint.h"
#include "rv/scene/Model.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/MultiStreamSkeletalMesh.h"
#include "rv/scene/Skeleton.h"
#include "support/Command.h"
#include "support/GlCallRecorder.h"
#include "support/MaterialDoubles.h"
#include "support/StaticMeshBytes.h"
#include "support/TestMatrices.h"
#include "lib/StaticMeshWriter.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using namespace Rv;
using namespace Rv::Fp;
using rvtest::ByteWriter;
using rvtest::compactElement;
using rvtest::fullElement;
using rvtest::StreamRecord;
using rvtest::translation;

namespace {

using Tables = tModelMeta<Tc>;

struct SkinnedGeometry {
  u8 indexFormat = 1;
  std::vector<StreamRecord> streams;
  std::vector<u32> indices;
  bool bigEndian = false;

  std::string bytes() const {
    ByteWriter w;
    w.u8_(indexFormat).be32(u32(streams.size()));
    for (const StreamRecord& s : streams) {
      w.be32(s.stride).be32(u32(s.elements.size()));
      for (const std::string& e : s.elements) w.raw(e);
      w.be32(u32(s.data.size()));
    }
    if (indexFormat == 1 || indexFormat == 2) {
      w.be32(u32(indices.size()));
      for (u32 i : indices) indexFormat == 1 ? w.w16(i, bigEndian) : w.w32(i, bigEndian);
    }
    for (const StreamRecord& s : streams) w.raw(s.data);
    return w.bytes;
  }
};

std::string surface(u8 platform, u32 material, u32 skeleton, const SkinnedGeometry& g) {
  return ByteWriter().le32(0).u8_(platform).zeros(3 + 16).le32(material).le32(skeleton).raw(g.bytes()).bytes;
}

std::string meshRecord(u32 referenceJoint, const std::vector<std::string>& surfaces) {
  ByteWriter w;
  w.zeros(12).le32(referenceJoint);
  for (float f : {0.0f, 0.0f, 0.0f, 1.0f}) w.leF(f);
  w.le32(u32(surfaces.size()));
  for (const std::string& s : surfaces) w.raw(s);
  return w.bytes;
}

// One vertex layout: position (three floats), weights (four floats) and
// joint indices of a type; vertices given as position, weights, indices.
struct Vertex {
  float p[3];
  float w[4];
  u8 j[4];
};

SkinnedGeometry skinned(const std::vector<Vertex>& vertices, std::vector<u32> indices, u32 indexType = 8,
                        bool bigEndian = false) {
  SkinnedGeometry g;
  g.bigEndian = bigEndian;
  ByteWriter data;
  for (const Vertex& v : vertices) {
    for (float f : v.p) data.wF(f, bigEndian);
    for (float f : v.w) data.wF(f, bigEndian);
    for (u8 b : v.j) data.u8_(b);
  }
  g.streams = {{32, {compactElement(0, 0, 0), compactElement(12, 7, 0), compactElement(28, indexType, 0)}, data.bytes}};
  g.indices = std::move(indices);
  return g;
}

// Captures the last joint block sent.
std::vector<float> lastUniform;
void GL_APIENTRY captureUniform4fv(GLint, GLsizei count, const GLfloat* v) { lastUniform.assign(v, v + 4 * count); }

class SkinnedMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceLink::skeletalMeshes && ForceLink::skeletons);
    rvtest::registerTestMaterial();
    TypeInfo::update();
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_functions = m_recorder.functions();
    m_functions.uniform4fv = &captureUniform4fv;
    m_context = std::make_unique<GraphicsContext>(m_display, m_window, m_functions);
    m_graphics = std::make_unique<Graphics>(*m_context);
    m_graphics->lock();
    m_tables.materials.add(new rvtest::TestMaterial());
    // Three joints: identity, +10 x, +20 y.
    m_skeleton = new Skeleton();
    m_skeleton->setNJoints(3);
    m_skeleton->localJoint(1).matrix = translation(10, 0, 0);
    m_skeleton->localJoint(2).matrix = translation(0, 20, 0);
    static_cast<ModelComponentCollection_Skeleton&>(m_tables.addModelComponent(0xB100)).add(*m_skeleton);
    m_recorder.clear();
  }
  void TearDown() override { Graphics::m_activeGraphics = nullptr; }

  // Reads the record and resolves its skeletons; the message of a refusal
  // goes to `refused`.
  SharedPointer<MultiStreamSkeletalMesh> read(const std::string& record, std::string* refused = nullptr) {
    return rvtest::readMeshRecord<MultiStreamSkeletalMesh>(ByteWriter().le32(0xC052).raw(record).bytes, m_tables,
                                                           refused);
  }

  Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  GlFunctions m_functions;
  Display m_display{DisplayConfig{64, 64}};
  std::unique_ptr<GraphicsContext> m_context;
  std::unique_ptr<Graphics> m_graphics;
  Tables m_tables;
  SharedPointer<Skeleton> m_skeleton;
};

TEST_F(SkinnedMeshTest, CompactFormatsAndByteOrders) {
  struct Case {
    u8 format;
    u8 usage;
    u32 type;
  };
  for (const Case& c : std::vector<Case>{{7, kUsageJointWeights, kFloat4},
                                         {8, kUsageJointIndices, kSkinIndices4},
                                         {9, kUsageJointIndices, kSkinIndices},
                                         {1, kUsageNormal, kFloat3},
                                         {0, kUsagePosition, kFloat3},
                                         {10, kUsagePosition, kFloat3},
                                         {200, kUsagePosition, kFloat3}}) {
    const CompactVertexElement e = skinnedCompactVertexElement(c.format);
    EXPECT_EQ(e.usage, c.usage) << int(c.format);
    EXPECT_EQ(e.type, c.type) << int(c.format);
  }
  // Static meshes keep their own table.
  EXPECT_EQ(compactVertexElement(7).usage, kUsagePosition);

  const std::vector<Vertex> one = {{{1.5f, -2, 3}, {1, 0, 0, 0}, {0, 0, 0, 0}}};
  struct Order {
    u8 platform;
    bool bigEndian;
  };
  for (const Order& o : std::vector<Order>{{3, false}, {0, true}, {9, true}, {1, true}}) {
    auto mesh = read(meshRecord(0, {surface(o.platform, 0, 0, skinned(one, {0, 0, 0}, 8, o.bigEndian))}));
    ASSERT_TRUE(mesh) << int(o.platform);
    DynamicArray<Point3_float> points;
    mesh->skinnedSurface(0).getDeformedGeometry(points);
    ASSERT_EQ(points.count(), 3) << int(o.platform);
    EXPECT_EQ(points[0].x, 1.5f) << int(o.platform);
    EXPECT_EQ(points[0].y, -2.0f);
    EXPECT_EQ(points[0].z, 3.0f);
  }

  // Half-float positions (1.0, -2.0, 0.5 as 16-bit floats) are used as
  // stored, in any byte order.
  SkinnedGeometry g;
  ByteWriter data;
  data.le16(0x3C00).le16(0xC000).le16(0x3800).le16(0);
  data.leF(1).leF(0).leF(0).leF(0).u8_(0).u8_(0).u8_(0).u8_(0);
  g.streams = {{28, {fullElement(0, 1, 0, kFloat3_16), compactElement(8, 7, 0), compactElement(24, 8, 0)}, data.bytes}};
  g.indices = {0, 0, 0};
  auto half = read(meshRecord(0, {surface(3, 0, 0, g)}));
  ASSERT_TRUE(half);
  DynamicArray<Point3_float> points;
  half->skinnedSurface(0).getDeformedGeometry(points);
  ASSERT_EQ(points.count(), 3);
  EXPECT_EQ(points[0].x, 1.0f);
  EXPECT_EQ(points[0].y, -2.0f);
  EXPECT_EQ(points[0].z, 0.5f);
}

TEST_F(SkinnedMeshTest, CpuSkinningPairsWeightsWithTheIndexOrderOfItsType) {
  const std::vector<Vertex> v = {{{1, 1, 1}, {0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}};
  DynamicArray<Point3_float> points;
  read(meshRecord(0, {surface(3, 0, 0, skinned(v, {0, 0, 0}, 8))}))->skinnedSurface(0).getDeformedGeometry(points);
  ASSERT_EQ(points.count(), 3);
  // The mean of joints 1 (+10 x) and 2 (+20 y).
  EXPECT_FLOAT_EQ(points[0].x, 6.0f);
  EXPECT_FLOAT_EQ(points[0].y, 11.0f);
  EXPECT_FLOAT_EQ(points[0].z, 1.0f);
  points.removeAll();
  read(meshRecord(0, {surface(3, 0, 0, skinned(v, {0, 0, 0}, 9))}))->skinnedSurface(0).getDeformedGeometry(points);
  ASSERT_EQ(points.count(), 3);
  // Reversed pairing: both weights go to byte 3 and 2, joint 0.
  EXPECT_FLOAT_EQ(points[0].x, 1.0f);
  EXPECT_FLOAT_EQ(points[0].y, 1.0f);

  // 32-bit indices are read as such.
  SkinnedGeometry wide = skinned(v, {0, 0, 0}, 8);
  wide.indexFormat = 2;
  points.removeAll();
  read(meshRecord(0, {surface(3, 0, 0, wide)}))->skinnedSurface(0).getDeformedGeometry(points);
  EXPECT_EQ(points.count(), 3);
}

TEST_F(SkinnedMeshTest, PicksTheSkinnedTriangles) {
  // A triangle in the z = 0 plane bound to joint 1 (+10 x).
  const std::vector<Vertex> v = {{{0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}},
                                 {{1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}},
                                 {{0, 1, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};
  auto mesh = read(meshRecord(0, {surface(3, 0, 0, skinned(v, {0, 1, 2}, 8))}));
  ASSERT_TRUE(mesh);
  Transformable node;
  const RenderableSurface* hit = nullptr;
  // Through the bind-pose triangle: no hit; through the skinned one at a
  // quarter of the segment.
  EXPECT_EQ(mesh->intersectSegmentMin(node, {0.2f, 0.2f, 1}, {0, 0, -2}, hit), kNoIntersection);
  EXPECT_EQ(hit, nullptr);
  const float expected = intersectSegmentVsTriangle({10.2f, 0.2f, 1}, {0, 0, -4}, {10, 0, 0}, {11, 0, 0}, {10, 1, 0}, 1e-6f);
  EXPECT_NEAR(mesh->intersectSegmentMin(node, {10.2f, 0.2f, 1}, {0, 0, -4}, hit), 0.25f, 1e-6f);
  EXPECT_NEAR(expected, 0.25f, 1e-6f);
  EXPECT_EQ(hit, mesh->surface(0));

  // Without indices nothing is picked and the hit stays.
  SkinnedGeometry none = skinned(v, {}, 8);
  none.indexFormat = 0;
  auto unindexed = read(meshRecord(0, {surface(3, 0, 0, none)}));
  ASSERT_TRUE(unindexed);
  hit = mesh->surface(0);
  EXPECT_EQ(unindexed->intersectSegmentMin(node, {10.2f, 0.2f, 1}, {0, 0, -4}, hit), kNoIntersection);
  EXPECT_EQ(hit, mesh->surface(0));

  // Bounds follow the reference joint.
  auto placed = read(meshRecord(2, {surface(3, 0, 0, skinned(v, {0, 1, 2}, 8))}));
  BoundingSphere_float sphere;
  placed->getBoundingSphere(node, sphere);
  EXPECT_EQ(sphere.centre.y, 20.0f);
  EXPECT_EQ(sphere.radius, 1.0f);
  Matrix_float model;
  EXPECT_EQ(placed->getModelMatrix(node, model), 0);
}

TEST_F(SkinnedMeshTest, DrawSendsThreeRowsPerJointAndBindsTheSkinAttributes) {
  const std::vector<Vertex> v = {{{0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};
  auto mesh = read(meshRecord(0, {surface(3, 0, 0, skinned(v, {0, 0, 0}, 8))}));
  ASSERT_TRUE(mesh);
  MultiStreamSkeletalMeshSurface& s = mesh->skinnedSurface(0);
  s.upload(*m_context, true);
  // The data stay for picking.
  EXPECT_GT(s.geometry()->streams[0].data.count(), 0);
  m_skeleton->localJoint(2).matrix.m[1] = 0.5f;  // a shear, to tell rows from columns
  m_skeleton->markStale();
  PassParameters pass;
  pass.attributes[PassParameters::kPos] = 0;
  pass.attributes[PassParameters::kJointWeights] = 1;
  pass.attributes[PassParameters::kJointIndices] = 2;
  pass.uniforms[PassParameters::kJointMatrices] = 7;
  float matrices[48] = {};
  lastUniform.clear();
  m_recorder.clear();
  s.render(*m_graphics, &pass, matrices, 0);
  ASSERT_EQ(lastUniform.size(), 3u * 3u * 4u);
  const DynamicArray<Matrix_float>& vertex = m_skeleton->vertexMatrices();
  for (int j = 0; j < 3; ++j)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(lastUniform[size_t(12 * j + 4 * r + c)], vertex[j].m[4 * c + r]) << j << r << c;
  EXPECT_EQ(lastUniform[12 + 4 * 0 + 3], 10.0f);  // joint 1, first row: x translation
  EXPECT_EQ(lastUniform[24 + 4 * 1 + 0], 0.5f);   // joint 2, second row: the shear
  std::vector<std::vector<double>> pointers;
  for (const rvtest::GlCall& call : m_recorder.callsNamed("vertexAttribPointer")) pointers.push_back(call.args);
  const std::vector<std::vector<double>> expected = {
      {0, 3, GL_FLOAT, 0, 32, 0}, {1, 4, GL_FLOAT, 0, 32, 12}, {2, 4, GL_UNSIGNED_BYTE, 0, 32, 28}};
  EXPECT_EQ(pointers, expected);
  EXPECT_EQ(m_recorder.count("drawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_SHORT}), 1u);

  // All streams disabled: nothing bound, nothing drawn.
  s.setStreamEnabled(0, false);
  m_recorder.clear();
  lastUniform.clear();
  s.render(*m_graphics, &pass, matrices, 0);
  EXPECT_TRUE(m_recorder.calls().empty());
  EXPECT_TRUE(lastUniform.empty());
  s.removeFrom(*m_context);
}

TEST_F(SkinnedMeshTest, RefusesWhatTheRecordCannotBack) {
  const std::vector<Vertex> v = {{{0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};
  const std::vector<Vertex> far = {{{0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}}};
  SkinnedGeometry three = skinned(v, {0, 0, 0});
  three.streams.push_back(three.streams[0]);
  three.streams.push_back(three.streams[0]);
  SkinnedGeometry oddType = skinned(v, {0, 0, 0});
  oddType.streams[0].elements[2] = fullElement(28, 3, 0, 0x443033);
  struct Case {
    const char* what;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"skeleton position", meshRecord(0, {surface(3, 0, 1, skinned(v, {0, 0, 0}))})},
      {"material position", meshRecord(0, {surface(3, 1, 0, skinned(v, {0, 0, 0}))})},
      {"joint index", meshRecord(0, {surface(3, 0, 0, skinned(far, {0, 0, 0}))})},
      {"reference joint", meshRecord(3, {surface(3, 0, 0, skinned(v, {0, 0, 0}))})},
      {"three streams", meshRecord(0, {surface(3, 0, 0, three)})},
      {"joint index type", meshRecord(0, {surface(3, 0, 0, oddType)})},
      {"vertex index", meshRecord(0, {surface(3, 0, 0, skinned(v, {0, 0, 1}))})},
      {"surface count", ByteWriter().zeros(12).le32(0).zeros(16).le32(1000).bytes},
  };
  for (const Case& c : cases) {
    std::string refused;
    EXPECT_FALSE(read(c.record, &refused)) << c.what;
    EXPECT_FALSE(refused.empty()) << c.what;
  }
}

}  // namespace

namespace {

// The model fuzz seed with a skeleton, joints and a skinned mesh loads and
// picks on the posed triangle (the hand joint at x 10 + 2, the vertices
// shared half and half between the root and the hand).
TEST_F(SkinnedMeshTest, FuzzSeedModelLoadsAndPicks) {
  const std::string bytes = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/fuzz/corpus/model/skinned.rvm");
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  Fp::Model model;
  try {
    model.loadWithHeader("skinned.rvm", stream, nullptr, nullptr);
  } catch (const LoadError& error) {
    FAIL() << std::string(error.what().data(), size_t(error.what().length()));
  }
  Space* node = model.findSpaceByName("skin");
  ASSERT_TRUE(node && node->renderable());
  auto& mesh = static_cast<MultiStreamSkeletalMesh&>(*node->renderable());
  ASSERT_TRUE(mesh.isKindOf<MultiStreamSkeletalMesh>());
  ASSERT_NE(mesh.skinnedSurface(0).skeleton(), nullptr);
  EXPECT_EQ(mesh.skinnedSurface(0).skeleton(), static_cast<Joint*>(model.findSpaceByName("hand"))->skeleton());
  // Picking straight down through the centre of the skinned triangle.
  DynamicArray<Point3_float> points;
  mesh.skinnedSurface(0).getDeformedGeometry(points);
  ASSERT_EQ(points.count(), 3);
  const RenderableSurface* hit = nullptr;
  const Point3_float centre((points[0].x + points[1].x + points[2].x) / 3, (points[0].y + points[1].y + points[2].y) / 3,
                            1.0f);
  EXPECT_LT(mesh.intersectSegmentMin(*node, centre, {0, 0, -2}, hit), kNoIntersection);
  EXPECT_EQ(hit, mesh.surface(0));
}

}  // namespace

namespace {

// A platform-0 (swapped) skinned mesh whose skeleton no joint node holds:
// its surface keeps the skeleton alive after the load, and the skeleton is
// not listed among the model's animatables.
TEST_F(SkinnedMeshTest, SurfacesKeepASkeletonWithoutJointNodes) {
  const std::string bytes = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/fuzz/corpus/model/skinned_swapped.rvm");
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  Fp::Model model;
  try {
    model.loadWithHeader("skinned_swapped.rvm", stream, nullptr, nullptr);
  } catch (const LoadError& error) {
    FAIL() << std::string(error.what().data(), size_t(error.what().length()));
  }
  Space* node = model.findSpaceByName("skin");
  ASSERT_TRUE(node && node->renderable());
  auto& mesh = static_cast<MultiStreamSkeletalMesh&>(*node->renderable());
  Skeleton* skeleton = mesh.skinnedSurface(0).skeleton();
  ASSERT_NE(skeleton, nullptr);
  for (Animatable* a : model.animatables()) EXPECT_NE(a, skeleton);
  DynamicArray<Point3_float> points;
  mesh.skinnedSurface(0).getDeformedGeometry(points);
  ASSERT_EQ(points.count(), 3);
  // Vertex 1: (1, 0, 0), reversed pairing: both weights on byte 3 and 2,
  // joint 1 and joint 0: half of (1 - 1, 0) and half of (1 + 2, -2).
  EXPECT_FLOAT_EQ(points[1].x, 1.5f);
  EXPECT_FLOAT_EQ(points[1].y, -1.0f);
}

}  // namespace

namespace {

// A device whose vertex shaders take the 128 uniform vectors the standard
// guarantees: three per joint after the skinned effect's others leave 40
// joints. Skeletons beyond that are refused while such a context lives,
// and a draw never sends more rows than the context holds.
class SkinnedMeshOnASmallDevice : public SkinnedMeshTest {
 protected:
  void SetUp() override {
    m_recorder.setMaxVertexUniformVectors(128);
    SkinnedMeshTest::SetUp();
  }

  // Loads a skeleton record of n joints; the refusal's message or "".
  std::string loadSkeleton(u32 n) {
    ByteWriter w;
    w.le32(n);
    for (u32 i = 0; i < 2 * n; ++i) {
      for (int e = 0; e < 16; ++e) w.be32(std::bit_cast<u32>(e % 5 == 0 ? 1.0f : 0.0f));
      if (i >= n) w.le32(0);
    }
    MemoryInputStream stream(w.bytes.data(), s32(w.bytes.size()));
    stream.setErrorHandler(&throwingErrorHandler);
    Skeleton skeleton;
    try {
      skeleton.load(stream, m_tables);
    } catch (const LoadError& error) {
      return std::string(error.what().data(), size_t(error.what().length()));
    }
    EXPECT_EQ(skeleton.nJoints(), s32(n));
    return "";
  }
};

TEST_F(SkinnedMeshOnASmallDevice, SkeletonsBeyondItsVertexUniformsAreRefusedAndDrawsStayWithinThem) {
  EXPECT_EQ(m_context->maxVertexUniformVectors(), 128);
  EXPECT_EQ(GraphicsContext::smallestVertexUniformVectors(), 128);
  EXPECT_EQ(Skeleton::jointCapacity(), 40);
  EXPECT_EQ(Skeleton::jointCapacity(0), Skeleton::kMaxJoints);
  EXPECT_EQ(Skeleton::jointCapacity(4096), Skeleton::kMaxJoints);
  EXPECT_EQ(loadSkeleton(40), "");
  EXPECT_NE(loadSkeleton(41).find("vertex uniforms"), std::string::npos);

  // A skeleton grown after its mesh loaded still draws 40 joints only.
  const std::vector<Vertex> v = {{{0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};
  auto mesh = read(meshRecord(0, {surface(3, 0, 0, skinned(v, {0, 0, 0}, 8))}));
  ASSERT_TRUE(mesh);
  MultiStreamSkeletalMeshSurface& s = mesh->skinnedSurface(0);
  s.upload(*m_context, true);
  m_skeleton->setNJoints(50);
  PassParameters pass;
  pass.attributes[PassParameters::kPos] = 0;
  pass.uniforms[PassParameters::kJointMatrices] = 7;
  float matrices[48] = {};
  lastUniform.clear();
  s.render(*m_graphics, &pass, matrices, 0);
  EXPECT_EQ(lastUniform.size(), 40u * 12u);
  s.removeFrom(*m_context);

  // Once the context is gone its limit no longer holds.
  m_graphics.reset();
  Graphics::m_activeGraphics = nullptr;
  m_context.reset();
  EXPECT_EQ(GraphicsContext::smallestVertexUniformVectors(), 0);
  EXPECT_EQ(loadSkeleton(41), "");
  EXPECT_NE(loadSkeleton(78).find("(77)"), std::string::npos);
}

}  // namespace

namespace {

// Half-float positions against numpy's float16: the codes the tools write
// for a spread of values (rounding, the largest half, subnormals, values
// that overflow or vanish, negative zero) are numpy's, and the reader gives
// back numpy's value of each finite code, for a record of either byte
// order.
TEST_F(SkinnedMeshTest, HalfFloatPositionsMatchNumpy) {
  const std::vector<float> values = {0.1f,     -3.14159f, 65504.0f, 70000.0f, 6.1e-5f, 3.0e-6f,
                                     -1.0e-8f, 2049.0f,   0.33325f, -0.0f,    1.0f,    -655.36f};
  std::ostringstream program;
  program << "import numpy as np, warnings\nwarnings.simplefilter('ignore')\nfor v in [";
  for (float v : values) program << "float.fromhex('" << std::hexfloat << v << "'),";
  program << "]:\n"
             "    h = np.float16(np.float32(v))\n"
             "    print(int(h.view(np.uint16)), repr(float(h)))\n";
  std::istringstream reference(rvtest::runSystemPython(program.str()));
  std::vector<u16> codes;
  std::vector<float> decoded;
  for (float v : values) {
    unsigned code = 0;
    std::string text;
    reference >> code >> text;
    ASSERT_TRUE(bool(reference));
    EXPECT_EQ(RvTools::floatToHalf(v), code) << v;
    // Skinning multiplies by zeros too: an infinite position would read
    // back as NaN, so those codes are checked by the writer only.
    const bool infinite = text == "inf" || text == "-inf";
    codes.push_back(infinite ? u16(0) : u16(code));
    decoded.push_back(infinite ? 0.0f : std::stof(text));
  }
  ASSERT_EQ(codes.size() % 3, 0u);
  for (u8 platform : {u8(3), u8(0)}) {
    SkinnedGeometry g;
    ByteWriter data;
    for (size_t v = 0; v < codes.size(); v += 3) {
      data.le16(codes[v]).le16(codes[v + 1]).le16(codes[v + 2]).le16(0);
      data.wF(1, platform == 0).wF(0, platform == 0).wF(0, platform == 0).wF(0, platform == 0);
      data.u8_(0).u8_(0).u8_(0).u8_(0);
    }
    g.bigEndian = platform == 0;
    g.streams = {{28, {fullElement(0, 1, 0, kFloat3_16), compactElement(8, 7, 0), compactElement(24, 8, 0)}, data.bytes}};
    for (u32 i = 0; i < codes.size() / 3; ++i) g.indices.push_back(i);
    auto mesh = read(meshRecord(0, {surface(platform, 0, 0, g)}));
    ASSERT_TRUE(mesh);
    DynamicArray<Point3_float> points;
    mesh->skinnedSurface(0).getDeformedGeometry(points);
    ASSERT_EQ(size_t(points.count()), codes.size() / 3);
    for (size_t i = 0; i < codes.size(); ++i) {
      const Point3_float& p = points[s32(i / 3)];
      const float got = i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : p.z;
      EXPECT_EQ(got, decoded[i]) << "value " << values[i] << ", platform " << int(platform);
    }
  }
}

}  // namespace
