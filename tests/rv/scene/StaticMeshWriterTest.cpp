// The static-mesh writer of the tools: its bytes parsed by an independent
// reader (Python's struct module) for the variants it writes, and the OBJ
// reader that feeds it.
#include "lib/ObjMeshReader.h"
#include "lib/StaticMeshWriter.h"
#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using RvTools::MeshSurface;
using RvTools::MeshVertex;
using RvTools::StaticMeshOptions;

// The normal points along +z. Its other components are left to the defaults, and the expected
// texts rely on those being 0.
MeshVertex vertex(float x, float y, float z, float u, float v) {
  MeshVertex m;
  m.position[0] = x;
  m.position[1] = y;
  m.position[2] = z;
  m.normal[2] = 1;
  m.texCoord[0] = u;
  m.texCoord[1] = v;
  return m;
}

// A unit square in the xy plane, two triangles.
MeshSurface square(u32 material) {
  MeshSurface s;
  s.material = material;
  // Counter-clockwise from the origin, split along the diagonal from vertex 0 to vertex 2. The
  // flags below decide what is written; clearing one drops that data although the vertices still
  // hold it.
  s.vertices = {vertex(0, 0, 0, 0, 0), vertex(1, 0, 0, 1, 0), vertex(1, 1, 0, 1, 1), vertex(0, 1, 0, 0, 1)};
  s.indices = {0, 1, 2, 0, 2, 3};
  s.hasNormals = true;
  s.hasTexCoords = true;
  return s;
}

// Parses a record the way the layout is documented and prints it, one
// item per line.
const char* const kParser = R"PY(
import struct
d = bytes.fromhex(HEX)
p = 0
def take(fmt):
    global p
    v = struct.unpack_from(fmt, d, p)
    p += struct.calcsize(fmt)
    return v
def f(x): return '%g' % round(x, 4)
cx, cy, cz, r = take('<4f')
print('sphere', f(cx), f(cy), f(cz), f(r))
(n,) = take('<I')
for s in range(n):
    take('<I'); (plat,) = take('<B'); take('<3B'); take('<4I')
    (mat,) = take('<I'); (fmt,) = take('<B'); (ns,) = take('>I')
    big = plat == 0 or plat in (1, 2, 9)
    e = '>' if big else '<'
    print('surface platform', plat, 'material', mat, 'indexformat', fmt, 'streams', ns)
    streams = []
    for k in range(ns):
        stride, ne = take('>II')
        els = []
        for i in range(ne):
            (off,) = take('>H'); (k_,) = take('<B')
            if k_:
                (ui,) = take('<B'); (t,) = take('>I'); take('<I')
                els.append((off, 'full', k_, ui, t))
            else:
                fm, ui = take('<BB')
                els.append((off, 'compact', fm, ui, None))
        (size,) = take('>I')
        streams.append((stride, els, size))
        print(' stream stride', stride, 'size', size, ' '.join('%d:%s:%d:%d:%s' % (o, kind, a, b, '%x' % t if t else '-') for o, kind, a, b, t in els))
    (nn,) = take('>I')
    for i in range(nn):
        x, y, z, rr, first, count, second = take('>4fIII')
        print(' node', f(x), f(y), f(z), f(rr), first, count, second)
    (ni,) = take('>I')
    idx = take(e + ('H' if fmt == 1 else 'I') * ni)
    print(' indices', ' '.join(map(str, idx)))
    for stride, els, size in streams:
        base = p
        for v in range(size // stride):
            vals = []
            for o, kind, a, b, t in els:
                q = base + v * stride + o
                if t == 0xA88046: vals += struct.unpack_from('<3e', d, q)
                elif (kind == 'compact' and a in (0, 1)) or t == 0xA8804A: vals += struct.unpack_from(e + '3f', d, q)
                else: vals += struct.unpack_from(e + '2f', d, q)
            print(' vertex', ' '.join(f(x) for x in vals))
        p = base + size
print('end', p == len(d))
)PY";

// Puts the record into the program as a quoted hex string and returns what Python prints. The
// search is case-sensitive, so it finds the placeholder and not the `fromhex` before it.
std::string parse(const std::vector<u8>& record) {
  std::string program = kParser;
  program.replace(program.find("HEX"), 3, "'" + rvtest::toHex(record.data(), record.size()) + "'");
  return rvtest::runPython(program);
}

// A refused write is reported but does not stop the test; the returned bytes are then empty and
// the comparison that follows fails as well.
std::vector<u8> write(const std::vector<MeshSurface>& surfaces, const StaticMeshOptions& options) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(RvTools::writeStaticMesh(surfaces, options, out, error)) << error;
  return out;
}

TEST(StaticMeshWriter, LittleEndianCompactRecordWithATreeOfTwoLeaves) {
  StaticMeshOptions options;
  options.platform = 3;
  // One triangle per leaf forces a split, so the two triangles give a root and two leaves. Left at
  // its default, the option keeps this square in a single node.
  options.leafTriangles = 1;
  // The two triangles are ordered by their centres along x: (0, 2, 3)
  // first.
  EXPECT_EQ(parse(write({square(2)}, options)),
            "sphere 0.5 0.5 0 0.7071\n"
            "surface platform 3 material 2 indexformat 1 streams 1\n"
            " stream stride 32 size 128 0:compact:0:0:- 12:compact:1:0:- 24:compact:2:0:-\n"
            " node 0.5 0.5 0 0.7071 0 6 2\n"
            " node 0.5 0.5 0 0.7071 0 3 0\n"
            " node 0.5 0.5 0 0.7071 3 3 0\n"
            " indices 0 2 3 0 1 2\n"
            " vertex 0 0 0 0 0 1 0 0\n"
            " vertex 1 0 0 0 0 1 1 0\n"
            " vertex 1 1 0 0 0 1 1 1\n"
            " vertex 0 1 0 0 0 1 0 1\n"
            "end True\n");
}

TEST(StaticMeshWriter, BigEndianFullElementsInTwoStreams) {
  StaticMeshOptions options;
  options.platform = 0;
  // Full elements number the usages differently from compact ones: positions are 1 instead of 0
  // and normals 4 instead of 1.
  options.compactElements = false;
  options.separateStreams = true;
  MeshSurface s = square(0);
  s.hasTexCoords = false;
  // Each stream carries one element of 12 bytes, so four vertices take 48. The vertex data follows
  // stream by stream, first the four positions and then the four normals.
  EXPECT_EQ(parse(write({s}, options)),
            "sphere 0.5 0.5 0 0.7071\n"
            "surface platform 0 material 0 indexformat 1 streams 2\n"
            " stream stride 12 size 48 0:full:1:0:a8804a\n"
            " stream stride 12 size 48 0:full:4:0:a8804a\n"
            " node 0.5 0.5 0 0.7071 0 6 0\n"
            " indices 0 1 2 0 2 3\n"
            " vertex 0 0 0\n vertex 1 0 0\n vertex 1 1 0\n vertex 0 1 0\n"
            " vertex 0 0 1\n vertex 0 0 1\n vertex 0 0 1\n vertex 0 0 1\n"
            "end True\n");
}

TEST(StaticMeshWriter, HalfPositionsAndWideIndicesOnABigEndianPlatform) {
  StaticMeshOptions options;
  options.platform = 9;
  // Three halves take 6 bytes, but the next element starts at 8, so the stride is 8 + 8 or 16.
  // Positions use a full element here even though compact ones are not turned off.
  options.halfPositions = true;
  // The option decides the index format by itself: four vertices would fit 16-bit indices easily.
  options.wideIndices = true;
  MeshSurface s = square(1);
  s.hasNormals = false;
  // The surface now reaches x 1.5, which moves the centre to 0.75 and makes the radius sqrt(0.75²
  // + 0.5²), or 0.9014. The change has to come before `s` is copied into the list.
  s.vertices[2].position[0] = 1.5f;
  std::vector<MeshSurface> surfaces = {s, square(4)};
  surfaces[1].hasNormals = surfaces[1].hasTexCoords = false;
  // The second square lies within the bounds of the first, so the mesh's sphere equals the first
  // surface's, while the second keeps its own smaller one in its node.
  EXPECT_EQ(parse(write(surfaces, options)),
            "sphere 0.75 0.5 0 0.9014\n"
            "surface platform 9 material 1 indexformat 2 streams 1\n"
            " stream stride 16 size 64 0:full:1:0:a88046 8:compact:2:0:-\n"
            " node 0.75 0.5 0 0.9014 0 6 0\n"
            " indices 0 1 2 0 2 3\n"
            " vertex 0 0 0 0 0\n vertex 1 0 0 1 0\n vertex 1.5 1 0 1 1\n vertex 0 1 0 0 1\n"
            "surface platform 9 material 4 indexformat 2 streams 1\n"
            " stream stride 8 size 32 0:full:1:0:a88046\n"
            " node 0.5 0.5 0 0.7071 0 6 0\n"
            " indices 0 1 2 0 2 3\n"
            " vertex 0 0 0\n vertex 1 0 0\n vertex 1 1 0\n vertex 0 1 0\n"
            "end True\n");
}

// Each surface has a single fault: no indices, five indices (not whole triangles), index 4 with
// four vertices, and a texture coordinate that is not a number. The error must name the surface,
// and nothing may be written to the output.
TEST(StaticMeshWriter, RefusesBadSurfaces) {
  MeshSurface noTriangles = square(0);
  noTriangles.indices.clear();
  MeshSurface partial = square(0);
  partial.indices.pop_back();
  MeshSurface outOfRange = square(0);
  outOfRange.indices[4] = 4;
  MeshSurface notFinite = square(0);
  notFinite.vertices[1].texCoord[0] = std::nanf("");
  for (const MeshSurface& s : {noTriangles, partial, outOfRange, notFinite}) {
    std::vector<u8> out;
    std::string error;
    EXPECT_FALSE(RvTools::writeStaticMesh({s}, {}, out, error));
    EXPECT_NE(error.find("surface 0"), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
}

TEST(StaticMeshWriter, HalfFloatsRoundToNearestEven) {
  // Ties go to the even neighbour: 1 + 1/2048 lies midway between 0x3C00 and 0x3C01 and goes down,
  // while 1 + 3/2048 lies between 0x3C01 and 0x3C02 and goes up. 65520 is the tie above the
  // largest half, 65504, and becomes infinity. 1e-8 is less than half the smallest half, 0x0001,
  // and becomes 0.
  struct Case {
    float value;
    u16 half;
  } const cases[] = {
      {0.0f, 0x0000},        {-0.0f, 0x8000},         {1.0f, 0x3C00},        {-2.5f, 0xC100},
      {65504.0f, 0x7BFF},    {65520.0f, 0x7C00},      {1e-8f, 0x0000},       {5.960464e-8f, 0x0001},
      {6.103515625e-5f, 0x0400}, {1.0f + 1.0f / 2048, 0x3C00}, {1.0f + 3.0f / 2048, 0x3C02},
      {INFINITY, 0x7C00},
  };
  for (const Case& c : cases) EXPECT_EQ(RvTools::floatToHalf(c.value), c.half) << c.value;
  // Not a number needs all exponent bits set and a fraction other than 0; with a zero fraction it
  // would turn into infinity. The exact fraction is left open.
  EXPECT_EQ(RvTools::floatToHalf(std::nanf("")) & 0x7C00, 0x7C00);
  EXPECT_NE(RvTools::floatToHalf(std::nanf("")) & 0x03FF, 0);
}

TEST(ObjMeshReader, SurfacesPerMaterialWithSharedCorners) {
  const char* obj =
      "# two materials\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 1\n"
      "vn 0 0 1\n"
      "usemtl floor\n"
      "f 1/1/1 2/1/1 3/2/1 4/2/1\n"
      "usemtl wall\n"
      "f 1 2 3\n"
      "usemtl floor\n"
      "f -4/-2/-1 -2/-1/-1 -1/-1/-1\n";
  std::vector<RvTools::ObjSurface> surfaces;
  std::string error;
  ASSERT_TRUE(RvTools::readObjMesh(obj, surfaces, error)) << error;
  // The second `usemtl floor` continues the first surface instead of starting a third, and
  // surfaces keep the order in which their materials first appear.
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(surfaces[0].material, "floor");
  EXPECT_EQ(surfaces[1].material, "wall");
  const MeshSurface& floor = surfaces[0].mesh;
  EXPECT_TRUE(floor.hasNormals && floor.hasTexCoords);
  // The quad's fan, then the last face, whose corners (given relative)
  // are the quad's corners 1/1/1, 3/2/1 and 4/2/1 again.
  EXPECT_EQ(floor.vertices.size(), 4u);
  // The quad becomes the fan (0, 1, 2), (0, 2, 3). Equal corners are stored once, so the last face
  // adds three indices and no vertices.
  EXPECT_EQ(floor.indices, (std::vector<u32>{0, 1, 2, 0, 2, 3, 0, 2, 3}));
  EXPECT_EQ(floor.vertices[2].texCoord[1], 1.0f);
  EXPECT_EQ(floor.vertices[3].position[1], 1.0f);
  const MeshSurface& wall = surfaces[1].mesh;
  // The wall's corners name positions only, so both flags stay off. Its indices start again at 0,
  // because each surface has its own vertex list.
  EXPECT_FALSE(wall.hasNormals || wall.hasTexCoords);
  EXPECT_EQ(wall.indices, (std::vector<u32>{0, 1, 2}));
}

TEST(ObjMeshReader, RefusesMalformedLines) {
  // Apart from short or unreadable numbers, the cases cover a face of two corners, indices past
  // the lists, and corners of different forms, mixed within one face or between two faces of a
  // surface. 1e39 is a valid number but too large for a float.
  struct Case {
    const char* text;
    const char* line;
  } const cases[] = {
      {"v 0 0\n", "line 1"},
      {"v 0 0 0\nv 1 0 0\nv 0 x 0\n", "line 3"},
      {"v 0 0 0\nf 1 1\n", "line 2"},
      {"v 0 0 0\nf 1 2 1\n", "line 2"},
      {"v 0 0 0\nvn 0 0 1\nf 1//1 1//1 1\n", "line 3"},
      {"v 0 0 0\nvt 0 0\nf 1/1 1/1 1/1\nf 1 1 1\n", "line 4"},
      {"v 0 0 0\nf 1/2 1 1\n", "line 2"},
      {"v 1e39 0 0\n", "line 1"},
  };
  for (const Case& c : cases) {
    std::vector<RvTools::ObjSurface> surfaces;
    std::string error;
    EXPECT_FALSE(RvTools::readObjMesh(c.text, surfaces, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so the message has to begin
    // with the number of the offending line.
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
  }
}

}  // namespace
