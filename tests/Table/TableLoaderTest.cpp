// The table host's model load, its registrations and its repositories.
#include "Ball/TableHostServices.h"
#include "Table/DataRepository.h"
#include "Table/Light.h"
#include "Table/PlayTable.h"

#include "TableFixtures.h"

#include "support/TableHostDoubles.h"

#include "Physics/PhysicsSphere.h"

#include "lib/RvaWriter.h"

#include "rv/LoadRepository.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using rvtest::RecordingTableEnvironment;

// Where each node sits and which lines it has decide what the tests expect. "insert" and "insert3"
// hang below "playfield" and "bulb" does not, which selects the lamp rule. "emptyMesh" differs
// from "floor" only in having no collision line. The numbers after "state material" return as the
// material of the sphere (2) and of the spline (7).
const char* kPlayfield = R"(
material m raw 0x5FF0 data 07000000
material lampA raw 0x5FF0 data 01000000
material lampB raw 0x5FF0 data 02000000
material glass raw 0x5FF0 data 03000000
node root {
  node playfield {
    node insert {
      mesh one.obj
    }
    node insert3 {
      mesh three.obj
    }
  }
  node bulb {
    mesh side.obj
  }
  node floor {
    mesh floor.obj
    collision floor.obj material 2
  }
  node flap {
    mesh floor.obj
    translate 0 0.1 0
    collision floor.obj material 2
  }
  node emptyMesh {
    mesh floor.obj
  }
  node bumper {
    translate 0.5 0 0.5
    state material 2
  }
  node short {
    state material 5
  }
  node ramp {
    state material 7
  }
  node nonnudge_post {
    mesh floor.obj
    collision floor.obj material 2
  }
}
)";

// The single surface uses a material whose name does not begin with "lamp", so a lamp that takes
// it cannot have chosen by name.
const char* kOneObj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl glass\nf 1 2 3\n";
// Three surfaces are more than a lamp below "playfield" accepts, so adding one on "insert3" must
// fail.
const char* kThreeObj =
    "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl glass\nf 1 2 3\nusemtl lampA\nf 1 3 2\nusemtl lampB\nf 2 1 3\n";
// The surfaces run glass, lampB, lampA, while the model declares lampA before lampB. A lamp that
// ends up with lampB first has therefore followed surface order and skipped glass.
const char* kSideObj =
    "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl glass\nf 1 2 3\nusemtl lampB\nf 1 3 2\nusemtl lampA\nf 2 1 3\n";

// Every mesh named in kPlayfield needs an entry in this map. The callback adds the shapes that the
// text leaves out, and it dereferences findNode directly, so the three names must stay in step
// with the node tree.
std::vector<u8> playfieldBytes() {
  const std::map<std::string, std::string> files = {
      {"floor.obj", rvtest::kFloorObj}, {"one.obj", kOneObj}, {"three.obj", kThreeObj}, {"side.obj", kSideObj}};
  return rvtest::modelBytes(kPlayfield, files, [](RvTools::ModelDescription& m) {
    rvtest::makeSphere(*rvtest::findNode(m.root, "bumper"), 0.05f);
    rvtest::makeLineStrip(*rvtest::findNode(m.root, "short"), {{0, 0, 0}});
    // Two points, 2 apart along z, give one segment of length 2 with direction (0, 0, 1).
    rvtest::makeLineStrip(*rvtest::findNode(m.root, "ramp"), {{0, 0, 0}, {0, 0, 2}});
  });
}

// The order of the members matters: the table is built from the address of info and from env, so
// both must be constructed before it and destroyed after it.
struct Loaded {
  RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  // A failed load is recorded but does not stop the test, because gtest's fatal assertions cannot
  // be used in a constructor.
  Loaded() { EXPECT_TRUE(rvtest::loadModel(table.playfield(), playfieldBytes())); }
  // The result is dereferenced unchecked, so only names present in kPlayfield may be passed.
  Rv::Fp::Space& node(const char* name) { return *table.playfield().findSpaceByName(name); }
};

TEST(TableLoader, NodesBecomeCollidablesAndSplinesByKindAndBlock) {
  Loaded t;
  // An empty block gives nothing, even for a mesh node.
  EXPECT_EQ(t.table.collidableOf(t.node("emptyMesh")), nullptr);
  ASSERT_NE(t.table.collidableOf(t.node("floor")), nullptr);
  EXPECT_FALSE(t.table.collidableOf(t.node("floor"))->isSphere());
  EXPECT_TRUE(t.table.collidableOf(t.node("floor"))->hasSolidMaterial());

  Physics::Collidable* bumper = t.table.collidableOf(t.node("bumper"));
  ASSERT_NE(bumper, nullptr);
  // Fatal on purpose: the static_casts below are valid only if the collidable really is a sphere.
  ASSERT_TRUE(bumper->isSphere());
  EXPECT_FLOAT_EQ(static_cast<Physics::Sphere*>(bumper)->radius(), 0.05f);
  EXPECT_EQ(static_cast<Physics::Sphere*>(bumper)->material(), 2);
  // Both bounds are squared distances. With radius 0.05 the near one is 0.0635 squared, about
  // 0.00403, and the outer one is 0.077 squared, about 0.00593; the margin added to the radius
  // doubles from one to the other.
  EXPECT_NEAR(bumper->nearBound(), (0.05f + 0.0135f) * (0.05f + 0.0135f), 1e-7);
  EXPECT_NEAR(bumper->outerBound(), (0.05f + 0.027f) * (0.05f + 0.027f), 1e-7);

  // One point makes no spline; two make one segment.
  ASSERT_EQ(t.table.splines().count(), 1);
  // "short" precedes "ramp" in the tree, yet index 0 is "ramp", so a strip that yields no segment
  // leaves no gap in the list.
  const Physics::BallSpline& ramp = *t.table.splines()[0];
  EXPECT_EQ(ramp.m_name, Rv::PureString("ramp"));
  EXPECT_EQ(ramp.m_material, 7);
  ASSERT_EQ(ramp.m_segments.count(), 1);
  EXPECT_FLOAT_EQ(ramp.m_segments[0].length, 2.0f);
  EXPECT_FLOAT_EQ(ramp.m_segments[0].direction.z, 1.0f);
  EXPECT_EQ(t.table.collidableOf(t.node("ramp")), nullptr);
  EXPECT_EQ(t.table.scene().ballSplines().count(), 1);
}

TEST(TableLoader, ClaimedNodesAreNoStaticBodiesAndNonNudgeNodesLeave) {
  Loaded t;
  Physics::RigidBody flap;
  // Claims have to come before initialize(), which makes static bodies from the collidables still
  // attached to nodes. Claiming "flap" detaches its collidable and gives the body the node's
  // translation, 0.1 in y.
  ASSERT_TRUE(t.table.add(Rv::PureString("flap"), flap));
  EXPECT_EQ(t.table.collidableOf(t.node("flap")), nullptr);
  EXPECT_FLOAT_EQ(flap.m_matrix.getTranslation().y, 0.1f);
  Physics::Sensor sensor;
  ASSERT_TRUE(t.table.add(Rv::PureString("bumper"), sensor));
  t.table.initialize();
  // The floor and the post (out of the shaken tree, still solid): the flap
  // is the engine's, the bumper a sensor's.
  ASSERT_EQ(t.table.staticBodies().count(), 2);
  // Two static bodies plus the claimed flap make three; the sensor on "bumper" does not count as a
  // body.
  EXPECT_EQ(t.table.scene().allBodies().count(), 3);
  for (Physics::RigidBody* body : t.table.staticBodies()) EXPECT_NE(body->m_node->name(), Rv::PureString("flap"));
  // Leaving the tree clears the parent only; the node can still be found by name.
  EXPECT_EQ(t.table.playfield().findSpaceByName("nonnudge_post")->parent(), nullptr);
  EXPECT_FALSE(t.table.loadFailed());
}

using rvtest::RecordingLamp;

TEST(TableLoader, LampsTakeTheirSurfacesMaterials) {
  Loaded t;
  RecordingLamp insert, bulb;
  // Private copies (named as the model's materials, shown by the lamp's
  // surfaces) of:
  std::map<std::string, Rv::Material*> model;
  // The model's own materials are looked up before any lamp is added, so the later pointer
  // comparisons are against the originals.
  for (const char* name : {"glass", "lampA", "lampB"}) model[name] = t.table.playfield().findMaterialByName(name);
  auto isCopyOf = [&](Rv::Material* copy, const char* name) {
    return copy && model[name] && copy != model[name] && copy->name.view() == model[name]->name.view();
  };
  // below "playfield", the surfaces' materials, whatever their names;
  ASSERT_TRUE(t.table.add(Rv::PureString("insert"), insert));
  EXPECT_TRUE(isCopyOf(insert.first, "glass"));
  EXPECT_EQ(insert.second, nullptr);
  // The surface must show the same copy the lamp holds, otherwise driving the lamp would change
  // nothing on screen.
  EXPECT_EQ(t.node("insert").renderable()->surface(0)->material(), insert.first);
  // elsewhere, the first two whose material names begin with "lamp".
  ASSERT_TRUE(t.table.add(Rv::PureString("bulb"), bulb));
  EXPECT_TRUE(isCopyOf(bulb.first, "lampB"));
  EXPECT_TRUE(isCopyOf(bulb.second, "lampA"));
  EXPECT_FALSE(t.table.loadFailed());
}

TEST(TableLoader, LampMaterialWithoutADrivenParameterFailsTheLoad) {
  // The playfield's materials have none of "additiveAmount", "amount" or
  // "alpha" (they are not effect materials at all).
  Loaded t;
  Table::Light1 lamp;
  EXPECT_FALSE(t.table.add(Rv::PureString("bulb"), lamp));
  ASSERT_TRUE(t.table.loadFailed());
  // The message is built from data and length, so the check does not depend on a terminator. The
  // quotes in the search text require the node name itself to be quoted.
  EXPECT_NE(std::string(t.table.loadFailure().data(), size_t(t.table.loadFailure().length())).find("\"bulb\""),
            std::string::npos);
}

TEST(TableLoader, DataFaultsFailTheLoadNamingWhatIsMissing) {
  struct Case {
    const char* what;
    std::function<void(Table::PlayTable&)> act;
    const char* named;
  };
  const Case cases[] = {
      {"body on a missing node", [](Table::PlayTable& t) {
         // Static, because the table goes on living after this lambda returns and a local body
         // would be gone by then. The ball and the lamp below are static for the same reason.
         static Physics::RigidBody body;
         EXPECT_FALSE(t.add(Rv::PureString("noSuchNode"), body));
       }, "noSuchNode"},
      {"ball model never added", [](Table::PlayTable& t) {
         static Physics::Ball ball;
         t.add(Rv::PureString("noModel.rvm"), ball);
         EXPECT_EQ(t.scene().balls().count(), 0);
       }, "noModel.rvm"},
      {"unknown spline", [](Table::PlayTable& t) { t.attachBallToSpline(0, Rv::PureString("noSpline")); },
       "noSpline"},
      {"playfield lamp of three surfaces", [](Table::PlayTable& t) {
         static RecordingLamp lamp;
         EXPECT_FALSE(t.add(Rv::PureString("insert3"), lamp));
       }, "insert3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh table, so a failure recorded by one cannot satisfy the check of the
    // next.
    Loaded t;
    c.act(t.table);
    ASSERT_TRUE(t.table.loadFailed());
    EXPECT_NE(std::string(t.table.loadFailure().data(), size_t(t.table.loadFailure().length())).find(c.named),
              std::string::npos);
  }
}

TEST(TableLoader, ASecondTableAddsOnlyTheGuiModel) {
  RecordingTableEnvironment env;
  TableInfo info;
  info.basePath.set("t/");
  Table::PlayTable first(&info, env), second(&info, env);
  // The master must be set before the loads are queued, since it decides whether the four table
  // files are queued as well.
  second.setMasterTable(&first);
  Rv::LoadRepository a, b;
  first.addToLoadRepository(a, "table.rvm", "score.rvm", "gui/");
  second.addToLoadRepository(b, "table.rvm", "score.rvm", "gui/");
  ASSERT_EQ(a.nLoadables(), 8);
  EXPECT_EQ(a.loadable(0)->loadableName(), Rv::PureString("t/table.rvm"));
  EXPECT_EQ(a.loadable(1)->loadableName(), Rv::PureString("t/score.rvm"));
  EXPECT_EQ(a.loadable(2)->loadableName(), Rv::PureString("t/trophy.rvm"));
  EXPECT_EQ(a.loadable(3)->loadableName(), Rv::PureString("t/trophy.rva"));
  // The GUI model and the countdown's numbers, for both tables.
  ASSERT_EQ(b.nLoadables(), 4);
  for (Rv::LoadRepository* loads : {&a, &b}) {
    // The GUI entries are the last four in both lists: they start at 4 of 8 for the first table
    // and at 0 of 4 for the second.
    const s32 gui = loads->nLoadables() - 4;
    EXPECT_EQ(loads->loadable(gui)->loadableName(), Rv::PureString("gui/tablegui.rvm"));
    EXPECT_EQ(loads->loadable(gui + 1)->loadableName(), Rv::PureString("gui/gui_counter_1.rvt"));
    EXPECT_EQ(loads->loadable(gui + 3)->loadableName(), Rv::PureString("gui/gui_counter_3.rvt"));
  }
  // Its model repositories are the master's.
  first.addModelRepository(a, "ball.rvm");
  // The repository is stored under the base path plus the name, hence "t/ball.rvm". The second
  // table's call returns that same object and queues nothing in b.
  EXPECT_EQ(&second.addModelRepository(b, "ball.rvm"), first.dataRepository().findModelRepository("t/ball.rvm"));
  EXPECT_EQ(b.nLoadables(), 4);
}

TEST(TableRepositories, OneNameOneLoadMasterFirstThenCopies) {
  Table::DataRepository data;
  Rv::LoadRepository loads;
  Table::ModelRepository& a = data.addModelRepository(loads, "ball.rvm");
  EXPECT_EQ(&data.addModelRepository(loads, "ball.rvm"), &a);
  EXPECT_EQ(loads.nLoadables(), 1);
  EXPECT_EQ(data.findModelRepository("other.rvm"), nullptr);
  // Only the master at index 0 is loaded from bytes. It has to be filled before getAnUnused() is
  // called, because the later models get their nodes by copying it.
  ASSERT_TRUE(rvtest::loadModel(a[0], rvtest::modelBytes("node ball {\n  node shadow {\n  }\n}\n"), "ball.rvm"));

  Table::RModel& first = a.getAnUnused();
  Table::RModel& second = a.getAnUnused();
  Table::RModel& third = a.getAnUnused();
  // The first request hands out the master itself and each of the next two adds a copy, so the
  // count goes from 1 to 3.
  EXPECT_EQ(&first, &a[0]);
  EXPECT_NE(&second, &first);
  EXPECT_NE(&third, &second);
  EXPECT_EQ(a.count(), 3);
  ASSERT_NE(third.findSpaceByName("shadow"), nullptr);
  EXPECT_NE(third.findSpaceByName("shadow"), first.findSpaceByName("shadow"));

  // Animations: one object per name; pages keep earlier ones in place.
  Rv::Fp::Animation& run = data.addAnimation(loads, "run.rva");
  // A hundred further names force the storage to grow while the reference to "run.rva" is held;
  // its address must still match afterwards. With that one the total is 101.
  for (int i = 0; i < 100; ++i) data.addAnimation(loads, Rv::String(std::to_string(i).c_str()));
  EXPECT_EQ(&data.addAnimation(loads, "run.rva"), &run);
  EXPECT_EQ(data.animationCount(), 101);
}

TEST(TableRepositories, BallsTakeOneCopyEach) {
  RecordingTableEnvironment env;
  TableInfo info;
  info.basePath.set("t/");
  // As the ball objects reach the table: the model repository named while
  // the table loads, the balls added once it is read.
  Table::PlayTable early(&info, env);
  static_cast<TableHostServices&>(early).addModelRepository("ball.rvm");
  EXPECT_TRUE(early.loadFailed());  // before the table's load

  Table::PlayTable table(&info, env);
  TableHostServices& host = table;
  Rv::LoadRepository loads;
  // This call gives the table the repository that the one-argument addModelRepository() queues
  // into, so it has to come first.
  table.addToLoadRepository(loads, "table.rvm", "score.rvm", "gui/");
  host.addModelRepository("ball.rvm");
  host.addModelRepository("ball.rvm");
  // Eight loads from the table plus one for the ball model; naming the model twice adds no second
  // load.
  ASSERT_EQ(loads.nLoadables(), 9);
  Table::ModelRepository& balls = *table.dataRepository().findModelRepository("t/ball.rvm");
  ASSERT_TRUE(rvtest::loadModel(balls[0], rvtest::modelBytes("node root {\n  node ball {\n  }\n  node shadow {\n  }\n}\n")));
  Physics::Ball a, b;
  // A nonzero velocity is set so that the last check can show that adding a ball to the table
  // resets it.
  a.m_velocity = {1, 2, 3};
  host.add(Rv::PureString("ball.rvm"), a);
  host.add(Rv::PureString("ball.rvm"), b);
  EXPECT_FALSE(table.loadFailed());
  ASSERT_EQ(table.ballModels().count(), 2);
  EXPECT_NE(table.ballModels()[0], table.ballModels()[1]);
  EXPECT_EQ(table.scene().balls().count(), 2);
  ASSERT_NE(a.m_modelNode, nullptr);
  EXPECT_EQ(a.m_modelNode->name(), Rv::PureString("ball"));
  ASSERT_NE(a.m_shadowNode, nullptr);
  EXPECT_NE(a.m_modelNode, b.m_modelNode);
  EXPECT_EQ(a.m_velocity.x, 0.0f);
}

TEST(TableLoader, ASecondTableSharesCollidablesAndCopiesSplines) {
  Loaded master;
  RecordingTableEnvironment env;
  Table::PlayTable second(&master.info, env);
  // The master has to be set before cloneFromMasterTable(), which takes the playfield, collidables
  // and splines from it.
  second.setMasterTable(&master.table);
  second.cloneFromMasterTable();
  Rv::Fp::Space* floor = second.playfield().findSpaceByName("floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_NE(floor, &master.node("floor"));
  // The nodes are copies, but the collidable found through each is the same object, so its shape
  // is shared between the tables.
  EXPECT_EQ(second.collidableOf(*floor), master.table.collidableOf(master.node("floor")));
  ASSERT_EQ(second.splines().count(), 1);
  const Physics::BallSpline& copy = *second.splines()[0];
  EXPECT_NE(&copy, master.table.splines()[0]);
  EXPECT_EQ(copy.m_name, Rv::PureString("ramp"));
  EXPECT_EQ(copy.m_segments.count(), 1);
  EXPECT_EQ(copy.m_material, 7);
  ASSERT_NE(copy.m_node, nullptr);
  // The copied spline must point at the second table's own "ramp" node, not at the master's.
  EXPECT_EQ(&static_cast<ScenePhysics::ModelSceneNode*>(copy.m_node)->space(), second.playfield().findSpaceByName("ramp"));
  EXPECT_EQ(second.scene().ballSplines().count(), 1);
  second.initialize();
  // No node was claimed on either table, so all four collidables become static bodies, where the
  // claiming test above kept two.
  EXPECT_EQ(second.staticBodies().count(), 4);  // floor, flap, bumper, post: the master's shapes
}

}  // namespace
