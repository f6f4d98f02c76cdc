// General meshes and their surface modifiers: record decoding, equality,
// picking against a numpy segment-triangle reference, morphing, skinning
// against a numpy linear-blend reference, welding, remapping and cloning,
// and the records the reader refuses.
#include "MeshRecordRead.h"
#include "rv/ErrorHandler.h"
#include "rv/Intersection.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/GeneralMesh.h"
#include "rv/scene/MeshSurfaceModifier.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Skeleton.h"
#include "rv/scene/Transformable.h"
#include "rv/TypeIds.h"
#include "support/ByteWriter.h"
#include "support/Command.h"
#include "support/MaterialDoubles.h"
#include "support/TestMatrices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::ByteWriter;
using rvtest::rotationX;
using rvtest::rotationZ;
using rvtest::translation;

namespace {

using Tables = tModelMeta<Tc>;
using V3 = std::array<float, 3>;

// Builds mesh records byte by byte from small editable descriptions, reads them through the
// fixture and checks the resulting meshes. A SurfaceSpec collects the surface's arrays plus
// ready-made modifier records, meshRecord() joins surfaces into one record, and read() decodes it
// and resolves material and skeleton positions against the fixture's tables. Skeletons therefore
// have to be added before a skin record that names them is read. For picking and skinning the same
// inputs are also printed into a Python script, whose output is the expected result.
struct MorphTarget {
  float weight = 0;
  std::vector<V3> positionDeltas, normalDeltas;
};

// Layout: type id, target count, then for each target its weight, one vertex count, the position
// deltas and the normal deltas. One target with one vertex takes 4 + 4 + 4 + 4 + 12 + 12 = 40
// bytes.
std::string morphRecord(const std::vector<MorphTarget>& targets) {
  ByteWriter w;
  w.le32(0x9001).le32(u32(targets.size()));
  for (const MorphTarget& t : targets) {
    // This one count covers both delta lists, so a target needs as many normal deltas as position
    // deltas; otherwise the words after it are read out of place.
    w.leF(t.weight).le32(u32(t.positionDeltas.size()));
    for (const V3& d : t.positionDeltas)
      for (float f : d) w.leF(f);
    for (const V3& d : t.normalDeltas)
      for (float f : d) w.leF(f);
  }
  return w.bytes;
}

// The joint is an index into the skin's skeleton. It is signed here but written as an unsigned
// word, so -1 would become 0xFFFFFFFF.
struct Influence {
  float weight;
  s32 joint;
};

// Influences grouped per vertex, written with their start positions.
std::string skinRecord(u32 skeleton, const std::vector<std::vector<Influence>>& perVertex) {
  // The start positions come last in the record but are found while counting, so they collect in a
  // writer of their own.
  ByteWriter w, starts;
  u32 total = 0;
  for (size_t v = 0; v < perVertex.size(); ++v) {
    // The first vertex starts at 0, which the record leaves out. Vertices with 2, 0 and 1
    // influences write the starts 2 and 2 and a total of 3; equal neighbours mark a vertex without
    // influences.
    if (v > 0) starts.le32(total);
    total += u32(perVertex[v].size());
  }
  w.le32(0x9002).le32(skeleton).le32(total);
  for (const auto& list : perVertex)
    for (const Influence& i : list) w.leF(i.weight).le32(u32(i.joint));
  w.le32(u32(perVertex.size()));
  // Without influences the record ends at the vertex count, even when that count is not 0.
  if (total > 0) w.raw(starts.bytes);
  return w.bytes;
}

// The defaults describe an indexed surface with material 0 and everything else empty. Tests copy a
// spec and change single members. texCoordSets has to equal the number of sets packed into
// texCoordBytes, since bytes() writes both as they stand.
struct SurfaceSpec {
  u32 material = 0;
  bool indexed = true;
  std::vector<V3> positions, normals;
  u32 texCoordSets = 0;
  std::string texCoordBytes;  // the sets after their count
  std::vector<std::array<float, 4>> colours;
  std::vector<std::array<u32, 3>> triangles;
  std::vector<std::string> modifiers;  // each with its type id

  std::string bytes() const {
    ByteWriter w;
    // The field order is the record format. The material word and the one-byte indexed flag put
    // the position count 5 bytes into the surface, an offset the corrupt-record test relies on.
    w.le32(material).u8_(indexed ? 1 : 0).le32(u32(positions.size()));
    for (const V3& p : positions)
      for (float f : p) w.leF(f);
    // Normals and colours carry their own counts, so a surface may leave them out or hold fewer of
    // them than positions.
    w.le32(u32(normals.size()));
    for (const V3& n : normals)
      for (float f : n) w.leF(f);
    w.le32(texCoordSets).raw(texCoordBytes).le32(u32(colours.size()));
    for (const auto& c : colours)
      for (float f : c) w.leF(f);
    // Triangles are written whatever the indexed flag says, which lets a test give an unindexed
    // surface a list that must be ignored.
    w.le32(u32(triangles.size()));
    for (const auto& t : triangles)
      for (u32 i : t) w.le32(i);
    w.le32(u32(modifiers.size()));
    // Each entry starts with its own type id; four zero bytes stand for an empty modifier slot.
    for (const std::string& m : modifiers) w.raw(m);
    return w.bytes;
  }
};

// The id and the four floats take 4 + 16 = 20 bytes, so the surface count lies at byte 20 and the
// first surface's material at byte 24.
std::string meshRecord(const std::vector<SurfaceSpec>& surfaces) {
  ByteWriter w;
  w.le32(0xC001);
  for (float f : {0.0f, 0.0f, 0.0f, 10.0f}) w.leF(f);
  w.le32(u32(surfaces.size()));
  for (const SurfaceSpec& s : surfaces) w.raw(s.bytes());
  return w.bytes;
}

// A quad of two triangles in the plane z = 0, normals along +z.
SurfaceSpec quad() {
  SurfaceSpec s;
  s.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  s.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  // Both triangles share the diagonal from 0 to 2 and run counter-clockwise seen from +z, in
  // agreement with the normals.
  s.triangles = {{0, 1, 2}, {0, 2, 3}};
  return s;
}

std::string pyMatrix(const Matrix_float& m) {
  // The storage read row by row is the matrix of the row-vector form.
  std::ostringstream s;
  // Nine significant digits are enough to bring a float back exactly, so Python starts from the
  // same values as the mesh.
  s.precision(9);
  s << "np.array([";
  for (int i = 0; i < 16; ++i) s << (i ? "," : "") << m.m[i];
  s << "],dtype=np.float64).reshape(4,4)";
  return s.str();
}

// Parsing stops at the first text that is not a number. Callers check the count, so a script that
// printed too little fails there before the values are indexed.
std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<double>(in), std::istream_iterator<double>()};
}

// googletest creates a new fixture for each test, so the tables start with two materials and no
// skeletons, and skeleton positions count from 0 in each test.
class GeneralMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running at all.
    ASSERT_TRUE(ForceLink::generalMeshes && ForceLink::skeletons);
    // The test material is registered first, so that the update of the type information comes
    // after it.
    rvtest::registerTestMaterial();
    TypeInfo::update();
    // Two materials make positions 0 and 1 valid and 2 the first one out of range.
    m_tables.materials.add(new rvtest::TestMaterial());
    m_tables.materials.add(new rvtest::TestMaterial());
  }

  // Adds a skeleton of n joints to the tables' collection.
  Skeleton& addSkeleton(Tables& tables, s32 n) {
    SharedPointer<Skeleton> skeleton(new Skeleton());
    skeleton->setNJoints(n);
    // Repeated calls on the same tables add to one collection, so the first skeleton gets position
    // 0 and the second position 1. The returned reference relies on that collection to keep the
    // skeleton alive once the local pointer is gone.
    static_cast<ModelComponentCollection_Skeleton&>(tables.addModelComponent(0xB100)).add(*skeleton);
    return *skeleton;
  }

  // Reads the record (with its type id) and resolves its references; the
  // message of a refusal goes to `refused`.
  SharedPointer<GeneralMesh> read(const std::string& bytes, std::string* refused = nullptr) {
    // A null pointer means that the record was refused.
    return rvtest::readMeshRecord<GeneralMesh>(bytes, m_tables, refused);
  }

  Tables m_tables;
};

TEST_F(GeneralMeshTest, RegisteredKindsAgreeWithTheTypeTable) {
  int found = 0;
  for (const TypeIdRecord& record : kTypeIds) {
    const bool modifier = record.id >= 0x9000 && record.id <= 0x9002;
    if (!modifier && record.id != 0xC001) continue;
    // Modifiers and meshes hang under different root types, so each id is looked up from its own
    // root.
    const TypeInfo* type = modifier ? MeshSurfaceModifier::staticTypeInfo().find(record.id)
                                    : Mesh::staticTypeInfo().find(record.id);
    ASSERT_NE(type, nullptr) << std::hex << record.id;
    EXPECT_STREQ(type->name(), record.name);
    if (record.parentId != 0) EXPECT_EQ(type->parent()->typeId(), record.parentId);
    ++found;
  }
  // Three modifier ids and the mesh id. Without this count the loop would also pass on a table
  // that lacks them.
  EXPECT_EQ(found, 4);
}

TEST_F(GeneralMeshTest, RecordsDecodeTexCoordKindsAndEmptySkins) {
  SurfaceSpec s = quad();
  // Kind 7 holds nothing after its kind byte; 0, 2 and 5 hold 2, 3 and 4
  // floats per point.
  ByteWriter sets;
  sets.u8_(7);
  // The count is in points while the decoded array holds single floats: one point of kind 0
  // becomes two entries in points2.
  sets.u8_(0).le32(1).leF(0.5f).leF(0.25f);
  sets.u8_(2).le32(1).leF(1).leF(2).leF(3);
  sets.u8_(5).le32(2);
  for (int i = 0; i < 8; ++i) sets.leF(float(i));
  s.texCoordSets = 4;
  s.texCoordBytes = sets.bytes;
  // One colour for four positions: the list is decoded with its own count and not stretched to the
  // vertices.
  s.colours = {{1, 0.5f, 0.25f, 1}};
  // A skin without influences: the skeleton position, both counts, and
  // nothing else (the next modifier follows at once).
  s.modifiers = {skinRecord(0, std::vector<std::vector<Influence>>(4)), std::string(4, '\0'),
                 morphRecord({{0.5f, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}})};
  // Added before the read, because the skin record refers to skeleton position 0.
  Skeleton& skeleton = addSkeleton(m_tables, 2);
  // The second surface follows the modifiers directly, so a modifier that read too many or too few
  // bytes would throw its decoding off.
  auto mesh = read(meshRecord({s, quad()}));
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->nSurfaces(), 2);
  const GeneralMeshSurface& surface = mesh->generalSurface(0);
  EXPECT_EQ(surface.mesh, mesh.get());
  EXPECT_EQ(surface.material(), m_tables.materials[0].get());
  ASSERT_EQ(surface.texCoords.count(), 4);
  EXPECT_EQ(surface.texCoords[0].kind, 7u);
  EXPECT_TRUE(surface.texCoords[0].points2.isEmpty() && surface.texCoords[0].points3.isEmpty() &&
              surface.texCoords[0].points4.isEmpty());
  EXPECT_EQ(surface.texCoords[1].points2.count(), 2);
  EXPECT_EQ(surface.texCoords[1].points2[1], 0.25f);
  EXPECT_EQ(surface.texCoords[2].points3.count(), 3);
  EXPECT_EQ(surface.texCoords[3].points4.count(), 8);
  EXPECT_EQ(surface.texCoords[3].points4[7], 7.0f);
  ASSERT_EQ(surface.colours.count(), 1);
  EXPECT_EQ(surface.colours[0].blue, 0.25f);
  ASSERT_EQ(surface.nModifiers(), 3);
  // The empty slot stays in the list as null, so the morph after it keeps position 2.
  EXPECT_EQ(surface.modifier(1), nullptr);
  auto& skin = static_cast<MeshSurfaceModifier_Skin&>(*surface.modifier(0));
  EXPECT_EQ(skin.nVertices(), 4);
  EXPECT_TRUE(skin.weights().isEmpty());
  EXPECT_EQ(skin.skeleton(), &skeleton);
  // Of the three slots just the skin counts as a world-space modifier. The second surface has
  // none, so the mesh reports 1 as well.
  EXPECT_EQ(surface.worldSpaceModifierCount(), 1);
  EXPECT_EQ(mesh->worldSpaceModifierCount(), 1);

  // Applied in order: the skin without influences puts every vertex at the
  // origin and keeps the normals; the morph then adds its offsets.
  GeneralMeshSurface working;
  surface.applyModifiers(working);
  ASSERT_EQ(working.positions.count(), 4);
  // The skin gives (0, 0, 0), the empty slot changes nothing, and the morph adds 0.5 * (0, 0, 1).
  for (const Point3_float& p : working.positions) EXPECT_EQ(p, Point3_float(0, 0, 0.5f));
  for (const Vector3_float& n : working.normals) EXPECT_EQ(n, Vector3_float(0, 0, 1));
}

TEST_F(GeneralMeshTest, EqualityComparesEveryValueAndNoModifiers) {
  SurfaceSpec base = quad();
  base.texCoordSets = 1;
  base.texCoordBytes = ByteWriter().u8_(0).le32(1).leF(0.5f).leF(0.5f).bytes;
  base.colours = {{1, 1, 1, 1}};
  // Two separate reads give distinct objects, so equality has to come from the values.
  auto a = read(meshRecord({base}));
  auto b = read(meshRecord({base}));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->equals(*b));
  EXPECT_TRUE(b->equals(*a));

  // Each entry changes one property. The smallest are a single float step in a position, which
  // rules out a tolerance, and a triangle with the same corners in the opposite winding. Even an
  // empty modifier slot makes the surfaces unequal.
  const std::vector<std::pair<const char*, std::function<void(SurfaceSpec&)>>> changes = {
      {"position's last bit", [](SurfaceSpec& s) { s.positions[2][0] = std::nextafter(1.0f, 2.0f); }},
      {"normal", [](SurfaceSpec& s) { s.normals[1] = {0, 1, 0}; }},
      {"texture coordinate", [](SurfaceSpec& s) { s.texCoordBytes = ByteWriter().u8_(0).le32(1).leF(0.5f).leF(0.75f).bytes; }},
      {"texture coordinate kind", [](SurfaceSpec& s) { s.texCoordBytes = ByteWriter().u8_(6).bytes; }},
      {"colour", [](SurfaceSpec& s) { s.colours[0][3] = 0.5f; }},
      {"triangle", [](SurfaceSpec& s) { s.triangles[1] = {0, 3, 2}; }},
      {"indexed", [](SurfaceSpec& s) { s.indexed = false; }},
      {"material", [](SurfaceSpec& s) { s.material = 1; }},
      {"a modifier", [](SurfaceSpec& s) { s.modifiers = {std::string(4, '\0')}; }},
  };
  for (const auto& [what, change] : changes) {
    // A fresh copy for each change keeps the differences from piling up; both directions are
    // compared because equals() could miss something that only one side holds.
    SurfaceSpec other = base;
    change(other);
    auto c = read(meshRecord({other}));
    ASSERT_TRUE(c) << what;
    EXPECT_FALSE(a->equals(*c)) << what;
    EXPECT_FALSE(c->equals(*a)) << what;
  }
  // Even identical surfaces with modifiers differ.
  SurfaceSpec morphed = base;
  // A morph without targets would change no position, yet its presence alone prevents equality.
  morphed.modifiers = {morphRecord({})};
  auto m1 = read(meshRecord({morphed}));
  auto m2 = read(meshRecord({morphed}));
  EXPECT_FALSE(m1->equals(*m2));
  // A mesh of another surface count.
  auto two = read(meshRecord({base, base}));
  EXPECT_FALSE(a->equals(*two));
}

TEST_F(GeneralMeshTest, PickingAgreesWithNumpyMollerTrumbore) {
  // Random triangles in two surfaces under a rotated, moved and scaled
  // node; segments from a box around them.
  std::mt19937 random(82);
  // The fixed seed makes a run repeatable. The values may differ between standard libraries, but
  // the mesh and the script get the same ones.
  std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
  SurfaceSpec surfaces[2];
  for (SurfaceSpec& s : surfaces) {
    for (int t = 0; t < 6; ++t) {
      for (int k = 0; k < 3; ++k) s.positions.push_back({coordinate(random), coordinate(random), coordinate(random)});
      // The last two corners are swapped, so a reader of plain position order gets another
      // winding. The reference does not cull by facing, so hits count from both sides.
      s.triangles.push_back({u32(3 * t), u32(3 * t + 2), u32(3 * t + 1)});
    }
  }
  auto mesh = read(meshRecord({surfaces[0], surfaces[1]}));
  ASSERT_TRUE(mesh);
  Transformable node;
  Matrix_float world = rotationZ(0.6f, 1, -2, 0.5f);
  // In the row-vector form the first three floats are the image of the local x axis; doubling them
  // makes the node's matrix non-rigid.
  for (int i = 0; i < 3; ++i) world.m[i] *= 2.0f;  // scale x
  node.setMatrix(world);

  std::vector<std::array<float, 6>> segments;
  // The wider range lets segments start and end outside the triangles' box, which gives both hits
  // and misses.
  std::uniform_real_distribution<float> far(-6.0f, 6.0f);
  for (int i = 0; i < 40; ++i) segments.push_back({far(random), far(random), far(random), far(random), far(random), far(random)});
  // Numpy takes the triangles into world space and tests the segments
  // there.
  std::ostringstream py;
  py.precision(9);
  py << "import numpy as np\nW=" << pyMatrix(world) << "\ntris=[]\n";
  for (int s = 0; s < 2; ++s)
    for (const auto& t : surfaces[s].triangles) {
      // Each triangle carries its surface number, so the script can report which surface was hit
      // as well as where.
      py << "tris.append((" << s;
      for (u32 i : t) {
        const V3& p = surfaces[s].positions[i];
        // A fraction along a segment survives an affine map, so testing in world space gives the
        // same t as testing in the node's own space.
        py << ",(np.array([" << p[0] << "," << p[1] << "," << p[2] << ",1.0])@W)[:3]";
      }
      py << "))\n";
    }
  py << "segs=[";
  for (const auto& g : segments) {
    py << "(";
    for (float f : g) py << f << ",";
    py << "),";
  }
  // The script prints two numbers per segment: the smallest t in 0..1 and its surface, or 2.0 and
  // -1 for a miss. Nearly parallel triangles are skipped before the division by det.
  py << "]\n"
        "for g in segs:\n"
        "  o=np.array(g[:3]); d=np.array(g[3:])-o; best=2.0; hit=-1\n"
        "  for s,a,b,c in tris:\n"
        "    e1=b-a; e2=c-a; p=np.cross(d,e2); det=e1@p\n"
        "    if abs(det)<1e-9: continue\n"
        "    tv=o-a; u=(tv@p)/det\n"
        "    if u<0 or u>1: continue\n"
        "    q=np.cross(tv,e1); v=(d@q)/det\n"
        "    if v<0 or u+v>1: continue\n"
        "    t=(e2@q)/det\n"
        "    if 0<=t<=1 and t<best: best=t; hit=s\n"
        "  print(best, hit)\n";
  const std::vector<double> expected = numbers(rvtest::runSystemPython(py.str()));
  ASSERT_EQ(expected.size(), 2 * segments.size());
  int hits = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const auto& g = segments[i];
    const RenderableSurface* hit = nullptr;
    // The call takes a start and a delta, while the segments hold two end points, hence the
    // subtraction.
    const float t = mesh->intersectSegmentMin(node, {g[0], g[1], g[2]}, {g[3] - g[0], g[4] - g[1], g[5] - g[2]}, hit);
    // A surface number of -1 marks a miss; then the surface pointer has to stay null too.
    if (expected[2 * i + 1] < 0) {
      EXPECT_EQ(t, kNoIntersection) << i;
      EXPECT_EQ(hit, nullptr) << i;
      continue;
    }
    ++hits;
    // The script computes in double, the mesh in float, so t is compared with a tolerance and only
    // the surface exactly.
    EXPECT_NEAR(t, expected[2 * i], 1e-4) << i;
    EXPECT_EQ(hit, mesh->surface(s32(expected[2 * i + 1]))) << i;
  }
  // Guards against a set of segments that nearly all miss, where the comparison would prove
  // little.
  EXPECT_GT(hits, 5);
}

TEST_F(GeneralMeshTest, UnindexedSurfacesTakePositionsThreeAtATime) {
  // Seven positions: triangles (0, 1, 2) and (3, 4, 5); the seventh point
  // forms none, and neither do windows across the triples. The triangle
  // list of an unindexed surface is not used.
  SurfaceSpec s;
  s.indexed = false;
  s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},   // z = 0 near the origin
                 {0, 0, 1}, {1, 0, 1}, {0, 1, 1},   // z = 1
                 {5, 5, 2}};
  // This triangle reaches the seventh point. If the list were used, the third case below would
  // meet it at about z = 1.96, t = 0.52, where a miss is expected.
  s.triangles = {{1, 2, 6}};
  auto mesh = read(meshRecord({s}));
  ASSERT_TRUE(mesh);
  const GeneralMeshSurface& surface = mesh->generalSurface(0);
  struct Case {
    Point3_float start;
    Vector3_float delta;
    float t;
  };
  // A t of 2.0 means no hit. The first segment runs from z = -1 to 3 and meets both planes, at t =
  // 0.25 and 0.5; the nearer one counts. The fourth lies at x + y = 1.8, outside the edge x + y =
  // 1 of both triangles.
  for (const Case& c : std::vector<Case>{
           {{0.2f, 0.2f, -1}, {0, 0, 4}, 0.25f},       // first triple
           {{0.2f, 0.2f, 0.5f}, {0, 0, 1}, 0.5f},      // second, from between them
           {{4.9f, 4.9f, 3}, {0, 0, -2}, 2.0f},        // near the seventh point
           {{0.9f, 0.9f, -1}, {0, 0, 4}, 2.0f},        // outside both triangles
           {{0.5f, 0.4f, 0.5f}, {0.2f, 0.2f, 0}, 2.0f},  // across the window (2, 3, 4)
       })
    EXPECT_NEAR(surface.intersectSegmentMin(c.start, c.delta), c.t, 1e-6f) << c.start.x << " " << c.start.z;
}

TEST_F(GeneralMeshTest, MorphsAccumulateAndRenormalise) {
  SurfaceSpec s = quad();
  // The lengths are 2, 5, 1 and 1, so a modifier that skipped normalising would show up at the
  // first two vertices.
  s.normals = {{0, 0, 2}, {0, 3, 4}, {1, 0, 0}, {0, 0, 1}};  // not unit length
  const std::vector<V3> moved = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  const std::vector<V3> bent = {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -2}};
  // All weights 0: the positions and the normals scaled to unit length.
  s.modifiers = {morphRecord({{0, moved, bent}, {0, bent, moved}})};
  auto still = read(meshRecord({s}));
  ASSERT_TRUE(still);
  GeneralMeshSurface working;
  still->generalSurface(0).applyModifiers(working);
  ASSERT_EQ(working.positions.count(), 4);
  for (s32 i = 0; i < 4; ++i) {
    // Compared exactly: adding deltas of weight 0 must not disturb a position at all.
    EXPECT_EQ(working.positions[i], still->generalSurface(0).positions[i]) << i;
    const Vector3_float expected = still->generalSurface(0).normals[i].getNormalized();
    EXPECT_NEAR(working.normals[i].x, expected.x, 1e-6f);
    EXPECT_NEAR(working.normals[i].y, expected.y, 1e-6f);
    EXPECT_NEAR(working.normals[i].z, expected.z, 1e-6f);
  }
  // (0, 3, 4) has length 5, so y becomes 0.6.
  EXPECT_NEAR(working.normals[1].y, 0.6f, 1e-6f);

  // Two morphs in a row: the second starts from the first one's output
  // (its positions and its renormalised normals).
  s.modifiers = {morphRecord({{0.5f, moved, bent}, {0.25f, bent, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}),
                 morphRecord({{2.0f, moved, moved}})};
  auto twice = read(meshRecord({s}));
  ASSERT_TRUE(twice);
  // The working surface still holds the previous result, so this also checks that a second use
  // starts again from the stored surface.
  twice->generalSurface(0).applyModifiers(working);
  ASSERT_EQ(working.positions.count(), 4);
  for (s32 i = 0; i < 4; ++i) {
    const V3& p = s.positions[size_t(i)];
    for (int a = 0; a < 3; ++a) {
      // Positions are not normalised between the morphs, so the offsets simply add up. For vertex
      // 0, x is 0 + 0.5 + 0.25 + 2 = 2.75.
      const float expected = p[a] + 0.5f * moved[size_t(i)][a] + 0.25f * bent[size_t(i)][a] + 2.0f * moved[size_t(i)][a];
      EXPECT_FLOAT_EQ((&working.positions[i].x)[a], expected) << i << " " << a;
    }
    // Only the first target bends the normals, as the second one's normal deltas are zero. Vertex
    // 3 sums to (0, 0, 1) + 0.5 * (0, 0, -2) = 0, so the result there rests on what normalize()
    // gives for a zero vector.
    Vector3_float first(s.normals[size_t(i)][0] + 0.5f * bent[size_t(i)][0], s.normals[size_t(i)][1] + 0.5f * bent[size_t(i)][1],
                        s.normals[size_t(i)][2] + 0.5f * bent[size_t(i)][2]);
    first.normalize();
    // Normalising between the morphs matters: vertex 0 goes from (0.5, 0, 2) to about (0.24, 0,
    // 0.97) before (2, 0, 0) is added. Adding to the raw sum would give another direction.
    Vector3_float second = first + 2.0f * Vector3_float(moved[size_t(i)][0], moved[size_t(i)][1], moved[size_t(i)][2]);
    second.normalize();
    EXPECT_NEAR(working.normals[i].x, second.x, 1e-6f) << i;
    EXPECT_NEAR(working.normals[i].y, second.y, 1e-6f) << i;
    EXPECT_NEAR(working.normals[i].z, second.z, 1e-6f) << i;
  }
  // The weights are what animation sets.
  auto& morph = static_cast<MeshSurfaceModifier_Morph&>(*twice->generalSurface(0).modifier(0));
  // The parameter number selects the target; the first morph has two, so 1 is its last.
  morph.animatableSet(1, 3.0f);
  morph.animatableSet(7, 1.0f);  // no such target: ignored
  EXPECT_EQ(morph.targets()[1].weight, 3.0f);
  EXPECT_EQ(morph.animatableCategory(), kAnimatableCategoryNone);
}

// Four joints: a chain of three (as the skeleton tests use) and a fourth
// under the root, each with its own inverse bind matrix.
void buildChain(Skeleton& skeleton) {
  // The joint count comes first, since the calls below index joints. The bind matrices do not undo
  // the joint transforms, so the skinning matrices are not identities and a step left out changes
  // the result.
  skeleton.setNJoints(4);
  skeleton.localJoint(0).matrix = rotationZ(0.5f, 10, 0, 0);
  skeleton.localJoint(1).matrix = translation(2, 0, 0);
  skeleton.localJoint(2).matrix = rotationX(0.8f, 0, 3, 0);
  skeleton.localJoint(3).matrix = rotationX(-0.3f, 0, 0, 1);
  // These parents have to agree with the list P in the skinning test's script, where the root's
  // entry is unused.
  skeleton.setParent(1, 0);
  skeleton.setParent(2, 1);
  skeleton.setParent(3, 0);
  skeleton.setInverseBindMatrix(0, translation(-1, 0, 0));
  skeleton.setInverseBindMatrix(1, translation(0, -2, 0));
  skeleton.setInverseBindMatrix(2, rotationZ(-0.25f));
  skeleton.setInverseBindMatrix(3, rotationZ(0.4f, 0, 0, -1));
}

TEST_F(GeneralMeshTest, SkinMatchesNumpyLinearBlend) {
  Skeleton& skeleton = addSkeleton(m_tables, 4);
  buildChain(skeleton);
  const std::vector<std::vector<Influence>> influences = {
      {{1.0f, 2}},                                              // one
      {{0.25f, 1}, {0.75f, 3}},                                 // two, the second dominant
      {{0.1f, 0}, {0.4f, 2}, {0.3f, 1}, {0.2f, 3}},             // four
      {},                                                       // none
      {{0.5f, 3}, {0.5f, 1}},                                   // a tie: the first wins
      {{0.3f, 2}, {0.3f, 0}, {0.2f, 1}, {0.2f, 3}},             // a tie of four
  };
  SurfaceSpec s;
  s.positions = {{1, 2, 3}, {-1, 0.5f, 2}, {0.3f, -0.7f, 1.1f}, {4, 5, 6}, {2, -1, 0.5f}, {-0.5f, -0.5f, 3}};
  s.normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0.6f, 0.8f}, {1, 0, 0}};
  s.triangles = {{0, 1, 2}, {3, 4, 5}};
  s.modifiers = {skinRecord(0, influences)};
  auto mesh = read(meshRecord({s}));
  ASSERT_TRUE(mesh);
  auto& skin = static_cast<MeshSurfaceModifier_Skin&>(*mesh->generalSurface(0).modifier(0));
  EXPECT_EQ(skin.skeleton(), &skeleton);
  // One more entry than vertices: the starts are 0, 1, 3, 7, 7, 9, and the closing 13 is the
  // total, so the influences of v run from entry v up to entry v + 1.
  ASSERT_EQ(skin.vertexWeights().count(), 7);
  EXPECT_EQ(skin.vertexWeights()[6], 13);
  GeneralMeshSurface working;
  mesh->generalSurface(0).applyModifiers(working);
  ASSERT_EQ(working.positions.count(), 6);

  // Numpy builds the joint matrices from the locals (row vectors: local
  // times the parent's), the skinning matrices (inverse bind times joint)
  // and blends.
  std::ostringstream py;
  py.precision(9);
  py << "import numpy as np\nL=[];B=[];P=[0,0,1,0]\n";
  for (s32 j = 0; j < 4; ++j)
    py << "L.append(" << pyMatrix(skeleton.localJoint(j).matrix) << ")\nB.append("
       << pyMatrix(skeleton.inverseBindMatrices()[j]) << ")\n";
  // Joints are built in rising order, which works because each parent has a lower number than its
  // children.
  py << "J=[L[0]]\nfor j in range(1,4): J.append(L[j]@J[P[j]])\nV=[B[j]@J[j] for j in range(4)]\n";
  py << "vs=[";
  for (size_t v = 0; v < influences.size(); ++v) {
    py << "((" << s.positions[v][0] << "," << s.positions[v][1] << "," << s.positions[v][2] << "),("
       << s.normals[v][0] << "," << s.normals[v][1] << "," << s.normals[v][2] << "),[";
    for (const Influence& i : influences[v]) py << "(" << i.weight << "," << i.joint << "),";
    py << "]),";
  }
  // Positions blend over all influences, while a normal is turned by the joint of the largest
  // weight alone. The strict comparison keeps the first influence on a tie, and the normal is not
  // scaled back to unit length.
  py << "]\n"
        "for p,n,ws in vs:\n"
        "  h=np.array(list(p)+[1.0]); out=np.zeros(3); nn=np.array(n,dtype=np.float64)\n"
        "  best=None\n"
        "  for w,j in ws:\n"
        "    out+=w*(h@V[j])[:3]\n"
        "    if best is None or w>best[0]: best=(w,j)\n"
        "  if best is not None: nn=np.array(n)@V[best[1]][:3,:3]\n"
        "  print(*out, *nn)\n";
  const std::vector<double> expected = numbers(rvtest::runSystemPython(py.str()));
  // Six vertices with three position and three normal values each.
  ASSERT_EQ(expected.size(), 36u);
  for (s32 v = 0; v < 6; ++v) {
    const float got[6] = {working.positions[v].x, working.positions[v].y, working.positions[v].z,
                          working.normals[v].x,   working.normals[v].y,   working.normals[v].z};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], expected[size_t(6 * v + k)], 1e-4) << "vertex " << v << " value " << k;
  }
  // The vertex without influences sits at the origin with its own normal.
  EXPECT_EQ(working.positions[3], Point3_float(0, 0, 0));
  EXPECT_EQ(working.normals[3], Vector3_float(0.6f, 0.8f, 0));
  // The ties take the first influence's joint: 3, then 2.
  const DynamicArray<Matrix_float>& vertex = skeleton.vertexMatrices();
  // Vertex 4 lists joint 3 before joint 1 at equal weight. Its normal has to match joint 3's
  // matrix by itself, without any blending.
  const Vector3_float tie = vertex[3].transformVector({0, 0.6f, 0.8f});
  EXPECT_NEAR(working.normals[4].y, tie.y, 1e-6f);
  EXPECT_NEAR(working.normals[4].z, tie.z, 1e-6f);
  const Vector3_float tie4 = vertex[2].transformVector({1, 0, 0});
  EXPECT_NEAR(working.normals[5].x, tie4.x, 1e-6f);
  EXPECT_NEAR(working.normals[5].y, tie4.y, 1e-6f);

  // Moving a joint moves its vertices at the next modify.
  skeleton.localJoint(2).matrix = rotationX(0.1f, 0, 3, 0);
  // The joint matrix was written directly, so the skeleton has to be told before the next modify
  // asks for its matrices.
  skeleton.markStale();
  const Point3_float before = working.positions[0];
  mesh->generalSurface(0).applyModifiers(working);
  // Vertex 0 hangs on joint 2 alone with weight 1, so it has to move; vertex 3 has no influences
  // and stays put.
  EXPECT_NE(working.positions[0], before);
  EXPECT_EQ(working.positions[3], Point3_float(0, 0, 0));
}

TEST_F(GeneralMeshTest, WeldingRemappingAndCloning) {
  const float w = 0.3f;
  // The next float above 0.3, the smallest difference two weights can have.
  const float wNext = std::nextafter(w, 1.0f);
  const std::vector<std::vector<Influence>> influences = {
      {{w, 1}, {0.7f, 2}},      // 0
      {{0.7f, 2}, {w, 1}},      // 1: vertex 0's in the other order
      {{wNext, 1}, {0.7f, 2}},  // 2: one weight a bit above
      {{w, 1}, {0.7f, 3}},      // 3: another joint
      {{w, 1}},                 // 4: fewer influences
      {},                       // 5: none
      {},                       // 6: none
  };
  Skeleton& first = addSkeleton(m_tables, 4);
  Skeleton& second = addSkeleton(m_tables, 4);
  SurfaceSpec s;
  for (int i = 0; i < 7; ++i) s.positions.push_back({float(i), 0, 0});
  // The skin names position 1, so a lookup that took the first skeleton in the tables would be
  // noticed below.
  s.modifiers = {skinRecord(1, influences)};
  auto mesh = read(meshRecord({s}));
  ASSERT_TRUE(mesh);
  auto& skin = static_cast<MeshSurfaceModifier_Skin&>(*mesh->generalSurface(0).modifier(0));
  EXPECT_EQ(skin.skeleton(), &second);
  struct Pair {
    int a, b;
    bool weldable;
  };
  // Weldable means the same joints with exactly the same weights in either order. Two vertices
  // without influences qualify, and so does a vertex with itself.
  for (const Pair& p : std::vector<Pair>{{0, 1, true}, {1, 0, true}, {0, 2, false}, {0, 3, false}, {0, 4, false},
                                         {5, 6, true}, {4, 5, false}, {0, 0, true}})
    EXPECT_EQ(skin.areVerticesWeldable(p.a, p.b), p.weldable) << p.a << " " << p.b;

  // A repeated index duplicates that vertex's influences, in stored order.
  int order[] = {1, 1, 5, 3};
  skin.map(StaticArray<int>(order));
  ASSERT_EQ(skin.nVertices(), 4);
  ASSERT_EQ(skin.vertexWeights().count(), 5);
  // The chosen vertices have 2, 2, 0 and 2 influences, so the running starts are 0, 2, 4, 4 and
  // the total is 6.
  const s32 expectedStarts[] = {0, 2, 4, 4, 6};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(skin.vertexWeights()[i], expectedStarts[i]) << i;
  // Old vertex 1 stores joint 2 before joint 1, and both copies keep that order; old vertex 3 adds
  // 1 and 3.
  const s32 expectedJoints[] = {2, 1, 2, 1, 1, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(skin.weights()[i].joint, expectedJoints[i]) << i;
  EXPECT_TRUE(skin.areVerticesWeldable(0, 1));

  // Cloning into other tables: the copy's skin takes the destination's
  // skeleton at the source skeleton's position, the surface the
  // destination's material at the same position.
  Tables target;
  // The destination is filled before cloning, because the copy picks its material and skeleton
  // there by position.
  target.materials.add(new rvtest::TestMaterial());
  target.materials.add(new rvtest::TestMaterial());
  Skeleton& copyFirst = addSkeleton(target, 4);
  Skeleton& copySecond = addSkeleton(target, 4);
  SharedPointer<Mesh> copy(mesh->clone(0, m_tables, target));
  ASSERT_TRUE(copy);
  auto& cloned = static_cast<GeneralMesh&>(*copy);
  ASSERT_EQ(cloned.nSurfaces(), 1);
  // The surface has to point to its new owner, not to the mesh it was copied from.
  EXPECT_EQ(cloned.generalSurface(0).mesh, &cloned);
  EXPECT_EQ(cloned.generalSurface(0).material(), target.materials[0].get());
  EXPECT_EQ(cloned.worldSpaceModifierCount(), 1);
  auto& clonedSkin = static_cast<MeshSurfaceModifier_Skin&>(*cloned.generalSurface(0).modifier(0));
  EXPECT_EQ(clonedSkin.skeleton(), &copySecond);
  EXPECT_NE(clonedSkin.skeleton(), &copyFirst);
  EXPECT_EQ(clonedSkin.skeletonIndex(), 1u);
  ASSERT_EQ(clonedSkin.weights().count(), skin.weights().count());
  // The influences are equal in number but lie in separate storage, so changing one skin leaves
  // the other alone.
  EXPECT_EQ(clonedSkin.weights().items() == skin.weights().items(), false);
  // The copy takes the skin as remapped, with 6 influences, while the surface still has its seven
  // positions: map() was called on the skin alone.
  EXPECT_EQ(clonedSkin.vertexWeights()[4], 6);
  EXPECT_EQ(cloned.generalSurface(0).positions[6].x, 6.0f);
  (void)first;

  // addTo enters the skeleton into fresh tables once; the morph joins the
  // animatables.
  Tables fresh;
  SurfaceSpec both = s;
  // Position 0 this time, so the skeleton expected in the fresh tables is the first one.
  both.modifiers = {skinRecord(0, influences), morphRecord({})};
  auto two = read(meshRecord({both}));
  ASSERT_TRUE(two);
  two->addTo(fresh);
  // The second call must not enter anything twice; both counts below stay at 1.
  two->addTo(fresh);
  const auto* skeletons = ModelComponentCollection_Skeleton::find(fresh);
  ASSERT_TRUE(skeletons);
  EXPECT_EQ(skeletons->count(), 1);
  EXPECT_EQ(skeletons->at(0), &first);
  ASSERT_EQ(fresh.animatables.count(), 1);
  // The cast goes through the concrete morph type, since the modifier and the animatable are
  // different bases and their addresses within the object may differ.
  EXPECT_EQ(fresh.animatables[0], static_cast<Animatable*>(static_cast<MeshSurfaceModifier_Morph*>(two->generalSurface(0).modifier(1))));
}

TEST_F(GeneralMeshTest, CorruptRecordsAreRefused) {
  // Three joints make 2 the last valid index and 3 the first refused one; a single skeleton makes
  // position 1 invalid.
  addSkeleton(m_tables, 3);
  // The modifier comes last in the record, so cutting bytes from the end shortens the modifier
  // itself.
  auto withModifier = [](const std::string& modifier) {
    SurfaceSpec s = quad();
    s.modifiers = {modifier};
    return meshRecord({s});
  };
  auto cut = [](std::string bytes, size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
  };
  // A record with a count word replaced.
  auto patched = [](std::string bytes, size_t at, u32 value) {
    // Writes the low byte first, matching the word order of the records.
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
    return bytes;
  };
  const std::string good = meshRecord({quad()});
  // Id, four floats, surface count, material and the indexed byte: 29 bytes before the position
  // count.
  const size_t positionsAt = 4 + 16 + 4 + 4 + 1;
  const std::string skinHead = ByteWriter().le32(0x9002).le32(0).bytes;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Huge counts have to be refused before they are used as sizes: 0x20000000 influences of 8 bytes
  // make 2^32, which wraps to 0 in 32 bits. The descending starts are 2 then 1; the start beyond
  // the data is 2 with one influence.
  const std::vector<Case> cases = {
      {"surface count", patched(good, 20, 1000), "surface count"},
      {"position count", patched(good, positionsAt, 0x10000000), "position count"},
      {"material", patched(good, 24, 2), "material"},
      {"triangle index", [&] {
         SurfaceSpec s = quad();
         // Four positions allow the indices 0 to 3, so 4 is the first one outside.
         s.triangles[1][2] = 4;
         return meshRecord({s});
       }(), "triangle index"},
      {"texture coordinates", [&] {
         SurfaceSpec s = quad();
         s.texCoordSets = 1;
         s.texCoordBytes = ByteWriter().u8_(4).le32(0x1000000).bytes;
         return meshRecord({s});
       }(), "texture coordinate count"},
      {"modifier id", withModifier(ByteWriter().le32(0x9003).bytes), "modifier type id"},
      {"modifier root", withModifier(ByteWriter().le32(0x9000).bytes), "abstract"},
      {"morph targets", withModifier(ByteWriter().le32(0x9001).le32(0x7FFFFFFF).bytes), "morph target count"},
      {"morph vertices", withModifier(ByteWriter().le32(0x9001).le32(1).leF(1).le32(0x1000000).bytes), "morph vertex count"},
      {"morph cut short", cut(withModifier(morphRecord({{1, {{0, 0, 0}}, {{0, 0, 0}}}})), 8), ""},
      {"influence count", withModifier(ByteWriter().raw(skinHead).le32(0x20000000).bytes), "influence count"},
      {"negative joint", withModifier(ByteWriter().raw(skinHead).le32(1).leF(1).le32(0xFFFFFFFF).le32(1).bytes), "negative joint"},
      {"influences without vertices", withModifier(ByteWriter().raw(skinHead).le32(1).leF(1).le32(0).le32(0).bytes), "without vertices"},
      {"starts going down", withModifier(ByteWriter().raw(skinHead).le32(3).leF(1).le32(0).leF(1).le32(0).leF(1).le32(0)
                                             .le32(3).le32(2).le32(1).bytes), "out of order"},
      {"start beyond the influences", withModifier(ByteWriter().raw(skinHead).le32(1).leF(1).le32(0).le32(2).le32(2).bytes), "beyond the influences"},
      {"start positions beyond the data", withModifier(ByteWriter().raw(skinHead).le32(1).leF(1).le32(0).le32(0x40000000).bytes), "vertex count"},
      {"joint outside the skeleton", withModifier(skinRecord(0, {{{1.0f, 3}}, {}, {}, {}})), "joint outside its skeleton"},
      {"skeleton position", withModifier(skinRecord(1, {{{1.0f, 0}}, {}, {}, {}})), "skeleton position"},
  };
  for (const Case& c : cases) {
    std::string refused;
    EXPECT_FALSE(read(c.bytes, &refused)) << c.what;
    // The message has to name the expected reason, so a record refused for some other fault does
    // not pass. The empty text of the shortened morph is found in any message and accepts them
    // all.
    EXPECT_NE(refused.find(c.message), std::string::npos) << c.what << ": " << refused;
  }
  // The last joint of the skeleton is accepted.
  EXPECT_TRUE(read(withModifier(skinRecord(0, {{{1.0f, 2}}, {}, {}, {}}))));
}

}  // namespace
