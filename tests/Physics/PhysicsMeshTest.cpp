/*
 * Builds collision mesh files in memory and checks what Mesh makes of them: its run table, grid
 * lookup, bounds and material flags, and the error code for malformed input. The bytes go from the
 * builder through a memory stream into Mesh::load, and the tests read the result back through the
 * mesh's accessors. The triangle tests need no file: they call calculate first, which gives the
 * triangle its shape, then compare its stored values, nearest points and contacts with hand-worked
 * cases or dense sampling. The last test sends a sphere's radius through saveState and loadState.
 */
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsSphere.h"

#include "rv/MemoryInputStream.h"

#include "support/LoadErrors.h"
#include "support/MathCompare.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using Physics::Mesh;
using Rv::Point3_float;
using Rv::SysError;
using Rv::Vector3_float;
using rvtest::tupleNear;

namespace {

// Builds collision mesh files field by field.
class MeshFile {
 public:
  // The high byte goes out first. Shifting as u32 keeps the sign out of the shift, and the cast
  // keeps the low eight bits, so 8 becomes 00 00 00 08 and -1 becomes four FF bytes.
  MeshFile& s32be(s32 v) {
    for (int s = 24; s >= 0; s -= 8) m_bytes += char(u32(v) >> s);
    return *this;
  }
  MeshFile& u16be(u16 v) {
    m_bytes += char(v >> 8);
    m_bytes += char(v);
    return *this;
  }
  // Copies the bit pattern instead of converting the value, so NaN, infinity, -0.0 and denormals
  // reach the file unchanged. 0.5f is 0x3F000000 and is written as 3F 00 00 00.
  MeshFile& f32be(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return s32be(s32(bits));
  }
  MeshFile& f32le(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    for (int s = 0; s <= 24; s += 8) m_bytes += char(bits >> s);
    return *this;
  }
  // A record is nine big-endian floats and one material byte, 9 * 4 + 1 = 37 bytes without
  // padding. The edges are offsets from p, not corner positions.
  MeshFile& triangle(Point3_float p, Vector3_float e1, Vector3_float e2, u8 material) {
    for (float f : {p.x, p.y, p.z, e1.x, e1.y, e1.z, e2.x, e2.y, e2.z}) f32be(f);
    m_bytes += char(material);
    return *this;
  }
  // The byte order changes within this block: the dimensions are big-endian, the origin
  // little-endian.
  MeshFile& grid(s32 nx, s32 ny, s32 nz, Point3_float origin) {
    s32be(nx).s32be(ny).s32be(nz);
    return f32le(origin.x).f32le(origin.y).f32le(origin.z);
  }
  // The count is of u16 entries, closing zeros included, not of runs: {3, 7, 0, 0, 1, 0} is three
  // runs but has the count 6. Triangle numbers start at 1, which leaves 0 free to end a run.
  MeshFile& runs(const std::vector<u16>& entries) {
    s32be(s32(entries.size()));
    for (u16 e : entries) u16be(e);
    return *this;
  }
  // No count is written, since the grid's dimensions give it: pass nx * ny * nz positions. They
  // index the run entries and are not byte offsets.
  MeshFile& starts(const std::vector<s32>& positions) {
    for (s32 p : positions) s32be(p);
    return *this;
  }
  // The reference points into the builder, so with a temporary builder it must be used or copied
  // before the full expression ends.
  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// Eight triangles (numbers 1 to 8) with the given materials.
MeshFile eightTriangles(u8 material = 2) {
  MeshFile f;
  f.s32be(8);
  // Number 6 (i = 5) has material 1 whatever the argument, so a file made with material 2 or 3 has
  // both a solid and a sensor triangle.
  for (int i = 0; i < 8; ++i)
    f.triangle({float(i), 0, 0}, {1, 0, 0}, {0, 0, 1}, i == 5 ? 1 : material);
  return f;
}

// The position check proves that the loader consumed the whole file. A field left unread at the
// end shows here even if the mesh looks right.
void load(Mesh& mesh, const std::string& bytes) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  mesh.load(stream);
  EXPECT_EQ(stream.position(), s64(bytes.size()));
}

std::vector<u16> runsOf(const Mesh& mesh) { return {mesh.runs().begin(), mesh.runs().end()}; }

}  // namespace

TEST(PhysicsMesh, RunsBecomeCountsAndZeroBasedIndices) {
  // Runs: {3, 7}, {}, {1}. Cells 0 and 2 share the first run, cell 1 is
  // empty through the end position, cell 3 has {1}.
  Mesh mesh;
  // A run of n numbers and its closing 0 becomes a count and n indices, the same n + 1 entries, so
  // the file's start positions stay valid: 3 7 0 turns into 2 2 6, the lone 0 stays 0, and 1 0
  // turns into 1 0. Four zeros follow the six entries, so position 6, the end of the file's table,
  // reads as a count of 0.
  load(mesh, eightTriangles().f32be(0.5f).grid(2, 2, 1, {0, 0, 0}).runs({3, 7, 0, 0, 1, 0}).starts({0, 6, 0, 4}).bytes());
  EXPECT_EQ(runsOf(mesh), (std::vector<u16>{2, 2, 6, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(mesh.cellCount(), 4);
  EXPECT_EQ(mesh.cellRun(0), mesh.cellRun(2));
  EXPECT_EQ(mesh.cellRun(1)[0], 0);
  EXPECT_EQ(mesh.cellRun(3)[0], 1);
  EXPECT_EQ(mesh.cellRun(3)[1], 0);
  EXPECT_EQ(mesh.triangleCount(), 8);
  EXPECT_FLOAT_EQ(mesh.cellSize(), 0.5f);
  EXPECT_FLOAT_EQ(mesh.inverseCellSize(), 2.0f);
  EXPECT_EQ(mesh.gridMaximum(), Point3_float(1, 1, 0.5f));
  // Farthest vertex: (8, 0, 0); bounds for one and two ball radii.
  EXPECT_FLOAT_EQ(mesh.boundingRadius(), 8.0f);
  // Both bounds are squares of the bounding radius plus a margin, so they compare with squared
  // distances.
  EXPECT_FLOAT_EQ(mesh.nearBound(), (8.0f + 0.0135f) * (8.0f + 0.0135f));
  EXPECT_FLOAT_EQ(mesh.outerBound(), (8.0f + 0.027f) * (8.0f + 0.027f));
  EXPECT_FALSE(mesh.isSphere());
  EXPECT_TRUE(mesh.hasSolidMaterial());
  EXPECT_TRUE(mesh.hasNoPhysicsOrSensorMaterial());  // triangle 6 is a sensor
}

TEST(PhysicsMesh, NegativeCellSizeWithFlagsSkipsTheExtraValues) {
  for (u32 flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    MeshFile f = eightTriangles(3);
    f.f32be(-0.05f).s32be(s32(flags));
    // Bit 0 of the flags announces two more four-byte values before the grid. If the loader did
    // not skip them, it would take 123.0f for nx.
    if (flags & 1) f.f32be(123.0f).s32be(-1);
    Mesh mesh;
    // With no run entries, start 0 is also the end position, which is valid and gives an empty
    // cell.
    load(mesh, f.grid(1, 1, 1, {1, 2, 3}).runs({}).starts({0}).bytes());
    EXPECT_FLOAT_EQ(mesh.cellSize(), 0.05f);
    EXPECT_EQ(mesh.gridOrigin(), Point3_float(1, 2, 3));
    EXPECT_EQ(mesh.nx(), 1);
    EXPECT_EQ(mesh.cellRun(0)[0], 0);
    EXPECT_TRUE(mesh.hasNoPhysicsOrSensorMaterial());
  }
  Mesh solid;
  load(solid, eightTriangles(3).f32be(1).grid(0, 0, 0, {}).runs({}).bytes());
  EXPECT_TRUE(solid.hasSolidMaterial());
  Mesh empty;
  load(empty, MeshFile().s32be(0).f32be(1).grid(0, 0, 0, {}).runs({}).bytes());
  EXPECT_FALSE(empty.hasSolidMaterial());
  EXPECT_FALSE(empty.hasNoPhysicsOrSensorMaterial());
  EXPECT_EQ(empty.grid().findCell({0, 0, 0}), nullptr);
}

TEST(PhysicsMesh, SingleCellLookup) {
  // A 3 x 2 x 2 grid of 0.25 m cells at (-1, 0, 2); cell i holds the run {i % 8 + 1}.
  std::vector<u16> runs;
  std::vector<s32> starts;
  for (int i = 0; i < 12; ++i) {
    // Each run takes two entries, so cell i starts at 2 * i.
    starts.push_back(s32(runs.size()));
    runs.push_back(u16(i % 8 + 1));
    runs.push_back(0);
  }
  const Point3_float origin(-1, 0, 2);
  const float cell = 0.25f;
  Mesh mesh;
  load(mesh, eightTriangles().f32be(cell).grid(3, 2, 2, origin).runs(runs).starts(starts).bytes());
  const Mesh::Grid grid = mesh.grid();

  struct Case {
    const char* name;
    Point3_float point;
    s32 cell;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Cells are numbered x first, then y, then z. For (-0.4, 0.3, 2.3) the offsets from the origin
  // divided by 0.25 are 2.4, 1.2 and 1.2, so the cell is 2 + 3 * (1 + 2 * 1) = 11. The upper faces
  // are outside the grid. Just below x the quotient is -0.0004, which plain truncation would turn
  // into cell 0.
  const Case cases[] = {
      {"minimum corner", origin, 0},
      {"inside cell 0", {-0.9f, 0.1f, 2.1f}, 0},
      {"x = 1", {-0.7f, 0.1f, 2.1f}, 1},
      {"x = 2, y = 1, z = 1", {-0.4f, 0.3f, 2.3f}, 2 + 3 * (1 + 2 * 1)},
      {"x at origin + nx cell", {-1 + 3 * cell, 0.1f, 2.1f}, -1},
      {"y at origin + ny cell", {-0.9f, 2 * cell, 2.1f}, -1},
      {"z at origin + nz cell", {-0.9f, 0.1f, 2 + 2 * cell}, -1},
      {"below x", {-1.0001f, 0.1f, 2.1f}, -1},
      {"below z", {-0.9f, 0.1f, 1.99f}, -1},
      {"far away", {1e30f, 0.1f, 2.1f}, -1},
      {"NaN", {nan, 0.1f, 2.1f}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grid.cellIndex(c.point), c.cell);
    const u16* run = grid.findCell(c.point);
    if (c.cell < 0) {
      EXPECT_EQ(run, nullptr);
    } else {
      ASSERT_NE(run, nullptr);
      // The same address, not just equal contents: the grid refers to the mesh's own run table.
      EXPECT_EQ(run, mesh.cellRun(c.cell));
      EXPECT_EQ(run[0], 1);
      EXPECT_EQ(run[1], c.cell % 8);
    }
  }
}

TEST(PhysicsMesh, MalformedFilesAreRejected) {
  auto body = [] { return eightTriangles().f32be(0.5f).grid(2, 1, 1, {0, 0, 0}); };
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  const std::string good = body().runs({1, 2, 0}).starts({0, 3}).bytes();
  // Several files end right after the bad value, so CorruptData there also proves that it is
  // checked before the next read, which would give EndOfData. 65536 * 65536 is 2^32, which wraps
  // to 0 in 32 bits. In the z case nx * ny is only 2^17 and the last factor overflows. The huge
  // grid's 10^9 cells are under the limit, so that file fails for lack of data instead.
  std::vector<Case> cases = {
      {"negative triangle count", MeshFile().s32be(-1).bytes(), SysError::CorruptData},
      {"zero cell size", eightTriangles().f32be(0).bytes(), SysError::CorruptData},
      {"negative zero cell size", eightTriangles().f32be(-0.0f).bytes(), SysError::CorruptData},
      {"NaN cell size", eightTriangles().f32be(std::nanf("")).bytes(), SysError::CorruptData},
      {"infinite cell size", eightTriangles().f32be(INFINITY).bytes(), SysError::CorruptData},
      {"denormal cell size", eightTriangles().f32be(1e-45f).bytes(), SysError::CorruptData},
      {"negative dimension", eightTriangles().f32be(1).grid(2, -1, 1, {}).bytes(), SysError::CorruptData},
      {"grid beyond 2^31 cells", eightTriangles().f32be(1).grid(65536, 65536, 1, {}).bytes(), SysError::CorruptData},
      {"grid beyond 2^31 cells in z", eightTriangles().f32be(1).grid(2, 0x10000, 0x10000, {}).bytes(), SysError::CorruptData},
      {"negative run count", body().s32be(-2).bytes(), SysError::CorruptData},
      {"triangle number beyond T", body().runs({1, 9, 0}).starts({0, 0}).bytes(), SysError::CorruptData},
      {"unterminated run", body().runs({1, 0, 2}).starts({0, 0}).bytes(), SysError::CorruptData},
      {"cell start beyond the table", body().runs({1, 0}).starts({0, 3}).bytes(), SysError::CorruptData},
      {"negative cell start", body().runs({1, 0}).starts({0, -1}).bytes(), SysError::CorruptData},
      {"cell start inside a run", body().runs({1, 2, 0}).starts({0, 1}).bytes(), SysError::CorruptData},
      {"huge triangle count", MeshFile().s32be(0x7FFFFFFF).bytes() + std::string(100, '\0'), SysError::EndOfData},
      {"huge grid", eightTriangles().f32be(1).grid(1000, 1000, 1000, {}).runs({}).bytes(), SysError::EndOfData},
      {"huge run table", body().s32be(0x7FFFFFF0).bytes(), SysError::EndOfData},
  };
  // Every truncation of a good file.
  for (size_t n = 0; n < good.size(); ++n) cases.push_back({"truncated", good.substr(0, n), SysError::EndOfData});

  // A failed load leaves the mesh as it was.
  Mesh mesh;
  load(mesh, body().runs({2, 0}).starts({0, 0}).bytes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" (") + std::to_string(c.bytes.size()) + " bytes)");
    Rv::MemoryInputStream stream(c.bytes.data(), s32(c.bytes.size()));
    EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { mesh.load(stream); }).code(), c.code);
    // One mesh serves all the cases, so anything a failed load left behind would show here.
    ASSERT_EQ(mesh.cellCount(), 2);
    EXPECT_EQ(runsOf(mesh), (std::vector<u16>{1, 1, 0, 0, 0, 0}));
  }
  // After all those failures the same mesh still takes a good file, which replaces the old
  // contents.
  Rv::MemoryInputStream stream(good.data(), s32(good.size()));
  mesh.load(stream);
  EXPECT_EQ(runsOf(mesh), (std::vector<u16>{2, 0, 1, 0, 0, 0, 0}));
}

TEST(PhysicsTriangle, PrecomputedValues) {
  Mesh::Triangle t;
  const Point3_float P(1, 2, 3);
  const Vector3_float E1(2, 0, 0), E2(1, 1, 0);
  t.calculate(P, E1, E2);
  // The duals give the coordinates along E1 and E2.
  for (auto [s, u] : {std::pair{0.25f, 0.5f}, std::pair{-1.0f, 2.0f}, std::pair{0.0f, 0.0f}}) {
    // The 5 along z is normal to the triangle's plane and must not change either coordinate.
    const Point3_float X = P + E1 * s + E2 * u + Vector3_float(0, 0, 5);
    EXPECT_NEAR(dot(X - P, t.U), s, 1e-6f);
    EXPECT_NEAR(dot(X - P, t.V), u, 1e-6f);
  }
  EXPECT_TRUE(tupleNear(t.N, Vector3_float(0, 0, 1)));
  EXPECT_FLOAT_EQ(t.d, 3.0f);
  // Each of these is an edge divided by its squared length, so a dot product with an offset gives
  // the fraction along that edge: (2, 0, 0) / 4, (1, 1, 0) / 2 and, for E1 - E2, (1, -1, 0) / 2.
  EXPECT_TRUE(tupleNear(t.E1p, Vector3_float(0.5f, 0, 0)));
  EXPECT_TRUE(tupleNear(t.E2p, Vector3_float(0.5f, 0.5f, 0)));
  EXPECT_TRUE(tupleNear(t.E12p, Vector3_float(0.5f, -0.5f, 0)));
  // Obtuse at P + E2: the sphere on the edge P, P + E1, enlarged by 3%.
  EXPECT_TRUE(tupleNear(t.C, Point3_float(2, 2, 3)));
  // Half of the edge from P to P + E1 is 1, enlarged to 1.03. The ball's radius is added before
  // squaring, so a ball's centre can be tested directly.
  EXPECT_NEAR(t.reachSquared, (1.03f + 0.0135f) * (1.03f + 0.0135f), 1e-5f);
}

TEST(PhysicsTriangle, NearestPointRegions) {
  Mesh::Triangle t;
  t.calculate({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  struct Case {
    const char* name;
    Point3_float x, nearest;
  };
  const Case cases[] = {
      {"inside the plane region", {0.25f, 0.25f, 0.7f}, {0.25f, 0.25f, 0}},
      {"on the triangle", {0.1f, 0.2f, 0}, {0.1f, 0.2f, 0}},
      {"beyond P", {-1, -2, 0.3f}, {0, 0, 0}},
      {"beyond P + E1", {3, -0.5f, -1}, {1, 0, 0}},
      {"beyond P + E2", {-0.2f, 4, 0}, {0, 1, 0}},
      {"beside edge E1", {0.5f, -1, 1}, {0.5f, 0, 0}},
      {"beside edge E2", {-1, 0.3f, 0}, {0, 0.3f, 0}},
      {"beside the long edge", {1, 1, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(tupleNear(t.nearestPoint(c.x), c.nearest, 1e-6f));
  }
}

TEST(PhysicsTriangle, NearestPointMatchesDenseSampling) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  auto randomPoint = [&] { return Point3_float(coordinate(rng), coordinate(rng), coordinate(rng)); };
  constexpr int kSteps = 48;
  for (int n = 0; n < 40; ++n) {
    const Point3_float a = randomPoint(), b = randomPoint(), c = randomPoint();
    Mesh::Triangle t;
    t.calculate(a, b - a, c - a);
    // The samples' spacing bounds how far the best sample can be from the
    // true nearest point.
    const float spacing = std::max({(b - a).length(), (c - a).length(), (c - b).length()}) / kSteps;
    for (int k = 0; k < 12; ++k) {
      // The factor 1.5 moves some points outside the cube that holds the corners, so edges and
      // corners are often nearest.
      const Point3_float x = randomPoint() * 1.5f;
      const Point3_float q = t.nearestPoint(x);
      // q lies on the triangle.
      const float s = dot(q - a, t.U), u = dot(q - a, t.V);
      // The tolerances here allow for float rounding when q lies on an edge or corner.
      EXPECT_GE(s, -1e-4f);
      EXPECT_GE(u, -1e-4f);
      EXPECT_LE(s + u, 1.0f + 1e-4f);
      EXPECT_NEAR(dot(q - a, t.N), 0.0f, 1e-4f);
      // And no sample is closer; the best sample is about as close.
      float best = INFINITY;
      for (int i = 0; i <= kSteps; ++i) {
        // i + j <= kSteps keeps the two edge fractions at a sum of at most 1, so no sample leaves
        // the triangle.
        for (int j = 0; i + j <= kSteps; ++j) {
          const Point3_float p = a + (b - a) * (float(i) / kSteps) + (c - a) * (float(j) / kSteps);
          best = std::min(best, distance(p, x));
        }
      }
      const float found = distance(q, x);
      EXPECT_LE(found, best + 1e-5f) << "triangle " << n << " point " << k;
      EXPECT_GE(found, best - spacing) << "triangle " << n << " point " << k;
    }
  }
}

TEST(PhysicsTriangle, HasContact) {
  Mesh::Triangle t;
  t.calculate({0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0});
  const float r = Physics::kBallRadius;
  struct Case {
    const char* name;
    Point3_float x;
    bool contact;
  };
  // A distance of exactly r is a contact, and either side of the face counts. At the first vertex
  // point the distance is 0.009 * sqrt(2), about 0.0127, and at the second about 0.0141, so the
  // ball's radius lies between them.
  const Case cases[] = {
      {"resting on the face", {0.02f, 0.02f, r}, true},
      {"just above the face", {0.02f, 0.02f, r * 1.01f}, false},
      {"below the face", {0.02f, 0.02f, -r * 0.5f}, true},
      {"touching a vertex", {-0.009f, -0.009f, 0}, true},
      {"near a vertex, out of reach", {-0.01f, -0.01f, 0}, false},
      {"in the plane beyond the long edge", {0.05f + 0.009f, 0.05f + 0.009f, 0}, true},
      {"in the plane far away", {1, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.hasContact(c.x, r), c.contact);
  }
}

TEST(PhysicsSphere, StateAndPredicates) {
  Physics::Sphere sphere(0.5f, 1);
  EXPECT_TRUE(sphere.isSphere());
  EXPECT_TRUE(sphere.hasNoPhysicsOrSensorMaterial());
  EXPECT_FALSE(sphere.hasSolidMaterial());
  EXPECT_FLOAT_EQ(sphere.nearBound(), (0.5f + 0.0135f) * (0.5f + 0.0135f));
  EXPECT_TRUE(Physics::Sphere(1, 2).hasSolidMaterial());
  EXPECT_FALSE(Physics::Sphere(1, 0).hasSolidMaterial());

  rvtest::StringOutputStream out;
  sphere.saveState(out);
  ASSERT_EQ(out.text(), std::string("\x00\x00\x00\x3f", 4));
  // The explicit length is needed because the text starts with zero bytes, where a plain C string
  // would end.
  const std::string state("\x00\x00\x80\x3f", 4);  // 1.0
  Rv::MemoryInputStream in(state.data(), 4);
  sphere.loadState(in);
  EXPECT_EQ(sphere.radius(), 1.0f);
  // Loading the radius must also renew the values derived from it, or the bounds would still be
  // those of radius 0.5.
  EXPECT_EQ(sphere.boundingRadius(), 1.0f);
  EXPECT_FLOAT_EQ(sphere.outerBound(), 1.027f * 1.027f);

  // A mesh has no state of its own.
  Mesh mesh;
  rvtest::StringOutputStream meshOut;
  mesh.saveState(meshOut);
  EXPECT_TRUE(meshOut.text().empty());
}
