// The slingshot: one reaction per frame gated by its hit clip, the
// contacts of both halves (the second's first) to every registered
// interface, the kick switched by "disable"/"enable" and by tilt, and the
// slingshot interface's switching.
#include "Ball/AnimationPlayer.h"
#include "ElementRig.h"

#include <gtest/gtest.h>

using elemtest::Rig;
using elemtest::Strings;

namespace {

const char* const kTwoInterfaces =
    "a = obj(1, \"a\")\na.Resource = sling\n"
    "b = obj(1, \"b\")\nb.Resource = sling\n"
    "sling.velocity = 0.25\nsling.strength = 1.5\nsling.base_strength = 0.5\nsling.randomness = 2\n";

struct SlingRig : Rig {
  SlingRig() : Rig(std::string(elemtest::kSling) + kTwoInterfaces) {
    watch(sling());
    watch(object("a"));
    watch(object("b"));
    mode->start();
    call(object("a"), "setOn");
    call(object("b"), "setOn");
  }
  HalfSlingShot& half(s32 i) { return *sling()->GetHalf(i); }
  // A frame in which the halves fired as given, half 0 recording a contact
  // at 1 and half 1 one at 2 and one at 3.
  void hit(bool first, bool second) {
    frame([&] {
      rvtest::setHit(half(0), first);
      rvtest::setHit(half(1), second);
      rvtest::setContacts(t.scene(), half(0), {contact(half(0), 1.0f)});
      rvtest::setContacts(t.scene(), half(1), {contact(half(1), 2.0f), contact(half(1), 3.0f)});
    });
  }
  // Kick threshold and contact-report threshold, the same on both halves.
  std::pair<f32, f32> thresholds() {
    EXPECT_EQ(half(0).m_trigger, half(1).m_trigger);
    EXPECT_EQ(half(0).m_contactThreshold, half(1).m_contactThreshold);
    return {half(0).m_trigger, half(0).m_contactThreshold};
  }
};

const Strings kContacts = {"a.contact(2.0)", "b.contact(2.0)", "a.contact(3.0)",
                           "b.contact(3.0)", "a.contact(1.0)", "b.contact(1.0)"};

Strings withContacts(Strings head) {
  head.insert(head.end(), kContacts.begin(), kContacts.end());
  return head;
}

TEST(SlingShot, BuildsItsHalvesFromItsProperties) {
  SlingRig rig;
  rig.t.scene().makeClean();
  for (s32 i = 0; i < 2; ++i) {
    HalfSlingShot& half = rig.half(i);
    EXPECT_EQ(half.m_trigger, 0.25f);
    EXPECT_EQ(half.m_contactThreshold, 0.25f);
    EXPECT_EQ(half.m_kickPerMetre, 1.5f);
    EXPECT_EQ(half.m_baseKick, 0.5f);
    EXPECT_EQ(half.m_randomness, 2.0f);
    EXPECT_EQ(half.m_node, rig.t.node(i == 0 ? "sling1" : "sling2"));
    EXPECT_GE(rig.t.scene().allBodies().indexOf(&half), 0);
  }
  EXPECT_EQ(*rig.sling()->GetActVelocity(), 0.25f);
  EXPECT_EQ(rig.t.playerRequests.back().animation, "hit.rva");
  EXPECT_EQ(rig.sling()->GetClip(), 1);
  // Later changes wait for the next enable.
  rig.sling()->Setvelocity(0.5f);
  rig.sling()->Setstrength(9.0f);
  EXPECT_EQ(rig.thresholds(), (std::pair<f32, f32>{0.25f, 0.25f}));
  rig.call(rig.sling(), "enable");
  EXPECT_EQ(rig.thresholds(), (std::pair<f32, f32>{0.5f, 0.5f}));
  EXPECT_EQ(rig.half(0).m_kickPerMetre, 1.5f);
}

TEST(SlingShot, ReactsOncePerClipAndPassesEveryContactOn) {
  struct Frame {
    bool first, second;
    Strings log;
  };
  const Strings reaction = {"vibrate(0.1,1.0)", "sling.hit", "a.hit", "b.hit"};
  // The clip lasts four frames.
  const Frame frames[] = {
      {true, true, withContacts(reaction)},   // both halves: one reaction
      {true, false, kContacts},               // the clip plays: contacts only
      {false, true, kContacts},
      {false, false, kContacts},
      {false, true, withContacts(reaction)},  // the clip ran out
      {false, false, kContacts},
  };
  SlingRig rig;
  AnimationPlayer& player = *rig.sling()->GetPlayer();
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(n++);
    rig.hit(f.first, f.second);
    EXPECT_EQ(rig.take(), f.log);
    EXPECT_TRUE(player.m_playing);
    EXPECT_EQ(player.m_currentClip, 1);
  }
}

TEST(SlingShot, KickSwitching) {
  // What each case does, then whether a frame with a hit reacts, and the
  // thresholds in force (kick, report; the "ActVelocity").
  struct Case {
    const char* name;
    void (*act)(SlingRig&);
    bool reacts;
    f32 kick, report;
  };
  const Case cases[] = {
      {"enabled", [](SlingRig&) {}, true, 0.25f, 0.25f},
      {"\"disable\": no kick, every contact reported", [](SlingRig& r) { r.call(r.sling(), "disable"); }, true,
       9999.0f, 0.0f},
      {"tilt", [](SlingRig& r) { r.sling()->TiltDisable(); }, true, 9999.0f, 0.0f},
      {"tilt reset after \"disable\" kicks again",
       [](SlingRig& r) {
         r.call(r.sling(), "disable");
         r.sling()->TiltDisable();
         r.sling()->TiltEnable();
       },
       true, 0.25f, 0.25f},
      {"\"enable\" undoes a tilt",
       [](SlingRig& r) {
         r.sling()->TiltDisable();
         r.call(r.sling(), "enable");
       },
       true, 0.25f, 0.25f},
      {"reset enables", [](SlingRig& r) {
         r.call(r.sling(), "disable");
         r.sling()->Reset();
         r.call(r.object("a"), "setOn");
         r.call(r.object("b"), "setOn");
       },
       true, 0.25f, 0.25f},
      {"processing off: it kicks, and reports nothing", [](SlingRig& r) { r.call(r.sling(), "disableProcess"); },
       false, 0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlingRig rig;
    c.act(rig);
    rig.take();
    EXPECT_EQ(rig.thresholds(), (std::pair<f32, f32>{c.kick, c.report}));
    EXPECT_EQ(*rig.sling()->GetActVelocity(), c.kick);
    rig.hit(true, false);
    EXPECT_EQ(rig.take(), c.reacts ? withContacts({"vibrate(0.1,1.0)", "sling.hit", "a.hit", "b.hit"}) : Strings{});
    EXPECT_EQ(rig.sling()->GetPlayer()->m_playing, c.reacts);
  }
}

TEST(SlingShot, ResetEmptiesCallbacks) {
  SlingRig rig;
  ASSERT_EQ(rig.sling()->GetCallbacks()->count(), 2);
  rig.sling()->Reset();
  EXPECT_EQ(rig.sling()->GetCallbacks()->count(), 0);
  rig.hit(true, false);
  EXPECT_EQ(rig.take(), (Strings{"vibrate(0.1,1.0)", "sling.hit"}));
}

TEST(SlingShot, ItsInterfaceHearsNothingWhileItsOwnerPauses) {
  // Switching off unregisters whether the owner runs or not: a pause that
  // keeps the resources leaves the slingshot's interfaces deaf.
  SlingRig rig;
  rig.mode->owner()->Pause(false);
  EXPECT_EQ(rig.sling()->GetCallbacks()->count(), 0);
  rig.hit(true, false);
  EXPECT_EQ(rig.take(), (Strings{"vibrate(0.1,1.0)", "sling.hit"}));
  rig.mode->resume();
  EXPECT_EQ(rig.sling()->GetCallbacks()->count(), 2);
}

}  // namespace

namespace {

TEST(SlingShot, ASavedTableKeepsItsRegisteredInterfaces) {
  // The registrations travel with the engine state: a table loaded from
  // it calls the same interfaces, in the same order.
  SlingRig saved;
  saved.call(saved.object("a"), "setOff");
  saved.call(saved.object("a"), "setOn");  // now after b
  const std::string state = saved.t.saveState();

  Rig loaded(std::string(elemtest::kSling) + kTwoInterfaces);
  loaded.watch(loaded.object("a"));
  loaded.watch(loaded.object("b"));
  ASSERT_EQ(loaded.sling()->GetCallbacks()->count(), 0);
  ASSERT_TRUE(loaded.t.loadState(state));
  loaded.take();
  ASSERT_EQ(loaded.sling()->GetCallbacks()->count(), 2);
  HalfSlingShot& half = *loaded.sling()->GetHalf(0);
  loaded.frame([&] {
    rvtest::setHit(half, true);
    rvtest::setContacts(loaded.t.scene(), half, {loaded.contact(half, 1.0f)});
  });
  EXPECT_EQ(loaded.take(), (Strings{"vibrate(0.1,1.0)", "b.hit", "a.hit", "b.contact(1.0)", "a.contact(1.0)"}));
}

}  // namespace
