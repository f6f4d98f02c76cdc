// Golden frames of the table engine through its real host: a small
// checkered playfield of the test's own (a floor with a collision mesh,
// coloured posts along its sides, three lamp inserts, a marker stick and
// the camera nodes), balls rolling on it in the host's physics, and the
// host's own view drawn headless. Each frame is also checked in numbers
// (the host's camera mode, tracked ball and camera place, the marker's
// place, the inserts' driven values), so that a golden regenerated over a
// fault still fails.
//   - The camera manager: the single-ball view following a ball, the fixed
//     multiball view once two balls have been in play for changeTimeout,
//     and the single-ball view again on the ball left.
//   - Ball tracking: the marker follows a rolling ball's position with
//     smoothing 0.5, trailing it.
//   - The operator menu's lamp tester: taking the focus flashes lamp 0
//     through the All controller, and the host's lamp level lights its
//     insert.
#include "TableRig.h"

#include "Camera/BallTracking.h"
#include "Camera/CameraManager.h"
#include "Lamps/VTLight.h"
#include "OperatorMenu/GUITesters.h"
#include "Runtime/VTTable.h"

#include "Ball/VTBall.h"

#include "Table/Light.h"
#include "Table/PlayTable.h"
#include "Table/TableCamera.h"

#include "support/HostFrameRig.h"
#include "support/TableDoubles.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using Table::TableCamera;
using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;

namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 108;
constexpr f32 kDt = 1.0f / 60.0f;

std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

// The floor's 0.1 m tiles over x -0.3 .. 0.3, z -0.7 .. 0.7, the ones of
// one colour (odd: the others).
std::string tilesObj(bool odd) {
  std::string obj;
  int n = 0;
  for (int iz = 0; iz < 14; ++iz) {
    for (int ix = 0; ix < 6; ++ix) {
      if (((ix + iz) & 1) != (odd ? 1 : 0)) continue;
      const float x0 = -0.3f + 0.1f * float(ix), z0 = -0.7f + 0.1f * float(iz);
      for (int c = 0; c < 4; ++c) {
        obj += "v " + std::to_string(x0 + (c == 1 || c == 2 ? 0.1f : 0.0f)) + " 0 " +
               std::to_string(z0 + (c >= 2 ? 0.1f : 0.0f)) + "\n";
      }
      auto v = [&](int k) { return std::to_string(4 * n + k); };
      obj += "f " + v(1) + " " + v(3) + " " + v(2) + "\nf " + v(1) + " " + v(4) + " " + v(3) + "\n";
      ++n;
    }
  }
  return obj;
}

// The playfield: the floor (collision on its first node), posts at the
// far end (red), the middle (yellow) and the near end (blue), three lamp
// inserts (yellow, red, green) across z 0.15, the marker (a green stick),
// and the camera nodes: the manager's fixed overview "Camera_01", the
// single-ball camera's five nodes (centre, low and high limits at z 0.45
// and -0.45, cameras near and far), and a view of the inserts.
const char* kScene = R"(material tileLight effect flat.fx
param tint float4 0.78 0.78 0.72 1
material tileDark effect flat.fx
param tint float4 0.3 0.36 0.45 1
material postFar effect flat.fx
param tint float4 0.9 0.15 0.1 1
material postMid effect flat.fx
param tint float4 0.95 0.85 0.1 1
material postNear effect flat.fx
param tint float4 0.15 0.3 0.95 1
material markerGreen effect flat.fx
param tint float4 0.1 0.85 0.25 1
material lampInsert0 effect lamp.fx
param tint float4 1 0.9 0.2 1
param amount float 0
material lampInsert1 effect lamp.fx
param tint float4 1 0.2 0.15 1
param amount float 0
material lampInsert2 effect lamp.fx
param tint float4 0.2 1 0.3 1
param amount float 0
node playfield {
  node floor {
    mesh tilesA.obj material tileLight
    collision floor.obj cell 0.1
  }
  node floorDark {
    mesh tilesB.obj material tileDark
  }
  node postFarLeft {
    mesh post.obj material postFar
    translate -0.34 0.04 -0.65
  }
  node postFarRight {
    mesh post.obj material postFar
    translate 0.34 0.04 -0.65
  }
  node postMidLeft {
    mesh post.obj material postMid
    translate -0.34 0.04 0
  }
  node postMidRight {
    mesh post.obj material postMid
    translate 0.34 0.04 0
  }
  node postNearLeft {
    mesh post.obj material postNear
    translate -0.34 0.04 0.65
  }
  node postNearRight {
    mesh post.obj material postNear
    translate 0.34 0.04 0.65
  }
  node insert0 {
    mesh insert.obj material lampInsert0
    translate -0.1 0.003 0.15
  }
  node insert1 {
    mesh insert.obj material lampInsert1
    translate 0 0.003 0.15
  }
  node insert2 {
    mesh insert.obj material lampInsert2
    translate 0.1 0.003 0.15
  }
  node marker {
    mesh marker.obj material markerGreen
    translate 0.25 0.05 0.6
  }
  node Camera_01 {
    camera perspective 1.1 1.7777778 0.05 10
    rotate -60 0 0
    translate 0 1.3 0.75
  }
  node centre {
  }
  node low {
    translate -0.12 0 0.45
  }
  node high {
    translate -0.12 0 -0.45
  }
  node camNear {
    camera perspective 1.2 1.7777778 0.05 10
    rotate -45 0 0
    translate 0 0.35 0.8
  }
  node camFar {
    camera perspective 1.2 1.7777778 0.05 10
    rotate -45 0 0
    translate 0 0.35 -0.1
  }
  node insertView {
    camera perspective 1.0 1.7777778 0.05 10
    rotate -55 0 0
    translate 0 0.35 0.4
  }
}
)";

const char* kBall = R"(material ballOrange effect flat.fx
param tint float4 1 0.45 0.05 1
node ball {
  mesh ball.obj material ballOrange
}
)";

// The collision floor: one square facing up, over the tiles.
const char* kFloorObj = "v -0.3 0 -0.7\nv 0.3 0 -0.7\nv 0.3 0 0.7\nv -0.3 0 0.7\nf 1 3 2\nf 1 4 3\n";

// A lamp on an insert, fading at once and shown (dim) while dark.
std::string Lamp(const std::string& id, const std::string& node) {
  return Obj("Light", id) + id + ".geometry = \"" + node + "\"\n" + id + ".onTime = 0\n" + id + ".offTime = 0\n" + id +
         ".autoHide = False\n";
}

// The rig's table over the scene, with balls "b0", "b1" .. on the ball
// model, and the host's frames.
class HostGoldenFrames : public ::testing::Test {
 protected:
  // lines: the skeleton; balls: how many balls it has.
  void Build(const std::string& lines, int balls) {
    std::string skeleton = lines;
    for (int i = 0; i < balls; ++i) {
      const std::string id = "b" + std::to_string(i);
      skeleton += Obj("Ball", id) + id + ".index = " + std::to_string(i) + "\n" + id + ".Geometry = \"ball.rvm\"\n";
    }
    m_rig = std::make_unique<TableRig>(skeleton, 0, false);
    m_frames = std::make_unique<rvtest::HostFrames>(kWidth, kHeight);
    ASSERT_TRUE(m_frames->open()) << m_frames->error();
    const std::map<std::string, std::string> files = {
        {"flat.fx", rvtest::flatColourEffect()},
        {"lamp.fx", rvtest::flatColourEffect("amount")},
        {"tilesA.obj", tilesObj(false)},
        {"tilesB.obj", tilesObj(true)},
        {"floor.obj", kFloorObj},
        {"post.obj", rvtest::boxObj(0.02f, 0.04f, 0.02f)},
        {"insert.obj", rvtest::boxObj(0.03f, 0.002f, 0.03f)},
        {"marker.obj", rvtest::boxObj(0.006f, 0.05f, 0.006f)},
        {"ball.obj", rvtest::ballObj(0.026f)}};
    std::string error;
    ASSERT_TRUE(rvtest::loadSceneModel(Host().playfield(), kScene, files, error)) << error;
    Rv::LoadRepository loads;
    ASSERT_TRUE(rvtest::loadSceneModel(Host().addModelRepository(loads, Rv::PureString("ball.rvm"))[0], kBall, files,
                                       error, "ball.rvm"))
        << error;
    m_rig->initialize();
    ASSERT_FALSE(m_rig->table->LoadFailed()) << str(m_rig->table->LoadFailure());
    ASSERT_EQ(m_rig->table->GetBalls().count(), balls);
    m_frames->attach(Host());
  }

  void TearDown() override {
    // The frames go first: they take the host's models off their context.
    m_frames.reset();
    m_rig.reset();
  }

  Table::PlayTable& Host() { return *m_rig->table->GetHost(); }
  Physics::Ball& Ball(int i) { return *m_rig->table->GetBalls()[i]->GetPhysicsBall(); }
  // Puts ball i on the floor at (x, z), rolling at (vx, vz).
  void Roll(int i, float x, float z, float vx, float vz) {
    Physics::Ball& b = Ball(i);
    b.m_active = 1;
    b.m_position = Rv::Point3_float(x, b.m_radius, z);
    b.m_velocity = Rv::Vector3_float(vx, 0.0f, vz);
  }
  // One frame in the game's order: the table's pre-processing, the host's
  // (its camera), the host's step, then the host's and the table's
  // post-processing.
  void Frame() {
    VTTable& table = *m_rig->table;
    table.PreProcess(kDt);
    Host().preProcess(kDt);
    const bool stepped = Host().process(kDt, table.GetTimeScale());
    Host().postProcess(stepped, kDt * table.GetTimeScale());
    table.PostProcess(kDt, stepped);
  }
  void Frames(float seconds) {
    for (int n = int(std::lround(seconds / kDt)); n > 0; --n) Frame();
  }
  Rv::Point3_float NodePosition(const char* name) {
    Rv::Fp::Space* node = Host().playfield().findSpaceByName(Rv::PureString(name));
    EXPECT_NE(node, nullptr) << name;
    return node ? node->getWorldMatrix().getTranslation() : Rv::Point3_float();
  }
  Rv::Point3_float CameraPosition() { return Host().camera().current().matrix.getTranslation(); }

  std::unique_ptr<TableRig> m_rig;
  std::unique_ptr<rvtest::HostFrames> m_frames;
};

TEST_F(HostGoldenFrames, TheCameraManagerFollowsABallGoesFixedInMultiballAndComesBack) {
  Build(Singletons({"camera"}) + Obj("CameraManager", "cm") + "cm.Actual = 0\ncm.changeTimeout = 0.5\n" +
            Obj("Camera", "c0") +
            "c0.centerDummy = \"centre\"\nc0.bottomLimitDummy = \"low\"\nc0.topLimitDummy = \"high\"\n"
            "c0.bottomCamera = \"camNear\"\nc0.topCamera = \"camFar\"\n",
        2);
  ASSERT_FALSE(HasFatalFailure());
  TableCamera& camera = Host().camera();
  // Ball 1 waits out of sight, still.
  Ball(1).m_active = 0;
  Ball(1).m_position = Rv::Point3_float(3.0f, Ball(1).m_radius, 0.0f);
  Ball(1).m_velocity = Rv::Vector3_float();

  // One ball in play, rolled up the playfield from its foot, where the
  // view starts on the near camera: the view follows it up.
  m_rig->table->GetBallsInPlay() = 1u;
  Roll(0, 0.0f, 0.6f, 0.0f, -1.3f);
  m_rig->object<CameraManager>("cm")->UpdateCamera(true);
  ASSERT_EQ(camera.mode(), TableCamera::kSingleBall);
  EXPECT_EQ(camera.trackedBall(), 0);
  EXPECT_NEAR(CameraPosition().z, NodePosition("camNear").z, 1e-4f);
  Frames(1.0f);
  EXPECT_EQ(camera.mode(), TableCamera::kSingleBall);
  EXPECT_LT(Ball(0).m_position.z, -0.1f);
  // Between the near and the far camera, moved up with the ball.
  EXPECT_LT(CameraPosition().z, 0.45f);
  EXPECT_GT(CameraPosition().z, NodePosition("camFar").z);
  EXPECT_TRUE(m_frames->matchesGolden("camera_single_ball"));

  // A second ball: the view holds for changeTimeout, then the fixed view.
  m_rig->table->GetBallsInPlay() = 3u;
  Roll(1, 0.16f, 0.6f, 0.0f, -1.3f);
  Frames(0.45f);
  EXPECT_EQ(camera.mode(), TableCamera::kSingleBall);
  Frames(0.1f);
  ASSERT_EQ(camera.mode(), TableCamera::kFixed);
  EXPECT_EQ(camera.fixedNodes().portrait.node, Host().playfield().findSpaceByName(Rv::PureString("Camera_01")));
  Frames(0.55f);
  EXPECT_NEAR(CameraPosition().y, NodePosition("Camera_01").y, 0.1f);
  EXPECT_TRUE(m_frames->matchesGolden("camera_multiball"));

  // Ball 0 drains and ball 1 is sent up again: after changeTimeout the
  // single-ball view on ball 1, near the far camera now.
  m_rig->table->GetBallsInPlay() = 2u;
  Roll(1, Ball(1).m_position.x, Ball(1).m_position.z, 0.0f, -0.9f);
  Ball(0).m_active = 0;
  Ball(0).m_position = Rv::Point3_float(3.0f, Ball(0).m_radius, 0.0f);
  Ball(0).m_velocity = Rv::Vector3_float();
  Frames(0.45f);
  EXPECT_EQ(camera.mode(), TableCamera::kFixed);
  Frames(0.65f);
  ASSERT_EQ(camera.mode(), TableCamera::kSingleBall);
  EXPECT_EQ(camera.trackedBall(), 1);
  EXPECT_LT(Ball(1).m_position.z, -0.3f);
  EXPECT_LT(CameraPosition().y, 0.5f);
  EXPECT_LT(CameraPosition().z, 0.1f);
  EXPECT_TRUE(m_frames->matchesGolden("camera_return_single_ball"));
}

TEST_F(HostGoldenFrames, ANodeFollowsARollingBallWithSmoothing) {
  Build(Singletons() + Obj("BallTracking", "tracker") + "tracker.dummy = \"marker\"\ntracker.smooth_position = 0.5\n",
        1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Host().setFixedCameraMode(Rv::PureString("camNear"), true));
  Roll(0, -0.22f, 0.55f, 1.3f, -0.9f);
  rvtest::TestTable::call(m_rig->object<VTTarget>("tracker"), "attachPositionToBall", s64(0));
  ASSERT_FALSE(HasFatalFailure());
  // Attaching with a smoothing moves nothing; then each frame keeps
  // 0.5^(20 dt) of the marker's place and takes the rest from the ball.
  Rv::Point3_float expected = NodePosition("marker");
  EXPECT_NEAR(expected.x, 0.25f, 1e-6f);
  const float k = std::pow(0.5f, 20.0f * kDt);
  for (int i = 0; i < 15; ++i) {
    Frame();
    const Rv::Point3_float b = Ball(0).m_position;
    expected = Rv::Point3_float(k * expected.x + (1 - k) * b.x, k * expected.y + (1 - k) * b.y,
                                k * expected.z + (1 - k) * b.z);
    const Rv::Point3_float at = NodePosition("marker");
    ASSERT_NEAR(at.x, expected.x, 1e-4f) << i;
    ASSERT_NEAR(at.y, expected.y, 1e-4f) << i;
    ASSERT_NEAR(at.z, expected.z, 1e-4f) << i;
  }
  // It trails the ball, which rolls up and across (toward -z, +x).
  EXPECT_GT(NodePosition("marker").z - Ball(0).m_position.z, 0.03f);
  EXPECT_LT(NodePosition("marker").x - Ball(0).m_position.x, -0.05f);
  EXPECT_TRUE(m_frames->matchesGolden("tracking_marker_trails_ball"));
}

TEST_F(HostGoldenFrames, TheLampTesterFlashesTheFirstLampsInsert) {
  Build(Singletons() + Lamp("l0", "insert0") + Lamp("l1", "insert1") + Lamp("l2", "insert2") + Obj("Flash", "flash") +
            "flash.count = -1\nflash.onTime = 0.25\nflash.offTime = 0.25\n" + Obj("GUILightTester", "tester") +
            "tester.prg0 = flash\n",
        0);
  ASSERT_FALSE(HasFatalFailure());
  for (const char* name : {"l0", "l1", "l2"}) {
    auto* light = m_rig->object<VTLight>(name);
    ASSERT_NE(light, nullptr) << name;
    ASSERT_TRUE(light->IsBound()) << name;
  }
  ASSERT_TRUE(Host().setFixedCameraMode(Rv::PureString("insertView"), true));
  Frame();
  auto amount = [&](const char* node) {
    Rv::Fp::Space* space = Host().playfield().findSpaceByName(Rv::PureString(node));
    auto* m = space && space->renderable()
                  ? dynamic_cast<Rv::EffectMaterial*>(space->renderable()->surface(0)->material())
                  : nullptr;
    const s32 p = m ? ::Table::Light1::drivenParameter(*m) : -1;
    EXPECT_GE(p, 0) << node;
    return p < 0 ? -1.0f : m->parameters[p].value[0];
  };
  EXPECT_EQ(amount("insert0"), 0.0f);

  // Taking the focus: the flash on lamp 0 at once, the others dark.
  rvtest::TestTable::call(m_rig->object<VTTarget>("tester"), "setFocus");
  ASSERT_FALSE(HasFatalFailure());
  Frames(0.1f);
  EXPECT_GT(amount("insert0"), 0.99f);
  EXPECT_EQ(amount("insert1"), 0.0f);
  EXPECT_EQ(amount("insert2"), 0.0f);
  EXPECT_TRUE(m_frames->matchesGolden("lamp_tester_flash"));
  // Its dark half comes next.
  Frames(0.25f);
  EXPECT_EQ(amount("insert0"), 0.0f);
}

}  // namespace
