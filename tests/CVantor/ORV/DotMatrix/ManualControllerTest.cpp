// The manual animation controller: the current-frame rule, starting,
// stopping and holding an animation by hand.
#include "DotMatrix/DotmatrixAnimationManualController.h"

#include "support/DotMatrixDoubles.h"
#include "support/SignalRecorder.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

using Log = std::vector<std::string>;

// Pairs a controller C with an animation A of ten frames. The tests call the controller's handlers
// directly, then read the movie, the locked frame or the recorded signals. The accessors
// dereference their lookups, so a test must assert ok before using them.
struct Rig {
  Rig() {
    // The first argument of obj picks the class from the list, so A is the animation and C the
    // controller. C.anim refers to A, which therefore comes first.
    ok = table.build({"DotmatrixAnimation", "DotmatrixAnimationManualController"},
                     "A = obj(0, \"A\")\nC = obj(1, \"C\")\nC.anim = A\n");
    recorder = rvtest::SignalRecorder::Add(table);
    if (!ok) return;
    table.fillMovie(anim(), 10);
    recorder->Watch(&c(), "C");
  }
  DotmatrixAnimation& anim() { return *table.as<DotmatrixAnimation>("A"); }
  DotMatrixMovie& movie() { return *anim().movie; }
  DotmatrixAnimationManualController& c() { return *table.as<DotmatrixAnimationManualController>("C"); }

  DisplayTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

TEST(DotmatrixAnimationManualController, TheCurrentFrameIsTheRoundedDownPositionWithinTheMovie) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  ASSERT_EQ(rig.c().Getanim()[0], &rig.anim());
  // Positions outside the ten frames end at the nearest one: 10.2 gives 9 and -3 gives 0. 1.0e30
  // is beyond the range of s64, so the position has to be limited before it is converted.
  for (const auto& [position, frame] : std::vector<std::pair<f32, s64>>{
           {7.9f, 7}, {10.2f, 9}, {0.5f, 0}, {-3.0f, 0}, {1.0f, 1}, {1.0e30f, 9}}) {
    SCOPED_TRACE(position);
    rig.movie().m_position = position;
    rig.c().OngetCurrFrameIdx();
    // Take empties the log, so each pass sees just its own signal.
    EXPECT_EQ(rig.recorder->Take(), (Log{"C.curFrameIdx(" + std::to_string(frame) + ")"}));
  }
  rig.c().OngetNumFrames();
  EXPECT_EQ(rig.recorder->Take(), (Log{"C.numFrames(10)"}));
}

TEST(DotmatrixAnimationManualController, PlayAtStopAndPlay) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  ASSERT_FALSE(rig.movie().isPlaying());
  // A lock is set first so that its release by OnplayAt shows: 6 must survive Onplay and become -1
  // afterwards.
  rig.anim().SetLockedFrame(6);

  // play is registered and changes nothing.
  rig.c().Onplay();
  EXPECT_FALSE(rig.movie().isPlaying());
  EXPECT_EQ(*rig.anim().GetLockedFrame(), 6);

  rig.c().OnplayAt(3);
  EXPECT_TRUE(rig.movie().isPlaying());
  EXPECT_EQ(rig.movie().m_position, 3.0f);
  EXPECT_EQ(*rig.anim().GetLockedFrame(), -1);
  rig.c().OnisRolls();
  EXPECT_EQ(rig.recorder->Take(), (Log{"C.rolls(true)"}));

  // Reset rewinds and keeps it playing.
  rig.c().OnReset();
  EXPECT_TRUE(rig.movie().isPlaying());
  EXPECT_EQ(rig.movie().m_position, 0.0f);

  rig.c().Onstop();
  rig.c().OnisRolls();
  EXPECT_EQ(rig.recorder->Take(), (Log{"C.rolls(false)"}));
  rig.c().Onstop();  // a stopped movie is left alone
  EXPECT_FALSE(rig.movie().isPlaying());
  // Reset alone must not start a stopped movie.
  rig.c().OnReset();
  EXPECT_FALSE(rig.movie().isPlaying());
}

TEST(DotmatrixAnimationManualController, LocksAndUnlocks) {
  Rig rig;
  ASSERT_TRUE(rig.ok);
  rig.c().OnplayAt(4);
  rig.movie().m_position = 5.5f;
  rig.c().OnlockCurrentFrame();
  EXPECT_EQ(*rig.anim().GetLockedFrame(), 5);
  rig.c().OnunLockCurrentFrame();
  EXPECT_EQ(*rig.anim().GetLockedFrame(), -1);
  // An explicit frame is taken as it is (its low 32 bits).
  rig.c().OnlockFrame(42);
  EXPECT_EQ(*rig.anim().GetLockedFrame(), 42);
  // This is 4294967298. Dropping the upper half leaves 2, where limiting it to the 32-bit range
  // would not.
  rig.c().OnlockFrame((s64{1} << 32) + 2);
  EXPECT_EQ(*rig.anim().GetLockedFrame(), 2);
}

TEST(DotmatrixAnimationManualController, WithoutAnAnimationNothingHappens) {
  DisplayTable table;
  ASSERT_TRUE(table.build({"DotmatrixAnimationManualController"}, "C = obj(0, \"C\")\n"));
  auto& c = *table.as<DotmatrixAnimationManualController>("C");
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(table);
  recorder->Watch(&c, "C");
  c.OnplayAt(3);
  c.OnReset();
  c.Onstop();
  c.OnlockCurrentFrame();
  c.OnisRolls();
  c.OngetNumFrames();
  c.OngetCurrFrameIdx();
  // The four commands send nothing. The three queries still answer, with false or zero, in the
  // order they were called.
  EXPECT_EQ(recorder->Take(), (Log{"C.rolls(false)", "C.numFrames(0)", "C.curFrameIdx(0)"}));
}

}  // namespace
