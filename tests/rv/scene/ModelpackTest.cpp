// modelpack: model files written from the text description, read back
// through the game's model reader with the application loader double.
#include "lib/ModelWriter.h"
#include "lib/ObjMeshReader.h"
#include "lib/ObjReader.h"
#include "Physics/PhysicsMesh.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Light.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Model.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/scene/Scene.h"
#include "rv/scene/TransformableConstraint.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/AppLoaderDouble.h"
#include "support/Command.h"
#include "support/MaterialDoubles.h"
#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using namespace Rv;
using namespace Rv::Fp;

namespace {

// The material name is itself a number, which the collision tools can take as a physics material
// without a table. The square becomes two triangles.
const char kQuad[] =
    "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
    "usemtl 3\n"
    "f 1 2 3 4\n";

// One description that touches most statements. The params belong to the effect material above
// them, and "aim" names a node that is declared further down. Nodes are numbered as they open:
// table 0, camera 1, flipper 2, ball 3 and the unnamed one 4. A "-" stands for an empty raw block.
const char kDescription[] =
    "# a small table\n"
    "sphere 0 0 0 2\n"
    "box 0 0 0 1 1 1\n"
    "material \"felt top\" raw 0x5FF0 priority 2 data 07000000\n"
    "material glass raw 0x5FF0 flag 1 data 08000000\n"
    "material lamp effect lamp.fx priority 3 flag 2\n"
    "param diffuseMap texture lamp.rvt\n"
    "param color float4 1 0.5 0.25 1\n"
    "param alpha float 0.75\n"
    "param aim nodePosition flipper\n"
    "rawblock 616263\n"
    "rawblock -\n"
    "node table {\n"
    "  userflags 3\n"
    "  node camera {\n"
    "    camera perspective 1.0 1.5 0.1 100\n"
    "    translate 0 2 5\n"
    "  }\n"
    "  node flipper {\n"
    "    rotate 0 0 90\n"
    "    translate 1 0 0\n"
    "    passmask 1\n"
    "    collision quad.obj cell 0.25\n"
    "  }\n"
    "  node ball {\n"
    "    translate 0 4 0\n"
    "    state material 5\n"
    "    node {\n"
    "      hidden\n"
    "      usertext \"a \\\"quoted\\\" text\"\n"
    "      userdata 00ff\n"
    "      lookat ball   # aims at its parent\n"
    "    }\n"
    "  }\n"
    "  state 0102\n"
    "}\n";

// Joins the error stream to the output, so that a tool's warnings can be searched by the caller
// and its errors appear in the failure message. A non-zero exit is recorded without stopping,
// since the function has to return a string.
std::string runTool(const std::string& tool, const std::string& arguments) {
  std::string output;
  const int status = rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/" + tool + " " + arguments + " 2>&1", output);
  EXPECT_EQ(status, 0) << output;
  return output;
}

// Loads a model file's bytes as the game does, past its two header words;
// the model takes every byte.
void loadModel(const std::string& bytes, Fp::Model& model, tModelMeta<Tc>& tables, rvtest::AppLoaderDouble& loader) {
  // The assertions return only from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop their own test too.
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  stream.fread_le_u32();
  stream.fread_le_u32();
  ASSERT_NO_THROW(model.load(stream, tables, &loader, nullptr));
  EXPECT_EQ(stream.position(), s64(bytes.size()));
}

}  // namespace

TEST(Modelpack, WritesModelsTheReaderLoads) {
  rvtest::registerTestMaterial();
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/quad.obj", kQuad);
  rvtest::writeFile(dir + "/table.txt", kDescription);
  // The description names quad.obj and lamp.fx without a folder, so both are put beside it before
  // modelpack runs.
  rvtest::writeFile(dir + "/lamp.fx", rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/lamp_additive.fx"));
  runTool("modelpack", rvtest::shellQuote(dir + "/table.txt") + " " + rvtest::shellQuote(dir + "/table.rvm"));
  // The cell size must equal the 0.25 of the collision statement; otherwise the two collision
  // meshes could not be compared byte for byte.
  runTool("meshpack", "--cell 0.25 " + rvtest::shellQuote(dir + "/quad.obj") + " " +
                          rvtest::shellQuote(dir + "/quad.mesh"));
  const std::string bytes = rvtest::readFile(dir + "/table.rvm");

  Fp::Model model;
  // The folder given here is put in front of the texture names of the model, as the diffuseMap
  // check relies on.
  tModelMeta<Tc> tables(PureString("tables/"));
  rvtest::AppLoaderDouble loader;
  ASSERT_NO_FATAL_FAILURE(loadModel(bytes, model, tables, loader));
  EXPECT_EQ(model.boundingSphere().radius, 2.0f);

  // Nodes in file order, with their kinds, fields and matrices.
  ASSERT_EQ(model.spaces().count(), 5);
  Space* table = model.findSpaceByName("table");
  EXPECT_EQ(model.root(), table);
  EXPECT_EQ(table->userFlags(), 3u);
  auto* camera = dynamic_cast<PerspectiveCamera*>(model.findSpaceByName("camera"));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->frustum().farDistance(), 100.0f);
  EXPECT_TRUE(rvtest::tupleNear(camera->getWorldMatrix().getTranslation(), {0, 2, 5}));
  Space* flipper = model.findSpaceByName("flipper");
  EXPECT_EQ(flipper->passMask(), 1u);
  // A quarter turn about z: the x axis turns to y.
  EXPECT_TRUE(rvtest::tupleNear(flipper->getWorldMatrix().transformVector({1, 0, 0}), {0, 1, 0}, 1e-6f));
  Space* ball = model.findSpaceByName("ball");
  // The innermost node has no name to search by, so it is taken by its place in file order.
  auto* marker = static_cast<Transformable*>(model.spaces()[4]);
  EXPECT_EQ(marker->parent(), ball);
  EXPECT_TRUE(marker->name().isNull());
  EXPECT_FALSE(marker->isVisible());
  // The escaped quotes of the description arrive as plain quotes.
  EXPECT_EQ(marker->userText(), PureString("a \"quoted\" text"));
  ASSERT_EQ(marker->userData().count(), 2);
  EXPECT_EQ(marker->userData()[1], 0xFF);
  auto* lookAt = dynamic_cast<TransformableConstraint_LookAt*>(marker->firstConstraint());
  ASSERT_NE(lookAt, nullptr);
  EXPECT_EQ(lookAt->target(), ball);

  // In a scene the camera joins the scene's cameras (no node here has a
  // renderable until mesh nodes exist).
  Scene scene;
  // Adding the model sorts its nodes into the scene's lists; the camera entry must point at the
  // model's own node, not at a copy.
  scene.add(model);
  ASSERT_EQ(scene.cameras().count(), 1);
  EXPECT_EQ(scene.cameras()[0].camera, camera);
  EXPECT_TRUE(scene.renderables().isEmpty());

  // Application-state blocks: children first, the root's last; the
  // flipper's is meshpack's collision mesh of the same OBJ, the ball's a
  // big-endian material number.
  EXPECT_EQ(loader.order(), (std::vector<std::string>{"camera", "flipper", "(none)", "ball", "table"}));
  EXPECT_EQ(loader.blocks[1].bytes, rvtest::readFile(dir + "/quad.mesh"));
  // The length is passed because the literal starts with zero bytes, which would otherwise end the
  // string at once.
  EXPECT_EQ(loader.blocks[3].bytes, std::string("\0\0\0\5", 4));
  EXPECT_EQ(loader.blocks[4].bytes, "\x01\x02");
  Physics::Mesh mesh;
  // The block is also parsed as a physics mesh, since equal bytes alone would not show that the
  // game can read them. The quad yields two triangles.
  MemoryInputStream meshStream(loader.blocks[1].bytes.data(), s32(loader.blocks[1].bytes.size()));
  meshStream.setErrorHandler(&throwingErrorHandler);
  ASSERT_NO_THROW(mesh.load(meshStream));
  EXPECT_EQ(mesh.triangleCount(), 2);

  // Materials and the components stay with the load's tables.
  ASSERT_EQ(tables.materials.count(), 3);
  auto* felt = dynamic_cast<rvtest::TestMaterial*>(tables.materials[0].get());
  ASSERT_NE(felt, nullptr);
  EXPECT_EQ(felt->name, "felt top");
  EXPECT_EQ(felt->renderPriority, 2u);
  // The data bytes 07 00 00 00 are read as a little-endian number.
  EXPECT_EQ(felt->value, 7u);
  EXPECT_EQ(tables.materials[1]->materialFlag, 1);
  auto* raw = dynamic_cast<ModelComponentRawCollection*>(tables.findModelComponentByTypeId(0xB0FF));
  ASSERT_NE(raw, nullptr);
  auto* lamp = dynamic_cast<EffectMaterial*>(tables.materials[2].get());
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->name, "lamp");
  EXPECT_EQ(lamp->renderPriority, 3u);
  EXPECT_EQ(lamp->materialFlag, 2);
  // The index is checked before use because a name the effect does not have gives a negative one.
  const s32 alpha = lamp->getParameterIndexByName("alpha");
  ASSERT_GE(alpha, 0);
  EXPECT_EQ(lamp->parameters[alpha].value[0], 0.75f);
  const s32 diffuse = lamp->getParameterIndexByName("diffuseMap");
  ASSERT_GE(diffuse, 0);
  // The description says lamp.rvt, and the lookup goes by the name with the load's folder in
  // front.
  EXPECT_EQ(lamp->parameters[diffuse].textureIndex, bitmapRepository.findTexture("tables/lamp.rvt"));
  const s32 aim = lamp->getParameterIndexByName("aim");
  ASSERT_GE(aim, 0);
  // The node is named by the material before it is declared, so the link can be made only once the
  // nodes exist. It must be the model's own flipper.
  EXPECT_EQ(lamp->parameters[aim].node, flipper);
  EXPECT_NE(tables.findModelComponentByTypeId(0xB200), nullptr);
  // The effect's blocks first, then the description's two.
  ASSERT_GE(raw->count(), 3);
  // The description's blocks are counted from the end, because the number the effect puts in front
  // of them depends on the effect. 616263 is three bytes and "-" is none.
  EXPECT_EQ(raw->entry(raw->count() - 2).count(), 3);
  EXPECT_EQ(raw->entry(raw->count() - 1).count(), 0);
}

// A light statement makes the node a directional light: the reader takes
// its colour and intensity, the node's Z axis is where the light comes
// from, and the light joins the scene's lights.
TEST(Modelpack, ALightNodeIsADirectionalLightOfTheScene) {
  // The three colour numbers come first and the intensity last.
  const char text[] =
      "node root {\n"
      "  node key {\n"
      "    light directional 1 0.9 0.8 1.25\n"
      "    rotate -90 0 0\n"
      "  }\n"
      "}\n";
  auto noFiles = [](const std::string&, std::string&) { return false; };
  RvTools::ModelDescription description;
  std::string error;
  std::vector<u8> bytes;
  ASSERT_TRUE(RvTools::parseModelText(text, noFiles, description, error)) << error;
  ASSERT_TRUE(RvTools::writeModel(description, bytes, error)) << error;

  Fp::Model model;
  tModelMeta<Tc> tables(PureString("tables/"));
  rvtest::AppLoaderDouble loader;
  ASSERT_NO_FATAL_FAILURE(loadModel(std::string(bytes.begin(), bytes.end()), model, tables, loader));
  auto* light = dynamic_cast<DirectionalLight*>(model.findSpaceByName("key"));
  ASSERT_NE(light, nullptr);
  float colour[3];
  // Each channel is scaled by 1.25: 1 gives 1.25, 0.9 gives 1.125 and 0.8 gives 1.0.
  light->getColorTimesIntensity(colour);
  EXPECT_TRUE(rvtest::tupleNear(Point3_float(colour[0], colour[1], colour[2]), {1.25f, 1.125f, 1.0f}, 1e-6f));
  // The stored colour stays unscaled and gets an alpha of 1, so the intensity is not applied
  // twice.
  EXPECT_EQ(light->colour2, (ColorRgba4f{1.0f, 0.9f, 0.8f, 1.0f}));
  // A quarter turn about x: the Z axis points up.
  EXPECT_TRUE(rvtest::tupleNear(light->getWorldMatrix().transformVector({0, 0, 1}), {0, 1, 0}, 1e-6f));
  Scene scene;
  scene.add(model);
  ASSERT_EQ(scene.lights().count(), 1);
  EXPECT_EQ(scene.lights()[0], light);
  scene.remove(model);
}

TEST(Modelpack, RefusesWhatTheReaderWouldNot) {
  auto noFiles = [](const std::string&, std::string&) { return false; };
  struct Case {
    const char* text;
    const char* message;  // part of the error
  };
  // Where a message gives a line, it counts from 1 in the description: in the first case node b
  // opens on the third. "state 0" is half a byte. A param is refused both with nothing above it
  // and under a raw material, as only effect materials have parameters.
  const Case cases[] = {
      {"node a {\n}\nnode b {\n}\n", "line 3: a model has one root node"},
      {"node a {\n", "not closed"},
      {"}\n", "without a node"},
      {"node a {\n  lookat nobody\n}\n", "names no node"},
      {"node a {\n  mesh quad.obj\n}\n", "cannot read quad.obj"},
      {"node a {\n  translate 1 x 2\n}\n", "line 2: not a number: x"},
      {"node a {\n  camera ortho 0 1 0 1 0 1\n  camera perspective 1 1 1 2\n}\n", "one kind"},
      {"material m raw 0\n", "material type id"},
      {"sphere 1 2 3\n", "takes 4 numbers"},
      {"node a {\n  collision quad.obj\n}\n", "cannot read quad.obj"},
      {"node a {\n  state 0\n}\n", "\"state\" takes"},
      {"node a {\n  usertext \"open\n}\n", "unterminated"},
      {"frobnicate\n", "unknown statement"},
      {"param alpha float 1\n", "follows an effect material"},
      {"material m effect lamp.fx\n", "cannot read lamp.fx"},
      {"material m raw 0x5FF0\nparam a float 1\n", "follows an effect material"},
      {"node a {\n  light point 1 1 1 1\n}\n", "a light is"},
      {"node a {\n  light directional 1 1 1\n}\n", "a light is"},
      {"node a {\n  camera ortho 0 1 0 1 0 1\n  light directional 1 1 1 1\n}\n", "one kind"},
  };
  for (const Case& c : cases) {
    RvTools::ModelDescription model;
    std::string error;
    std::vector<u8> bytes;
    // Some faults may surface only while writing, so both stages are tried. The short circuit
    // leaves a parse error in place instead of writing a model that was only partly read.
    const bool ok = RvTools::parseModelText(c.text, noFiles, model, error) && RvTools::writeModel(model, bytes, error);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

// GUI rectangles: "rectangle W H" makes a rectangle marker, read back with
// its size and hit-tested where the model puts it; a size that is not
// positive, a missing number or a second kind is refused with its line and
// no file is written.
TEST(Modelpack, RectanglesAreMarkersOfTheirSize) {
  rvtest::registerTestMaterial();  // brings the registry up to date
  const std::string dir = rvtest::testTempDir();
  // The rectangle is moved to x = 3 so that the hit tests below can tell the node's matrix from an
  // unplaced rectangle at the origin.
  rvtest::writeFile(dir + "/gui.txt", "node gui {\n  node rect_text {\n    rectangle 2 1\n    translate 3 0 0\n  }\n}\n");
  runTool("modelpack", rvtest::shellQuote(dir + "/gui.txt") + " " + rvtest::shellQuote(dir + "/gui.rvm"));
  const std::string bytes = rvtest::readFile(dir + "/gui.rvm");
  Fp::Model model;
  tModelMeta<Tc> tables(PureString("gui/"));
  rvtest::AppLoaderDouble loader;
  ASSERT_NO_FATAL_FAILURE(loadModel(bytes, model, tables, loader));
  Space* space = model.findSpaceByName("rect_text");
  ASSERT_NE(space, nullptr);
  // The type id is part of the file format, so it is checked apart from the C++ type.
  EXPECT_EQ(space->getTypeInfo().typeId(), 0x1009u);
  auto* rectangle = dynamic_cast<Transformable_MaxRectangle*>(space);
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(rectangle->width, 2.0f);
  EXPECT_EQ(rectangle->length, 1.0f);
  // Segments down through z = 0: 2 wide along x and 1 high along y,
  // centred on (3, 0).
  struct Hit {
    Point3_float start;
    float t;
  } const hits[] = {{{3, 0, 1}, 0.5f}, {{3.9f, 0.4f, 1}, 0.5f}, {{4.1f, 0, 1}, 2.0f}, {{3, 0.6f, 1}, 2.0f},
                    {{0, 0, 1}, 2.0f}};
  for (const Hit& h : hits)
    EXPECT_FLOAT_EQ(rectangle->intersectSegmentMin(h.start, {0, 0, -2}), h.t) << h.start.x << " " << h.start.y;

  // The wrapper puts the first statement on the second line of the file, so a fault in a statement
  // that follows it is reported on the third.
  struct Refused {
    const char* node;
    const char* message;
  } const refused[] = {
      {"rectangle 0 1", "line 2: a rectangle's width and height are positive"},
      {"rectangle 2 -1", "line 2: a rectangle's width and height are positive"},
      {"rectangle 2", "line 2: \"rectangle\" takes 2 numbers"},
      {"camera ortho 0 1 0 1 1 2\n  rectangle 2 1", "line 3: a node has one kind"},
      {"rectangle 2 1\n  rectangle 2 1", "line 3: a node has one kind"},
      {"rectangle 2 1\n  sprite 0 1 1", "line 3: a node has one kind"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.node);
    // The cases share one output name. None of them may create it, so a file left by one would
    // make the later ones fail as well.
    const std::string out = dir + "/refused.rvm";
    rvtest::writeFile(dir + "/refused.txt", std::string("node gui {\n  ") + r.node + "\n}\n");
    std::string output;
    // The exit status must be exactly 1, a refusal; a crash of the tool would give another number
    // and not pass as one.
    EXPECT_EQ(rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/modelpack " + rvtest::shellQuote(dir + "/refused.txt") +
                                     " " + rvtest::shellQuote(out) + " 2>&1",
                                 output),
              1);
    EXPECT_NE(output.find(r.message), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// One OBJ reader: an exporter's file (named materials, a concave polygon,
// corners with coordinates and normals) gives meshpack's collision mesh
// byte for byte in modelpack's collision statement, and the render mesh
// reader the same triangles as the collision one.
TEST(Modelpack, ReadsOBJFilesLikeMeshpack) {
  rvtest::registerTestMaterial();  // brings the registry up to date
  const std::string dir = rvtest::testTempDir();
  // The text starts with a byte order mark and ends its lines with a carriage return and a
  // newline, and neither may leak into a name or number. Negative indices count back from the
  // latest entry: with six positions, -6, -1 and -2 are 1, 6 and 5. One material name contains a
  // space, one is not in the table and one is a number.
  const std::string obj =
      "\xEF\xBB\xBF# exported\r\nmtllib parts.mtl\r\no Apron\r\n"
      "v 0.2 0.1 0\r\nv 0.1 0.1 0\r\nv 0.1 0.2 0\r\nv 0 0.2 0\r\nv 0 0 0\r\nv 0.2 0 0\r\n"
      "vt 0 0\r\nvt 1 0\r\nvn 0 0 1\r\n"
      "usemtl Apron Rubber\r\ns 1\r\nf 1/1/1 2/2/1 3/1/1 4/2/1 5/1/1 6/2/1\r\n"
      "usemtl Material.001\r\nf -6/-2/-1 -1/-1/-1 -2/-2/-1\r\n"
      "usemtl 6\r\nf 2/1/1 5/2/1 6/1/1\r\nl 1 2\r\n";
  rvtest::writeFile(dir + "/apron.obj", obj);
  // Only this name gets a number. Material.001 is left out so that the tool has to report it.
  rvtest::writeFile(dir + "/materials.txt", "Apron Rubber = 9\n");
  // The table, the default material 4 and the cell size 0.05 must match meshpack's arguments
  // below, or the comparison of the two meshes would mean nothing.
  rvtest::writeFile(dir + "/apron.txt",
                    "node apron {\n  collision apron.obj materials materials.txt material 4 cell 0.05\n}\n");
  const std::string messages =
      runTool("modelpack", rvtest::shellQuote(dir + "/apron.txt") + " " + rvtest::shellQuote(dir + "/apron.rvm"));
  // The unlisted material is a warning and not an error: runTool has already checked that the tool
  // exited with 0.
  EXPECT_NE(messages.find("apron.obj: line 16: material \"Material.001\" has no physics material number"),
            std::string::npos)
      << messages;
  runTool("meshpack", "--materials " + rvtest::shellQuote(dir + "/materials.txt") + " --material 4 --cell 0.05 " +
                          rvtest::shellQuote(dir + "/apron.obj") + " " + rvtest::shellQuote(dir + "/apron.mesh"));
  const std::string bytes = rvtest::readFile(dir + "/apron.rvm");
  Fp::Model model;
  tModelMeta<Tc> tables(PureString("tables/"));
  rvtest::AppLoaderDouble loader;
  ASSERT_NO_FATAL_FAILURE(loadModel(bytes, model, tables, loader));
  ASSERT_EQ(loader.blocks.size(), 1u);
  EXPECT_EQ(loader.blocks[0].bytes, rvtest::readFile(dir + "/apron.mesh"));

  std::vector<RvTools::CollisionTriangle> triangles;
  std::vector<RvTools::ObjSurface> surfaces;
  std::string error;
  // Both readers get the same text in memory, so a difference between the results comes from the
  // reading alone. The 4 is the same default material as above.
  ASSERT_TRUE(RvTools::readObj(obj, 4, triangles, error)) << error;
  ASSERT_TRUE(RvTools::readObjMesh(obj, surfaces, error)) << error;
  // A polygon of n corners gives n - 2 triangles, so the hexagon gives 4.
  ASSERT_EQ(triangles.size(), 6u);  // 4 of the hexagon, 2 more
  ASSERT_EQ(surfaces.size(), 3u);
  EXPECT_EQ(surfaces[0].material, "Apron Rubber");
  std::size_t t = 0;
  // The counter t runs on across the surfaces, since the collision reader returns one flat list in
  // file order. The same triangles in another order would fail, and so would the same triangles
  // with their corners rotated.
  for (const RvTools::ObjSurface& surface : surfaces) {
    for (std::size_t i = 0; i + 2 < surface.mesh.indices.size(); i += 3, ++t) {
      // Stops before reading past the collision list if the render reader produced more triangles.
      ASSERT_LT(t, triangles.size());
      for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 3; ++a)
          EXPECT_EQ(surface.mesh.vertices[surface.mesh.indices[i + std::size_t(c)]].position[a],
                    float(triangles[t].v[c][a]))
              << "triangle " << t;
    }
  }
  // Catches the opposite case, a render mesh with fewer triangles, which the loop itself would not
  // notice.
  EXPECT_EQ(t, triangles.size());
  // Statements the render reader skips are noted once per kind.
  std::vector<std::string> notes;
  ASSERT_TRUE(RvTools::readObjMesh(obj + "curv 0 1 1 2\ncurv 0 1 2 3\n", surfaces, error, &notes)) << error;
  ASSERT_EQ(notes.size(), 1u);
  // rfind with position 0 can match only at the start, so this checks that the note begins with
  // these words.
  EXPECT_EQ(notes[0].rfind("line 21: \"curv\"", 0), 0u) << notes[0];
}
