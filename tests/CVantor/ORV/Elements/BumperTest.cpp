// The pop bumper: its reactions (none without an animation), its kick
// settings (live setters, tilt, own settings back at reset), and the
// bumper interface that lends it settings while its owner holds it.
#include "ElementRig.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>

using elemtest::Rig;
using elemtest::Strings;

namespace {

const char* const kSettings = "bumper.velocity = 0.05\nbumper.strength = 0.4\nbumper.randomness = 5\n";
const char* const kInterface = "bi = obj(3, \"bi\")\nbi.Resource = bumper\n";

struct BumperRig : Rig {
  explicit BumperRig(const std::string& lines = std::string(), const std::function<void(Rig&)>& before = nullptr)
      : Rig(std::string(elemtest::kBumper) + kSettings + kInterface + lines, before) {
    watch(bumper());
    watch(object("bi"));
  }
  Bumper& body() { return *bumper()->GetBody(); }
  BumperInterface* bi() { return object<BumperInterface>("bi"); }
  // A frame in which the body fired (or not) and recorded contacts at 1
  // and 2.
  void hit(bool fired = true, VTBumper* which = nullptr) {
    Bumper& b = *(which ? which : bumper())->GetBody();
    frame([&] {
      rvtest::setHit(b, fired);
      rvtest::setContacts(t.scene(), b, {contact(b, 1.0f), contact(b, 2.0f)});
    });
  }
  // velocity, strength, randomness of the bumper; the body's kick
  // threshold, contact-report threshold, strength and spread.
  std::array<f32, 3> settings() { return {*bumper()->Getvelocity(), *bumper()->Getstrength(), *bumper()->Getrandomness()}; }
  std::array<f32, 4> bodySettings() {
    return {body().m_triggerSpeed, body().m_contactThreshold, body().m_kickSpeed, body().m_randomness};
  }
};

using Settings = std::array<f32, 3>;
using BodySettings = std::array<f32, 4>;

const Strings kReaction = {"vibrate(0.1,1.0)", "bumper.hit", "bi.hit", "bi.contact(1.0)", "bi.contact(2.0)"};
const Strings kContactsOnly = {"bi.contact(1.0)", "bi.contact(2.0)"};

TEST(Bumper, ReactsOncePerClip) {
  BumperRig rig;
  EXPECT_EQ(rig.bodySettings(), (BodySettings{0.05f, 0.05f, 0.4f, 5.0f}));
  EXPECT_EQ(rig.body().m_node, rig.t.node("bumper"));
  rig.mode->start();
  rig.call(rig.bi(), "setOn");
  rig.hit();
  EXPECT_EQ(rig.take(), kReaction);
  EXPECT_EQ(rig.bumper()->GetPlayer()->m_currentClip, 1);
  for (int i = 0; i < 3; ++i) {  // the clip plays: contacts only
    rig.hit();
    EXPECT_EQ(rig.take(), kContactsOnly);
  }
  rig.hit();
  EXPECT_EQ(rig.take(), kReaction);
  rig.hit(false);
  EXPECT_EQ(rig.take(), kContactsOnly);
}

TEST(Bumper, KicksABallThatHitsItAndReportsTheHit) {
  const double lo[3] = {-0.03, -0.02, -0.03}, hi[3] = {0.03, 0.0, 0.03};
  std::unique_ptr<Physics::Mesh> mesh = rvtest::makeMesh(rvtest::boxTriangles(lo, hi));  // outlives the table
  Rig rig(std::string(elemtest::kBumper) + "bumper.strength = 0.5\nbumper.randomness = 0\n",
          [&](Rig& r) { r.t.setNodeShape("bumper", *mesh); });
  rig.watch(rig.bumper());
  Physics::Ball& ball = *rig.t.physicsBall(0);
  ball.m_position = Rv::Point3_float(0.01f, ball.m_radius + 0.004f, 0.0f);  // off the centre towards +x
  ball.m_velocity = Rv::Vector3_float(0.0f, -1.0f, 0.0f);
  Strings log;
  for (int frame = 0; frame < 10 && log.empty(); ++frame) {
    rig.t.frame(1.0f / 60.0f);
    log = rig.take();
  }
  EXPECT_EQ(log, (Strings{"vibrate(0.1,1.0)", "bumper.hit"}));
  EXPECT_GT(ball.m_velocity.x, 0.4f);  // kicked away from the centre
}

TEST(Bumper, WithoutAnAnimationItKicksAndPassesContactsButNeverReportsAHit) {
  // Kept so for the tables that rely on it.
  BumperRig rig("b2 = obj(2, \"b2\")\nb2.geometry = \"bumper2\"\nb2.processEnabled = true\n"
                "bi2 = obj(3, \"bi2\")\nbi2.Resource = b2\n");
  VTBumper* b2 = rig.bumper("b2");
  rig.watch(b2);
  rig.watch(rig.object("bi2"));
  rig.mode->start();
  rig.call(rig.object("bi2"), "setOn");
  EXPECT_EQ(b2->GetPlayer(), nullptr);
  EXPECT_EQ(b2->GetBody()->m_triggerSpeed, 0.01f);  // it kicks at its default threshold
  for (int i = 0; i < 2; ++i) {
    rig.hit(true, b2);
    EXPECT_EQ(rig.take(), (Strings{"bi2.contact(1.0)", "bi2.contact(2.0)"}));
  }
}

TEST(Bumper, Tilt) {
  struct Case {
    bool tiltAutoDisable;
    BodySettings tilted;
    Strings tiltedHit;
  };
  const Case cases[] = {
      // No kick and no contact until the reset.
      {true, {99999.0f, 99999.0f, 0.4f, 5.0f}, {}},
      // Kicks and reactions go on, without Activated.
      {false, {0.05f, 0.05f, 0.4f, 5.0f}, {"vibrate(0.1,1.0)", "bumper.hit", "bi.contact(1.0)", "bi.contact(2.0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiltAutoDisable);
    BumperRig rig(c.tiltAutoDisable ? "" : "bumper.tiltAutoDisable = false\n");
    rig.mode->start();
    rig.call(rig.bi(), "setOn");
    rig.bumper()->TiltDisable();
    EXPECT_TRUE(rig.bumper()->IsTilted());
    EXPECT_EQ(rig.bodySettings(), c.tilted);
    // A tilted bumper takes no settings, from anyone, and keeps none.
    rig.bumper()->Setvelocity(0.5f);
    rig.bumper()->Setstrength(0.9f);
    rig.call(rig.bi(), "setRandomness", 7.0f);
    rig.bumper()->RestoreOriginalSettings();
    EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.4f, 5.0f}));
    EXPECT_EQ(rig.bodySettings(), c.tilted);
    // Staged as the physics would leave it: with the thresholds raised,
    // the body neither fires nor records.
    if (c.tiltAutoDisable) {
      rig.frame();
    } else {
      rig.hit();
    }
    EXPECT_EQ(rig.take(), c.tiltedHit);
    rig.bumper()->TiltEnable();
    EXPECT_FALSE(rig.bumper()->IsTilted());
    EXPECT_EQ(rig.bodySettings(), (BodySettings{0.05f, 0.05f, 0.4f, 5.0f}));
    // The current velocity comes back, not the one before the tilt.
    rig.bumper()->Setvelocity(0.07f);
    rig.bumper()->TiltDisable();
    rig.bumper()->TiltEnable();
    EXPECT_EQ(rig.body().m_triggerSpeed, 0.07f);
  }
}

TEST(Bumper, ResetRestoresItsOwnSettingsAndEmptiesCallbacks) {
  BumperRig rig;
  rig.mode->start();
  rig.call(rig.bi(), "setOn");
  rig.bumper()->Setvelocity(0.5f);
  rig.bumper()->Setstrength(0.6f);
  rig.bumper()->Setrandomness(0.7f);
  EXPECT_EQ(rig.bodySettings(), (BodySettings{0.5f, 0.5f, 0.6f, 0.7f}));
  rig.bumper()->TiltDisable();
  rig.bumper()->Reset();
  EXPECT_FALSE(rig.bumper()->IsTilted());
  EXPECT_EQ(rig.bumper()->GetCallbacks()->count(), 0);
  EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.4f, 5.0f}));
  EXPECT_EQ(rig.bodySettings(), (BodySettings{0.05f, 0.05f, 0.4f, 5.0f}));
  EXPECT_EQ((Settings{*rig.bumper()->GetorigVelocity(), *rig.bumper()->GetorigStrength(),
                      *rig.bumper()->GetorigRandomness()}),
            (Settings{0.05f, 0.4f, 5.0f}));
}

TEST(BumperInterface, SettingsLeftAtTheInvalidValueAreTheBumpersOwn) {
  BumperRig rig("bi.strength = 0.9\n");
  EXPECT_EQ(rig.bi()->GetInitialVelocity(), 0.05f);
  EXPECT_EQ(rig.bi()->GetInitialStrength(), 0.9f);
  EXPECT_EQ(rig.bi()->GetInitialRandomness(), 5.0f);
  // The bumper changes after the interface took its values: switching on
  // gives it the values of then.
  rig.bumper()->Setvelocity(0.2f);
  rig.bumper()->Setrandomness(1.0f);
  rig.mode->start();
  rig.call(rig.bi(), "setOn");
  EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.9f, 5.0f}));
  EXPECT_EQ(rig.bodySettings(), (BodySettings{0.05f, 0.05f, 0.9f, 5.0f}));
}

TEST(BumperInterface, LendsSettingsOnlyWhileItsOwnerRuns) {
  BumperRig rig("bi.velocity = 0.3\nbi.strength = 0.6\nbi.randomness = 2\n");
  BumperInterface* bi = rig.bi();
  // The owner does not run: stored only.
  rig.call(bi, "setVelocity", 0.35f);
  EXPECT_EQ(*bi->Getvelocity(), 0.35f);
  EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.4f, 5.0f}));
  // Running, the interface off: the bumper takes it at once.
  rig.mode->start();
  rig.call(bi, "setStrength", 0.65f);
  EXPECT_FALSE(bi->IsEnabled());
  EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.65f, 5.0f}));
  // Switching on lends all three, the stored velocity among them.
  rig.call(bi, "setOn");
  EXPECT_EQ(rig.settings(), (Settings{0.35f, 0.65f, 2.0f}));
  EXPECT_EQ(rig.bodySettings(), (BodySettings{0.35f, 0.35f, 0.65f, 2.0f}));
  EXPECT_EQ(rig.bumper()->GetCallbacks()->count(), 1);
  // Switching off gives the bumper its own back.
  rig.call(bi, "setOff");
  EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.4f, 5.0f}));
  EXPECT_EQ(rig.bumper()->GetCallbacks()->count(), 0);
  // Deactivation: unregistered, own settings back.
  rig.call(bi, "setOn");
  rig.mode->stop();
  EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.4f, 5.0f}));
  EXPECT_EQ(rig.bumper()->GetCallbacks()->count(), 0);
  EXPECT_FALSE(bi->IsEnabled());
  // Its reset: off, and its initial settings again (stored, the owner
  // not running).
  bi->Reset();
  EXPECT_EQ((Settings{*bi->Getvelocity(), *bi->Getstrength(), *bi->Getrandomness()}), (Settings{0.3f, 0.6f, 2.0f}));
  EXPECT_EQ(rig.settings(), (Settings{0.05f, 0.4f, 5.0f}));
}

TEST(BumperInterface, APauseThatKeepsTheResourcesKeepsItRegisteredAndEmitting) {
  // Kept so: the slingshot's interface is deaf in the same pause.
  BumperRig rig("bi.velocity = 0.3\n" + std::string(elemtest::kSling) + "si = obj(1, \"si\")\nsi.Resource = sling\n");
  rig.watch(rig.object("si"));
  rig.mode->start();
  rig.call(rig.bi(), "setOn");
  rig.call(rig.object("si"), "setOn");
  rig.mode->owner()->Pause(false);
  EXPECT_FALSE(rig.bi()->IsEnabled());
  EXPECT_EQ(rig.bumper()->GetCallbacks()->count(), 1);
  EXPECT_EQ(rig.sling()->GetCallbacks()->count(), 0);
  EXPECT_EQ(rig.settings()[0], 0.3f);
  rig.hit();
  EXPECT_EQ(rig.take(), kReaction);
  rig.mode->resume();
  EXPECT_TRUE(rig.bi()->IsEnabled());
  EXPECT_EQ(rig.bumper()->GetCallbacks()->count(), 1);
  // A releasing pause gives the bumper back.
  rig.mode->pause();
  EXPECT_EQ(rig.bumper()->GetCallbacks()->count(), 0);
  EXPECT_EQ(rig.settings()[0], 0.05f);
}

}  // namespace

namespace {

TEST(ElementFrame, AWarmFrameAllocatesNothing) {
  // Two bumpers and a slingshot, each with interfaces switched on, hit in
  // every frame with several contacts; every fourth frame starts a clip.
  Rig rig(std::string(elemtest::kSling) + elemtest::kBumper + kSettings +
          "b2 = obj(2, \"b2\")\nb2.geometry = \"bumper2\"\nb2.processEnabled = true\n"
          "bi = obj(3, \"bi\")\nbi.Resource = bumper\nbi2 = obj(3, \"bi2\")\nbi2.Resource = b2\n"
          "si = obj(1, \"si\")\nsi.Resource = sling\nsj = obj(1, \"sj\")\nsj.Resource = sling\n");
  rig.t.log = nullptr;
  rig.t.vibrations.reserve(64);
  rig.mode->start();
  for (const char* name : {"bi", "bi2", "si", "sj"}) rig.call(rig.object(name), "setOn");
  std::vector<Physics::RigidBodyBase*> bodies = {rig.bumper()->GetBody(), rig.bumper("b2")->GetBody(),
                                                 rig.sling()->GetHalf(0), rig.sling()->GetHalf(1)};
  auto stage = [&] {
    rvtest::setHit(*rig.bumper()->GetBody(), true);
    rvtest::setHit(*rig.bumper("b2")->GetBody(), true);
    rvtest::setHit(*rig.sling()->GetHalf(1), true);
    for (Physics::RigidBodyBase* body : bodies) {
      rvtest::setContacts(rig.t.scene(), *body,
                          {rig.contact(*body, 1.0f), rig.contact(*body, 2.0f), rig.contact(*body, 3.0f)});
    }
  };
  for (int warm = 0; warm < 2; ++warm) {
    stage();
    rig.t.advancePlayers(elemtest::kFrame);
    rig.t.ProcessQueue(kVTProcessInterpolators, elemtest::kFrame);
    rig.t.ProcessQueue(kVTProcessResources, elemtest::kFrame);
  }
  const size_t vibrations = rig.t.vibrations.size();
  for (int frame = 0; frame < 8; ++frame) {
    stage();
    rvtest::AllocationCounter count;
    rig.t.advancePlayers(elemtest::kFrame);
    rig.t.ProcessQueue(kVTProcessInterpolators, elemtest::kFrame);
    rig.t.ProcessQueue(kVTProcessResources, elemtest::kFrame);
    EXPECT_EQ(count.stop(), 0) << frame;
  }
  EXPECT_EQ(rig.t.vibrations.size(), vibrations + 4);  // the sling and the bumper, twice
}

}  // namespace
