// modelpack's mesh nodes: render meshes from OBJ files written as static
// meshes of the model's mesh collection, read back through the model
// reader, and the mesh statements it refuses (the playfield test draws
// mesh nodes with effect materials).
#include "lib/ModelWriter.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Model.h"
#include "rv/scene/MultiStreamStaticMesh.h"
#include "rv/scene/SpecialNodes.h"
#include "support/Command.h"
#include "support/MaterialDoubles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;

namespace {

// Two materials' faces: a quad of floor (with texture coordinates and
// normals) and a triangle of wall.
const char kRoom[] =
    "v 0 0 0\nv 2 0 0\nv 2 0 2\nv 0 0 2\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 1 0\n"
    "usemtl floor\n"
    "f 1/1/1 4/4/1 3/3/1 2/2/1\n"
    "usemtl wall\n"
    "f 1 2 5\n";

// Has no usemtl, texture coordinates or normals, so a mesh statement that uses it must name a
// material itself.
const char kPlain[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// Reads the file with its header and turns a load error into a recorded failure and a false
// result, which callers assert on.
bool load(Fp::Model& model, const std::vector<u8>& bytes) {
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  try {
    model.loadWithHeader("room.rvm", stream, nullptr, nullptr);
  } catch (const LoadError& error) {
    ADD_FAILURE() << std::string(error.what().data(), size_t(error.what().length()));
    return false;
  }
  return true;
}

// The files come in as a map, so a test chooses what the description can read; a name without an
// entry counts as unreadable. Writing is tried only after a successful parse, and error belongs to
// the stage that failed.
bool build(const std::string& text, const std::map<std::string, std::string>& files, std::vector<u8>& bytes,
           std::string& error) {
  auto read = [&](const std::string& name, std::string& out) {
    auto found = files.find(name);
    if (found == files.end()) return false;
    out = found->second;
    return true;
  };
  RvTools::ModelDescription model;
  return RvTools::parseModelText(text, read, model, error) && RvTools::writeModel(model, bytes, error);
}

// The node must be a mesh node holding a static mesh. It returns a reference, which rules out
// gtest's ASSERT macros here.
const MultiStreamStaticMesh& staticMeshOf(Space* node) {
  auto* meshNode = dynamic_cast<Transformable_Mesh*>(node);
  EXPECT_NE(meshNode, nullptr);
  auto* mesh = dynamic_cast<MultiStreamStaticMesh*>(meshNode->mesh());
  EXPECT_NE(mesh, nullptr);
  return *mesh;
}

TEST(ModelpackMeshes, MeshNodesLoadWithTheirSurfacesAndMaterials) {
  rvtest::registerTestMaterial();
  // Using the flags keeps the mesh and node types linked in; the registry update after it then
  // makes them known to the reader.
  ASSERT_TRUE(ForceLink::meshes && ForceLink::specialNodes);
  TypeInfo::update();
  // The materials are declared in the opposite order to their use in room.obj, so a surface bound
  // by position instead of by name would get the wrong one. The second node has a translation of
  // its own, which does not stop it from sharing the mesh.
  const std::string description =
      "material wall raw 0x5FF0 data 01000000\n"
      "material floor raw 0x5FF0 data 02000000\n"
      "node room {\n"
      "  mesh room.obj leaf 1 platform 0\n"
      "  node again {\n"
      "    mesh room.obj leaf 1 platform 0\n"
      "    translate 0 0 5\n"
      "  }\n"
      "  node other {\n"
      "    mesh plain.obj material wall half streams2 fullelements\n"
      "    state 0a0b\n"
      "  }\n"
      "}\n";
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(build(description, {{"room.obj", kRoom}, {"plain.obj", kPlain}}, bytes, error)) << error;
  Fp::Model model;
  ASSERT_TRUE(load(model, bytes));
  ASSERT_EQ(model.spaces().count(), 3);

  const MultiStreamStaticMesh& room = staticMeshOf(model.spaces()[0]);
  EXPECT_EQ(&room, &staticMeshOf(model.spaces()[1]));  // the same statement shares one mesh
  ASSERT_EQ(room.nSurfaces(), 2);
  EXPECT_EQ(room.surface(0)->material(), model.findMaterialByName("floor"));
  EXPECT_EQ(room.surface(1)->material(), model.findMaterialByName("wall"));
  const StaticGeometry& floor = *room.staticSurface(0).geometry();
  EXPECT_EQ(room.staticSurface(0).platform(), 0);
  // The quad's corners stay four vertices, and its two triangles take six indices.
  EXPECT_EQ(floor.vertexCount, 4);
  EXPECT_EQ(floor.indexCount, 6);
  EXPECT_EQ(floor.nodes.count(), 3);  // a root over two one-triangle leaves
  ASSERT_NE(floor.findElement(0, kUsageNormal), nullptr);
  ASSERT_NE(floor.findElement(0, kUsageTexCoord), nullptr);
  DynamicArray<Point3_float> points;
  room.staticSurface(1).getGeometry(points);
  ASSERT_EQ(points.count(), 3);
  // The wall's face is 1 2 5, so its last corner is the fifth position of the file.
  EXPECT_EQ(points[2], Point3_float(0, 1, 0));
  // The room spans 2 by 1 by 2, so its centre is at x = 1 and its corners lie sqrt(1 + 0.25 + 1) =
  // 1.5 away. A sphere may be larger than that but not smaller.
  EXPECT_NEAR(room.boundingSphere().centre.x, 1.0f, 1e-6f);
  EXPECT_GE(room.boundingSphere().radius, 1.5f);

  const MultiStreamStaticMesh& other = staticMeshOf(model.spaces()[2]);
  ASSERT_EQ(other.nSurfaces(), 1);
  EXPECT_EQ(other.surface(0)->material(), model.findMaterialByName("wall"));
  const StaticGeometry& plain = *other.staticSurface(0).geometry();
  // The "half" setting stores positions as 16-bit floats. The corners are 0 and 1, which that
  // format holds exactly, so the box below can be compared without a tolerance.
  EXPECT_EQ(plain.findElement(0, kUsagePosition)->type, u32(kFloat3_16));
  EXPECT_EQ(plain.streamCount, 1);  // nothing besides the positions
  Aabb_float box;
  other.calculateAabb(box);
  EXPECT_EQ(box.getMax(), Point3_float(1, 1, 0));
}

TEST(ModelpackMeshes, RefusesMeshesItCannotBuild) {
  const std::map<std::string, std::string> files = {
      {"room.obj", kRoom},
      {"plain.obj", kPlain},
      {"bad.obj", "f 1 2 3\n"}};
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"node a {\n  mesh room.obj\n}\n", "no material named \"floor\""},
      {"node a {\n  mesh plain.obj\n}\nmaterial wall raw 0x5FF0\n", "faces without usemtl"},
      {"node a {\n  mesh plain.obj material wall\n}\nmaterial wall raw 0x5FF0\n", "no material named \"wall\""},
      {"material w raw 0x5FF0\nnode a {\n  mesh plain.obj material w leaf\n}\n", "\"leaf\" takes a value"},
      {"material w raw 0x5FF0\nnode a {\n  mesh plain.obj material w platform 256\n}\n", "platform: 256"},
      {"material w raw 0x5FF0\nnode a {\n  mesh plain.obj material w shiny\n}\n", "unknown mesh setting"},
      {"material w raw 0x5FF0\nnode a {\n  mesh bad.obj material w\n}\n", "bad.obj: line 1"},
      {"material w raw 0x5FF0\nnode a {\n  camera perspective 1 1 1 2\n  mesh plain.obj material w\n}\n", "one kind"},
      {"node a {\n  mesh\n}\n", "takes an OBJ file"},
  };
  // Both stages run through build, so a case passes whichever of them refuses the text, provided
  // the error contains the expected words.
  for (const Case& c : cases) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_FALSE(build(c.text, files, bytes, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
