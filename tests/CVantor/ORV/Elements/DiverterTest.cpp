// Diverters and vari-targets under their game modes: the side slots and
// their memory across pauses, the gate built open, saved states, the
// per-ball contact report; the vari-target's hit, lock and release
// sequence and its slots; the objects a table refuses at load.
#include "Elements/Diverter.h"
#include "Elements/VariTarget.h"

#include "Engine/VTResourceOwner.h"
#include "Physics/PhysicsMesh.h"

#include "support/BodyDoubles.h"
#include "support/FakeGameMode.h"
#include "support/LoadErrors.h"
#include "support/PhysicsMeshes.h"
#include "support/RegistryChecks.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
constexpr f32 kFrame = 1.0f / 60.0f;

// "GateContacts": its slot "contact" keeps the address of each contact it
// is given (the entry of the body's list).
class GateContacts : public VTTarget {
  VT_TARGET(GateContacts, VTTarget)
  void Oncontact(const Physics::Contact& c) { got.push_back(&c); }
  std::vector<const Physics::Contact*> got;
};

}  // namespace

VT_REGISTER(GateContacts, "GateContacts") { r.Slot("contact", &Self::Oncontact); }

namespace {

// The gate "gate" on the node "gate" and the vari-target "vt" on "vt"
// (4 cm boxes), the interfaces "a" and "b" of the gate (game modes "A",
// priority 10, and "B", priority 20) and "vi" of the target (mode "A");
// one log holds the interfaces' signals.
struct Rig {
  explicit Rig(const std::string& lines, const std::function<void(Rig&)>& before = nullptr, bool initialize = true) {
    t.addBallModel("steel", {});
    const double lo[3] = {-0.02, -0.02, -0.02}, hi[3] = {0.02, 0.02, 0.02};
    for (const char* node : {"gate", "vt"}) {
      meshes.push_back(rvtest::makeMesh(rvtest::boxTriangles(lo, hi)));
      t.setNodeShape(node, *meshes.back());
      t.addNode(node, Rv::Point3_float(node[0] == 'g' ? 0.0f : 0.5f, 0.0f, 0.0f));
    }
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(
        {"Diverter", "DiverterInterface", "VariTarget", "VariTargetInterface", "Ball", "GateContacts"},
        "ball = obj(4, \"ball\")\nball.Geometry = \"steel\"\n" + lines)));
    recorder = rvtest::SignalRecorder::Add(t);
    A = std::make_unique<rvtest::FakeGameMode>(t, "A", 10, recorder);
    B = std::make_unique<rvtest::FakeGameMode>(t, "B", 20, recorder);
    for (auto [name, mode] : {std::pair<const char*, rvtest::FakeGameMode*>{"a", A.get()}, {"b", B.get()}, {"vi", A.get()}}) {
      if (VTTarget* object = t.object<VTTarget>(name)) {
        *static_cast<VTResourceOwnerBase**>(object->GetPropertyPointer(u32(object->FindProperty(Rv::PureString("Owner"))))) =
            mode->owner();
        recorder->Watch(object);
      }
    }
    if (before) before(*this);
    if (initialize) t.initialize();
    take();
  }

  VTDiverter* gate() { return t.object<VTDiverter>("gate"); }
  Diverter& body() { return *gate()->GetBody(); }
  VTVariTarget* vt() { return t.object<VTVariTarget>("vt"); }
  VariTarget& target() { return *vt()->GetBody(); }
  VTTarget* object(const char* name) { return t.object<VTTarget>(name); }
  void call(const char* name, const char* slot) { rvtest::TestTable::call(object(name), slot); }
  template <class T>
  void call(const char* name, const char* slot, const T& value) {
    rvtest::TestTable::call(object(name), slot, value);
  }
  // The gate's side flags, "State0/1" and an interface's "Blocked0/1", as
  // "body:01 state:01 a:01".
  std::string sides(const char* iface = "a") {
    auto* i = t.object<DiverterInterface>(iface);
    char text[48];
    std::snprintf(text, sizeof text, "body:%d%d state:%d%d %s:%d%d", body().m_stops[0], body().m_stops[1],
                  *gate()->GetState0(), *gate()->GetState1(), iface, *i->GetBlocked0(), *i->GetBlocked1());
    return text;
  }
  // One frame of queue 2 after a physics step that left what stage sets.
  void frame(const std::function<void()>& stage = nullptr) {
    t.SetTime(t.GetTime() + kFrame);
    rvtest::setContacts(t.scene(), body(), {});
    if (vt()) rvtest::setContacts(t.scene(), target(), {});
    if (stage) stage();
    t.ProcessQueue(kVTProcessResources, kFrame);
  }
  Strings take() {
    Strings out;
    for (const std::string& entry : recorder->Take()) {
      if (entry.rfind("A.", 0) != 0 && entry.rfind("B.", 0) != 0) out.push_back(entry);
    }
    return out;
  }

  std::vector<std::unique_ptr<Physics::Mesh>> meshes;  // outlive the table
  rvtest::ElementTable t;
  rvtest::SignalRecorder* recorder = nullptr;
  std::unique_ptr<rvtest::FakeGameMode> A;
  std::unique_ptr<rvtest::FakeGameMode> B;
};

const char* const kGate =
    "gate = obj(0, \"gate\")\n"
    "gate.geometry = \"gate\"\n"
    "a = obj(1, \"a\")\n"
    "a.Resource = gate\n"
    "b = obj(1, \"b\")\n"
    "b.Resource = gate\n";

const char* const kTarget =
    "vt = obj(2, \"vt\")\n"
    "vt.geometry = \"vt\"\n"
    "vi = obj(3, \"vi\")\n"
    "vi.Resource = vt\n";

// --- Diverters.

TEST(Diverter, SideSlotsActOnlyWhileTheOwnerRunsAndComeBackAfterAPause) {
  Rig rig(std::string(kGate) + kTarget);
  rig.call("a", "side0_Block");  // A does not run: nothing, nothing kept
  EXPECT_EQ(rig.sides(), "body:00 state:00 a:00");
  rig.A->start();
  rig.call("a", "side1_Block");
  EXPECT_EQ(rig.sides(), "body:01 state:01 a:01");
  rig.A->pause();
  rig.call("a", "side0_Block");  // paused: ignored
  rig.B->start();
  rig.call("b", "side1_Open");
  EXPECT_EQ(rig.sides("b"), "body:00 state:00 b:00");
  rig.B->stop();
  rig.A->resume();
  EXPECT_EQ(rig.sides(), "body:01 state:01 a:01");
  rig.call("a", "side0_Block");
  rig.call("a", "side1_Open");
  EXPECT_EQ(rig.sides(), "body:10 state:10 a:10");
  // A table reset opens both sides.
  rig.t.Reset();
  EXPECT_EQ(rig.sides(), "body:00 state:00 a:00");
}

TEST(Diverter, TheGateIsBuiltOpenAndASavedGameBringsItsSidesBack) {
  {
    // "State0" from the skeleton is not applied when the gate is built
    // (a gate without interfaces: a table reset of an interface opens
    // both sides), only when a saved game is loaded.
    Rig rig("gate = obj(0, \"gate\")\ngate.geometry = \"gate\"\ngate.State0 = true\n");
    EXPECT_EQ(rig.body().m_stops[0], 0);
    EXPECT_TRUE(*rig.gate()->GetState0());
    ASSERT_TRUE(rig.t.loadEngine(rig.t.saveEngine()));
    EXPECT_EQ(rig.body().m_stops[0], 1);
    EXPECT_EQ(rig.body().m_stops[1], 0);
  }
  Rig rig(kGate);
  rig.A->start();
  rig.call("a", "side0_Block");
  rig.call("a", "side1_Block");
  const std::string saved = rig.t.saveEngine();
  rig.call("a", "side1_Open");
  rig.call("a", "side0_Open");
  EXPECT_EQ(rig.sides(), "body:00 state:00 a:00");
  ASSERT_TRUE(rig.t.loadEngine(saved));
  EXPECT_EQ(rig.sides(), "body:11 state:11 a:11");
  // The tuning reaches the gate only when it is built.
  EXPECT_FLOAT_EQ(rig.body().m_mass, 0.01f);
  rig.gate()->Setmass(50.0f);
  rig.gate()->Setfriction1(9.0f);
  EXPECT_FLOAT_EQ(rig.body().m_mass, 0.01f);
  EXPECT_FLOAT_EQ(rig.body().m_friction[1], 3.0f);
  EXPECT_FLOAT_EQ(rig.body().m_momentOfInertiaInverse, 200000.0f);
  EXPECT_FLOAT_EQ(rig.body().m_centerOfMass, 0.005f);
}

TEST(Diverter, ReportsOneContactPerBallWhileSwitchedOn) {
  Rig rig(std::string(kGate) + "log = obj(5, \"log\")\n");
  auto* log = rig.t.object<GateContacts>("log");
  ASSERT_TRUE(VTTarget::Connect(rig.object("a"), Rv::PureString("contact"), log, Rv::PureString("contact"), 0));
  Physics::Ball& ball = *rig.t.physicsBall(0);
  auto stage = [&] {
    rvtest::setContacts(rig.t.scene(), rig.body(),
                        {rvtest::contactOf(ball, rig.body(), 0.5f), rvtest::contactOf(ball, rig.body(), 0.9f),
                         rvtest::contactOf(ball, rig.body(), 0.9f)});
  };
  rig.call("a", "setOn");  // the owner does not run: stays off
  rig.A->start();
  rig.frame(stage);
  EXPECT_TRUE(log->got.empty());
  rig.call("a", "setOn");
  rig.frame(stage);
  ASSERT_EQ(log->got.size(), 1u);
  EXPECT_EQ(log->got[0], &rig.body().m_contacts[1]);  // the first of the two fastest
  rig.call("a", "setOff");
  rig.frame(stage);
  EXPECT_EQ(log->got.size(), 1u);
}

// --- Vari-targets.

TEST(VariTarget, HitLockAndReleaseSequence) {
  Rig rig(std::string(kGate) + kTarget);
  VariTarget& body = rig.target();
  Physics::Ball& ball = *rig.t.physicsBall(0);
  EXPECT_FLOAT_EQ(body.m_contactThreshold, 0.1f);  // slower contacts are not recorded
  EXPECT_FLOAT_EQ(body.m_strength, 200.0f);
  EXPECT_FLOAT_EQ(body.m_lockTime, 1.0f);
  EXPECT_FLOAT_EQ(body.m_inverseMass, 2.0f);
  struct Step {
    bool contact;
    float depth, speed, hold;
    Strings log;
  };
  // depth, speed along the axis, hold timer as the physics left them.
  const Step steps[] = {
      {false, 0.0f, 0.0f, -1.0f, {}},
      {true, 0.004f, 0.3f, 1.0f, {"vi.hit", "vi.posUpTo0(0.004)"}},
      {false, 0.008f, 0.1f, 0.98f, {"vi.posUpTo0(0.008)"}},
      {false, 0.009f, 0.0f, 0.96f, {"vi.targetLocked", "vi.peek(0.009)", "vi.posUpTo0(0.009)"}},
      // no new hit: reported released though the body still holds it
      {false, 0.009f, 0.0f, 0.94f, {"vi.targetUnlocked", "vi.posUpTo0(0.009)"}},
      {true, 0.009f, 0.0f, 1.0f, {"vi.hit", "vi.targetLocked", "vi.peek(0.009)", "vi.posUpTo0(0.009)"}},
      {true, 0.009f, 0.0f, 1.0f, {"vi.hit", "vi.posUpTo0(0.009)"}},  // held with a hit in every frame
  };
  rig.A->start();
  rig.call("vi", "setOn");
  for (const Step& s : steps) {
    rig.frame([&] {
      if (s.contact) rvtest::setContacts(rig.t.scene(), body, {rvtest::contactOf(ball, body, 0.5f)});
      rvtest::setDepth(body, s.depth);
      body.m_speed = s.speed;
      rvtest::setHoldTimer(body, s.hold);
    });
    EXPECT_EQ(rig.take(), s.log) << s.depth << " " << s.speed << " " << s.hold;
  }
  // unlock: the hold ends; the next frame reports the release, and the
  // depth as it shrinks.
  rig.call("vi", "unlock");
  EXPECT_EQ(body.m_lockTimer, -1.0f);
  const float depths[] = {0.006f, 0.002f, 0.0f};
  Strings log;
  for (float d : depths) {
    rig.frame([&] {
      rvtest::setDepth(body, d);
      body.m_speed = -0.2f;
    });
    for (const std::string& e : rig.take()) log.push_back(e);
  }
  EXPECT_EQ(log, (Strings{"vi.targetUnlocked", "vi.posUpTo0(0.006)", "vi.posUpTo0(0.002)"}));
}

TEST(VariTarget, SwitchingClearsTheHitAndResetClearsTheLockSilently) {
  Rig rig(std::string(kGate) + kTarget);
  VariTarget& body = rig.target();
  Physics::Ball& ball = *rig.t.physicsBall(0);
  auto VI = [&] { return rig.t.object<VariTargetInterface>("vi"); };
  rig.A->start();
  rig.call("vi", "setOn");
  rig.frame([&] {
    rvtest::setContacts(rig.t.scene(), body, {rvtest::contactOf(ball, body, 0.5f)});
    body.m_speed = 0.2f;
    rvtest::setHoldTimer(body, 1.0f);
  });
  EXPECT_TRUE(*VI()->GetHitted());
  rig.call("vi", "setOff");
  rig.call("vi", "setOn");
  EXPECT_FALSE(*VI()->GetHitted());
  rig.frame([&] {
    body.m_speed = 0.0f;
    rvtest::setHoldTimer(body, 0.9f);
  });
  EXPECT_EQ(rig.take(), Strings{"vi.hit"});  // no lock without a hit since the switch
  // A lock, then a reset: off and unlocked without a signal; the hold ends.
  rig.frame([&] { rvtest::setContacts(rig.t.scene(), body, {rvtest::contactOf(ball, body, 0.5f)}); });
  ASSERT_TRUE(*VI()->GetLocked());
  rig.take();
  rig.t.Reset();
  EXPECT_FALSE(*VI()->GetLocked());
  EXPECT_FALSE(VI()->IsEnabled());
  EXPECT_EQ(body.m_lockTimer, -1.0f);
  EXPECT_EQ(rig.take(), Strings{});
  // Off, it reports nothing even while the target moves.
  rig.frame([&] {
    rvtest::setDepth(body, 0.01f);
    body.m_speed = 0.2f;
  });
  EXPECT_EQ(rig.take(), Strings{});
}

TEST(VariTarget, SlotsActOnlyWhileTheOwnerRunsAndWhatTheySetStays) {
  Rig rig(std::string(kGate) + kTarget);
  VariTarget& body = rig.target();
  auto* vi = rig.t.object<VariTargetInterface>("vi");
  rig.A->start();
  rig.call("vi", "setOn");
  rig.A->pause();
  EXPECT_FALSE(vi->IsEnabled());
  EXPECT_TRUE(*vi->GetLastProcessEnabled());
  rig.call("vi", "setStrength", 50.0f);
  rig.call("vi", "setLockTime", 3.0f);
  rvtest::setHoldTimer(body, 0.5f);
  rig.call("vi", "unlock");
  EXPECT_FLOAT_EQ(body.m_strength, 200.0f);
  EXPECT_FLOAT_EQ(body.m_lockTime, 1.0f);
  EXPECT_FLOAT_EQ(body.m_lockTimer, 0.5f);
  rig.call("vi", "setOff");  // kept for the continue
  rig.A->resume();
  EXPECT_FALSE(vi->IsEnabled());
  rig.call("vi", "setStrength", 50.0f);
  rig.call("vi", "setLockTime", 3.0f);
  rig.A->stop();
  EXPECT_FLOAT_EQ(body.m_strength, 50.0f);
  EXPECT_FLOAT_EQ(body.m_lockTime, 3.0f);
  EXPECT_FLOAT_EQ(*rig.vt()->Getstrength(), 200.0f);
}

TEST(Diverter, TheUnitRegistersItsClassesTogetherInItsOrder) {
  rvtest::expectRegisteredTogether({"Diverter", "DiverterInterface"});
}

// --- Load refusals.

TEST(DiverterLoad, ObjectsThatCannotWorkAreRefused) {
  struct Case {
    std::string lines;
    const char* unowned;  // an interface left without its owner
    const char* says;
  };
  const Case cases[] = {
      {"gate = obj(0, \"gate\")\ngate.geometry = \"nowhere\"\n", nullptr,
       "diverter \"gate\": \"geometry\" names no node of the table model"},
      {"gate = obj(0, \"gate\")\ngate.geometry = \"gate\"\na = obj(1, \"a\")\n", nullptr,
       "diverter interface \"a\": \"Resource\" names no diverter"},
      {kGate, "b", "diverter interface \"b\": \"Owner\" names no object"},
      {"vt = obj(2, \"vt\")\nvt.geometry = \"nowhere\"\n", nullptr,
       "vari-target \"vt\": \"geometry\" names no node of the table model"},
      {"vt = obj(2, \"vt\")\nvt.geometry = \"vt\"\nvi = obj(3, \"vi\")\n", nullptr,
       "vari-target interface \"vi\": \"Resource\" names no vari-target"},
      {kTarget, "vi", "vari-target interface \"vi\": \"Owner\" names no object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    auto before = [&](Rig& r) {
      if (!c.unowned) return;
      VTTarget* o = r.object(c.unowned);
      *static_cast<VTResourceOwnerBase**>(o->GetPropertyPointer(u32(o->FindProperty(Rv::PureString("Owner"))))) =
          nullptr;
    };
    Rig rig(c.lines, before, false);
    EXPECT_EQ(rvtest::refusalOf([&] { rig.t.initialize(); }), c.says);
  }
}

}  // namespace
