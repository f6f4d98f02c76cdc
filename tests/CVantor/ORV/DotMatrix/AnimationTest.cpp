// Dot-matrix animations: the playing length, the loop each start puts on
// the movie, and the frame rates.
#include "DotMatrix/DotmatrixAnimation.h"

#include "support/DotMatrixDoubles.h"

#include "Dotmatrix/DotMatrixMovie.h"

#include <gtest/gtest.h>

#include <string>

using rvtest::DisplayTable;

namespace {

struct LengthCase {
  const char* name;
  std::string settings;
  f32 length;
  // The movie's loop after ReInit.
  s32 loopStart, loopEnd, loopCount;
};

TEST(DotmatrixAnimation, LengthAndLoopOnThirtyFrames) {
  // Lengths are in seconds, so 30 frames at 15 fps last 2. more_length becomes a loop on the last
  // frame, 0.5 * 15 = 7.5 cut to 7; a negative one gives -7 and adds nothing to the length. The
  // loop of 10 to 19 played twice makes (30 - 10) + 2 * 10 = 40 frames. An endless length is given
  // as 1.0e8.
  const LengthCase cases[] = {
      {"plain at 15 fps", "", 2.0f, 0, 0, 0},
      {"the last frame stays half a second", "A.more_length = 0.5\n", 2.5f, 29, 29, 7},
      {"a negative more_length holds the last frame for ever", "A.more_length = -0.5\n", 2.0f, 29, 29, -7},
      {"a loop of 10..19 twice", "A.loop_start = 10\nA.loop_stop = 19\nA.loop_count = 2\n", 40.0f / 15.0f, 10, 19,
       2},
      {"an endless loop", "A.loop_start = 10\nA.loop_stop = 19\nA.loop_count = -1\n", 1.0e8f, 10, 19, -1},
      {"a loop start alone is endless in length, plays once", "A.loop_start = 5\n", 1.0e8f, 5, 0, 0},
      {"negative bounds land on the last frame", "A.loop_start = -3\nA.loop_stop = -1\nA.loop_count = 1\n",
       // s and e count as n: (30 - 30) + 1 * 1 frames
       1.0f / 15.0f, 29, 29, 1},
      {"a frame rate of 0 plays at 15", "A.fps = 0\n", 2.0f, 0, 0, 0},
      {"a negative frame rate plays at 15", "A.fps = -30\nA.more_length = 1\n", 3.0f, 29, 29, 15},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayTable table;
    // LockedFrame starts at 4, so the -1 checked below must come from ReInit.
    ASSERT_TRUE(table.build({"DotmatrixAnimation"}, "A = obj(0, \"A\")\nA.LockedFrame = 4\n" + c.settings));
    DotmatrixAnimation& a = *table.as<DotmatrixAnimation>("A");
    table.fillMovie(a, 30);
    // The length is ready once the movie is filled, before ReInit; the loop is checked only after
    // it.
    EXPECT_FLOAT_EQ(a.length, c.length);
    a.ReInit();
    EXPECT_EQ(*a.GetLockedFrame(), -1);
    EXPECT_EQ(a.movie->m_loopStart, c.loopStart);
    EXPECT_EQ(a.movie->m_loopEnd, c.loopEnd);
    EXPECT_EQ(a.movie->m_loopCount, c.loopCount);
    EXPECT_GT(a.movie->m_fps, 0.0f);
    *a.GetLockedFrame() = 12;
    // A second start must clear the lock again, not just the first.
    a.ReInit();
    EXPECT_EQ(*a.GetLockedFrame(), -1);
  }
}

TEST(DotmatrixAnimation, PlatformRatesOfZeroOrLessKeepTheSkeletonRate) {
  struct Case {
    s32 platform;
    const char* settings;
    f32 fps;
    s32 soundFrame;
  };
  // Platform 3 takes android_fps, 6 ctr_fps and 4 apple_fps; platform 5 takes none, even with all
  // three set. The sound frame moves with the rate to keep its moment: frame 10 at 15 fps becomes
  // 10 * 15 / 30 = 5 at 30 fps.
  const Case cases[] = {
      {3, "A.android_fps = 30\n", 30.0f, 5},
      {6, "A.ctr_fps = 30\n", 30.0f, 5},
      {4, "A.apple_fps = 0\n", 15.0f, 10},
      {4, "A.apple_fps = -5\nA.fps = 0\n", 15.0f, 10},
      {5, "A.apple_fps = 30\nA.android_fps = 30\nA.ctr_fps = 30\n", 15.0f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    DisplayTable table;
    // Must be set before build(), after which the rate is already chosen.
    table.platform = c.platform;
    ASSERT_TRUE(table.build({"DotmatrixAnimation"}, std::string("A = obj(0, \"A\")\nA.sound_delay_idx = 10\n") +
                                                        c.settings));
    DotmatrixAnimation& a = *table.as<DotmatrixAnimation>("A");
    EXPECT_EQ(*a.Getfps(), c.fps);
    // The skeleton's rate is kept apart from the platform's, and is 15 here even where fps was set
    // to 0.
    EXPECT_EQ(a.configuredFps, 15.0f);
    EXPECT_EQ(a.movie->m_fps, c.fps);
    EXPECT_EQ(a.SoundFrame(), c.soundFrame);
  }
}

TEST(DotmatrixAnimation, InterfacesAreListedOnceAndLeaveInOrder) {
  DisplayTable table;
  ASSERT_TRUE(table.build({"DotmatrixAnimation", "DisplayProbe"},
                          "A = obj(0, \"A\")\nP = obj(1, \"P\")\nQ = obj(1, \"Q\")\nR = obj(1, \"R\")\n"));
  DotmatrixAnimation& a = *table.as<DotmatrixAnimation>("A");
  auto* p = table.as<DMInterfaceBase>("P");
  auto* q = table.as<DMInterfaceBase>("Q");
  auto* r = table.as<DMInterfaceBase>("R");
  a.AddDMI(p);
  a.AddDMI(q);
  // p is already listed, so this adds nothing and p keeps its first place.
  a.AddDMI(p);
  a.AddDMI(r);
  ASSERT_EQ(a.GetInterfaces().count(), 3);
  a.RemoveDMI(q);
  a.RemoveDMI(q);  // not listed: nothing happens
  ASSERT_EQ(a.GetInterfaces().count(), 2);
  EXPECT_EQ(a.GetInterfaces()[0], p);
  EXPECT_EQ(a.GetInterfaces()[1], r);
}

}  // namespace
