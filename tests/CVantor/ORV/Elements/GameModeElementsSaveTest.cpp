// A table with a diverter, a vari-target, a point magnet, a mover and a
// shower under one running game mode, saved and loaded mid-play and then
// continued, saves what the uninterrupted run saves.
#include "Elements/Diverter.h"
#include "Elements/ObjectMover.h"
#include "Elements/PointMagnet.h"
#include "Elements/VariTarget.h"

#include "Engine/VTResourceOwner.h"
#include "Physics/PhysicsMesh.h"

#include "support/FakeGameMode.h"
#include "support/PhysicsMeshes.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The first argument of obj is an index into the type list the constructor hands to makeSkeleton:
// 0 is Ball, 5 PointMagnet, 10 ObjectShowerInterdace. A change in that list's order has to be
// matched here.
const char* const kTable =
    "ball = obj(0, \"ball\")\nball.Geometry = \"steel\"\n"
    "gate = obj(1, \"gate\")\ngate.geometry = \"gate\"\n"
    "gi = obj(2, \"gi\")\ngi.Resource = gate\n"
    "vt = obj(3, \"vt\")\nvt.geometry = \"vt\"\n"
    "vi = obj(4, \"vi\")\nvi.Resource = vt\n"
    "pm = obj(5, \"pm\")\npm.geometry = \"pole\"\n"
    "pi = obj(6, \"pi\")\npi.Resource = pm\npi.strength = 0.02\n"
    "mv = obj(7, \"mv\")\nmv.geometry = \"toy\"\nmv.position_0 = \"p0\"\nmv.position_1 = \"p1\"\n"
    "mi = obj(8, \"mi\")\nmi.Resource = mv\n"
    "sh = obj(9, \"sh\")\nsh.geometry = \"lamp\"\n"
    "si = obj(10, \"si\")\nsi.Resource = sh\n";

struct Table {
  Table() {
    t.addBallModel("steel", {});
    const double lo[3] = {-0.02, -0.02, -0.002}, hi[3] = {0.02, 0.02, 0.002};
    for (const char* node : {"gate", "vt"}) {
      // Each mesh sits behind its own unique_ptr, so the reference given to setNodeShape stays
      // good when the vector grows.
      meshes.push_back(rvtest::makeMesh(rvtest::boxTriangles(lo, hi)));
      t.setNodeShape(node, *meshes.back());
    }
    t.addNode("gate", Rv::Point3_float(0.0f, 0.02f, 0.1f));
    t.addNode("vt", Rv::Point3_float(0.1f, 0.02f, 0.1f));
    t.addNode("pole", Rv::Point3_float(0.05f, 0.02f, 0.0f));
    for (const char* node : {"toy", "p0", "p1", "lamp"}) t.addNode(node, Rv::Point3_float(0.0f, 0.5f, 0.0f));
    // Moves p1 0.3 along x from the toy's starting place, so that the later move to position 1
    // really shifts the toy.
    t.node("p1")->setTranslation(Rv::Point3_float(0.3f, 0.5f, 0.0f));
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"Ball", "Diverter", "DiverterInterface", "VariTarget",
                                              "VariTargetInterface", "PointMagnet", "PointMagnetInterface",
                                              "ObjectMover2", "ObjectMoverInterface", "ObjectShower",
                                              "ObjectShowerInterdace"},
                                             kTable)));
    // The mode is no skeleton object, so the interfaces' Owner is written straight through the
    // property pointer. This has to come before initialize, which refuses an interface without an
    // owner.
    mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10);
    for (const char* name : {"gi", "vi", "pi", "mi", "si"}) {
      VTTarget* o = t.object<VTTarget>(name);
      *static_cast<VTResourceOwnerBase**>(o->GetPropertyPointer(u32(o->FindProperty(Rv::PureString("Owner"))))) =
          mode->owner();
    }
    t.initialize();
    // Has to precede the slot calls below: an interface drops them while its owner is not running.
    mode->start();
    Physics::Ball& ball = *t.physicsBall(0);
    // At 0.8 m/s the ball would cover the 0.2 to the pole's z in 0.25 s, 15 frames if nothing
    // deflects it, so it meets the elements before the save at frame 20.
    ball.m_position = Rv::Point3_float(0.06f, 0.03f, 0.2f);
    ball.m_velocity = Rv::Vector3_float(0.0f, 0.0f, -0.8f);
    for (const char* name : {"gi", "vi"}) rvtest::TestTable::call(t.object<VTTarget>(name), "setOn");
    rvtest::TestTable::call(t.object<VTTarget>("gi"), "side1_Block");
    rvtest::TestTable::call(t.object<VTTarget>("pi"), "on");
    rvtest::TestTable::call(t.object<VTTarget>("mi"), "move", s64(1));
    rvtest::TestTable::call(t.object<VTTarget>("si"), "hide");
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) t.frame(1.0f / 60.0f);
  }

  // Members are destroyed in reverse order: the mode first, then the table it was made on, then
  // the meshes.
  std::vector<std::unique_ptr<Physics::Mesh>> meshes;  // outlive the table
  rvtest::ElementTable t;
  std::unique_ptr<rvtest::FakeGameMode> mode;
};

TEST(GameModeElements, ASaveAndLoadMidPlayChangesNothing) {
  Table straight;
  straight.run(20);
  const std::string middle = straight.t.saveState();
  straight.run(40);
  const std::string end = straight.t.saveState();

  Table resumed;
  resumed.run(20);
  // Both tables must agree at frame 20 without any load; otherwise a difference at the end would
  // say nothing about saving.
  ASSERT_EQ(resumed.t.saveState(), middle);
  // Runs on to frame 27 so the load has something to undo. Back at frame 20, 40 more frames end at
  // frame 60, as in the straight run.
  resumed.run(7);  // elsewhere, then back to the middle
  ASSERT_TRUE(resumed.t.loadState(middle));
  resumed.run(40);
  EXPECT_EQ(resumed.t.saveState(), end);
  EXPECT_NE(middle, end);  // the run did change the table
}

}  // namespace
