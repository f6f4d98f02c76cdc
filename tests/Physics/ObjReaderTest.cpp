// OBJ files as modelling programs export them, read into collision
// triangles, and meshpack's materials, refusals and output.
#include "lib/ObjReader.h"
#include "Physics/PhysicsMesh.h"

#include "rv/MemoryInputStream.h"

#include "support/Command.h"
#include "support/Limits.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using RvTools::CollisionTriangle;

namespace {

// A checksum of the triangles' vertices in order: each corner adds
// x + 10 y + 100 z.
double checksum(const std::vector<CollisionTriangle>& triangles) {
  // The differing weights make swapped axes show: (1, 2, 3) adds 321, (3, 2, 1) adds 123. The
  // order of corners or triangles does not change the sum, so winding has to be tested with
  // normalOf.
  double sum = 0;
  for (const CollisionTriangle& t : triangles)
    for (const auto& v : t.v) sum += v[0] + 10 * v[1] + 100 * v[2];
  return sum;
}

std::string materialsOf(const std::vector<CollisionTriangle>& triangles) {
  std::string out;
  // std::to_string widens the material to an integer, so it prints as a number and not as a
  // character. Materials 4 and 7 give "4 7"; an empty list gives an empty string.
  for (const CollisionTriangle& t : triangles) out += (out.empty() ? "" : " ") + std::to_string(t.material);
  return out;
}

// The triangle's normal, not normalised.
std::array<double, 3> normalOf(const CollisionTriangle& t) {
  double e1[3], e2[3];
  for (int a = 0; a < 3; ++a) {
    e1[a] = t.v[1][a] - t.v[0][a];
    e2[a] = t.v[2][a] - t.v[0][a];
  }
  // The cross product of the two edges: its length is twice the area and its direction follows the
  // winding. For corners (0,0,0), (1,0,0), (0,1,0) it is (0, 0, 1), an area of 0.5; reversing the
  // corners flips the sign.
  return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
}

const char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";  // each face 1 2 3 has checksum 11

// One OBJ text and what reading it must give. The last two fields have defaults, so rows that
// expect no reports can leave them out.
struct Source {
  const char* name;
  std::string text;
  int triangles;
  double checksum;
  const char* materials;  // per triangle, default 4, map Rubber = 7, "Wood Floor" = 9
  int unmapped = 0;       // names reported as without a number
  int warnings = 0;       // kinds of statement skipped
};

// Tests below also pick rows 1 and 2 by index, for the unknown names and for the number formats,
// so new rows belong after those.
const std::vector<Source>& sources() {
  // The sums are worked out by hand. In the number formats row the vertices add 1.5, 20, 100.5
  // and, from (0.5, -2.5, 0), -24.5; face 1 2 3 gives 122 and face 1 2 4 gives -3. In the last row
  // the four warnings are cstype, deg, curv and usemap: the second curv is not counted again, and
  // the lines, points and groups are not counted at all.
  static const std::vector<Source> table = {
      {"named materials with a map",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nusemtl Rubber\nf 1 2 3\nusemtl Wood Floor\nf 1 2 4\n"
       "usemtl 5\nf 1 3 4\nusemtl\nf 1 2 3\n",
       5, 11 + 11 + 101 + 110 + 11, "4 7 9 5 4"},
      {"unknown names take the default, reported once",
       std::string(kTriangle) + "usemtl Material.001\nf 1 2 3\nusemtl 256\nf 1 2 3\nusemtl Material.001\nf 1 2 3\n", 3,
       33, "4 4 4", 2},
      {"signed, exponent, trailing-dot and hexadecimal numbers",
       "v +1.5e0 -0 0\nv 0 +2. 0\nv .5 0 1E+0\nv 0x1p-1 -0.25e1 0\nf 1 2 3\nf 1 2 4\n", 2, 122 + (1.5 + 20 + 0.5 - 25),
       "4 4"},
      {"a quad", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", 2, 12 + 21, "4 4"},
      {"a convex pentagon: the fan from its first corner",
       "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 3 0\nv -1 1 0\nf 1 2 3 4 5\n", 3, (0 + 2 + 13) + (0 + 13 + 31) + (0 + 31 + 9),
       "4 4 4"},
      {"negative indices", std::string(kTriangle) + "f -3 -2 -1\nv 0 0 1\nf -4 -3 -1\n", 2, 11 + 101, "4 4"},
      {"every face form",
       std::string(kTriangle) + "vt 0 0\nvn 0 0 1\nf 1 2 3\nf 1/1 2/1 3/1\nf 1//1 2//1 3//1\nf 1/1/1 2/1/1 3/1/1\n"
                                "f -3/-1/-1 -2/-1/-1 -1/-1/-1\n",
       5, 55, "4 4 4 4 4"},
      {"a byte-order mark and CRLF line ends", "\xEF\xBB\xBFv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", 1, 11, "4"},
      {"w and vertex colours", "v 0 0 0 1\nv 1 0 0 0.5 0.5 0.5\nv 0 1 0 1 0 0 1\nf 1 2 3\n", 1, 11, "4"},
      {"an exporter's other statements",
       "# Blender 3.6\nmtllib scene.mtl\no Cube\ng side\ns 1\n" + std::string(kTriangle) +
           "vt 0.5\nvt 0 1 0\nvn 0 0 1\nl 1 2\np 3\ns off\nf 1 2 3\ncstype bezier\ndeg 3\ncurv 0 1 1 2\ncurv 0 1 2 3\n"
           "usemap wood\n",
       1, 11, "4", 0, 4},
  };
  return table;
}

}  // namespace

TEST(ObjReader, ReadsWhatModellingProgramsExport) {
  RvTools::ObjMaterialMap map;
  std::string error;
  // The map text also holds a comment line, an empty line, a name with a space in it and a comment
  // after a value, all of which must parse.
  ASSERT_TRUE(
      RvTools::parseMaterialMap("# physics materials\nRubber = 7\n\nWood Floor = 9  # the playfield\n", map, error))
      << error;
  RvTools::ObjReadOptions options;
  options.defaultMaterial = 4;
  options.materials = &map;
  for (const Source& s : sources()) {
    SCOPED_TRACE(s.name);
    std::vector<CollisionTriangle> triangles;
    RvTools::ObjReadReport report;
    ASSERT_TRUE(RvTools::readObj(s.text, options, triangles, error, &report)) << error;
    EXPECT_EQ(int(triangles.size()), s.triangles);
    EXPECT_DOUBLE_EQ(checksum(triangles), s.checksum);
    EXPECT_EQ(materialsOf(triangles), s.materials);
    EXPECT_EQ(int(report.unmappedMaterials.size()), s.unmapped);
    EXPECT_EQ(int(report.warnings.size()), s.warnings);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // note begins with "line ".
    for (const std::string& note : report.unmappedMaterials) EXPECT_EQ(note.rfind("line ", 0), 0u) << note;
  }
  // The unknown name is reported at the usemtl that first named it.
  std::vector<CollisionTriangle> triangles;
  RvTools::ObjReadReport report;
  ASSERT_TRUE(RvTools::readObj(sources()[1].text, options, triangles, error, &report));
  ASSERT_EQ(report.unmappedMaterials.size(), 2u);
  EXPECT_NE(report.unmappedMaterials[0].find("line 4: material \"Material.001\""), std::string::npos)
      << report.unmappedMaterials[0];
  // Numbers read the same under a comma-decimal locale.
  ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "scripts/setup generates de_DE.UTF-8";
  triangles.clear();
  // The result is kept and the locale put back before anything is asserted. A failing ASSERT
  // leaves the test at once and would otherwise leave the comma-decimal locale to the tests that
  // follow.
  const bool read = RvTools::readObj(sources()[2].text, options, triangles, error);
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(read) << error;
  EXPECT_DOUBLE_EQ(checksum(triangles), sources()[2].checksum);
}

// An L-shaped hexagon starting next to its inner corner, where the fan
// from the first corner would fold over: ear clipping gives 4 triangles
// covering exactly its area, all facing the polygon's way.
TEST(ObjReader, SplitsConcavePolygonsByEarClipping) {
  // The same outline is given in both directions, since an ear clipper that assumes one winding
  // would take the inner corner for an outer one.
  for (const char* order : {"f 1 2 3 4 5 6\n", "f 6 5 4 3 2 1\n"}) {
    SCOPED_TRACE(order);
    // The inner corner is vertex 2 at (1, 1). A fan would begin with 1 2 3, whose normal has z =
    // -1 although the outline runs counter-clockwise.
    const std::string text = std::string("v 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nv 0 0 0\nv 2 0 0\n") + order;
    std::vector<CollisionTriangle> triangles;
    std::string error;
    ASSERT_TRUE(RvTools::readObj(text, 2, triangles, error)) << error;
    ASSERT_EQ(triangles.size(), 4u);
    // Character 2 of the face line is its first index: '1' for the forward order, which faces +z,
    // and '6' for the reverse, which faces -z.
    const double facing = order[2] == '1' ? 1 : -1;
    double area = 0;
    for (const CollisionTriangle& t : triangles) {
      const auto n = normalOf(t);
      EXPECT_EQ(n[0], 0);
      EXPECT_EQ(n[1], 0);
      EXPECT_GT(n[2] * facing, 0) << "a triangle folds over";
      area += std::fabs(n[2]) / 2;
    }
    // A 2 by 2 square less a 1 by 1 notch is 3. Together with the sign check above, the sum shows
    // that nothing overlaps or is missing.
    EXPECT_DOUBLE_EQ(area, 3.0);
  }
  // The same shape standing in the x-z plane.
  std::vector<CollisionTriangle> triangles;
  std::string error;
  // Seen in the x-y plane this outline collapses to a line, so the split has to work in the
  // polygon's own plane.
  ASSERT_TRUE(
      RvTools::readObj("v 2 0 1\nv 1 0 1\nv 1 0 2\nv 0 0 2\nv 0 0 0\nv 2 0 0\nf 1 2 3 4 5 6\n", 2, triangles, error));
  double area = 0;
  for (const CollisionTriangle& t : triangles) area += std::fabs(normalOf(t)[1]) / 2;
  EXPECT_DOUBLE_EQ(area, 3.0);
}

TEST(ObjReader, RefusesWhatItCannotUse) {
  const struct {
    // A std::string, because some texts contain NUL bytes and are built with an explicit length;
    // from the literal alone they would end at the first NUL. In those literals \0000 is a NUL
    // followed by the digit 0, as an octal escape takes at most three digits.
    std::string text;
    const char* message;  // the start of the error
  } cases[] = {
      {"", "the file has no faces"},
      {"# only points and lines\nv 0 0 0\nv 1 0 0\nl 1 2\np 1\n", "the file has no faces"},
      {std::string("\xFF\xFEv\0 \0000\0", 8), "line 1: the file is UTF-16 text"},
      {std::string("v\0 \0000\0", 6), "line 1: the file holds NUL bytes"},
      {"v 0 0 0\n\x01\x02\x03\x04", "line 2: the file holds the control byte 0x01"},
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: vertex index 3 is outside the 2 vertices"},
      {"v 0 0 0\nv 1 0 0\nf 1 2 -3\n", "line 3: vertex index -3 is outside"},
      {std::string(kTriangle) + "f 0 1 2\n", "line 4: vertex index 0"},
      {std::string(kTriangle) + "vt 0 0\nf 1/1 2/2 3/1\n",
       "line 5: texture coordinate index 2 is outside the 1 texture"},
      {std::string(kTriangle) + "f 1//1 2//1 3//1\n", "line 4: normal index 1 is outside the 0 normals"},
      {"v 0 0 inf\n", "line 1: the coordinate inf is not a finite number"},
      {"v 0 nan 0\n", "line 1: the coordinate nan is not a finite number"},
      {"v 0 0 0\nv 1e39 0 0\n", "line 2: the coordinate 1e39 is not a finite number"},
      {"v 1,5 0 0\n", "line 1: \"1,5\" is not a number"},
      {"v 1 2\n", "line 1: a vertex takes x y z"},
      {std::string(kTriangle) + "f 1 2\n", "line 4: a face needs at least three corners"},
      {std::string(kTriangle) + "f 1/1/1/1 2 3\n", "line 4: the corner \"1/1/1/1\" has more than three parts"},
  };
  // The coordinate 1e39 is finite as a double but above the largest float, about 3.4e38, so the
  // refusal shows that the limit is the range of a float.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<CollisionTriangle> triangles;
    std::string error;
    EXPECT_FALSE(RvTools::readObj(c.text, 2, triangles, error));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
  // Material maps with a fault name its line.
  for (const char* bad : {"Rubber 7\n", "Rubber = 256\n", "= 3\n", "Rubber = 7\nRubber = 8\n", "a = b = \n"}) {
    // In turn: no equals sign, a number above 255, an empty name, a name given twice, and a second
    // equals sign.
    RvTools::ObjMaterialMap map;
    std::string error;
    EXPECT_FALSE(RvTools::parseMaterialMap(bad, map, error)) << bad;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << bad << " -> " << error;
  }
}

namespace {

// The corners of a star, counter-clockwise: radius 2 and 1 in turn.
double starRadius(u32 k) { return k % 2 ? 1.0 : 2.0; }
std::string star(u32 corners) {
  std::string obj, face = "f";
  for (u32 k = 0; k < corners; ++k) {
    const double a = 2 * M_PI * k / corners;
    char line[80];
    // Seventeen significant digits bring a double back exactly. Two such numbers and the rest of
    // the line take fewer than 60 characters, so they fit the buffer.
    std::snprintf(line, sizeof line, "v %.17g %.17g 0\n", starRadius(k) * std::cos(a), starRadius(k) * std::sin(a));
    obj += line;
    face += " " + std::to_string(k + 1);
  }
  return obj + face + "\n";
}

class MeshpackTool : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = rvtest::testTempDir(); }

  // Runs meshpack on the given OBJ text; the output and messages go to
  // m_mesh and m_messages.
  int run(const std::string& obj, const std::string& flags = "") {
    rvtest::writeFile(m_dir + "/in.obj", obj);
    const std::string out = m_dir + "/out.mesh";
    // A test may call this several times in one directory. Without the removal an output left by
    // an earlier call would make m_exists true for a run that wrote nothing.
    std::filesystem::remove(out);
    // Within a memory and a time limit: meshpack's work grows with its
    // faces' corners.
    const int status = rvtest::runCommand(
        rvtest::underLimits(rvtest::shellQuote(std::string(RV_TOOLS_DIR) + "/meshpack") + " " + flags + " " +
                                rvtest::shellQuote(m_dir + "/in.obj") + " " + rvtest::shellQuote(out) +
                                " 2>&1 >/dev/null",
                            256, 60),
        m_messages);
    m_exists = std::filesystem::exists(out);
    m_mesh = m_exists ? rvtest::readFile(out) : std::string();
    return status;
  }

  // m_messages holds the tool's error output alone: 2>&1 stands before >/dev/null, so errors go to
  // the captured stream and ordinary output is dropped. In the opposite order both would be lost.
  std::string m_dir, m_messages, m_mesh;
  bool m_exists = false;
};

}  // namespace

// Named materials through a map, the unmapped name listed once, the
// triangles read back through the game's reader.
TEST_F(MeshpackTool, MapsMaterialNames) {
  rvtest::writeFile(m_dir + "/materials.txt", "# name = number\nRubber = 7\nSensor.Lane = 1\n");
  const std::string obj =
      "v 0 0 0\nv 0.2 0 0\nv 0.2 0 0.3\nv 0 0 0.3\n"
      "usemtl Rubber\nf 1 4 3 2\nusemtl Material.001\nf 1 2 3\nusemtl Sensor.Lane\nf 1 3 4\n"
      "usemtl Material.001\nf 2 3 4\nusemtl 12\nf 1 2 4\n";
  ASSERT_EQ(run(obj, "--materials " + rvtest::shellQuote(m_dir + "/materials.txt") + " --material 3"), 0) << m_messages;
  EXPECT_EQ(m_messages, "meshpack: " + m_dir +
                            "/in.obj: line 7: material \"Material.001\" has no physics material "
                            "number; its faces take material 3\n");
  Physics::Mesh mesh;
  Rv::MemoryInputStream stream(m_mesh.data(), s32(m_mesh.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  mesh.load(stream);
  EXPECT_EQ(stream.position(), s64(m_mesh.size()));
  ASSERT_EQ(mesh.triangleCount(), 6);
  // The quad gives the first two triangles, both 7. The unmapped name takes the 3 from --material
  // both times, and 12 is used as a number although the map does not list it.
  const int expected[] = {7, 7, 3, 1, 3, 12};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh.triangle(i).material, expected[i]) << i;
}

// Refusals name the file and the line, exit with 1 and leave no output.
// A face of the most corners a face may have, half of them turning right
// (a star), is split into its triangles without a fold, and quickly.
TEST_F(MeshpackTool, AFaceOfTheMostCornersIsSplitQuickly) {
  const u32 n = RvTools::kMaxFaceCorners;
  const std::string obj = star(n);
  std::vector<CollisionTriangle> triangles;
  std::string error;
  ASSERT_TRUE(RvTools::readObj(obj, 2, triangles, error)) << error;
  // A simple polygon of n corners splits into n - 2 triangles, here 1022.
  ASSERT_EQ(triangles.size(), n - 2);
  double area = 0, expected = 0;
  for (const CollisionTriangle& t : triangles) {
    EXPECT_GT(normalOf(t)[2], 0) << "a triangle folds over";
    area += normalOf(t)[2] / 2;
  }
  // The star's area as triangles around its centre, each with half the sine of the angle times its
  // two radii. The radii are 2 and 1 in every pair, so the sum is n sin(2 pi / n), just under 2
  // pi. At the last k, starRadius(n) equals starRadius(0) because n is even.
  for (u32 k = 0; k < n; ++k) expected += std::sin(2 * M_PI / n) * starRadius(k) * starRadius(k + 1) / 2;
  EXPECT_NEAR(area, expected, 1e-6 * expected);
  // The same face goes through the tool as well, where the memory and time limits of run() apply.
  EXPECT_EQ(run(obj), 0) << m_messages;
  EXPECT_TRUE(m_exists);
}

TEST_F(MeshpackTool, RefusesWithoutOutput) {
  const struct {
    std::string obj;
    const char* message;
  } cases[] = {
      {"", "in.obj: the file has no faces"},
      {"v 0 0 0\nv 1 0 0\nl 1 2\n", "in.obj: the file has no faces"},
      {std::string("\xFF\xFEv\0 \0", 6), "in.obj: line 1: the file is UTF-16"},
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "in.obj: line 3: vertex index 3 is outside"},
      {"v 0 0 0\nv 1 0 0\nv 0 0 nan\nf 1 2 3\n", "in.obj: line 3: the coordinate nan"},
      {"v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n", "in.obj: every triangle is without area"},
      {star(RvTools::kMaxFaceCorners + 1), "in.obj: line 1026: a face of 1025 corners; a face has at most 1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.obj);
    EXPECT_EQ(run(c.obj), 1);
    // The message is searched for anywhere, because the tool puts its own name and the directory
    // in front of it.
    EXPECT_NE(m_messages.find(c.message), std::string::npos) << m_messages;
    EXPECT_FALSE(m_exists);
  }
  // The OBJ text is valid here, so the missing materials file is the only reason to fail.
  EXPECT_EQ(run("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "--materials " + rvtest::shellQuote(m_dir + "/none.txt")), 1);
  EXPECT_NE(m_messages.find("cannot open"), std::string::npos) << m_messages;
  EXPECT_FALSE(m_exists);
}
