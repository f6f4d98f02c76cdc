// Object movers and showers under their game modes: moving onto positions,
// visibilities, the variant size, pauses that restore, loads, the saved
// state's hot-seat rule, and the objects a table refuses at load.
#include "Elements/ObjectMover.h"

#include "Engine/VTResourceOwner.h"

#include "support/FakeGameMode.h"
#include "support/LoadErrors.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A mover "mv" of three positions moving "toy" (p0, none, p2; position 1
// hides the node), a shower "sh" of "lamp", their interfaces "ma", "sa"
// (mode A, priority 10) and "mb" (mode B, priority 20).
const char* const kMovers =
    "mv = obj(0, \"mv\")\n"
    "mv.geometry = \"toy\"\n"
    "mv.position_0 = \"p0\"\n"
    "mv.position_2 = \"p2\"\n"
    "mv.visible_1 = false\n"
    "mv.position_5 = \"nowhere\"\n"  // beyond the variant size: not looked up
    "ma = obj(1, \"ma\")\n"
    "ma.Resource = mv\n"
    "mb = obj(1, \"mb\")\n"
    "mb.Resource = mv\n"
    "sh = obj(2, \"sh\")\n"
    "sh.geometry = \"lamp\"\n"
    "sa = obj(3, \"sa\")\n"
    "sa.Resource = sh\n";

struct Rig {
  explicit Rig(const std::string& lines = kMovers, const std::function<void(Rig&)>& before = nullptr,
               bool initialize = true, const char* moverType = "ObjectMover3") {
    t.addNode("toy", Rv::Point3_float(0.0f, 0.0f, 0.0f));
    t.addNode("p0", Rv::Point3_float(0.1f, 0.0f, 0.0f));
    t.addNode("p2", Rv::Point3_float(0.2f, 0.0f, 0.0f));
    t.addNode("lamp", Rv::Point3_float(0.0f, 0.1f, 0.0f));
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(
        {moverType, "ObjectMoverInterface", "ObjectShower", "ObjectShowerInterdace"}, lines)));
    A = std::make_unique<rvtest::FakeGameMode>(t, "A", 10);
    B = std::make_unique<rvtest::FakeGameMode>(t, "B", 20);
    for (auto [name, mode] : {std::pair<const char*, rvtest::FakeGameMode*>{"ma", A.get()}, {"mb", B.get()}, {"sa", A.get()}}) {
      if (VTTarget* o = t.object<VTTarget>(name)) {
        *static_cast<VTResourceOwnerBase**>(o->GetPropertyPointer(u32(o->FindProperty(Rv::PureString("Owner"))))) =
            mode->owner();
      }
    }
    if (before) before(*this);
    if (initialize) t.initialize();
  }
  ObjectMover* mv() { return t.object<ObjectMover>("mv"); }
  ObjectShower* sh() { return t.object<ObjectShower>("sh"); }
  rvtest::FakeSceneNode& toy() { return *t.node("toy"); }
  void call(const char* name, const char* slot) { rvtest::TestTable::call(t.object<VTTarget>(name), slot); }
  void move(const char* name, s64 k) { rvtest::TestTable::call(t.object<VTTarget>(name), "move", k); }
  // "<x of the toy>/<Pos>/<shown>".
  std::string where() {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f/%d/%d", double(toy().translation().x), *mv()->GetPos(), int(!toy().isHidden()));
    return text;
  }

  rvtest::ElementTable t;
  std::unique_ptr<rvtest::FakeGameMode> A;
  std::unique_ptr<rvtest::FakeGameMode> B;
};

TEST(ObjectMover, MovesOntoItsPositionsAndShowsPerPosition) {
  Rig rig;
  EXPECT_EQ(rig.mv()->GetPositionCount(), 3);
  EXPECT_EQ(rig.where(), "0.1/0/1");  // the reset moved it to "default" 0
  rig.mv()->Move(2);
  EXPECT_EQ(rig.where(), "0.2/2/1");
  rig.mv()->Move(1);  // no node: it stays, "Pos" too, but it is hidden
  EXPECT_EQ(rig.where(), "0.2/2/0");
  for (s32 outside : {-1, 32, 1000}) rig.mv()->Move(outside);
  EXPECT_EQ(rig.where(), "0.2/2/0");
  rig.mv()->Move(0);
  EXPECT_EQ(rig.where(), "0.1/0/1");
  // Local or world copy.
  const int local = rig.toy().localWrites, world = rig.toy().worldWrites;
  rig.mv()->Move(2);
  EXPECT_EQ(rig.toy().localWrites, local + 1);
  rig.mv()->SetmoveLocaly(false);
  rig.mv()->Move(0);
  EXPECT_EQ(rig.toy().worldWrites, world + 1);
  EXPECT_EQ(rig.toy().localWrites, local + 1);
  EXPECT_EQ(rig.where(), "0.1/0/1");
  // The reset comes after the objects of the default priority.
  EXPECT_EQ(rig.mv()->GetResetPriority(), 129);
  EXPECT_EQ(rig.sh()->GetResetPriority(), 128);
}

TEST(ObjectMover, VariantSizesAndDefaults) {
  struct Case {
    const char* type;
    s32 size;
  };
  for (const Case& c : {Case{"ObjectMover1", 1}, Case{"ObjectMover", 32}, Case{"ObjectMover32", 32},
                        Case{"ObjectMover40", 32}}) {
    SCOPED_TRACE(c.type);
    Rig rig("mv = obj(0, \"mv\")\nmv.geometry = \"toy\"\nmv.position_0 = \"p0\"\nmv.default = 40\n", nullptr, true,
            c.type);
    EXPECT_EQ(rig.mv()->GetVariantSize(), c.size);
    EXPECT_EQ(rig.mv()->GetPositionCount(), c.size);
    EXPECT_EQ(rig.where(), "0.0/0/1");  // a "default" outside the positions is ignored
  }
}

TEST(ObjectMover, InterfacesActWhileTheOwnerRunsAndRestoreAfterAPause) {
  Rig rig;
  rig.move("ma", 2);  // A does not run: dropped
  EXPECT_EQ(rig.where(), "0.1/0/1");
  rig.A->start();
  rig.move("ma", (s64(1) << 32) + 2);  // the low 32 bits
  EXPECT_EQ(rig.where(), "0.2/2/1");
  rig.A->pause();
  rig.move("ma", 0);  // paused: dropped
  rig.B->start();
  rig.move("mb", 0);
  EXPECT_EQ(rig.where(), "0.1/0/1");
  rig.B->stop();
  rig.A->resume();
  EXPECT_EQ(rig.where(), "0.2/2/1");
  // A continue with nothing recorded moves nothing.
  rig.mv()->Move(0);
  rig.t.object<ObjectMoverInterface>("ma")->Continue();
  EXPECT_EQ(rig.where(), "0.1/0/1");
}

TEST(ObjectShower, ShowsHidesAndRestoresAfterAPause) {
  Rig rig;
  rvtest::FakeSceneNode& lamp = *rig.t.node("lamp");
  EXPECT_EQ(*rig.sh()->GetState(), 1);  // the reset's defaultVisible
  rig.A->start();
  rig.call("sa", "hide");
  EXPECT_TRUE(lamp.isHidden());
  EXPECT_EQ(*rig.sh()->GetState(), 0);
  rig.call("sa", "show");
  rig.A->pause();
  rig.call("sa", "hide");  // paused: nothing
  EXPECT_FALSE(lamp.isHidden());
  rig.sh()->Visible(false);  // another mode hides it
  rig.A->resume();
  EXPECT_FALSE(lamp.isHidden());  // back as it was at the pause
  rvtest::TestTable::call(rig.t.object<VTTarget>("sa"), "visible", false);
  EXPECT_TRUE(lamp.isHidden());
  // A shower never shown or reset is hidden by a load.
  rig.sh()->Visible(true);
  rig.sh()->SetState(ObjectShower::kNone);
  rig.sh()->PostLoad();
  EXPECT_TRUE(lamp.isHidden());
  EXPECT_FALSE(*rig.sh()->GetVisible());
}

TEST(ObjectMover, ASavedGameBringsPositionAndVisibilityBack) {
  Rig rig;
  rig.A->start();
  rig.move("ma", 2);
  rig.call("sa", "hide");
  const std::string saved = rig.t.saveEngine();
  rig.move("ma", 0);
  rig.call("sa", "show");
  ASSERT_TRUE(rig.t.loadEngine(saved));
  EXPECT_EQ(rig.where(), "0.2/2/1");
  EXPECT_TRUE(rig.t.node("lamp")->isHidden());
}

TEST(ObjectMover, SavedStateFollowsTheHotseatRule) {
  struct Case {
    u32 version;
    bool hotseat;
    bool skip;
    bool saved;
  };
  const Case cases[] = {
      {13, false, true, true}, {13, true, true, false}, {12, false, true, false},
      {12, false, false, true}, {13, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.hotseat ? " hotseat" : "") + (c.skip ? " skip" : ""));
    Rig rig(std::string(kMovers) + (c.skip ? "mv.skipHotseat = true\nsh.skipHotseat = true\n" : ""));
    rig.t.SetSaveVersion(c.version);
    rig.t.hotseat = c.hotseat;
    for (const char* name : {"mv", "ma", "sh", "sa"}) {
      VTTarget* o = rig.t.object<VTTarget>(name);
      const char* property = name[0] == 'm' ? (name[1] == 'v' ? "Pos" : "processEnabled") : "Visible";
      if (std::string(name) == "sa") property = "Resource";
      EXPECT_EQ(o->IsPropertySerializable(o->GetProperty(u32(o->FindProperty(Rv::PureString(property))))), c.saved)
          << name;
    }
  }
}

TEST(ObjectMoverLoad, ObjectsThatCannotWorkAreRefused) {
  struct Case {
    std::string lines;
    const char* says;
  };
  const Case cases[] = {
      {"mv = obj(0, \"mv\")\nmv.geometry = \"nowhere\"\n",
       "object mover \"mv\": names no node of the table model: \"nowhere\""},
      {"mv = obj(0, \"mv\")\nmv.geometry = \"toy\"\nmv.position_2 = \"nowhere\"\n",
       "object mover \"mv\": names no node of the table model: \"nowhere\""},
      {"sh = obj(2, \"sh\")\nsh.geometry = \"nowhere\"\n",
       "object shower \"sh\": names no node of the table model: \"nowhere\""},
      {"mv = obj(0, \"mv\")\nmv.geometry = \"toy\"\nma = obj(1, \"ma\")\n",
       "object mover interface \"ma\": \"Resource\" names no object: \"None\""},
      {"sh = obj(2, \"sh\")\nsh.geometry = \"lamp\"\nsx = obj(3, \"sx\")\nsx.Resource = sh\n",
       "object shower interface \"sx\": \"Owner\" names no object: \"None\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig rig(c.lines, nullptr, false);
    EXPECT_EQ(rvtest::refusalOf([&] { rig.t.initialize(); }), c.says);
  }
}

}  // namespace
