// A table of two balls rolling in a tray built with meshpack, launched by
// movers and held in a speed band by the speed keeper: saved at frame 500
// and loaded into a fresh table, it runs on to frame 1,000 exactly as the
// uninterrupted table does, engine and physics state alike (frames of
// 0.01 s), without allocating.
#include "Ball/BallMover.h"
#include "Ball/WackySpeedKeeper.h"

#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/TableDoubles.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include "support/TestPaths.h"

using Rv::Point3_float;
using Rv::Vector3_float;
using rvtest::TestTable;

namespace {

// A tray: a floor of 0.6 m x 1.2 m with walls 5 cm high, every face
// towards the inside, as an OBJ file.
std::string trayObj() {
  std::ostringstream obj;
  const double x = 0.3, z = 0.6, h = 0.05;
  int vertices = 0;
  auto quad = [&](const double (&q)[4][3], const double (&inward)[3]) {
    const double e1[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
    const double e2[3] = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const bool flip = n[0] * inward[0] + n[1] * inward[1] + n[2] * inward[2] < 0;
    for (int i = 0; i < 4; ++i) {
      const double* p = q[flip ? 3 - i : i];
      obj << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
    }
    obj << "f " << vertices + 1 << " " << vertices + 2 << " " << vertices + 3 << " " << vertices + 4 << "\n";
    vertices += 4;
  };
  obj << "usemtl 2\n";
  quad({{-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}}, {0, 1, 0});
  quad({{-x, 0, -z}, {-x, h, -z}, {-x, h, z}, {-x, 0, z}}, {1, 0, 0});
  quad({{x, 0, -z}, {x, h, -z}, {x, h, z}, {x, 0, z}}, {-1, 0, 0});
  quad({{-x, 0, -z}, {-x, h, -z}, {x, h, -z}, {x, 0, -z}}, {0, 0, 1});
  quad({{-x, 0, z}, {-x, h, z}, {x, h, z}, {x, 0, z}}, {0, 0, -1});
  return obj.str();
}

// The tray's collision mesh, written by meshpack and read back.
std::string trayMesh() {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/tray.obj", trayObj());
  const std::string tool = std::string(RV_TOOLS_DIR) + "/meshpack";
  std::string output;
  EXPECT_EQ(rvtest::runCommand(rvtest::shellQuote(tool) + " --cell 0.05 " + rvtest::shellQuote(dir + "/tray.obj") +
                                   " " + rvtest::shellQuote(dir + "/tray.mesh") + " 2>&1",
                               output),
            0)
      << output;
  return rvtest::readFile(dir + "/tray.mesh");
}

const char kSkeleton[] =
    "setupTypeTable([\n"
    "    \"Ball\",\n"
    "    \"SlowBox\",\n"
    "    \"BallMoverNG\",\n"
    "    \"DBG_BallMover\",\n"
    "    \"WackySpeedKeeper\",\n"
    "    \"TestStickBarrier\",\n"
    "])\n"
    "bd = Tray\n"
    "w = obj(5, \"watchdog\")\n"
    "felt = obj(1, \"felt\")\n"
    "felt.v0 = 0.02\n"
    "felt.v1 = 0.05\n"
    "b1 = obj(0, \"Ball 1\")\n"
    "b1.index = 1\n"
    "b1.Geometry = \"steel\"\n"
    "b1.defaultSlow = felt\n"
    "b0 = obj(0, \"Ball 0\")\n"
    "b0.Geometry = \"steel\"\n"
    "b0.defaultSlow = felt\n"
    "b0.Mass = 80\n"
    "m = obj(2, \"launcher\")\n"
    "m.Geometry = \"plunger\"\n"
    "m.launchPower = 1.2\n"
    "d = obj(3, \"placer\")\n"
    "d.Pos_X = -10\n"
    "d.Pos_Y = 1.35\n"
    "d.Pos_Z = -20\n"
    "d.Power = 1\n"
    "k = obj(4, \"keeper\")\n"
    "k.min_speed = 0.25\n"
    "k.speed = 0.6\n"
    "k.max_speed = 1.4\n"
    "k.smooth_change = 0.25\n";

struct Tray {
  TestTable t;
  explicit Tray(const std::string& meshBytes) {
    t.addBallModel("steel", {"spark"});
    t.addNode("default_shadow", Point3_float(0.0f, 0.001f, 0.0f));
    Rv::Matrix_float plunger;  // x axis towards -z, a little to the side
    plunger.setColumn(0, Vector3_float(0.2f, 0.0f, -1.0f));
    plunger.setColumn(2, Vector3_float(1.0f, 0.0f, 0.2f));
    plunger.setTranslation(Point3_float(0.2f, 0.0135f, 0.4f));
    t.addNode("plunger", plunger);
    auto mesh = std::make_unique<Physics::Mesh>();
    Rv::MemoryInputStream in(meshBytes.data(), s32(meshBytes.size()));
    in.setErrorHandler(&Rv::throwingErrorHandler);
    mesh->load(in);
    EXPECT_NE(t.addStaticBody("tray", std::move(mesh)), nullptr);
    EXPECT_TRUE(t.parse(kSkeleton));
    t.initialize();
  }
  // Frames [from, to), with the table logic's events at their frames.
  void run(int from, int to) {
    for (int frame = from; frame < to; ++frame) {
      if (frame == 0) {
        TestTable::call(t.object<VTTarget>("launcher"), "launch", s64(0));
        TestTable::call(t.object<VTTarget>("placer"), "launch", s64(1));
        TestTable::call(t.object<VTTarget>("keeper"), "attach", s64(1));
      }
      if (frame == 300) TestTable::call(t.object<VTTarget>("keeper"), "attach", s64(0));
      if (frame == 700) TestTable::call(t.object<VTTarget>("launcher"), "launch", s64(0));
      if (frame == 850) TestTable::call(t.object<VTTarget>("keeper"), "detach", s64(1));
      t.frame(0.01f);
    }
  }
};

}  // namespace

TEST(EndToEnd, ATableLoadedMidRunRunsOnLikeTheUninterruptedOne) {
  const std::string mesh = trayMesh();
  ASSERT_FALSE(mesh.empty());

  // The uninterrupted table is saved at frame 500 (a save changes nothing)
  // and runs on; a fresh table loads that state and runs the same frames.
  Tray uninterrupted(mesh);
  uninterrupted.run(0, 500);
  const std::string midRun = uninterrupted.t.saveState();
  uninterrupted.run(500, 1000);

  Tray resumed(mesh);
  EXPECT_NE(resumed.t.saveState(), midRun);
  ASSERT_TRUE(resumed.t.loadState(midRun));
  EXPECT_EQ(resumed.t.saveState(), midRun);
  // Once the first frames have made their lists, the frames (and the
  // table logic's slots among them) allocate nothing.
  resumed.run(500, 510);
  rvtest::AllocationCounter counter;
  resumed.run(510, 1000);
  EXPECT_EQ(counter.stop(), 0);

  EXPECT_EQ(resumed.t.saveState(), uninterrupted.t.saveState());
  EXPECT_EQ(resumed.t.GetTime(), uninterrupted.t.GetTime());

  // The run did something: both balls stayed in the tray, the one the
  // keeper still holds keeps moving, the other came to rest.
  for (s32 n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const Physics::Ball& b = *uninterrupted.t.physicsBall(n);
    EXPECT_GT(b.m_position.y, 0.0f);
    EXPECT_LT(b.m_position.y, 0.05f);
    EXPECT_LT(std::fabs(b.m_position.x), 0.3f);
    EXPECT_LT(std::fabs(b.m_position.z), 0.6f);
    EXPECT_EQ(resumed.t.physicsBall(n)->m_position, b.m_position);
  }
  EXPECT_GT(uninterrupted.t.physicsBall(0)->m_velocity.length(), 0.25f);
  EXPECT_LT(uninterrupted.t.physicsBall(1)->m_velocity.length(), 0.01f);
  const Rv::DynamicArray<s64>& kept = *uninterrupted.t.object<WackySpeedKeeper>("keeper")->GetBalls();
  ASSERT_EQ(kept.count(), 1);
  EXPECT_EQ(kept[0], 0);
}
