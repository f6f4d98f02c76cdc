// The collision-mesh writer's grid read back through the game's reader: a
// ball anywhere over the grid must find, in its one cell, every triangle it
// touches and the same nearest triangle as a search over all triangles.
#include "lib/CollisionMeshWriter.h"
#include "lib/ObjReader.h"
#include "Physics/PhysicsMesh.h"

#include "rv/MemoryInputStream.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using Physics::Mesh;
using Rv::Point3_float;
using RvTools::CollisionTriangle;

namespace {

// Each corner is a reference to an array of exactly three doubles, so a braced list such as {0.1,
// 0, 0} binds directly and one of four numbers does not compile.
CollisionTriangle makeTriangle(const double (&a)[3], const double (&b)[3], const double (&c)[3], u8 material = 2) {
  CollisionTriangle t;
  for (int i = 0; i < 3; ++i) {
    t.v[0][i] = a[i];
    t.v[1][i] = b[i];
    t.v[2][i] = c[i];
  }
  t.material = material;
  return t;
}

// Triangles of many sizes and slants in a box of about 0.4 m.
std::vector<CollisionTriangle> scene(unsigned seed) {
  // The fixed seed gives the same triangles on every run with one standard library, so a failing
  // point number can be reproduced.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> position(-0.2, 0.2), offset(-1.0, 1.0), size(0.005, 0.15);
  std::vector<CollisionTriangle> out;
  for (int i = 0; i < 40; ++i) {
    // The first four triangles may stretch 0.35 m from their first corner along an axis, so they
    // cross many cells; the others stretch at most 0.15 m. No size is drawn for those four, so
    // changing the 4 shifts every later random number.
    const double s = i < 4 ? 0.35 : size(rng);
    // Height is squeezed to within 0.06 m of zero, which crowds the triangles into a flat layer. A
    // braced list is evaluated left to right, so the draws go to x, y and z in that order.
    const double a[3] = {position(rng), position(rng) * 0.3, position(rng)};
    double b[3], c[3];
    for (int k = 0; k < 3; ++k) {
      b[k] = a[k] + s * offset(rng);
      c[k] = a[k] + s * offset(rng);
    }
    // Every fifth triangle gets material 1 and the others 2 to 4: i = 10 gives 1, i = 4 gives 2 +
    // 1 = 3.
    out.push_back(makeTriangle(a, b, c, u8(i % 5 == 0 ? 1 : 2 + i % 3)));
  }
  // A gently sloped floor of two triangles.
  out.push_back(makeTriangle({-0.3, -0.05, -0.3}, {0.3, -0.04, -0.3}, {0.3, -0.02, 0.3}));
  // Both floor triangles share the diagonal from (-0.3, -0.05, -0.3) to (0.3, -0.02, 0.3), so a
  // point over it can be equally near to both.
  out.push_back(makeTriangle({-0.3, -0.05, -0.3}, {0.3, -0.02, 0.3}, {-0.3, -0.03, 0.3}));
  return out;
}

void loadMesh(Mesh& mesh, const std::vector<u8>& bytes) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  mesh.load(stream);
  // The reader must end exactly at the last byte; a difference here means that writer and reader
  // disagree about the layout even if the values look right.
  EXPECT_EQ(stream.position(), s64(bytes.size()));
}

// A run is a count followed by that many triangle indices: {2, 5, 9} holds triangles 5 and 9. The
// pointer is dereferenced at once, so callers check for null first.
bool runHolds(const u16* run, s32 triangle) {
  for (u16 k = 0; k < run[0]; ++k)
    if (run[1 + k] == triangle) return true;
  return false;
}

}  // namespace

TEST(CollisionGrid, OneCellSeesWhatAllTrianglesSee) {
  const float r = Physics::kBallRadius;
  for (double cellSize : {0.015, 0.037, 0.15}) {
    SCOPED_TRACE(cellSize);
    // The same triangles are used for all three cell sizes, so only the grid differs between the
    // rounds.
    const std::vector<CollisionTriangle> triangles = scene(7);
    RvTools::CollisionMeshOptions options;
    options.cellSize = cellSize;
    std::vector<u8> bytes;
    std::string error;
    RvTools::CollisionMeshStats stats;
    ASSERT_TRUE(RvTools::writeCollisionMesh(triangles, options, bytes, error, &stats)) << error;
    Mesh mesh;
    loadMesh(mesh, bytes);
    // No triangle may have been left out as degenerate. All 42 must be there, or the comparison
    // with a search over all triangles would cover fewer than intended.
    ASSERT_EQ(mesh.triangleCount(), s32(triangles.size()));
    EXPECT_EQ(mesh.nx(), stats.nx);
    const Mesh::Grid grid = mesh.grid();

    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), near(-0.02f, 0.02f);
    const Point3_float lo = mesh.gridOrigin(), hi = mesh.gridMaximum();
    int touching = 0;
    for (int n = 0; n < 2400; ++n) {
      Point3_float x;
      // The kinds take turns, 600 points each: 0 is spread over the grid, 1 and 2 lie near a
      // triangle, and 3 is such a point moved onto a cell boundary.
      const int kind = n % 4;
      if (kind == 0) {
        // Anywhere over the grid and a little beyond it.
        for (int a = 0; a < 3; ++a) x[a] = lo[a] - 0.02f + (hi[a] - lo[a] + 0.04f) * unit(rng);
      } else {
        // Close to a triangle.
        const Mesh::Triangle& t = mesh.triangle(s32(rng() % u32(mesh.triangleCount())));
        // A random pair covers the unit square, but only the half with s + u <= 1 lies in the
        // triangle. The other half is mirrored back: 0.8 and 0.7 become 0.2 and 0.3.
        float s = unit(rng), u = unit(rng);
        if (s + u > 1) {
          s = 1 - s;
          u = 1 - u;
        }
        x = t.P + t.E1 * s + t.E2 * u + Rv::Vector3_float(near(rng), near(rng), near(rng));
        // On a cell boundary plane, where rounding decides the cell.
        if (kind == 3) {
          const int a = int(rng() % 3);
          // The offset from the origin is rounded to a whole number of cells along one axis. With
          // 0.037 m cells an offset of 0.1 is 2.7 cells, which rounds to 3 and puts the point at
          // 0.111.
          x[a] = lo[a] + std::round((x[a] - lo[a]) * mesh.inverseCellSize()) * mesh.cellSize();
        }
      }
      s32 nearest = -1;
      float nearestDistance = INFINITY;
      // A null run stands for a point outside the grid. That is accepted as long as no triangle is
      // within reach of the ball there.
      const u16* run = grid.findCell(x);
      for (s32 i = 0; i < mesh.triangleCount(); ++i) {
        const Mesh::Triangle& t = mesh.triangle(i);
        const float d = distanceSquared(t.nearestPoint(x), x);
        // The strict comparison keeps the lowest index when two triangles are equally near, as at
        // the floor's shared diagonal. The search through the cell below uses the same rule, so
        // the two agree on a tie only if the run lists the tied triangles in ascending order.
        if (d < nearestDistance) {
          nearestDistance = d;
          nearest = i;
        }
        if (t.hasContact(x, r)) {
          ++touching;
          ASSERT_NE(run, nullptr) << "point " << n << " touches triangle " << i << " outside the grid";
          ASSERT_TRUE(runHolds(run, i)) << "point " << n << " touches triangle " << i << " not in its cell";
        }
      }
      // Only a triangle within the ball's radius has to be in the cell, so the nearest one is
      // compared just for those points. Both sides are squared, which avoids a square root.
      if (nearestDistance <= r * r) {
        ASSERT_NE(run, nullptr);
        s32 cellNearest = -1;
        float cellDistance = INFINITY;
        for (u16 k = 0; k < run[0]; ++k) {
          const float d = distanceSquared(mesh.triangle(run[1 + k]).nearestPoint(x), x);
          if (d < cellDistance) {
            cellDistance = d;
            cellNearest = run[1 + k];
          }
        }
        EXPECT_EQ(cellNearest, nearest) << "point " << n;
      }
    }
    // This counts pairs of point and triangle, so one point touching three triangles adds three.
    // Without it the loop could pass by touching nothing.
    EXPECT_GT(touching, 600);  // the samples do reach the triangles
    // Cells are not simply everything: the small grid lists few per cell.
    if (cellSize < 0.02) {
      // With 42 triangles the longest run must stay below 21; a writer that listed every triangle
      // in every cell would pass all the checks above.
      EXPECT_LT(stats.longestRun, s32(triangles.size()) / 2);
    }
  }
}

TEST(CollisionGrid, WriterOptionsAndLimits) {
  std::vector<CollisionTriangle> one = {makeTriangle({0, 0, 0}, {0.1, 0, 0}, {0, 0, 0.1}, 7)};
  one.push_back(makeTriangle({0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}));  // no area: left out
  RvTools::CollisionMeshOptions options;
  // The size is written with a negative sign, yet cellSize() below must still read as the positive
  // default of 0.05.
  options.negativeCellSize = true;
  std::vector<u8> bytes;
  std::string error;
  RvTools::CollisionMeshStats stats;
  ASSERT_TRUE(RvTools::writeCollisionMesh(one, options, bytes, error, &stats)) << error;
  EXPECT_EQ(stats.triangles, 1);
  EXPECT_EQ(stats.degenerateSkipped, 1);
  Mesh mesh;
  loadMesh(mesh, bytes);
  EXPECT_FLOAT_EQ(mesh.cellSize(), 0.05f);
  EXPECT_EQ(mesh.triangle(0).material, 7);
  // The grid reaches a ball's radius beyond the triangle on every side.
  for (int a = 0; a < 3; ++a) {
    EXPECT_LE(mesh.gridOrigin()[a], -0.0135f);
    // The triangle lies flat at y = 0, so the upper bound is 0.0135 for y and 0.1135 for x and z.
    EXPECT_GE(mesh.gridMaximum()[a], (a == 1 ? 0.0f : 0.1f) + 0.0135f);
  }

  std::vector<CollisionTriangle> none;
  // The buffer still holds the previous mesh. If the writer appended to it, the load would find
  // one triangle instead of none.
  ASSERT_TRUE(RvTools::writeCollisionMesh(none, {}, bytes, error));
  Mesh empty;
  loadMesh(empty, bytes);
  EXPECT_EQ(empty.triangleCount(), 0);
  EXPECT_EQ(empty.cellCount(), 0);

  // Start again from the defaults, so that the negative sign set above plays no part in the
  // refusals.
  options = {};
  options.cellSize = 0;
  EXPECT_FALSE(RvTools::writeCollisionMesh(one, options, bytes, error));
  // At this size the padded triangle would need about 12,700 by 2,700 by 12,700 cells, so the
  // writer has to refuse and say what to change.
  options.cellSize = 1e-5;
  EXPECT_FALSE(RvTools::writeCollisionMesh(one, options, bytes, error));
  EXPECT_NE(error.find("larger cell size"), std::string::npos) << error;
  // One triangle more than the 65535 the message names; the runs store their indices in 16 bits.
  std::vector<CollisionTriangle> many(65536, one[0]);
  EXPECT_FALSE(RvTools::writeCollisionMesh(many, {}, bytes, error));
  EXPECT_NE(error.find("65535"), std::string::npos) << error;
}

TEST(ObjReader, VerticesFacesAndMaterials) {
  // Relative indices count back from the vertices read so far. Five are known at the last face, so
  // -1 -4 -3 means vertices 5, 2 and 3.
  const std::string obj =
      "# a quad and a triangle\n"
      "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
      "vt 0 0\nvn 0 1 0\n"
      "f 1/1/1 2/1/1 3/1/1 4/1/1\n"
      "usemtl 1\n"
      "v 0 1 0\r\n"
      "f -1 -4 -3  # relative indices\n"
      "o ignored\n";
  std::vector<CollisionTriangle> triangles;
  std::string error;
  ASSERT_TRUE(RvTools::readObj(obj, 4, triangles, error)) << error;
  ASSERT_EQ(triangles.size(), 3u);
  EXPECT_EQ(triangles[0].material, 4);
  EXPECT_EQ(triangles[1].material, 4);
  EXPECT_EQ(triangles[2].material, 1);
  EXPECT_EQ(triangles[1].v[1][0], 1.0);  // fan: 1 3 4
  EXPECT_EQ(triangles[1].v[2][2], 1.0);
  EXPECT_EQ(triangles[2].v[0][1], 1.0);  // vertex 5
  EXPECT_EQ(triangles[2].v[1][0], 1.0);  // vertex 2

  // In turn: a missing coordinate, indices past the last vertex, a face of two corners, a word in
  // place of a number, and index 0, which OBJ does not have because it counts from 1.
  for (const char* bad : {"v 1 2\n", "v 0 0 0\nf 1 2 3\n", "v 0 0 0\nf 1 1\n",
                          "v 1 2 x\n", "v 0 0 0\nf 0 1 1\n"}) {
    SCOPED_TRACE(bad);
    triangles.clear();
    EXPECT_FALSE(RvTools::readObj(bad, 2, triangles, error));
    EXPECT_NE(error.find("line "), std::string::npos);
  }
}

TEST(Meshpack, BuildsAMeshFromAnObjFile) {
  const std::string dir = rvtest::testTempDir();
  // The board's corners run 1 4 3 2 so that its normal points up (+y). The triangle of material 1
  // rises from the board's front edge to vertex 5, 0.05 m above it.
  rvtest::writeFile(dir + "/board.obj",
                    "v 0 0 0\nv 0.2 0 0\nv 0.2 0 0.3\nv 0 0 0.3\nv 0.1 0.05 0.1\n"
                    "usemtl 5\nf 1 4 3 2\nusemtl 1\nf 1 2 5\n");
  const std::string tool = std::string(RV_TOOLS_DIR) + "/meshpack";
  std::string output;
  // Error output is merged into the captured text, so a failed run shows the tool's own message.
  ASSERT_EQ(rvtest::runCommand(rvtest::shellQuote(tool) + " --cell 0.02 " + rvtest::shellQuote(dir + "/board.obj") +
                                   " " + rvtest::shellQuote(dir + "/board.mesh") + " 2>&1",
                               output),
            0)
      << output;
  EXPECT_NE(output.find("3 triangles"), std::string::npos) << output;

  const std::string bytes = rvtest::readFile(dir + "/board.mesh");
  Mesh mesh;
  loadMesh(mesh, std::vector<u8>(bytes.begin(), bytes.end()));
  ASSERT_EQ(mesh.triangleCount(), 3);
  EXPECT_EQ(mesh.triangle(0).material, 5);
  EXPECT_EQ(mesh.triangle(1).material, 5);
  EXPECT_EQ(mesh.triangle(2).material, 1);
  EXPECT_FLOAT_EQ(mesh.cellSize(), 0.02f);
  EXPECT_TRUE(mesh.hasSolidMaterial());
  EXPECT_TRUE(mesh.hasNoPhysicsOrSensorMaterial());
  // A ball resting on the board, under the sensor triangle's far corner.
  const Point3_float ball(0.15f, Physics::kBallRadius, 0.25f);
  const u16* run = mesh.grid().findCell(ball);
  ASSERT_NE(run, nullptr);
  // The ball's foot is at x = 0.15, z = 0.25. The board's diagonal passes x = 0.167 at that z, so
  // the foot lies in triangle 1 4 3 alone, and the sensor triangle ends at z = 0.1. Hence exactly
  // one contact.
  int contacts = 0;
  for (u16 k = 0; k < run[0]; ++k) contacts += mesh.triangle(run[1 + k]).hasContact(ball, Physics::kBallRadius);
  EXPECT_EQ(contacts, 1);

  // Malformed input and bad arguments fail with a message.
  rvtest::writeFile(dir + "/bad.obj", "v 0 0 0\nf 1 2 3\n");
  EXPECT_EQ(rvtest::runCommand(rvtest::shellQuote(tool) + " " + rvtest::shellQuote(dir + "/bad.obj") + " " +
                                   rvtest::shellQuote(dir + "/bad.mesh") + " 2>&1",
                               output),
            1);
  EXPECT_NE(output.find("line 2"), std::string::npos) << output;
  // An option without its value is a usage error with status 2, unlike the status 1 for unusable
  // input.
  EXPECT_EQ(rvtest::runCommand(rvtest::shellQuote(tool) + " --cell 2>&1", output), 2);
}
