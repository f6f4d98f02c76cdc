// modelpack's general meshes: surfaces from OBJ files, morph targets from
// OBJ files of the same faces and skin influences from a side file,
// written into the model's mesh collection and read back through the model
// reader; a morph weight driven by an animation file (rvapack) against a
// numpy reference; the statements it refuses.
#include "lib/ModelWriter.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/scene/GeneralMesh.h"
#include "rv/scene/Model.h"
#include "rv/scene/Skeleton.h"
#include "rv/scene/SpecialNodes.h"
#include "rv/scene/Transformable_Mesh.h"
#include "support/Command.h"
#include "support/MaterialDoubles.h"

#include <gtest/gtest.h>

#include <bit>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using namespace Rv;
using namespace Rv::Fp;

namespace {

// Two triangles over four positions; the morph targets move them.
const char kArm[] =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
    "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";
// Against the arm, position 0 rises by 1 and position 2 by 0.5 along z, and the normals change by
// (0, 1, 0). The faces repeat the arm's, as a morph target's must.
const char kBend[] =
    "v 0 0 1\nv 1 0 0\nv 1 1 0.5\nv 0 1 0\nvn 0 1 1\n"
    "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";
// Moves positions 1 and 2 by 2 along x and changes the normals by (1, 0, -1), so its effect on x
// is easy to tell from the bend's effect on z.
const char kStretch[] =
    "v 0 0 0\nv 3 0 0\nv 3 1 0\nv 0 1 0\nvn 1 0 0\n"
    "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";
// Position 2 has no line: no influences.
const char kWeights[] = "# position joint weight ...\n1 0 1.0\n3 0 0.5 1 0.5\n4 1 1\n";

// A skeleton collection of one two-joint skeleton, as hex text.
std::string skeletonHex() {
  // The block mixes byte orders: the counts are little-endian, the matrix floats big-endian.
  std::vector<u8> b;
  auto le = [&](u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
  };
  // Writes a matrix's floats in storage order, most significant byte first; 5.0f, with the bits
  // 0x40A00000, becomes 40 a0 00 00.
  auto beMatrix = [&](const Matrix_float& m) {
    for (float f : m.m)
      for (int i = 3; i >= 0; --i) b.push_back(u8(std::bit_cast<u32>(f) >> (8 * i)));
  };
  // One skeleton in the collection, then its two joints.
  le(1);
  le(2);
  // The expected positions count on a default-constructed matrix being the identity. The
  // translation by 5 along z is the one movement in the skeleton, and the skinned heights below
  // come from it.
  Matrix_float identity, moved;
  moved.loadTranslation({0, 0, 5});
  beMatrix(identity);
  beMatrix(identity);
  beMatrix(identity);
  le(0);
  beMatrix(moved);
  le(0);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Two digits per byte, high half first, as the component statement reads them: 0x40 gives "40".
  for (u8 v : b) {
    hex += digits[v >> 4];
    hex += digits[v & 15];
  }
  return hex;
}

// Stands in for the disk. other.obj has one face where the arm has two, so it cannot be a morph
// target of it; bad.weights gives a joint without its weight, and far.weights names position 9 of
// a mesh that has four.
const std::map<std::string, std::string> kFiles = {
    {"arm.obj", kArm}, {"bend.obj", kBend}, {"stretch.obj", kStretch}, {"arm.weights", kWeights},
    {"other.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nf 1 2 4\n"},
    {"bad.weights", "2 0\n"}, {"far.weights", "9 0 1\n"}};

// Parses, then writes only if parsing succeeded, so error comes from the stage that refused the
// text. The bytes are meant for use only when this returns true.
bool build(const std::string& text, std::vector<u8>& bytes, std::string& error) {
  auto read = [&](const std::string& name, std::string& out) {
    auto found = kFiles.find(name);
    // An unknown name is reported as unreadable, which is how the "cannot read" case below is
    // provoked.
    if (found == kFiles.end()) return false;
    out = found->second;
    return true;
  };
  RvTools::ModelDescription model;
  return RvTools::parseModelText(text, read, model, error) && RvTools::writeModel(model, bytes, error);
}

// Takes the whole file including its header, unlike a direct call of Model::load. A load error is
// recorded as a test failure and returned as false, so callers assert on the result before they
// touch the model.
bool load(Fp::Model& model, const std::vector<u8>& bytes) {
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  try {
    model.loadWithHeader("arm.rvm", stream, nullptr, nullptr);
  } catch (const LoadError& error) {
    // The message is built from its pointer and length, so it need not end in a zero byte.
    ADD_FAILURE() << std::string(error.what().data(), size_t(error.what().length()));
    return false;
  }
  return true;
}

// The node must be a mesh node holding a general mesh. The checks are EXPECTs because gtest's
// ASSERT macros return without a value and do not compile in a function that returns a reference.
GeneralMesh& generalMeshOf(Space* node) {
  auto* meshNode = dynamic_cast<Transformable_Mesh*>(node);
  EXPECT_NE(meshNode, nullptr);
  auto* mesh = dynamic_cast<GeneralMesh*>(meshNode->mesh());
  EXPECT_NE(mesh, nullptr);
  return *mesh;
}

class ModelpackGeneralMeshes : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::registerTestMaterial();
    // Naming these flags makes the linker keep the object files that define them, and with those
    // the node and mesh types they register. A fatal failure in SetUp also keeps the test body
    // from running.
    ASSERT_TRUE(ForceLink::generalMeshes && ForceLink::skeletons && ForceLink::specialNodes);
    // Comes after the material registration and the flags, so that the type registry covers the
    // types the reader has to create by id.
    TypeInfo::update();
  }
};

TEST_F(ModelpackGeneralMeshes, SurfacesMorphsAndSkinsReadBack) {
  // The skeleton component stands before the nodes that skin with it. The second node repeats the
  // first one's statement word for word, which is what lets the two share a mesh.
  const std::string description =
      "material skin raw 0x5FF0 data 01000000\n"
      "component 0xB100 " + skeletonHex() + "\n"
      "node arm {\n"
      "  generalmesh arm.obj material skin morph bend.obj 0.5 morph stretch.obj 0 skin arm.weights 0\n"
      "  node again {\n"
      "    generalmesh arm.obj material skin morph bend.obj 0.5 morph stretch.obj 0 skin arm.weights 0\n"
      "  }\n"
      "}\n";
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(build(description, bytes, error)) << error;
  Fp::Model model;
  ASSERT_TRUE(load(model, bytes));
  GeneralMesh& mesh = generalMeshOf(model.spaces()[0]);
  EXPECT_EQ(&mesh, &generalMeshOf(model.spaces()[1]));  // one statement, one mesh
  ASSERT_EQ(mesh.nSurfaces(), 1);
  const GeneralMeshSurface& surface = mesh.generalSurface(0);
  EXPECT_EQ(surface.material(), model.findMaterialByName("skin"));
  EXPECT_TRUE(surface.indexed);
  // The two triangles have six corners but only four different pairs of position and normal, so
  // the surface keeps four vertices.
  ASSERT_EQ(surface.positions.count(), 4);
  ASSERT_EQ(surface.normals.count(), 4);
  EXPECT_TRUE(surface.texCoords.isEmpty());
  ASSERT_EQ(surface.triangles.count(), 2);
  // OBJ indices start at 1 and the surface's at 0: the face 1 3 4 is stored as 0 2 3.
  EXPECT_EQ(surface.triangles[1].index[2], 3u);
  EXPECT_EQ(mesh.worldSpaceModifierCount(), 1);
  // The corners of the unit square lie sqrt(0.25 + 0.25) = 0.7071 from its centre. The sphere
  // covers the base positions; the stretch target, which reaches x = 3, does not widen it.
  EXPECT_NEAR(mesh.boundingSphere().radius, std::sqrt(0.5f), 1e-6f);

  // Both morph statements end up as two targets of a single modifier, followed by the skin.
  ASSERT_EQ(surface.nModifiers(), 2);
  auto* morph = dynamic_cast<MeshSurfaceModifier_Morph*>(surface.modifier(0));
  ASSERT_NE(morph, nullptr);
  ASSERT_EQ(morph->targets().count(), 2);
  EXPECT_EQ(morph->targets()[0].weight, 0.5f);
  // Targets are stored as differences from the base: (0, 0, 1) - (0, 0, 0) for this position, (0,
  // 1, 1) - (0, 0, 1) = (0, 1, 0) for the normal, and (3, 1, 0) - (1, 1, 0) = (2, 0, 0) for the
  // stretch.
  EXPECT_EQ(morph->targets()[0].positionDeltas[0], Vector3_float(0, 0, 1));
  EXPECT_EQ(morph->targets()[0].normalDeltas[3], Vector3_float(0, 1, 0));
  EXPECT_EQ(morph->targets()[1].positionDeltas[2], Vector3_float(2, 0, 0));

  auto* skin = dynamic_cast<MeshSurfaceModifier_Skin*>(surface.modifier(1));
  ASSERT_NE(skin, nullptr);
  ASSERT_NE(skin->skeleton(), nullptr);
  EXPECT_EQ(skin->skeleton()->nJoints(), 2);
  // One entry more than there are vertices: vertex i owns the weights from entry i up to, but not
  // including, entry i + 1. Vertex 1 owns 1 to 1, which is none, and vertex 2 owns 1 to 3, its two
  // halves. Weight 2 is therefore vertex 2's share of joint 1.
  ASSERT_EQ(skin->vertexWeights().count(), 5);
  const s32 starts[] = {0, 1, 1, 3, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(skin->vertexWeights()[i], starts[i]) << i;
  EXPECT_EQ(skin->weights()[2].joint, 1);
  EXPECT_EQ(skin->weights()[2].weight, 0.5f);

  // Skinned: vertex 3 follows joint 1 up by 5; vertex 1 has no influences.
  GeneralMeshSurface working;
  // The expected skin result starts from the surface's stored positions: vertex 2 lands at 0.5 * 0
  // + 0.5 * 5 = 2.5, without the 0.25 the bend target would add. A vertex without influences is an
  // empty sum, so vertex 1 goes to the origin and does not stay at (1, 0, 0).
  surface.applyModifiers(working);
  EXPECT_EQ(working.positions[3], Point3_float(0, 1, 5));
  EXPECT_EQ(working.positions[2], Point3_float(1, 1, 2.5f));
  EXPECT_EQ(working.positions[1], Point3_float(0, 0, 0));

  // A copy of the model with its meshes cloned finds its own skeleton.
  Fp::Model copy;
  // With all flag bits set the meshes are cloned as well. The cloned skin has to refer to the
  // copy's skeleton, since sharing the source's would tie the two models' poses together.
  model.copyTo(copy, 0xFFFFFFFFu, false);
  GeneralMesh& cloned = generalMeshOf(copy.spaces()[0]);
  ASSERT_NE(&cloned, &mesh);
  auto* clonedSkin = dynamic_cast<MeshSurfaceModifier_Skin*>(cloned.generalSurface(0).modifier(1));
  ASSERT_NE(clonedSkin, nullptr);
  ASSERT_NE(clonedSkin->skeleton(), nullptr);
  EXPECT_NE(clonedSkin->skeleton(), skin->skeleton());
  EXPECT_EQ(clonedSkin->skeleton()->nJoints(), 2);
}

TEST_F(ModelpackGeneralMeshes, AnimatedMorphWeightMatchesNumpy) {
  // There is no skin here, so the morphed positions and normals are the final result and can be
  // compared directly.
  const std::string description =
      "material skin raw 0x5FF0 data 01000000\n"
      "node arm {\n"
      "  generalmesh arm.obj material skin morph bend.obj 0.5 morph stretch.obj 0\n"
      "}\n";
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(build(description, bytes, error)) << error;
  Fp::Model model;
  ASSERT_TRUE(load(model, bytes));
  const GeneralMeshSurface& surface = generalMeshOf(model.spaces()[0]).generalSurface(0);
  auto* morph = dynamic_cast<MeshSurfaceModifier_Morph*>(surface.modifier(0));
  ASSERT_NE(morph, nullptr);
  // The morph is addressed by its position among the model's animatables.
  s32 index = -1;
  // The cast to Animatable makes both sides the same base pointer, so the comparison holds even if
  // that base does not sit at the start of the morph object. Without a match the index stays -1
  // and the check below stops the test.
  for (s32 i = 0; i < model.animatables().count(); ++i)
    if (model.animatables()[i] == static_cast<Animatable*>(morph)) index = i;
  ASSERT_GE(index, 0);

  // Target 1's weight rises from 0 to 1 over ten seconds.
  const std::string dir = rvtest::testTempDir();
  // The track names the animatable, then the target, then linear keys as pairs of time and value:
  // (0, 0) and (10, 1). At 4 seconds that gives a weight of 0.4.
  rvtest::writeFile(dir + "/weight.txt",
                    "length 10\nrate 1\nnode " + std::to_string(index) + " 1 linear 0 0 10 1\n");
  std::string output;
  ASSERT_EQ(rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/rvapack " + rvtest::shellQuote(dir + "/weight.txt") + " " +
                                   rvtest::shellQuote(dir + "/weight.rva"),
                               output),
            0)
      << output;
  const std::string rva = rvtest::readFile(dir + "/weight.rva");
  Animation animation;
  MemoryInputStream stream(rva.data(), s32(rva.size()));
  stream.setErrorHandler(&throwingErrorHandler);
  ASSERT_NO_THROW(animation.loadableLoad("weight.rva", stream, nullptr));
  AnimationInstance instance;
  model.createAnimationInstance(animation, instance);
  AnimationIterator iterator;
  iterator.initialize(instance);
  // Writes 0.4 into target 1 of the model's own morph. Target 0 has no track and keeps the 0.5
  // from the description. This must happen before applyModifiers, which reads the weights as they
  // are at the time of the call.
  iterator.setToAndApply(4.0f);
  GeneralMeshSurface working;
  surface.applyModifiers(working);

  // The same blend worked out independently. Vertex 2 gets x = 1 + 0.4 * 2 = 1.8 and z = 0.5 * 0.5
  // = 0.25. Its normal is (0, 0, 1) + 0.5 * (0, 1, 0) + 0.4 * (1, 0, -1) = (0.4, 0.5, 0.6), then
  // scaled to unit length.
  const std::string reference = rvtest::runSystemPython(
      "import numpy as np\n"
      "base=np.array([[0,0,0],[1,0,0],[1,1,0],[0,1,0]],dtype=np.float64)\n"
      "bend=np.array([[0,0,1],[1,0,0],[1,1,0.5],[0,1,0]],dtype=np.float64)\n"
      "stretch=np.array([[0,0,0],[3,0,0],[3,1,0],[0,1,0]],dtype=np.float64)\n"
      "n=np.tile([0,0,1.0],(4,1)); nb=np.tile([0,1,1.0],(4,1)); ns=np.tile([1,0,0.0],(4,1))\n"
      "w=np.interp(4.0,[0,10],[0,1])\n"
      "p=base+0.5*(bend-base)+w*(stretch-base)\n"
      "m=n+0.5*(nb-n)+w*(ns-n); m/=np.linalg.norm(m,axis=1)[:,None]\n"
      "print(*p.flatten(), *m.flatten())\n");
  std::istringstream in(reference);
  const std::vector<double> expected{std::istream_iterator<double>(in), std::istream_iterator<double>()};
  // Four positions and four normals of three numbers each. The count also catches a script that
  // failed and printed nothing.
  ASSERT_EQ(expected.size(), 24u);
  ASSERT_EQ(working.positions.count(), 4);
  for (s32 v = 0; v < 4; ++v) {
    for (int a = 0; a < 3; ++a) {
      // The components are read as consecutive floats from x. Positions fill the first 12
      // reference numbers, and the normals follow from 12.
      EXPECT_NEAR((&working.positions[v].x)[a], expected[size_t(3 * v + a)], 1e-5) << v << " " << a;
      EXPECT_NEAR((&working.normals[v].x)[a], expected[size_t(12 + 3 * v + a)], 1e-5) << v << " " << a;
    }
  }
}

// The model reader's fuzz seed of general meshes (written by modelpack):
// a skinned, morphed mesh and a textured one under it.
TEST_F(ModelpackGeneralMeshes, FuzzSeedLoads) {
  // The seed is read as stored rather than written afresh, so a change of format made to writer
  // and reader together still shows up here.
  const std::string seed = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/fuzz/corpus/model/general.rvm");
  Fp::Model model;
  ASSERT_TRUE(load(model, std::vector<u8>(seed.begin(), seed.end())));
  ASSERT_EQ(model.spaces().count(), 2);
  const GeneralMeshSurface& arm = generalMeshOf(model.spaces()[0]).generalSurface(0);
  ASSERT_EQ(arm.nModifiers(), 2);
  EXPECT_NE(dynamic_cast<MeshSurfaceModifier_Morph*>(arm.modifier(0)), nullptr);
  auto* skin = dynamic_cast<MeshSurfaceModifier_Skin*>(arm.modifier(1));
  ASSERT_NE(skin, nullptr);
  EXPECT_NE(skin->skeleton(), nullptr);
  const GeneralMeshSurface& tile = generalMeshOf(model.spaces()[1]).generalSurface(0);
  ASSERT_EQ(tile.texCoords.count(), 1);
  EXPECT_EQ(tile.texCoords[0].points2.count(), 8);
  EXPECT_EQ(tile.triangles.count(), 2);
}

TEST_F(ModelpackGeneralMeshes, RefusesMeshesItCannotBuild) {
  // The message is a part of the expected error, enough to show that the statement failed for the
  // intended reason and not for another one.
  struct Case {
    const char* statement;
    const char* message;
  } const cases[] = {
      {"generalmesh arm.obj", "faces without usemtl"},
      {"generalmesh arm.obj material nothing", "no material named \"nothing\""},
      {"generalmesh arm.obj material m morph other.obj 1", "faces differ"},
      {"generalmesh arm.obj material m morph bend.obj", "takes a file and a number"},
      {"generalmesh arm.obj material m morph bend.obj heavy", "morph weight"},
      {"generalmesh arm.obj material m skin bad.weights 0", "bad.weights: line 1"},
      {"generalmesh arm.obj material m skin far.weights 0", "position 9"},
      {"generalmesh arm.obj material m skin arm.weights 0 skin arm.weights 0", "one skin"},
      {"generalmesh arm.obj material m skin missing.weights 0", "cannot read missing.weights"},
      {"generalmesh arm.obj material m shiny", "unknown generalmesh setting"},
      {"generalmesh", "takes an OBJ file"},
  };
  // The wrapper declares material m before the node, so a case that uses it gets past the material
  // lookup and reaches the fault it is about.
  for (const Case& c : cases) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_FALSE(build(std::string("material m raw 0x5FF0\nnode a {\n  ") + c.statement + "\n}\n", bytes, error))
        << c.statement;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.statement << " -> " << error;
  }
}

}  // namespace
