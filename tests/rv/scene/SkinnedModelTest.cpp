// Skinned models from end to end: modelpack writes a bendable box (three
// rings of corners; the bottom ring on the root joint, the middle one
// shared half and half, the top one on the tip joint) with its skeleton,
// joint nodes and weights side file; the game's model reader loads it in
// several record forms; rvapack writes a clip that turns the tip joint,
// which is bound through the model's animation binding and checked against
// a numpy reference, as is picking the posed box; the posed box is drawn
// headless with the shipped skinned effect and compared with a golden
// image. The tool's refusals are a table.
#include "support/HeadlessModelRender.h"
#include "lib/ModelWriter.h"
#include "platform/HeadlessGlContext.h"
#include "rv/BufferedOutputStream.h"
#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/Intersection.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Joint.h"
#include "rv/scene/Model.h"
#include "rv/scene/MultiStreamSkeletalMesh.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Skeleton.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/MaterialDoubles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using namespace Rv;
using namespace Rv::Fp;

namespace {

constexpr int kSize = 96;
constexpr float kHalf = 0.25f;  // half width of the box (exact as a half float)
constexpr float kBase = -0.5f;  // the node above the root joint lifts by this

struct P3 {
  float x, y, z;
};

// The box's corners: ring r (y = r) corner k, OBJ position 4 r + k + 1.
P3 corner(int ring, int k) {
  const float xs[4] = {-kHalf, kHalf, kHalf, -kHalf};
  const float zs[4] = {kHalf, kHalf, -kHalf, -kHalf};
  return {xs[k], float(ring), zs[k]};
}

// Faces wound counter-clockwise seen from outside, with flat normals and
// texture coordinates.
std::string boxObj() {
  std::ostringstream o;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) o << "v " << corner(r, k).x << " " << corner(r, k).y << " " << corner(r, k).z << "\n";
  o << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  o << "vn 0 0 1\nvn 1 0 0\nvn 0 0 -1\nvn -1 0 0\nvn 0 1 0\nvn 0 -1 0\n";
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 4; ++k) {
      const int a = 4 * r + k + 1, b = 4 * r + (k + 1) % 4 + 1;
      o << "f " << a << "/1/" << k + 1 << " " << b << "/2/" << k + 1 << " " << b + 4 << "/3/" << k + 1 << " " << a + 4
        << "/4/" << k + 1 << "\n";
    }
  o << "f 9/1/5 10/2/5 11/3/5 12/4/5\n";
  o << "f 1/1/6 4/2/6 3/3/6 2/4/6\n";
  return o.str();
}

const char kWeights[] =
    "# bottom ring on the root, the middle shared, the top on the tip\n"
    "root 1\nroot 1\nroot 1\nroot 1\n"
    "root 0.5 tip 0.5\nroot 1 tip 1\n0 2 1 2\nroot 0.5 1 0.5\n"
    "tip 1\ntip 1\ntip 1\ntip 1\n";

// The weight of the tip joint by ring.
float tipWeight(float restY) {
  const float ring = restY - kBase;
  return ring < 0.5f ? 0.0f : ring < 1.5f ? 0.5f : 1.0f;
}

std::string description(const std::string& skinSettings) {
  return "sphere 0 0.5 0 2\n"
         "skeleton arm\n"
         "material skin effect skinned.fx\n"
         "param diffuseMap texture checker.rvt\n"
         "param lightDirection float3 0.9 0.5 0.7\n"
         "param lightColor float3 0.75 0.75 0.75\n"
         "param ambient float3 0.3 0.3 0.3\n"
         "node model {\n"
         "  node skin {\n"
         "    skinnedmesh box.obj weights box.weights skeleton arm material skin reference tip " +
         skinSettings +
         "\n"
         "  }\n"
         "  node base {\n"
         "    translate 0 -0.5 0\n"
         "    node root {\n"
         "      joint arm\n"
         "      node tip {\n"
         "        joint arm\n"
         "        translate 0 1 0\n"
         "      }\n"
         "    }\n"
         "  }\n"
         "  node camera {\n"
         "    camera perspective 0.9 1.0 0.1 20\n"
         "    translate 0 0.45 3.2\n"
         "  }\n"
         "}\n";
}

const char kClip[] =
    "# the tip joint turns a quarter round z over 10 units, at 10 units a second\n"
    "version 7\n"
    "length 10\n"
    "rate 10\n"
    "loop 0\n"
    "clip bend 0 10\n"
    "named 0x200000 tip 0 tq 0 0 1 0 0 0 0 1 10 0 1 0 0 0 0.70710678 0.70710678\n";

std::string textureFile() {
  return rvtest::textureFile(8, [](int x, int y, u8* p) {
    const bool dark = ((x / 2) + (y / 2)) % 2 != 0;
    p[0] = dark ? 40 : 220;
    p[1] = dark ? 60 : 140;
    p[2] = dark ? 160 : 60;
    p[3] = 255;
  });
}

std::string runTool(const char* tool, const std::string& input, const std::string& output) {
  std::string log;
  const int status = rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/" + tool + " " + rvtest::shellQuote(input) +
                                            " " + rvtest::shellQuote(output) + " 2>&1",
                                        log);
  EXPECT_EQ(status, 0) << log;
  return rvtest::readFile(output);
}

class SkinnedModel : public rvtest::HeadlessModelTest {
 protected:
  SkinnedModel() : HeadlessModelTest(kSize, kSize) {}
  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    ASSERT_TRUE(ForceLink::skeletons && ForceLink::skeletalMeshes);
    openHeadless();
    ASSERT_FALSE(HasFatalFailure());
    m_checker = textureFile();
    m_files.addFile("skin/checker.rvt", m_checker.data(), s32(m_checker.size()));
    m_dir = rvtest::testTempDir();
    rvtest::writeFile(m_dir + "/box.obj", boxObj());
    rvtest::writeFile(m_dir + "/box.weights", kWeights);
    rvtest::writeFile(m_dir + "/skinned.fx", rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/skinned.fx"));
  }

  // modelpack's model for the skin settings, loaded into m_model.
  void load(const std::string& skinSettings) {
    m_model.removeFrom(*m_context);
    m_model.destroy();
    rvtest::writeFile(m_dir + "/box.txt", description(skinSettings));
    const std::string bytes = runTool("modelpack", m_dir + "/box.txt", m_dir + "/box.rvm");
    ASSERT_FALSE(bytes.empty());
    MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    ThrowingReads throwing(stream);
    try {
      m_model.loadWithHeader("skin/box.rvm", stream, nullptr, nullptr);
    } catch (const LoadError& error) {
      FAIL() << std::string(error.what().data(), size_t(error.what().length()));
    }
  }

  Joint& joint(const char* name) {
    Space* node = m_model.findSpaceByName(name);
    EXPECT_TRUE(node && node->isKindOf<Joint>()) << name;
    return static_cast<Joint&>(*node);
  }
  MultiStreamSkeletalMesh& mesh() {
    Space* node = m_model.findSpaceByName("skin");
    auto* skinned = node ? dynamic_cast<MultiStreamSkeletalMesh*>(node->renderable()) : nullptr;
    EXPECT_NE(skinned, nullptr);
    return *skinned;
  }
  std::vector<P3> deformed() {
    DynamicArray<Point3_float> points;
    mesh().skinnedSurface(0).getDeformedGeometry(points);
    std::vector<P3> out;
    for (const Point3_float& p : points) out.push_back({p.x, p.y, p.z});
    return out;
  }

  // The clip written by rvapack, bound to the model and applied at t.
  void pose(float seconds) {
    rvtest::writeFile(m_dir + "/bend.txt", kClip);
    const std::string bytes = runTool("rvapack", m_dir + "/bend.txt", m_dir + "/bend.rva");
    MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    ASSERT_TRUE(m_animation.loadableLoad("skin/bend.rva", stream, nullptr));
    m_model.createAnimationInstance(m_animation, m_instance);
    ASSERT_GE(m_instance.nodes().count(), 1);
    Skeleton* skeleton = joint("tip").skeleton();
    for (const AnimationInstance::Node& node : m_instance.nodes()) {
      EXPECT_EQ(node.target, static_cast<Animatable*>(skeleton));
      EXPECT_EQ(node.parameter, 4);
    }
    m_iterator.initialize(m_instance);
    m_iterator.setToAndApply(seconds);
  }

  std::string m_checker, m_dir;
  Animation m_animation;
  AnimationInstance m_instance;
  AnimationIterator m_iterator;
};

TEST_F(SkinnedModel, ModelpackRecordFormsLoadWithTheirJointsAndWeights) {
  struct Case {
    const char* settings;
    u32 indexType;
    s32 streams;
  };
  const Case cases[] = {{"", kSkinIndices4, 1},
                        {"platform 0 reversed", kSkinIndices, 1},
                        {"platform 9 half streams2 fullelements", kSkinIndices4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    load(c.settings);
    if (HasFatalFailure()) return;
    Joint& root = joint("root");
    Joint& tip = joint("tip");
    Skeleton* skeleton = root.skeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(tip.skeleton(), skeleton);
    EXPECT_EQ(root.jointIndex(), 0);
    EXPECT_EQ(tip.jointIndex(), 1);
    ASSERT_EQ(skeleton->nJoints(), 2);
    EXPECT_EQ(skeleton->localJoints()[1].parent, 0);
    EXPECT_EQ(skeleton->localJoints()[1].matrix.m[13], 1.0f);
    // The inverse bind matrices undo the rest pose within the skeleton.
    EXPECT_EQ(skeleton->inverseBindMatrices()[0], Matrix_float());
    EXPECT_EQ(skeleton->inverseBindMatrices()[1].m[13], -1.0f);

    MultiStreamSkeletalMesh& m = mesh();
    ASSERT_EQ(m.nSurfaces(), 1);
    EXPECT_EQ(m.skinnedSurface(0).skeleton(), skeleton);
    EXPECT_EQ(m.referenceJoint(), 1);
    const StaticGeometry& g = *m.skinnedSurface(0).geometry();
    EXPECT_EQ(g.streamCount, c.streams);
    bool indexElement = false;
    for (const VertexElement& e : g.streams[0].elements)
      if (e.usage == kUsageJointIndices) indexElement = e.type == c.indexType;
    EXPECT_TRUE(indexElement);

    // At rest every corner sits where the node above the root puts it.
    const std::vector<P3> rest = deformed();
    ASSERT_EQ(rest.size(), 3u * 20u);  // 10 quads
    for (const P3& p : rest) {
      EXPECT_EQ(std::fabs(p.x), kHalf);
      EXPECT_EQ(std::fabs(p.z), kHalf);
      const float ring = p.y - kBase;
      EXPECT_EQ(ring, std::round(ring));
    }
    // The tip moved by +1 in x: the rings follow by their weights.
    Matrix_float moveTip;
    moveTip.loadTranslation({1, 1, 0});
    skeleton->animatableSet(4, moveTip);
    const std::vector<P3> moved = deformed();
    ASSERT_EQ(moved.size(), rest.size());
    for (size_t i = 0; i < moved.size(); ++i) {
      EXPECT_FLOAT_EQ(moved[i].x - rest[i].x, tipWeight(rest[i].y)) << i;
      EXPECT_FLOAT_EQ(moved[i].y, rest[i].y) << i;
    }
  }
}

TEST_F(SkinnedModel, AClipFromRvapackPosesTheJointsAsTheNumpyReferenceDoes) {
  load("");
  ASSERT_FALSE(HasFatalFailure());
  pose(0.5f);
  ASSERT_FALSE(HasFatalFailure());
  Skeleton& skeleton = *joint("tip").skeleton();
  const Matrix_float tipWorld = skeleton.jointMatrices()[1];
  const std::vector<P3> points = deformed();

  // The reference: quaternions interpolated component by component and
  // normalised, rotations in the row-vector form (scipy's matrix
  // transposed), joint world = local x parent world, skin = inverse bind x
  // world, each corner the weighted sum of its joints' skins.
  std::ostringstream program;
  program << "import numpy as np\n"
             "from scipy.spatial.transform import Rotation\n"
             "def tr(x, y, z):\n"
             "    m = np.eye(4); m[3, :3] = [x, y, z]; return m\n"
             "q = 0.5 * np.array([0, 0, 0, 1.0]) + 0.5 * np.array([0, 0, 0.70710678, 0.70710678])\n"
             "tip = tr(0, 1, 0); tip[:3, :3] = Rotation.from_quat(q / np.linalg.norm(q)).as_matrix().T\n"
             "base = tr(0, "
          << kBase
          << ", 0)\n"
             "world = [np.eye(4) @ base]\n"
             "world.append(tip @ world[0])\n"
             "skins = [np.eye(4) @ world[0], np.linalg.inv(tr(0, 1, 0)) @ world[1]]\n"
             "print(' '.join('%.7f' % v for v in world[1].flatten()))\n"
             "h = "
          << kHalf
          << "\n"
             "for r, w in ((0, 0.0), (1, 0.5), (2, 1.0)):\n"
             "    for x, z in ((-h, h), (h, h), (h, -h), (-h, -h)):\n"
             "        p = np.array([x, r, z, 1.0])\n"
             "        s = (1 - w) * (p @ skins[0]) + w * (p @ skins[1])\n"
             "        print('%.7f %.7f %.7f' % tuple(s[:3]))\n";
  std::istringstream reference(rvtest::runSystemPython(program.str()));
  for (int i = 0; i < 16; ++i) {
    double v = 0;
    reference >> v;
    EXPECT_NEAR(tipWorld.m[i], v, 1e-5) << "tip joint element " << i;
  }
  std::vector<P3> expected(12);
  for (P3& p : expected) reference >> p.x >> p.y >> p.z;
  ASSERT_TRUE(bool(reference));
  // Every skinned corner is one of the reference's, and every reference
  // corner is drawn.
  auto near = [](const P3& a, const P3& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
  };
  std::vector<bool> seen(expected.size(), false);
  for (const P3& p : points) {
    bool found = false;
    for (size_t e = 0; e < expected.size(); ++e)
      if (near(p, expected[e])) found = seen[e] = true;
    EXPECT_TRUE(found) << p.x << " " << p.y << " " << p.z;
  }
  for (size_t e = 0; e < expected.size(); ++e) EXPECT_TRUE(seen[e]) << "reference corner " << e;
  // The top ring turned 45 degrees about the tip's origin (0, 0.5, 0).
  EXPECT_NEAR(tipWorld.m[0], std::sqrt(0.5f), 1e-6f);
}

// Picking the posed box: segments from in front of it and from its side,
// against a numpy Moeller-Trumbore (both faces, the segment parameter in
// [0, 1], 2 for a miss) over the skinned triangles.
TEST_F(SkinnedModel, PicksThePosedBoxAsNumpyMoellerTrumboreDoes) {
  load("");
  ASSERT_FALSE(HasFatalFailure());
  pose(0.5f);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<P3> triangles = deformed();
  struct Segment {
    P3 start, delta;
  };
  std::vector<Segment> segments;
  for (int i = 0; i <= 8; ++i)
    for (int k = 0; k <= 8; ++k) {
      const float x = -1.2f + 0.3f * float(i), y = -0.7f + 0.3f * float(k);
      segments.push_back({{x, y, 2.0f}, {0.1f * float(i % 3), 0.0f, -4.0f}});
      segments.push_back({{-2.0f, y, 0.1f * float(i) - 0.4f}, {4.0f, 0.05f * float(k % 2), 0.0f}});
    }
  std::ostringstream program;
  program.precision(9);
  program << "import numpy as np\n"
             "tri = np.array([";
  for (const P3& p : triangles) program << "[" << p.x << "," << p.y << "," << p.z << "],";
  program << "], dtype=np.float64).reshape(-1, 3, 3)\n"
             "segs = [";
  for (const Segment& g : segments)
    program << "((" << g.start.x << "," << g.start.y << "," << g.start.z << "),(" << g.delta.x << "," << g.delta.y
            << "," << g.delta.z << ")),";
  program << "]\n"
             "def hit(o, d, a, b, c):\n"
             "    e1, e2 = b - a, c - a\n"
             "    p = np.cross(d, e2); det = e1 @ p\n"
             "    if abs(det) <= 1e-6: return 2.0\n"
             "    s = o - a; u = (s @ p) / det\n"
             "    q = np.cross(s, e1); v = (d @ q) / det; t = (e2 @ q) / det\n"
             "    return t if u >= 0 and v >= 0 and u + v <= 1 and 0 <= t <= 1 else 2.0\n"
             "for o, d in segs:\n"
             "    o, d = np.array(o), np.array(d)\n"
             "    print('%.7f' % min([2.0] + [hit(o, d, *t) for t in tri]))\n";
  std::istringstream reference(rvtest::runSystemPython(program.str()));
  Space& node = *m_model.findSpaceByName("skin");
  int hits = 0;
  for (const Segment& g : segments) {
    double expected = 0;
    reference >> expected;
    ASSERT_TRUE(bool(reference));
    const RenderableSurface* hit = nullptr;
    const float t = mesh().intersectSegmentMin(node, {g.start.x, g.start.y, g.start.z},
                                               {g.delta.x, g.delta.y, g.delta.z}, hit);
    EXPECT_NEAR(t, expected, 1e-5) << g.start.x << " " << g.start.y << " " << g.start.z;
    EXPECT_EQ(hit != nullptr, t < kNoIntersection);
    hits += t < kNoIntersection;
  }
  // Both kinds of answer are exercised.
  EXPECT_GT(hits, 20);
  EXPECT_LT(hits, int(segments.size()) - 20);
}

TEST_F(SkinnedModel, ThePosedBoxMatchesItsGolden) {
  load("");
  ASSERT_FALSE(HasFatalFailure());
  pose(0.5f);
  ASSERT_FALSE(HasFatalFailure());
  renderFromCamera(0.1f, 0.1f, 0.12f);
  EXPECT_TRUE(frameMatchesGolden("skinned_box"));
}

// What the writer refuses, each with the statement that names it.
TEST(ModelpackSkins, RefusesInconsistentSkins) {
  const std::string obj = boxObj();
  std::string deep = "skeleton s\nnode a {\n";
  for (int i = 0; i < 78; ++i) deep += "node j" + std::to_string(i) + " {\njoint s\n";
  for (int i = 0; i < 78; ++i) deep += "}\n";
  deep += "}\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::string material = "material m raw 0x5FF0 data 00000000\n";
  const std::string skin = "node skin {\nskinnedmesh box.obj weights w skeleton s material m\n}\n";
  const std::vector<Case> cases = {
      {"two roots", "skeleton s\nnode a {\nnode r {\njoint s\n}\nnode q {\njoint s\n}\n}\n", "two root joints"},
      {"undeclared", "node a {\njoint t\n}\n", "no skeleton \"t\""},
      {"78 joints", deep, "more than 77 joints"},
      {"look-at", "skeleton s\nnode a {\njoint s\nlookat a\n}\n", "takes no look-at"},
      {"joint and camera", "skeleton s\nnode a {\njoint s\ncamera perspective 1 1 1 2\n}\n", "another kind"},
  };
  // The weights cases: the file's text and the message.
  struct WeightsCase {
    std::string weights;
    const char* message;
  };
  const std::vector<WeightsCase> weightCases = {
      {"nobody 1\n", "no joint \"nobody\""},
      {"0 1\n", "1 lines of weights for the 12 positions"},
      {"0 0\n", "the weights sum to 0"},
      {"0 -1 0 2\n", "not a weight"},
      {"0 1 0 1 0 1 0 1 0 1\n", "one to four pairs"},
  };
  auto write = [&](const std::string& text, const std::string& weights, std::string& error) {
    RvTools::ModelDescription model;
    auto readFile = [&](const std::string& name, std::string& bytes) {
      bytes = name == "box.obj" ? obj : weights;
      return true;
    };
    std::vector<u8> bytes;
    return RvTools::parseModelText(text, readFile, model, error) && RvTools::writeModel(model, bytes, error);
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(write(c.text, "", error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  const std::string text = "skeleton s\n" + material + "node a {\njoint s\n" + skin + "}\n";
  std::string twelve;
  for (int i = 0; i < 11; ++i) twelve += "0 1\n";
  for (const WeightsCase& c : weightCases) {
    std::string error;
    const std::string weights = c.weights == "0 1\n" ? c.weights : c.weights + twelve;
    EXPECT_FALSE(write(text, weights, error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.message << ": " << error;
  }
  // The same description with good weights writes.
  std::string error;
  EXPECT_TRUE(write(text, twelve + "0 1\n", error)) << error;
}

}  // namespace

namespace {

// The model fuzz seed modelpack wrote (two skeletons, a skinned quad for a
// big-endian platform with half positions, two streams and reversed joint
// indices, and the same quad in the default form) loads, so that the
// fuzzer starts from the skinning paths rather than from a refusal; both
// forms skin alike.
TEST(SkinnedModelSeed, LoadsWithBothRecordFormsSkinningAlike) {
  ASSERT_TRUE(ForceLink::skeletons && ForceLink::skeletalMeshes);
  rvtest::registerTestMaterial();  // the fuzzer's material kind and record
  TypeInfo::update();
  const std::string bytes = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/fuzz/corpus/model/skinned_modelpack.rvm");
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  ThrowingReads throwing(stream);
  Fp::Model model;
  try {
    model.loadWithHeader("skinned_modelpack.rvm", stream, nullptr, nullptr);
  } catch (const LoadError& error) {
    FAIL() << std::string(error.what().data(), size_t(error.what().length()));
  }
  auto points = [&](const char* name) {
    auto* mesh = dynamic_cast<MultiStreamSkeletalMesh*>(model.findSpaceByName(name)->renderable());
    EXPECT_NE(mesh, nullptr) << name;
    DynamicArray<Point3_float> out;
    if (mesh) mesh->skinnedSurface(0).getDeformedGeometry(out);
    return out;
  };
  const DynamicArray<Point3_float> quad = points("quad"), plain = points("plain");
  ASSERT_EQ(quad.count(), 6);
  ASSERT_EQ(plain.count(), 6);
  for (s32 i = 0; i < 6; ++i) {
    EXPECT_NEAR(quad[i].x, plain[i].x, 1e-6f);
    EXPECT_NEAR(quad[i].y, plain[i].y, 1e-6f);
  }
  EXPECT_NE(static_cast<Joint*>(model.findSpaceByName("lone"))->skeleton(),
            static_cast<Joint*>(model.findSpaceByName("tip"))->skeleton());
}

}  // namespace
