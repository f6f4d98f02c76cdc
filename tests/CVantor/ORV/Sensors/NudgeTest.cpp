// Nudge and tilt: which nudges shake the table and which count, the tilt
// with its side effects, the decay of the count, the temporary disable,
// the resets, and a tilted or warned game through save and load.
#include "Sensors/Nudge.h"

#include "Logic/Timer.h"

#include "NudgeTable.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using nudgetest::NudgeTable;
using nudgetest::Strings;

namespace {

// What the default tilt (three strong nudges of 0.9 within the interval)
// logs with the third nudge, after its shake.
const Strings kTiltEffects = {"ballSaver.off",        "BalloutAt=0",         "controller.tilt=1",
                              "scoreBoard.Enabled=0", "lamps.dirty",         "lamps.priority=10000",
                              "tiltProbe.TiltDisable", "nudge.tiltReached", "box1.tiltActivated",
                              "box2.tiltActivated"};

void tilt(NudgeTable& f) {
  for (int i = 0; i < 3; ++i) f.nudgeFrame(0.9f);
  ASSERT_TRUE(f.t.controllerTilt);
  f.take();
}

TEST(Nudge, StrengthAndConditionsDecideShakeSignalAndCount) {
  struct Case {
    const char* what;
    f32 strength;
    f32 x, y;
    std::function<void(NudgeTable&)> setup;
    Strings log;
    s64 tilt;
  };
  const Strings shake = {"table.Nudge(0.100,-0.500)"};
  const Strings notCounted = {"table.Nudge(0.100,-0.500)", "nudge.Nudge(0.900)"};
  const std::vector<Case> cases = {
      {"weak: shake only", 0.8f, 10, 30, nullptr, shake, 0},
      // The shake's second component is never positive.
      {"strong: counted", 0.81f, -20, -30, nullptr,
       {"table.Nudge(-0.200,-0.500)", "nudge.tiltWarn(1)", "nudge.Nudge(0.810)"}, 1},
      {"launch under way", 0.9f, 10, 30, [](NudgeTable& f) { f.t.launchSequence = 2; }, notCounted, 0},
      {"balls at BalloutAt", 0.9f, 10, 30,
       [](NudgeTable& f) {
         f.t.ballsOnPlayfield = 2;
         f.t.balloutAt = 2;
       },
       notCounted, 0},
      {"god mode", 0.9f, 10, 30, [](NudgeTable& f) { f.t.godMode = true; }, notCounted, 0},
      {"counting off", 0.9f, 10, 30, [](NudgeTable& f) { f.call("disableTiltCounting"); }, notCounted, 0},
      {"nudges off", 0.9f, 10, 30, [](NudgeTable& f) { f.call("disableNudge"); }, {}, 0},
      {"no game", 0.9f, 10, 30, [](NudgeTable& f) { f.t.gameRunning = false; }, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NudgeTable f;
    if (c.setup) c.setup(f);
    f.take();
    f.nudgeFrame(c.strength, c.x, c.y);
    EXPECT_EQ(f.take(), c.log);
    EXPECT_EQ(*f.nudge()->GetTilt(), c.tilt);
    EXPECT_EQ(f.t.shakes.size(), c.log.empty() ? 0u : 1u);
  }
  // Counting and nudges come back through their slots.
  NudgeTable f;
  f.call("disableTiltCounting");
  f.call("disableNudge");
  f.call("enableNudge");
  f.call("enableTiltCounting");
  f.nudgeFrame(0.9f);
  EXPECT_EQ(*f.nudge()->GetTilt(), 1);
}

TEST(Nudge, ThreeCountedNudgesTiltTheTable) {
  NudgeTable f;
  f.nudgeFrame(0.9f);
  f.run(2.0f);
  f.nudgeFrame(0.9f);
  f.run(2.0f);
  EXPECT_EQ(f.take(), (Strings{"table.Nudge(0.100,-0.500)", "nudge.tiltWarn(1)", "nudge.Nudge(0.900)",
                               "table.Nudge(0.100,-0.500)", "nudge.tiltWarn(2)", "nudge.Nudge(0.900)"}));
  EXPECT_TRUE(f.flippersWork());

  f.nudgeFrame(0.9f);
  Strings expected = {"table.Nudge(0.100,-0.500)"};
  expected.insert(expected.end(), kTiltEffects.begin(), kTiltEffects.end());
  expected.push_back("nudge.Nudge(0.900)");
  EXPECT_EQ(f.take(), expected);
  EXPECT_EQ(*f.nudge()->GetTilt(), 3);
  EXPECT_TRUE(*f.nudge()->GetControllerTiltActivated());
  EXPECT_TRUE(f.nudge()->IsTilted());
  EXPECT_EQ(f.t.ballSaverOffs, 1);
  EXPECT_FALSE(f.t.scoringEnabled);
  EXPECT_EQ(f.t.lampPriority, NudgeManager::kTiltLampPriority);
  // The flippers are dead: their power slots do nothing.
  EXPECT_FALSE(f.flippersWork());

  // A nudge while tilted (a ball still on the playfield) counts and warns,
  // and tilts nothing again.
  f.nudgeFrame(0.9f);
  EXPECT_EQ(f.take(), (Strings{"table.Nudge(0.100,-0.500)", "nudge.tiltWarn(4)", "nudge.Nudge(0.900)"}));
  EXPECT_EQ(*f.nudge()->GetTilt(), 4);
  EXPECT_EQ(f.t.ballSaverOffs, 1);
}

TEST(Nudge, TheLimitDecidesWhenTheTableTilts) {
  // Limit 0: every counted nudge warns, nothing tilts.
  {
    NudgeTable f;
    rvtest::TestTable::call(f.nudge(), "setTiltLimit", s64(0));
    for (int i = 1; i <= 5; ++i) {
      f.nudgeFrame(0.9f);
      EXPECT_EQ(f.take(), (Strings{"table.Nudge(0.100,-0.500)", "nudge.tiltWarn(" + std::to_string(i) + ")",
                                   "nudge.Nudge(0.900)"}));
    }
    EXPECT_FALSE(f.t.controllerTilt);
    EXPECT_TRUE(f.flippersWork());
  }
  // A limit lowered below the count: the next counted nudge tilts (the
  // count is already past the limit, so it is never equal to it).
  {
    NudgeTable f;
    f.nudgeFrame(0.9f);
    f.nudgeFrame(0.9f);
    rvtest::TestTable::call(f.nudge(), "setTiltLimit", s64(1));
    f.take();
    f.nudgeFrame(0.9f);
    Strings expected = {"table.Nudge(0.100,-0.500)"};
    expected.insert(expected.end(), kTiltEffects.begin(), kTiltEffects.end());
    expected.push_back("nudge.Nudge(0.900)");
    EXPECT_EQ(f.take(), expected);
    EXPECT_EQ(*f.nudge()->GetTilt(), 3);
    EXPECT_FALSE(f.flippersWork());
  }
}

TEST(Nudge, TheCountFallsByOneAfterEachQuietInterval) {
  NudgeTable f;
  f.nudgeFrame(0.9f);
  f.nudgeFrame(0.9f);
  f.run(6.9f);
  EXPECT_EQ(*f.nudge()->GetTilt(), 2);
  f.run(0.2f);  // 7.1 s after the second nudge
  EXPECT_EQ(*f.nudge()->GetTilt(), 1);
  f.run(6.9f);  // 14.0 s
  EXPECT_EQ(*f.nudge()->GetTilt(), 1);
  f.run(0.2f);  // 14.2 s
  EXPECT_EQ(*f.nudge()->GetTilt(), 0);
  f.run(8.0f);
  EXPECT_EQ(*f.nudge()->GetTilt(), 0);

  // Outside a game the count stays.
  f.nudgeFrame(0.9f);
  f.t.gameRunning = false;
  f.run(20.0f);
  EXPECT_EQ(*f.nudge()->GetTilt(), 1);

  // A tilt does not decay.
  NudgeTable tilted;
  tilt(tilted);
  tilted.run(30.0f);
  EXPECT_EQ(*tilted.nudge()->GetTilt(), 3);
  EXPECT_TRUE(tilted.t.controllerTilt);
}

TEST(Nudge, TemporaryDisableBlocksNudgesForItsTimeAndOneFrame) {
  NudgeTable f;
  // Nudges every frame from the arming on: the frames until one is taken.
  auto blockedFrames = [&f]() {
    int blocked = 0;
    for (;;) {
      const size_t shakes = f.t.shakes.size();
      f.nudgeFrame(0.9f);
      if (f.t.shakes.size() != shakes) return blocked;
      ++blocked;
      if (blocked > 200) return -1;
    }
  };
  f.call("TemporaryDisable");
  // The timer fires in the first frame past its second (the 61st: the 60th
  // ends on the alarm time and does not pass it); the frame after that
  // still sees it fired. The 63rd frame's nudge is taken.
  EXPECT_EQ(blockedFrames(), 62);
  // Nothing was counted or signalled meanwhile; the nudge taken is.
  EXPECT_EQ(f.take(), (Strings{"table.Nudge(0.100,-0.500)", "nudge.tiltWarn(1)", "nudge.Nudge(0.900)"}));
  EXPECT_EQ(*f.nudge()->GetTilt(), 1);

  // Arming again restarts the interval.
  f.call("TemporaryDisable");
  f.run(0.5f);
  f.call("TemporaryDisable");
  EXPECT_EQ(blockedFrames(), 62);

  // The interval is the property's.
  *f.nudge()->GettemporaryDisableTime() = 0.5f;
  f.call("TemporaryDisable");
  EXPECT_EQ(blockedFrames(), 32);
}

TEST(Nudge, FullResetClearsTheTiltAndEnablesTheTiltables) {
  NudgeTable f;
  tilt(f);
  f.nudge()->FullReset();
  EXPECT_EQ(f.take(), (Strings{"box1.tiltReseted", "box2.tiltReseted", "controller.tilt=0", "scoreBoard.Enabled=1",
                               "lamps.dirty", "lamps.priority=1", "tiltProbe.TiltEnable", "nudge.reseted"}));
  EXPECT_EQ(*f.nudge()->GetTilt(), 0);
  EXPECT_FALSE(*f.nudge()->GetControllerTiltActivated());
  EXPECT_TRUE(f.flippersWork());

  // The manager's own reset clears the tilt but leaves the tiltables
  // disabled; a full reset after it (the controller's flag now clear) raises
  // no tiltReseted.
  tilt(f);
  f.nudge()->Reset();
  EXPECT_EQ(f.take(), (Strings{"controller.tilt=0", "scoreBoard.Enabled=1", "lamps.dirty", "lamps.priority=1"}));
  EXPECT_EQ(f.t.lampPriority, NudgeManager::kNormalLampPriority);
  EXPECT_FALSE(f.flippersWork());
  f.nudge()->FullReset();
  EXPECT_EQ(f.take(), (Strings{"controller.tilt=0", "scoreBoard.Enabled=1", "lamps.priority=1",
                               "tiltProbe.TiltEnable", "nudge.reseted"}));
  EXPECT_TRUE(f.flippersWork());

  // The counter's own reset.
  f.nudgeFrame(0.9f);
  f.call("resetTiltCounter");
  EXPECT_EQ(*f.nudge()->GetTilt(), 0);
  EXPECT_FALSE(f.nudge()->GetTiltTimer()->IsRunning());
}

TEST(Nudge, ATiltedGameIsLoadedTiltedAndBothEnginesGoOnAlike) {
  NudgeTable a;
  tilt(a);
  a.run(1.0f);
  const std::string state = a.t.saveEngine();

  NudgeTable b;
  EXPECT_TRUE(b.flippersWork());
  b.t.lampPriority = 1;
  b.take();
  ASSERT_TRUE(b.t.loadEngine(state));
  // The tiltables are disabled in PostLoad, the lamps overridden after it.
  EXPECT_EQ(b.take(), (Strings{"controller.tilt=1", "tiltProbe.TiltDisable", "lamps.dirty", "lamps.priority=10000"}));
  EXPECT_TRUE(b.t.controllerTilt);
  EXPECT_EQ(b.t.lampPriority, NudgeManager::kTiltLampPriority);
  EXPECT_EQ(*b.nudge()->GetTilt(), 3);
  EXPECT_FALSE(b.flippersWork());

  // Both go on through a nudge, the drain's reset and more nudges.
  for (NudgeTable* f : {&a, &b}) {
    f->nudgeFrame(0.9f);
    f->run(1.0f);
    f->nudge()->FullReset();
    f->nudgeFrame(0.95f);
    f->run(3.0f);
    f->nudgeFrame(0.95f);
    f->run(0.5f);
  }
  EXPECT_EQ(a.take(), b.take());
  EXPECT_EQ(a.t.saveEngine(), b.t.saveEngine());
  EXPECT_EQ(*b.nudge()->GetTilt(), 2);
}

TEST(Nudge, AWarnedGameKeepsDecayingAfterALoad) {
  NudgeTable a;
  a.nudgeFrame(0.9f);
  a.nudgeFrame(0.9f);
  a.run(4.0f);  // 3 s of the interval left
  ASSERT_EQ(*a.nudge()->GetTilt(), 2);
  const std::string state = a.t.saveEngine();

  NudgeTable b;
  ASSERT_TRUE(b.t.loadEngine(state));
  EXPECT_FALSE(b.t.controllerTilt);
  EXPECT_FLOAT_EQ(b.nudge()->GetTiltTimer()->Remaining(), a.nudge()->GetTiltTimer()->Remaining());
  b.run(2.9f);
  EXPECT_EQ(*b.nudge()->GetTilt(), 2);
  b.run(0.2f);
  EXPECT_EQ(*b.nudge()->GetTilt(), 1);
  b.run(6.8f);
  EXPECT_EQ(*b.nudge()->GetTilt(), 1);
  b.run(0.2f);
  EXPECT_EQ(*b.nudge()->GetTilt(), 0);
}

TEST(Nudge, NudgesTiltDecayAndResetsAllocateNothing) {
  NudgeTable f(std::string(), false);
  // Every path once, then counted: the queues keep the room they grew.
  auto play = [&f]() {
    f.call("TemporaryDisable");
    f.run(1.1f);
    f.nudgeFrame(0.5f);
    f.nudgeFrame(0.9f);
    f.run(7.1f);                                      // one step down
    for (int i = 0; i < 4; ++i) f.nudgeFrame(0.9f);  // warns, tilts, warns tilted
    f.run(1.0f);
    f.nudge()->FullReset();
    f.frame();
  };
  play();
  rvtest::AllocationCounter counter;
  play();
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(*f.nudge()->GetTilt(), 0);
  EXPECT_EQ(f.t.shakes.size(), 12u);
}

}  // namespace
