// Mechanisms: entering states, the table's notifications and their order,
// the clip tables, jumps, speed and reset, saved games and hot-seat
// restores.
#include "Ball/AnimFinishedNotificationTarget.h"
#include "MechanicsRig.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using mechtest::Rig;
using mechtest::Strings;

namespace {

// The answer tells whether a clip starts, not whether the state was taken: the clipless states 2,
// 5 and 7 answer false and are stored all the same. The number asked for is clamped to 0..7 first,
// so 1000 gives 7 and -3 gives 0.
TEST(Mechanics, EnterStateAnswersAndWhatStarts) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> before;
    s32 asked;
    bool answer;
    s64 state;
    bool moving;
    Strings signals;
  };
  const auto none = [](Rig&) {};
  const Case cases[] = {
      {"the current state", none, 0, false, 0, false, {}},
      {"a state with a clip", none, 1, true, 1, true, {"m.enteringState(1)"}},
      {"above the last state: the last (clipless)", none, 1000, false, 7, false, {}},
      {"below 0: state 0, the current one", none, -3, false, 0, false, {}},
      {"a state without a clip", none, 2, false, 2, false, {}},
      {"a clip the animation lacks", none, 5, false, 5, false, {}},
      {"a clip shared with the state jumped to", [](Rig& r) { r.m->GotoState(0); }, 6, false, 6, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // The last case jumps to state 0 first. States 0 and 6 share clip 0, and the toy already
    // stands at its end, so entering 6 has nothing to play.
    c.before(r);
    // Drops what the preparation raised; the log compared below then holds the signals of
    // EnterState alone.
    r.take();
    // Kept to show, two frames later, that a state which started no clip did not move the toy
    // either.
    const f32 pose = r.pose();
    EXPECT_EQ(r.m->EnterState(c.asked), c.answer);
    EXPECT_EQ(*r.m->Getstate(), c.state);
    EXPECT_EQ(r.m->Changeing(), c.moving);
    EXPECT_EQ(r.player().m_playing, c.moving);
    EXPECT_EQ(r.take(), c.signals);
    r.frames(2);
    if (!c.moving) EXPECT_EQ(r.pose(), pose);
  }
}

// A frame is an eighth of a second here: "open" lasts 1 s, so four frames bring the pose from 0 to
// 0.5, and "up" lasts 0.5 s and goes from 1 to 2 in four. Asking for a state during a clip changes
// the state number at once but lets the clip run to its end.
TEST(Mechanics, AStateAskedForWhileAClipPlaysFollowsFromItsEndPose) {
  Rig r;
  ASSERT_TRUE(r.m->EnterState(1));
  r.frames(4);  // halfway through "open"
  EXPECT_FLOAT_EQ(r.pose(), 0.5f);
  EXPECT_TRUE(r.m->EnterState(3));
  EXPECT_EQ(r.m->GetState(), 3);
  // There is no enteringState(3) yet: the signal comes with the start of the state's clip, not
  // with the request.
  EXPECT_EQ(r.take(), (Strings{"m.enteringState(1)"}));
  EXPECT_EQ(r.player().m_currentClip, 1);  // "open" goes on
  r.frames(4);
  // "open" ended: its arrival is reported, "up" starts where it left the
  // toy, without a cross-fade.
  EXPECT_EQ(r.take(), (Strings{"m.AnimFinished(1)", "m.enteringState(3)"}));
  EXPECT_EQ(r.player().m_currentClip, 2);
  EXPECT_EQ(r.player().m_crossFadeProgress, 100.0f);
  EXPECT_FLOAT_EQ(r.pose(), 1.0f);
  EXPECT_TRUE(r.m->Changeing());
  r.frames(2);
  EXPECT_FLOAT_EQ(r.pose(), 1.5f);
  r.frames(2);
  EXPECT_EQ(r.take(), (Strings{"m.AnimFinished(3)"}));
  EXPECT_FLOAT_EQ(r.pose(), 2.0f);
  EXPECT_FALSE(r.m->Changeing());
  EXPECT_FALSE(r.player().m_playing);
  // Further frames at rest must not report the arrival a second time.
  r.frames(4);
  EXPECT_EQ(r.take(), Strings{});
}

TEST(Mechanics, FramesThatChainClipsAllocateNothing) {
  Rig r(std::string(), 1, false);
  r.m->EnterState(1);
  r.frames(1);
  // Counting begins after a first clip has started and run one frame, so what that start allocates
  // is left out. The first twelve counted frames cover the 7 left of "open" and the 4 of "up", the
  // second twelve the 8 of "close".
  rvtest::AllocationCounter counter;
  r.m->EnterState(3);
  r.frames(12);
  r.m->EnterState(0);
  r.frames(12);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(r.m->GetState(), 0);
  EXPECT_FALSE(r.m->Changeing());
  EXPECT_FLOAT_EQ(r.pose(), 0.0f);
}

TEST(Mechanics, TotalManualReportsTheArrivalButStartsNoClipByItself) {
  Rig r("m.totalManual = True\n");
  // Entering a state only sets the motion flag: the driver plays.
  EXPECT_TRUE(r.m->EnterState(3));
  EXPECT_FALSE(r.player().m_playing);
  r.m->PlayClip(1, 0.0f);
  r.frames(2);
  // Without totalManual, state 3 would follow "open" by itself. Here the six frames finish "open"
  // and the toy stops at its end pose 1.0, with the arrival logged but no enteringState(3).
  EXPECT_TRUE(r.m->EnterState(3));
  r.frames(6);
  EXPECT_EQ(r.take(), (Strings{"m.enteringState(1)", "m.AnimFinished(1)"}));
  EXPECT_FALSE(r.player().m_playing);
  EXPECT_FLOAT_EQ(r.pose(), 1.0f);
  EXPECT_TRUE(r.m->Changeing());  // until disableProcess or a jump
  r.call(r.m, "disableProcess");
  EXPECT_FALSE(r.m->Changeing());
}

TEST(Mechanics, ProcessingSwitchedOnWithNothingPlayedByEngineVersion) {
  // The player's last clip is cleared by a seek; then the state is set
  // without a pose and processing is switched on by hand.
  struct Case {
    s32 version;
    s32 state;
    bool playing;
    bool moving;
  };
  const Case cases[] = {
      {1, 1, true, true},
      {2, 1, true, true},
      // Nothing to play: the first version comes to rest, later ones stay
      // in motion.
      {1, 2, false, false},
      {2, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + ", state " + std::to_string(c.state));
    Rig r(std::string(), c.version);
    r.m->SeekPercent(0.5f);
    r.m->GotoBegin(c.state);
    // Guards the setup: with no finished clip remembered, what starts next depends on the state
    // alone, and state 1 has "open" while state 2 has no clip.
    ASSERT_EQ(r.player().m_finishedClip, -1);
    r.call(r.m, "enableProcess");
    EXPECT_EQ(r.player().m_playing, c.playing);
    EXPECT_EQ(r.m->Changeing(), c.moving);
  }
}

// A target registered on the mechanism's player, logging the mechanism's
// state and motion when told.
struct Follower : AnimFinishedNotificationTarget {
  // Holds references to the mechanism and the log, so both must outlive the follower.
  Follower(const char* name, MechanicsBase& m, Strings& log) : name(name), m(m), log(log) {}
  bool NeedAnimNotification() override { return true; }
  // Writes down state and motion as they are during the call, which shows whether the mechanism
  // had already settled. A call with fromTable false would add ",self" and fail the comparison.
  void AnimFinished(bool fromTable) override {
    log.push_back(name + "(" + std::to_string(m.GetState()) + (m.Changeing() ? ",moving" : ",rest") +
                  (fromTable ? ")" : ",self)"));
  }
  std::string name;
  MechanicsBase& m;
  Strings& log;
};

TEST(Mechanics, TheMechanismIsToldBeforeTheOtherTargetsOfItsPlayer) {
  Rig r;
  Strings log;
  r.recorder->SetLog(&log);
  Follower controller("controller", *r.m, log);
  Follower button("button", *r.m, log);
  // The controller is registered first but with the larger number. The log has the button, with
  // 20, before it, so the number decides the order and not the registration.
  r.t.RegisterAnimFinished(r.player(), 50, controller);
  r.t.RegisterAnimFinished(r.player(), 20, button);
  r.m->EnterState(1);
  r.frames(4);
  r.m->EnterState(3);
  r.frames(4);
  // Each is told after the mechanism settled: on the way, then at rest.
  EXPECT_EQ(log, (Strings{"m.enteringState(1)", "m.AnimFinished(1)", "m.enteringState(3)", "button(3,moving)",
                          "controller(3,moving)"}));
  log.clear();
  r.frames(4);
  EXPECT_EQ(log, (Strings{"m.AnimFinished(3)", "button(3,rest)", "controller(3,rest)"}));
}

TEST(Mechanics, PlayersComeFromTheTableOrTheBallModel) {
  struct Case {
    const char* lines;
    s32 ball;
  };
  const Case cases[] = {
      {"", -1},
      {"m.ball_idx = 2\n", 2},
      {"m.ball_idx = -1\n", -1},
      {"a = obj(3, \"a\")\na.Animation = \"toy.rva\"\na.ball_idx = 0\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Rig r(c.lines);
    ASSERT_FALSE(r.t.playerRequests.empty());
    const rvtest::TestTable::PlayerRequest& last = r.t.playerRequests.back();
    EXPECT_EQ(last.animation, "toy.rva");
    EXPECT_EQ(last.ball, c.ball);
    // Only the last case defines "a"; for the others the lookup gives null. Both objects use the
    // same animation there, yet each must have a player of its own.
    if (VTAnimation* a = r.t.object<VTAnimation>("a")) {
      ASSERT_NE(a->GetPlayer(), nullptr);
      EXPECT_NE(a->GetPlayer(), r.m->GetPlayer());
    }
  }
}

TEST(Mechanics, TheTypeNameGivesTheNumberOfStates) {
  Rig r("x = obj(1, \"x\")\nx.Animation = \"toy.rva\"\nx.clip15 = \"up\"\n"
        "p = obj(4, \"p\")\np.Animation = \"toy.rva\"\n"
        "m.clip15 = \"up\"\n");
  MechanicsBase* x = r.t.object<MechanicsBase>("x");
  MechanicsBase* p = r.t.object<MechanicsBase>("p");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(r.m->GetStateNum(), 8);
  EXPECT_EQ(p->GetStateNum(), 8);
  EXPECT_EQ(x->GetStateNum(), 16);
  EXPECT_EQ(r.m->GetDesc()->name, Rv::PureString("MechanicsBase"));
  EXPECT_EQ(x->GetDesc()->name, Rv::PureString("MechanicsBaseX"));
  // clip15 is read up to the object's size only.
  EXPECT_EQ(x->ClipOfState(15), 2);
  EXPECT_TRUE(x->EnterState(15));
  EXPECT_EQ(r.m->ClipOfState(15), -1);
  // This object has eight states, so 15 is clamped to 7. That state has no clip, hence the answer
  // false although the state does change.
  EXPECT_FALSE(r.m->EnterState(15));
  EXPECT_EQ(r.m->GetState(), 7);
}

TEST(Mechanics, ClipTablesAndTimes) {
  // The capture has to exist before the rig, because the unknown clip name "nope" is reported
  // while the rig is built.
  rvtest::LogCapture log(log_mechanics);
  Rig r;
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("nope"), std::string::npos) << log.messages[0];
  // Indexed by state: 0 and 6 share clip 0, 1 has clip 1 and 3 has clip 2. A state without a clip
  // and state 5, whose clip the animation lacks, both give -1 and a time of 0.
  const s32 clips[] = {0, 1, -1, 2, -1, -1, 0, -1};
  const f32 times[] = {1.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f};
  for (s32 s = 0; s < 8; ++s) {
    EXPECT_EQ(r.m->ClipOfState(s), clips[s]) << s;
    EXPECT_EQ(r.m->ClipTimeByIndex(s), times[s]) << s;
  }
  // One past the last state gives 0, the same as a clipless state.
  EXPECT_EQ(r.m->ClipTimeByIndex(8), 0.0f);
  // "close" belongs to the later of its two states.
  EXPECT_EQ(r.m->StateOfClip(0), 6);
  EXPECT_EQ(r.m->StateOfClip(1), 1);
  EXPECT_EQ(r.m->StateOfClip(3), -1);
}

// The two jumps treat a number out of range differently: GotoState clamps it, so 99 becomes 7,
// while GotoBegin ignores it and state 0 stays. "close" runs from pose 1 down to 0, so a quarter
// of it gives 0.75.
TEST(Mechanics, JumpsPutThePoseAndLeaveItForStatesWithoutAClip) {
  struct Case {
    const char* name;
    std::function<void(MechanicsBase&)> jump;
    f32 pose;
    s64 state;
  };
  const Case cases[] = {
      {"GotoState(1): the end of open", [](MechanicsBase& m) { m.GotoState(1); }, 1.0f, 1},
      {"GotoState(99): the last state, clipless", [](MechanicsBase& m) { m.GotoState(99); }, 0.0f, 7},
      {"GotoState(2): clipless", [](MechanicsBase& m) { m.GotoState(2); }, 0.0f, 2},
      {"GotoBegin(3): the start of up", [](MechanicsBase& m) { m.GotoBegin(3); }, 1.0f, 3},
      {"GotoBegin(2): clipless", [](MechanicsBase& m) { m.GotoBegin(2); }, 0.0f, 2},
      {"GotoBegin(8): no such state", [](MechanicsBase& m) { m.GotoBegin(8); }, 0.0f, 0},
      {"GotoBegin(-1): no such state", [](MechanicsBase& m) { m.GotoBegin(-1); }, 0.0f, 0},
      {"SeekPercent(0.25) of close", [](MechanicsBase& m) { m.SeekPercent(0.25f); }, 0.75f, 0},
      {"SeekPercent(0.5) of a clipless state",
       [](MechanicsBase& m) {
         m.GotoState(2);
         m.SeekPercent(0.5f);
       },
       0.0f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // The rig starts at pose 0, so 0.0 in a clipless row means that the jump left the pose alone.
    ASSERT_EQ(r.pose(), 0.0f);
    c.jump(*r.m);
    EXPECT_FLOAT_EQ(r.pose(), c.pose);
    EXPECT_EQ(*r.m->Getstate(), c.state);
    EXPECT_FALSE(r.player().m_playing);
    EXPECT_EQ(r.take(), Strings{});
  }
}

TEST(Mechanics, ResetReturnsThePlayerToTheOriginalSpeedToo) {
  Rig r;
  r.m->SetSpeed(2.0f);
  EXPECT_EQ(r.take(), (Strings{"m.SpeedSetted(2.000)"}));
  // Setting the speed it already has raises no second signal.
  r.m->SetSpeed(2.0f);
  EXPECT_EQ(r.take(), Strings{});
  EXPECT_EQ(r.player().m_speed, 2.0f);
  r.m->EnterState(1);
  r.frames(2);
  // The reset comes in the middle of a clip: two frames at speed 2 have brought "open" to 0.5.
  r.t.Reset();
  EXPECT_EQ(*r.m->GetSpeed(), 1.0f);
  EXPECT_EQ(r.m->GetState(), 0);
  EXPECT_FLOAT_EQ(r.pose(), 0.0f);
  r.m->EnterState(1);
  r.frames(4);
  EXPECT_EQ(r.player().m_speed, 1.0f);
  EXPECT_FLOAT_EQ(r.pose(), 0.5f);  // at speed 2 it would have arrived
  EXPECT_TRUE(r.m->Changeing());
}

TEST(Mechanics, ASavedGameResumesMidClipAndBothTablesStayAlike) {
  Rig a;
  Rig b;
  a.m->EnterState(1);
  a.frames(3);
  // Asked for while "open" plays, so the save must carry both the running clip, at 3/8 = 0.375,
  // and the state that follows it.
  a.m->EnterState(3);
  const std::string saved = a.t.saveState();
  ASSERT_TRUE(b.t.loadState(saved));
  EXPECT_EQ(b.m->GetState(), 3);
  EXPECT_TRUE(b.m->Changeing());
  EXPECT_TRUE(b.player().m_playing);
  EXPECT_FLOAT_EQ(b.pose(), 0.375f);
  EXPECT_EQ(b.t.saveState(), saved);
  // Drops enteringState(1), raised in the first table before the save, so that both logs start at
  // the same moment.
  a.take();
  b.take();
  // Five frames finish "open" and four play "up", so twelve reach the rest after both. Comparing
  // the whole saves in each frame names the first frame in which the tables part.
  for (int i = 0; i < 12; ++i) {
    a.frames(1);
    b.frames(1);
    EXPECT_EQ(b.t.saveState(), a.t.saveState()) << "frame " << i;
  }
  const Strings arrivals{"m.AnimFinished(1)", "m.enteringState(3)", "m.AnimFinished(3)"};
  EXPECT_EQ(a.take(), arrivals);
  EXPECT_EQ(b.take(), arrivals);
  EXPECT_FLOAT_EQ(b.pose(), 2.0f);
}

TEST(Mechanics, ALoadedStateOutsideTheStatesIsClamped) {
  for (s64 stored : {s64(12), s64(-4)}) {
    SCOPED_TRACE(stored);
    Rig r;
    r.m->Setstate(stored);
    const std::string saved = r.t.saveEngine();
    // Moves away from the stored number, so the 7 or 0 found afterwards can come only from the
    // load.
    r.m->GotoState(3);
    ASSERT_TRUE(r.t.loadEngine(saved));
    EXPECT_EQ(*r.m->Getstate(), stored > 0 ? 7 : 0);
  }
}

// State 1 is saved, the mechanism moves on to state 3 where the case says so, and the save is
// loaded. Pose 1 is the end of "open", 2 the end of "up", and 0 means "open" started anew. The
// blended case starts it too but still shows 2, because the cross-fade begins at the old pose.
TEST(Mechanics, HotSeatRestores) {
  struct Case {
    const char* name;
    const char* lines;
    bool changeBefore;  // the leaving player's state differs
    s64 state;
    bool playing;
    bool blended;
    f32 pose;
  };
  const Case cases[] = {
      {"a jump to the restored state", "", true, 1, false, false, 1.0f},
      {"skipHotseat: nothing restored", "m.skipHotseat = True\n", true, 3, false, false, 2.0f},
      {"with the clip, state unchanged: nothing", "m.hotseatRestoreWithAnim = True\n", false, 1, false, false, 1.0f},
      {"with the clip, state changed: it plays", "m.hotseatRestoreWithAnim = True\n", true, 1, true, false, 0.0f},
      {"with the clip, blended", "m.hotseatRestoreWithAnim = True\nm.hotseatRestoreWithBlend = True\nm.blendTime = 0.5\n",
       true, 1, true, true, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.lines);
    r.m->GotoState(1);
    // The flag is on only around the save and the load, so the jump between them runs as in an
    // ordinary game.
    r.t.hotseat = true;
    const std::string saved = r.t.saveEngine();
    r.t.hotseat = false;
    if (c.changeBefore) r.m->GotoState(3);
    r.take();
    r.t.hotseat = true;
    ASSERT_TRUE(r.t.loadEngine(saved));
    r.t.hotseat = false;
    EXPECT_EQ(*r.m->Getstate(), c.state);
    EXPECT_EQ(r.player().m_playing, c.playing);
    // A progress below 100 means that a cross-fade is still running.
    EXPECT_EQ(r.player().m_crossFadeProgress < 100.0f, c.blended);
    EXPECT_FLOAT_EQ(r.pose(), c.pose);
    // A restore by a jump is silent; one that plays the clip announces its state as EnterState
    // does.
    EXPECT_EQ(r.take(), c.playing ? Strings{"m.enteringState(1)"} : Strings{});
    // A skipping mechanism writes nothing into a hot-seat save.
    if (*r.m->GetskipHotseat()) {
      for (s32 i = 0; i < r.m->GetDesc()->properties.count(); ++i) {
        r.t.hotseat = true;
        EXPECT_FALSE(r.m->IsPropertySerializable(r.m->GetDesc()->properties[i]));
        r.t.hotseat = false;
      }
    }
  }
}

}  // namespace
