// The ball object: numbering and registration with the physics in number
// order, the physics ball's set-up, reset, captured state, arcade effects,
// the hot-seat save rules; and the slow box.
#include "Ball/SlowBox.h"
#include "Ball/VTBall.h"
#include "Runtime/PhysicsDescriptors.h"

#include "support/LoadErrors.h"
#include "support/TableDoubles.h"

#include "rv/ErrorHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::makeSkeleton;
using rvtest::BallProbe;
using rvtest::TestTable;

namespace {

// Ball objects "b<i>" with the given numbers (negative: none), declared in
// that order, plus extra lines.
std::string ballLines(const std::vector<int>& numbers, const std::string& extra = "") {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const std::string id = "b" + std::to_string(i);
    text += id + " = obj(0, \"Ball " + std::to_string(i) + "\")\n";
    text += id + ".Geometry = \"steel\"\n";
    if (numbers[i] >= 0) text += id + ".index = " + std::to_string(numbers[i]) + "\n";
  }
  return text + extra;
}

// The position in this list is the type number in the skeleton lines: obj(0, ...) is a Ball,
// obj(1, ...) a SlowBox, obj(2, ...) the watchdog's class and obj(3, ...) a material descriptor.
// New classes belong at the end, or the numbers in the tests go wrong.
const std::vector<std::string> kClasses = {"Ball", "SlowBox", "TestStickBarrier", "MaterialPhysicsDescriptor",
                                           "BallProbe"};

// Model and shadow node are added before initialize, whose set-up of the balls draws on them. The
// function returns void because ASSERT_TRUE requires it.
void build(TestTable& t, const std::vector<int>& numbers, const std::string& extra = "") {
  t.addBallModel("steel", {"spark", "dust", "trail"});
  // The middle coordinate, 0.25, is the default shadow height that the later tests expect.
  t.addNode("default_shadow", Rv::Point3_float(0.0f, 0.25f, 0.0f));
  ASSERT_TRUE(t.parse(makeSkeleton(kClasses, ballLines(numbers, extra))));
  t.initialize();
}

}  // namespace

TEST(BallNumbering, BallsReachThePhysicsInNumberOrder) {
  TestTable t;
  build(t, {2, 0, 1});
  EXPECT_EQ(t.physicsOrder, (std::vector<s64>{0, 1, 2}));
  ASSERT_EQ(t.scene().balls().count(), 3);
  for (s32 n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(t.ball(n), nullptr);
    EXPECT_EQ(t.ball(n)->GetIndex(), n);
    EXPECT_EQ(t.scene().indexOf(*t.physicsBall(n)), n);
    EXPECT_EQ(t.physicsBall(n)->m_bit, 1u << n);
  }
  // Declared order: objects b0, b1, b2 carry the numbers 2, 0, 1.
  EXPECT_EQ(t.object<VTBall>("Ball 0"), t.ball(2));
  EXPECT_EQ(t.object<VTBall>("Ball 1"), t.ball(0));
}

// The first ball claims 1, so the second takes 0 and the third has to step over 1 and take 2.
TEST(BallNumbering, UnnumberedBallsTakeTheLowestFreeNumbers) {
  TestTable t;
  build(t, {1, -1, -1});
  EXPECT_EQ(t.object<VTBall>("Ball 0")->GetIndex(), 1);
  EXPECT_EQ(t.object<VTBall>("Ball 1")->GetIndex(), 0);
  EXPECT_EQ(t.object<VTBall>("Ball 2")->GetIndex(), 2);
  EXPECT_EQ(t.physicsOrder, (std::vector<s64>{0, 1, 2}));
  EXPECT_EQ(t.scene().indexOf(*t.physicsBall(2)), 2);
}

TEST(BallNumbering, AGapOrARepeatInTheNumbersRefusesTheTable) {
  // The first list lacks 1, the second lacks 0 and the third repeats 0. Their sizes differ, so the
  // traced size tells which one failed.
  for (const std::vector<int>& numbers : {std::vector<int>{0, 2}, std::vector<int>{1}, std::vector<int>{0, 0, 1}}) {
    SCOPED_TRACE(numbers.size());
    TestTable t;
    t.addBallModel("steel", {});
    ASSERT_TRUE(t.parse(makeSkeleton(kClasses, ballLines(numbers))));
    // The skeleton itself parses; the refusal comes from initialize. The steps are therefore
    // written out here, with that call alone wrapped to catch the message.
    const std::string what = rvtest::refusalOf([&] { t.initialize(); });
    EXPECT_NE(what.find("without gaps"), std::string::npos) << what;
  }
}

// Ball 1 sets its own values and ball 0 sets none, so one table shows both the conversions and the
// defaults.
TEST(Ball, RegistrationSetsUpThePhysicsBall) {
  TestTable t;
  build(t, {0, 1},
        "b1.Radius = 0.02\nb1.Mass = 80\nb1.ballMaterialID = 4294967298\n"
        "b1.defaultRestitutionCoefficient = 0.5\nb1.gravityMultiplier = 0.25\n");
  EXPECT_EQ(t.modelRepositories, (std::vector<std::string>{"steel", "steel"}));
  const Physics::Ball& b = *t.physicsBall(1);
  EXPECT_FLOAT_EQ(b.m_radius, 0.02f);
  // The inertia factor is that of a solid sphere, 2/5 of the squared radius per unit of mass: 0.4
  // * 0.02 * 0.02 = 0.00016, whose inverse is 6250. The mass property counts in thousandths of the
  // physics unit, so 80 gives an inverse mass of 1000 / 80 = 12.5.
  EXPECT_FLOAT_EQ(b.m_inverseInertiaFactor, 1.0f / (0.4f * 0.02f * 0.02f));
  EXPECT_FLOAT_EQ(b.m_inverseMass, 1000.0f / 80.0f);
  EXPECT_EQ(b.m_ballMaterial, 2);  // the low 32 bits of 2^32 + 2
  EXPECT_FLOAT_EQ(b.m_restitutionMultiplier, 0.5f);
  EXPECT_FLOAT_EQ(b.m_gravityMultiplier, 0.25f);
  const Physics::Ball& d = *t.physicsBall(0);
  EXPECT_FLOAT_EQ(d.m_radius, 0.0135f);
  EXPECT_FLOAT_EQ(d.m_inverseMass, 1000.0f / 120.0f);
  // The default shadow height is the node's, applied by the reset.
  EXPECT_FLOAT_EQ(t.ball(0)->GetDefaultShadowHeight(), 0.25f);
  EXPECT_FLOAT_EQ(d.m_shadowHeight, 0.25f);
}

TEST(Ball, MassAndIndexSlots) {
  TestTable t;
  build(t, {0, 1});
  // The probe is created at run time, not in the skeleton, and records what the ball's signals
  // deliver.
  BallProbe* probe = static_cast<BallProbe*>(t.AddObject(Rv::PureString("BallProbe"), VTStr::Ref("p"), VTStr::Ref("p"), true));
  VTBall* ball = t.ball(1);
  TestTable::connect(ball, "mass", probe, "float");
  TestTable::connect(ball, "Index", probe, "s64");
  TestTable::call(ball, "getMass");
  TestTable::call(ball, "setMass", 0.2f);
  TestTable::call(ball, "getMass");
  TestTable::call(ball, "getIndex");
  ASSERT_EQ(probe->floats.size(), 2u);
  // The slots speak the physics unit, so the property's 120 is reported as 0.12. setMass changes
  // the physics ball but not the property, which still reads 120 after the 0.2 has been reported;
  // the gravity multiplier below behaves alike.
  EXPECT_FLOAT_EQ(probe->floats[0], 0.12f);
  EXPECT_FLOAT_EQ(probe->floats[1], 0.2f);
  EXPECT_FLOAT_EQ(*ball->GetMass(), 120.0f);
  EXPECT_EQ(probe->s64s, (std::vector<s64>{1}));

  TestTable::call(ball, "setGravityMultiplier", 2.0f);
  TestTable::call(ball, "physics", false);
  EXPECT_FLOAT_EQ(t.physicsBall(1)->m_gravityMultiplier, 2.0f);
  EXPECT_FLOAT_EQ(*ball->GetgravityMultiplier(), 1.0f);
  EXPECT_EQ(t.physicsBall(1)->m_active, 0);
}

TEST(Ball, ResetRestoresDecelerationShadowCaptureAndPhysics) {
  TestTable t;
  build(t, {0, 1},
        "s = obj(1, \"slow\")\ns.v0 = 0.5\ns.v1 = 0.25\ns.v2 = 0.125\ns.angular_v2 = 3\n"
        "b0.defaultSlow = s\nb1.defaultPhysics = False\nb1.defaultShadowLevel = \"\"\n");
  Physics::Ball& b0 = *t.physicsBall(0);
  Physics::Ball& b1 = *t.physicsBall(1);
  EXPECT_FLOAT_EQ(b0.m_linearDeceleration[0], 0.5f);
  EXPECT_FLOAT_EQ(b0.m_linearDeceleration[1], 0.25f);
  EXPECT_FLOAT_EQ(b0.m_linearDeceleration[2], 0.125f);
  EXPECT_FLOAT_EQ(b0.m_angularDeceleration[2], 0.0f);  // the reset gives no angular values
  EXPECT_EQ(b1.m_active, 0);
  // Bits 0 and 1 are both set: a ball whose physics is switched off still counts as free.
  EXPECT_EQ(t.freeBalls, 3u);

  // Puts values into both balls that differ from their defaults, so that the checks after Reset
  // separate what it restores from what it leaves alone.
  for (Physics::Ball* b : {&b0, &b1}) {
    b->m_linearDeceleration[0] = 9.0f;
    b->m_angularDeceleration[0] = 9.0f;
    b->m_shadowHeight = 0.75f;
    b->m_active = 1;
  }
  t.ball(0)->BallCaptured(true);
  t.Reset();
  EXPECT_FLOAT_EQ(b0.m_linearDeceleration[0], 0.5f);
  // Ball 1 names no default slow box, so its linear deceleration goes back to 0, while the angular
  // value on ball 0 keeps its 9.
  EXPECT_FLOAT_EQ(b1.m_linearDeceleration[0], 0.0f);
  EXPECT_FLOAT_EQ(b0.m_angularDeceleration[0], 9.0f);
  EXPECT_FLOAT_EQ(b0.m_shadowHeight, 0.25f);
  // Without a default shadow level the last shadow height stays.
  EXPECT_FLOAT_EQ(b1.m_shadowHeight, 0.75f);
  EXPECT_FALSE(t.ball(0)->IsCaptured());
  EXPECT_EQ(b0.m_active, 1);
  EXPECT_EQ(b1.m_active, 0);
  EXPECT_EQ(t.freeBalls, 3u);
}

TEST(Ball, CaptureKeepsTheFreeBallSetAndTheWatchdogInStep) {
  TestTable t;
  build(t, {0, 1, 2}, "w = obj(2, \"watchdog\")\n");
  auto* watchdog = t.object<rvtest::TestStickBarrier>("watchdog");
  // Drops what initialization may have reported, so that the list holds just the calls made below.
  watchdog->resets.clear();
  EXPECT_EQ(t.freeBalls, 7u);
  t.ball(1)->BallCaptured(true);
  // Three free balls give 1 + 2 + 4 = 7; capturing ball 1 takes away its bit, 2, and leaves 5.
  EXPECT_EQ(t.freeBalls, 5u);
  EXPECT_TRUE(*t.ball(1)->GetCaptured());
  EXPECT_EQ(t.physicsBall(1)->m_captured, 1);
  t.ball(1)->BallCaptured(false);
  // Ball 2 was not captured, yet its release still reaches the watchdog. The expected list is thus
  // 1 for the capture, 1 for the release and 2 for this call.
  t.ball(2)->BallCaptured(false);
  EXPECT_EQ(t.freeBalls, 7u);
  EXPECT_EQ(watchdog->resets, (std::vector<s64>{1, 1, 2}));
}

TEST(Ball, ALoadRestoresTheCaptureAndLeavesTheWatchdogsTimerAsLoaded) {
  TestTable t;
  build(t, {0, 1}, "w = obj(2, \"watchdog\")\n");
  t.ball(1)->BallCaptured(true);
  const std::string state = t.saveState();
  ASSERT_FALSE(state.empty());
  TestTable u;
  build(u, {0, 1}, "w = obj(2, \"watchdog\")\n");
  auto* watchdog = u.object<rvtest::TestStickBarrier>("watchdog");
  watchdog->resets.clear();
  ASSERT_TRUE(u.loadState(state));
  EXPECT_TRUE(u.ball(1)->IsCaptured());
  EXPECT_EQ(u.physicsBall(1)->m_captured, 1);
  // The loaded capture also clears ball 1's bit in the set: 3 without 2 is 1.
  EXPECT_EQ(u.freeBalls, 1u);
  // The stuck-ball timer is saved with the table: a load must not restart
  // it, or a resumed ball escapes later than it would have.
  EXPECT_TRUE(watchdog->resets.empty());
}

TEST(Ball, ABallNumberedAbove31HasNoFreeBallBit) {
  TestTable t;
  std::vector<int> numbers;
  for (int i = 0; i < 34; ++i) numbers.push_back(i);
  build(t, numbers);
  // The set has 32 bits, which balls 0 to 31 fill. Ball 33 has bit 0, so capturing it changes
  // nothing, and capturing ball 31 clears the top bit, leaving 0x7FFFFFFF.
  EXPECT_EQ(t.freeBalls, 0xFFFFFFFFu);
  EXPECT_EQ(t.physicsBall(33)->m_bit, 0u);
  t.ball(33)->BallCaptured(true);
  t.ball(31)->BallCaptured(true);
  EXPECT_EQ(t.freeBalls, 0x7FFFFFFFu);
}

TEST(Ball, CollisionParticlesFollowTheArcadeSetting) {
  TestTable t;
  // Bit 0 of the flags turns collision particles on. It is set before initialize so that the first
  // set-up already finds it.
  t.hostArcadeFlags = 3;
  t.addBallModel("steel", {"spark", "dust", "trail"});
  t.addNode("default_shadow", Rv::Point3_float(0.0f, 0.25f, 0.0f));
  ASSERT_TRUE(t.parse(makeSkeleton(
      kClasses,
      ballLines({0},
                "m1 = obj(3, \"sparks\")\nm1.collisionParticleFxName = \"spark\"\n"
                "m1.collisionParticleThresholdVelocity = 0.5\n"
                "m2 = obj(3, \"dust\")\nm2.collisionParticleFxName = \"dust\"\nm2.collisionParticleThresholdVelocity = 0.75\n"
                "m3 = obj(3, \"smoke\")\nm3.collisionParticleFxName = \"smoke\"\nm3.collisionParticleThresholdVelocity = 2\n"
                "m4 = obj(3, \"plain\")\n"
                "m5 = obj(3, \"far\")\nm5.collisionParticleFxName = \"spark\"\n"
                "m6 = obj(3, \"never uploaded\")\nm6.collisionParticleFxName = \"trail\"\n"))));
  // The material numbers the table's upload gives them (m6 keeps -1).
  const std::pair<const char*, s32> numbers[] = {{"sparks", 5}, {"dust", 6}, {"smoke", 7}, {"plain", 8}, {"far", 40}};
  // Stands in for the upload, and has to come before initialize, which binds the emitters by these
  // numbers.
  for (const auto& [name, number] : numbers) t.object<MaterialPhysicsDescriptor>(name)->m_MaterialIndex = number;
  t.initialize();
  const Physics::Ball& b = *t.physicsBall(0);
  // The speed emitters follow the order of the model's effect list, spark, dust, trail, so slot 0
  // identifies the spark and slot 1 the dust.
  EXPECT_EQ(b.m_materialEmitters[5].emitter, b.m_speedEmitters[0].emitter);
  EXPECT_EQ(b.m_materialEmitters[6].emitter, b.m_speedEmitters[1].emitter);
  EXPECT_EQ(b.m_materialEmitters[7].emitter, nullptr);  // the model has no "smoke"
  EXPECT_FLOAT_EQ(b.m_materialEmitters[5].threshold, 0.5f);
  EXPECT_FLOAT_EQ(b.m_materialEmitters[6].threshold, 0.75f);
  EXPECT_FLOAT_EQ(b.m_materialEmitters[7].threshold, 2.0f);
  // A descriptor without an effect name leaves the slot at its constructed threshold, unlike
  // smoke, which has a name but no emitter and still gets its 2.
  EXPECT_FLOAT_EQ(b.m_materialEmitters[8].threshold, Physics::Ball::EmitterSlot().threshold);
  // A descriptor no slot uploaded binds nothing.
  ASSERT_NE(b.m_speedEmitters[2].emitter, nullptr);
  for (const auto& slot : b.m_materialEmitters) EXPECT_NE(slot.emitter, b.m_speedEmitters[2].emitter);

  t.hostArcadeFlags = 2;  // the collision-particle bit off
  t.frame();
  // With the bit off, the slots of named effects get a threshold of 1000 while their own values
  // stay with the descriptors, from which setArcadeFXs(1) brings them back.
  for (int m : {5, 6, 7}) EXPECT_FLOAT_EQ(b.m_materialEmitters[m].threshold, 1000.0f) << m;
  EXPECT_FLOAT_EQ(b.m_materialEmitters[8].threshold, Physics::Ball::EmitterSlot().threshold);
  t.setArcadeFXs(1);
  EXPECT_FLOAT_EQ(b.m_materialEmitters[5].threshold, 0.5f);
  EXPECT_FLOAT_EQ(b.m_materialEmitters[7].threshold, 2.0f);
}

TEST(Ball, HotSeatSavesCarryNoBallAndLoadsChangeNone) {
  TestTable a;
  build(a, {0, 1});
  // One ball is captured and the other has its physics off, so the two loads below have a
  // difference to show in both kinds of state.
  a.ball(0)->BallCaptured(true);
  a.physicsBall(1)->m_active = 0;
  const std::string full = a.saveEngine();
  a.hotseat = true;
  const std::string hotseat = a.saveEngine();
  EXPECT_LT(hotseat.size(), full.size());

  TestTable b;
  build(b, {0, 1});
  b.hotseat = true;
  // The opposite of what a holds: if the hot-seat load touched the balls, the captured states
  // would swap.
  b.ball(1)->BallCaptured(true);
  ASSERT_TRUE(b.loadEngine(hotseat));
  EXPECT_FALSE(b.ball(0)->IsCaptured());
  EXPECT_TRUE(b.ball(1)->IsCaptured());
  EXPECT_EQ(b.physicsBall(1)->m_active, 1);
  // The full save restores the captured state and the physics switch.
  b.hotseat = false;
  ASSERT_TRUE(b.loadEngine(full));
  EXPECT_TRUE(b.ball(0)->IsCaptured());
  EXPECT_FALSE(b.ball(1)->IsCaptured());
  EXPECT_EQ(b.physicsBall(1)->m_active, 0);
  // Ball 0 is captured again, so its bit, 1, is missing from 3.
  EXPECT_EQ(b.freeBalls, 2u);
}

TEST(SlowBox, SetupGivesTheBallItsCoefficients) {
  TestTable t;
  // One box keeps its defaults and the other sets a single linear and a single angular value, so
  // the changed coefficients can be told from the rest.
  build(t, {0, 1}, "s = obj(1, \"slow\")\nq = obj(1, \"quick\")\nq.v1 = 0.5\nq.angular_v0 = 0.125\n");
  TestTable::call(t.object<SlowBox>("slow"), "setup", s64(1));
  const Physics::Ball& b = *t.physicsBall(1);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(b.m_linearDeceleration[i], 0.0f);
  EXPECT_FLOAT_EQ(b.m_angularDeceleration[0], 0.0f);
  // The default of the third angular coefficient is 0.025, not 0 as for the linear ones, so a box
  // with no values of its own still slows the spin.
  EXPECT_FLOAT_EQ(b.m_angularDeceleration[2], 0.025f);
  // The low 32 bits name the ball; numbers that name no ball do nothing.
  TestTable::call(t.object<SlowBox>("quick"), "setup", s64(0x100000001ll));
  // 0x100000001 has 1 in its low 32 bits, so the call reached ball 1.
  EXPECT_FLOAT_EQ(b.m_linearDeceleration[1], 0.5f);
  EXPECT_FLOAT_EQ(b.m_angularDeceleration[0], 0.125f);
  // With two balls, 2 is the first number past the end; the others try a negative and a very large
  // one. Ball 0 must come through unchanged.
  for (s64 n : {s64(2), s64(-1), s64(0x7FFFFFFF)}) TestTable::call(t.object<SlowBox>("quick"), "setup", n);
  EXPECT_FLOAT_EQ(t.physicsBall(0)->m_linearDeceleration[1], 0.0f);
}
