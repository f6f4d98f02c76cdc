// A small playfield from end to end: a model written by modelpack from a
// text description (a textured floor, four walls sharing one mesh, a ball,
// a camera, effect materials from the shipped effect texts, and the
// collision mesh of the tray as the floor node's application-state block)
// is loaded with an application loader that registers the collision mesh
// with a physics scene. A ball is dropped into the tray and stepped for two
// simulated seconds, then the model, with its ball node moved to the ball,
// is rendered headless from the camera node and compared with a golden
// image.
#include "support/HeadlessModelRender.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/BufferedOutputStream.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/Display.h"
#include "rv/FileSystem.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Model.h"
#include "rv/scene/MultiStreamStaticMesh.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Scene.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/scene/SpecialNodes.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/PhysicsModelLoader.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using namespace Rv;
using namespace Rv::Fp;

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr float kHalf = 0.2f;      // inner half extent of the tray
constexpr float kWallTop = 0.05f;  // height of the walls

// The tray's collision mesh: the floor facing up and the four walls facing
// inwards.
const char kTrayObj[] =
    "v -0.2 0 -0.2\nv 0.2 0 -0.2\nv 0.2 0 0.2\nv -0.2 0 0.2\n"
    "v -0.2 0.05 -0.2\nv 0.2 0.05 -0.2\nv 0.2 0.05 0.2\nv -0.2 0.05 0.2\n"
    "f 1 4 3 2\n"   // floor
    "f 1 2 6 5\n"   // far wall (z -0.2), facing +z
    "f 3 4 8 7\n"   // near wall (z 0.2), facing -z
    "f 4 1 5 8\n"   // left wall (x -0.2), facing +x
    "f 2 3 7 6\n";  // right wall (x 0.2), facing -x

// The floor as drawn: the same square with texture coordinates (the
// checker twice across) and an up normal.
const char kFloorObj[] =
    "v -0.2 0 -0.2\nv 0.2 0 -0.2\nv 0.2 0 0.2\nv -0.2 0 0.2\n"
    "vt 0 0\nvt 2 0\nvt 2 2\nvt 0 2\nvn 0 1 0\n"
    "f 1/1/1 4/4/1 3/3/1 2/2/1\n";

// A wall slab along x, 0.44 long, 0.02 thick, standing on y 0, centred on
// its node.
std::string wallObj() {
  const float x = 0.22f, y = kWallTop, z = 0.01f;
  std::ostringstream o;
  for (int i = 0; i < 8; ++i)
    o << "v " << ((i & 1) ? x : -x) << " " << ((i & 2) ? y : 0.0f) << " " << ((i & 4) ? z : -z) << "\n";
  o << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  // Faces counter-clockwise seen from outside.
  const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5}, {3, 7, 8, 4}};
  for (const auto& f : faces) o << "f " << f[0] << "/1 " << f[1] << "/2 " << f[2] << "/3 " << f[3] << "/4\n";
  return o.str();
}

// A ball of the physics' ball radius: an octahedron split twice, its
// corners pushed onto the sphere.
std::string ballObj() {
  struct V {
    double x, y, z;
  };
  std::vector<std::array<V, 3>> triangles;
  const V p[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int octahedron[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
  for (const auto& t : octahedron) triangles.push_back({p[t[0]], p[t[1]], p[t[2]]});
  auto unit = [](V a) {
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return V{a.x / l, a.y / l, a.z / l};
  };
  auto mid = [&](V a, V b) { return unit({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}); };
  for (int round = 0; round < 2; ++round) {
    std::vector<std::array<V, 3>> finer;
    for (const auto& t : triangles) {
      const V ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
      finer.push_back({t[0], ab, ca});
      finer.push_back({ab, t[1], bc});
      finer.push_back({ca, bc, t[2]});
      finer.push_back({ab, bc, ca});
    }
    triangles = finer;
  }
  std::ostringstream o;
  o.precision(9);
  int n = 0;
  for (const auto& t : triangles) {
    for (const V& v : t) {
      o << "v " << v.x * Physics::kBallRadius << " " << v.y * Physics::kBallRadius << " " << v.z * Physics::kBallRadius
        << "\nvt " << 0.5 + 0.5 * v.x << " " << 0.5 + 0.5 * v.y << "\n";
    }
    o << "f " << n + 1 << "/" << n + 1 << " " << n + 2 << "/" << n + 2 << " " << n + 3 << "/" << n + 3 << "\n";
    n += 3;
  }
  return o.str();
}

const char kDescription[] =
    "# a tray with a ball, seen from above the near wall\n"
    "sphere 0 0.02 0 0.35\n"
    "material felt effect unlit_textured.fx\n"
    "param diffuseMap texture checker.rvt\n"
    "param tint float4 1 1 1 1\n"
    "material wood effect unlit_textured.fx\n"
    "param diffuseMap texture plain.rvt\n"
    "param tint float4 0.75 0.45 0.2 1\n"
    "material steel effect unlit_textured.fx\n"
    "param diffuseMap texture plain.rvt\n"
    "param tint float4 0.85 0.85 0.95 1\n"
    "node playfield {\n"
    "  node floor {\n"
    "    mesh floor.obj material felt\n"
    "    collision tray.obj cell 0.05\n"
    "  }\n"
    "  node wallFar {\n"
    "    mesh wall.obj material wood\n"
    "    translate 0 0 -0.21\n"
    "  }\n"
    "  node wallNear {\n"
    "    mesh wall.obj material wood\n"
    "    translate 0 0 0.21\n"
    "  }\n"
    "  node wallLeft {\n"
    "    mesh wall.obj material wood\n"
    "    rotate 0 90 0\n"
    "    translate -0.21 0 0\n"
    "  }\n"
    "  node wallRight {\n"
    "    mesh wall.obj material wood\n"
    "    rotate 0 90 0\n"
    "    translate 0.21 0 0\n"
    "  }\n"
    "  node ball {\n"
    "    mesh ball.obj material steel\n"
    "  }\n"
    "  node camera {\n"
    "    camera perspective 1.0 1.3333333 0.05 5\n"
    "    rotate -50 0 0\n"
    "    translate 0 0.49 0.41\n"
    "  }\n"
    "}\n";

// The checker the floor shows, or plain white.
std::string textureFile(int size, bool checker) {
  return rvtest::textureFile(size, [checker](int x, int y, u8* p) {
    const bool dark = checker && ((x / 2) + (y / 2)) % 2 != 0;
    const u8 c[3] = {u8(dark ? 30 : 60), u8(dark ? 110 : 170), u8(dark ? 50 : 80)};
    for (int k = 0; k < 3; ++k) p[k] = checker ? c[k] : 255;
    p[3] = 255;
  });
}

class Playfield : public rvtest::HeadlessModelTest {
 protected:
  Playfield() : HeadlessModelTest(kWidth, kHeight) {}
  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    ASSERT_TRUE(ForceLink::meshes && ForceLink::specialNodes);
    openHeadless();
    ASSERT_FALSE(HasFatalFailure());
    m_checker = textureFile(8, true);
    m_plain = textureFile(4, false);
    m_files.addFile("playfield/checker.rvt", m_checker.data(), s32(m_checker.size()));
    m_files.addFile("playfield/plain.rvt", m_plain.data(), s32(m_plain.size()));
  }

  // modelpack's output for the description and its files.
  std::string writeModel() {
    const std::string dir = rvtest::testTempDir();
    rvtest::writeFile(dir + "/tray.obj", kTrayObj);
    rvtest::writeFile(dir + "/floor.obj", kFloorObj);
    rvtest::writeFile(dir + "/wall.obj", wallObj());
    rvtest::writeFile(dir + "/ball.obj", ballObj());
    rvtest::writeFile(dir + "/unlit_textured.fx",
                      rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/unlit_textured.fx"));
    rvtest::writeFile(dir + "/playfield.txt", kDescription);
    std::string output;
    const int status = rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/modelpack " +
                                              rvtest::shellQuote(dir + "/playfield.txt") + " " +
                                              rvtest::shellQuote(dir + "/playfield.rvm") + " 2>&1",
                                          output);
    EXPECT_EQ(status, 0) << output;
    return rvtest::readFile(dir + "/playfield.rvm");
  }

  std::string m_checker, m_plain;
};

TEST_F(Playfield, ABallDroppedIntoTheTrayStaysInsideAndTheFrameMatchesItsGolden) {
  const std::string bytes = writeModel();
  ASSERT_FALSE(bytes.empty());

  // Loaded with the loader hook: the floor's block becomes a body.
  Physics::Scene physics;
  physics.setGravity({0.0f, -9.81f, 0.0f});
  Physics::MaterialProperties& felt = physics.material(2);
  felt.restitution = 0.5f;
  felt.staticFriction = 0.2f;
  felt.kineticFriction = 0.1f;
  rvtest::PhysicsModelLoader loader(physics);
  {
    MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    ThrowingReads throwing(stream);
    try {
      m_model.loadWithHeader("playfield/playfield.rvm", stream, &loader, nullptr);
    } catch (const LoadError& error) {
      FAIL() << std::string(error.what().data(), size_t(error.what().length()));
    }
  }
  Space* floor = m_model.findSpaceByName("floor");
  ASSERT_NE(floor, nullptr);
  ASSERT_EQ(loader.registered, (std::vector<Space*>{floor}));
  // The walls share one mesh; every mesh node shows a static mesh.
  auto meshOf = [&](const char* name) { return static_cast<Transformable_Mesh*>(m_model.findSpaceByName(name))->mesh(); };
  EXPECT_EQ(meshOf("wallFar"), meshOf("wallRight"));
  EXPECT_NE(meshOf("wallFar"), meshOf("floor"));
  ASSERT_NE(dynamic_cast<MultiStreamStaticMesh*>(meshOf("ball")), nullptr);

  // A ball dropped into the tray, thrown towards the right and far walls.
  Physics::Ball ball;
  ball.setRadius(Physics::kBallRadius);
  ball.setMass(80.0f);
  ball.m_position = {0.08f, 0.06f, -0.05f};
  ball.m_velocity = {1.2f, 0.0f, -0.9f};
  physics.add(ball);
  bool turnedX = false, turnedZ = false;
  for (int frame = 0; frame < 200; ++frame) {
    physics.step(0.01f);
    const Point3_float& p = ball.m_position;
    ASSERT_LT(std::fabs(p.x), kHalf) << "frame " << frame;
    ASSERT_LT(std::fabs(p.z), kHalf) << "frame " << frame;
    ASSERT_GT(p.y, Physics::kBallRadius * 0.5f) << "frame " << frame;
    ASSERT_LT(p.y, kWallTop + 0.06f) << "frame " << frame;
    turnedX = turnedX || ball.m_velocity.x < 0.0f;
    turnedZ = turnedZ || ball.m_velocity.z > 0.0f;
  }
  // Both walls it was thrown at sent it back; it ends on the floor.
  EXPECT_TRUE(turnedX);
  EXPECT_TRUE(turnedZ);
  EXPECT_NEAR(ball.m_position.y, Physics::kBallRadius, 0.003f);

  // The ball node placed where the physics left the ball.
  auto* ballNode = static_cast<Transformable*>(m_model.findSpaceByName("ball"));
  ballNode->setTranslation(ball.m_position);

  // Textures loaded, everything uploaded, one frame from the camera node.
  renderFromCamera(0.12f, 0.12f, 0.16f);
  EXPECT_TRUE(frameMatchesGolden("playfield_ball"));
}

}  // namespace
