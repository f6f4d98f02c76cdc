// The manual animation controller: scrubbing, free play, jumps, the game
// mode's pause and continue, slots while the mode does not run, reset and
// the hot-seat rule.
#include "MechanicsRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using mechtest::Rig;
using mechtest::Strings;

namespace {

// The rig with "mode" running.
struct Running : Rig {
  explicit Running(const std::string& lines = std::string()) : Rig(lines) {
    mode->start();
    take();
  }
};

TEST(ManualAnimationController, SeekPutsTheToyAtAFractionOfTheCurrentClip) {
  struct Case {
    f32 asked;
    f32 pos;
    f32 pose;
  };
  const Case cases[] = {
      {1.5f, 1.0f, 1.0f},
      {0.5f, 0.5f, 0.5f},
      {-2.0f, 0.0f, 0.0f},
      {std::numeric_limits<f32>::quiet_NaN(), 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    Running r;
    EXPECT_EQ(*r.c->GetPos(), -1.0f);
    r.call(r.c, "gotoState", s64(1));
    r.call(r.c, "seek", c.asked);
    EXPECT_EQ(*r.c->GetPos(), c.pos);
    EXPECT_FLOAT_EQ(r.pose(), c.pose);
    EXPECT_FALSE(r.player().m_playing);
    r.frames(2);
    EXPECT_FLOAT_EQ(r.pose(), c.pose);
  }
}

TEST(ManualAnimationController, ContinueReturnsTheToyWhereThePausedModeLeftIt) {
  struct Case {
    const char* name;
    const char* slot;
    f32 value;
    s64 state;   // the state held at the pause
    f32 pose;    // after continue
    f32 pos;
  };
  const Case cases[] = {
      // Back at half of the state's clip as it then is (the other mode
      // left the mechanism in state 3, "up").
      {"a scrub position", "seek", 0.5f, 1, 1.5f, 0.5f},
      {"a state", "gotoState", 0.0f, 1, 1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running r;
    r.call(r.c, "gotoState", s64(1));
    if (c.slot == std::string("seek")) r.call(r.c, "seek", c.value);
    // A higher mode takes the mechanism and moves the toy.
    r.high->start();
    EXPECT_FALSE(r.mode->running());
    EXPECT_EQ(*r.c->GetSavedState(), c.state);
    r.call(r.c, "gotoState", s64(0));  // the paused mode's slots do nothing
    EXPECT_FLOAT_EQ(r.pose(), 1.0f - (c.slot == std::string("seek") ? 0.5f : 0.0f));
    r.call(r.c2, "gotoState", s64(3));
    EXPECT_FLOAT_EQ(r.pose(), 2.0f);
    r.high->stop();
    ASSERT_TRUE(r.mode->running());
    EXPECT_FLOAT_EQ(r.pose(), c.pose);
    EXPECT_EQ(*r.c->GetPos(), c.pos);
    EXPECT_FALSE(r.player().m_playing);
  }
}

TEST(ManualAnimationController, PlayRunsPastClipEndsUntilStop) {
  Running r;
  r.call(r.c, "setSpeed", 2.0f);
  r.call(r.c, "play");
  EXPECT_EQ(r.take(), (Strings{"m.SpeedSetted(2.000)"}));
  EXPECT_TRUE(r.player().m_playing);
  EXPECT_EQ(r.player().m_currentClip, -1);
  r.frames(4);  // from the end of "close" through all of "open"
  EXPECT_FLOAT_EQ(r.pose(), 1.0f);
  r.frames(2);
  EXPECT_FLOAT_EQ(r.pose(), 2.0f);
  r.call(r.c, "stop");
  r.frames(4);
  EXPECT_FALSE(r.player().m_playing);
  EXPECT_FLOAT_EQ(r.pose(), 2.0f);
  // Free play finishes no clip: nothing is reported.
  EXPECT_EQ(r.take(), Strings{});
  EXPECT_EQ(r.player().m_finishedClip, -1);
}

TEST(ManualAnimationController, SlotsWhileTheModeDoesNotRunOnlyStoreTheSpeed) {
  Rig r;
  r.call(r.c, "setSpeed", 3.0f);
  r.call(r.c, "seek", 0.5f);
  r.call(r.c, "play");
  r.call(r.c, "playClip", s64(1));
  r.call(r.c, "gotoState", s64(3));
  r.call(r.c, "gotoBegin", s64(3));
  r.call(r.c, "rewind", s64(1));
  r.call(r.c, "rewind_withBlend", s64(1));
  r.frames(2);
  EXPECT_EQ(*r.c->Getspeed(), 3.0f);
  EXPECT_EQ(*r.c->GetPos(), -1.0f);
  EXPECT_EQ(*r.m->GetSpeed(), 1.0f);
  EXPECT_EQ(r.m->GetState(), 0);
  EXPECT_FLOAT_EQ(r.pose(), 0.0f);
  EXPECT_FALSE(r.player().m_playing);
  EXPECT_EQ(r.take(), Strings{});
  // Once the mode runs, the stored speed drives the next clip.
  r.mode->start();
  r.call(r.c, "playClip", s64(1));
  EXPECT_EQ(r.player().m_speed, 3.0f);
  EXPECT_EQ(r.take(), (Strings{"m.SpeedSetted(3.000)", "m.enteringState(1)"}));
}

TEST(ManualAnimationController, ClipSlotsAndTheStatesTheyWrite) {
  struct Case {
    const char* slot;
    s64 asked;
    s64 state;
    bool playing;
    f32 fade;  // the player's cross-fade progress
  };
  const Case cases[] = {
      {"playClip", 3, 3, true, 100.0f},
      // Clipless: the state stays, and the toy, scrubbed off its pose,
      // plays its state's clip back into it.
      {"playClip", 2, 0, true, 100.0f},
      {"rewind", 2, 2, false, 100.0f},     // clipless: the state is written
      {"rewind", 99, 7, false, 100.0f},    // clamped before it is written
      {"rewind", 3, 3, true, 100.0f},
      {"rewind_withBlend", 1, 1, true, 0.0f},  // over the mechanism's blendTime
      {"gotoBegin", 3, 3, false, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slot) + "(" + std::to_string(c.asked) + ")");
    Running r("m.blendTime = 0.5\n");
    r.call(r.c, "seek", 0.5f);
    r.call(r.c, c.slot, c.asked);
    EXPECT_EQ(*r.m->Getstate(), c.state);
    EXPECT_EQ(r.player().m_playing, c.playing);
    EXPECT_EQ(r.player().m_crossFadeProgress, c.fade);
    EXPECT_EQ(*r.c->GetPos(), -1.0f);
  }
}

TEST(ManualAnimationController, ResetAndTheHotSeatRule) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipHotseat" : "kept");
    Running r(skip ? "m.skipHotseat = True\nc.speed = 0.5\n" : "c.speed = 0.5\n");
    r.call(r.c, "setSpeed", 3.0f);
    r.call(r.c, "seek", 0.5f);
    r.high->start();
    r.high->stop();
    EXPECT_EQ(*r.c->GetSavedState(), 0);
    r.call(r.c, "gotoState", s64(3));
    r.high->start();
    EXPECT_EQ(*r.c->GetSavedState(), 3);
    r.t.Reset();
    EXPECT_EQ(*r.c->Getspeed(), 0.5f);
    EXPECT_EQ(*r.c->GetPos(), -1.0f);
    EXPECT_EQ(*r.c->GetSavedState(), 0);
    const VTTargetDesc& desc = *r.c->GetDesc();
    const s32 pos = r.c->FindProperty(Rv::PureString("Pos"));
    ASSERT_GE(pos, 0);
    r.t.hotseat = true;
    EXPECT_EQ(r.c->IsPropertySerializable(desc.properties[pos]), !skip);
    r.t.hotseat = false;
    EXPECT_TRUE(r.c->IsPropertySerializable(desc.properties[pos]));
  }
}

}  // namespace
