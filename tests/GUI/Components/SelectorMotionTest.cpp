// The motion models: the animated selector's flings and moves with the
// leaderboard lists' descriptor (one table), and the smooth scroller's
// capped ease.
#include "GUI/Components/AnimatedSelector.h"
#include "GUI/Components/SmoothScroller.h"
#include "GUI/Components/TouchScroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr f32 kDt = 1.0f / 64.0f;

cAnimatedSelector::sDescriptor leaderboard(bool cyclic) {
  return {0.1f, 50, 0.3f, 20, 8, 50, 4.5f, 0.2f, 10, cyclic};
}

struct SelectorCase {
  const char* name;
  bool cyclic;
  s32 range;
  f32 start;
  f32 velocity;  // a fling; 0 with target > 0 is a move
  s32 target;
  // What the selector shows once it is idle (or after `frames` steps).
  s32 frames;  // 0: until idle
  f32 position;
  s32 current;
};

TEST(AnimatedSelector, FlingsAndMovesSettle) {
  const std::vector<SelectorCase> rows = {
      // Flung down past the first item of a clamped list: it stops on 1.
      {"FlingBelowTheFirst", false, 10, 2.0f, -8.0f, 0, 0, 1.0f, 1},
      {"FlingPastTheLast", false, 10, 8.0f, 30.0f, 0, 0, 10.0f, 10},
      // Slow (at or below the minimum fling speed): ends at once and keeps
      // the fraction; the item is the one below.
      {"SlowFlingKeepsItsFraction", false, 10, 3.4f, 0.15f, 0, 0, 3.4f + 0.15f * kDt, 3},
      {"SlowFlingBackKeepsItsFraction", false, 10, 3.4f, -0.15f, 0, 0, 3.4f - 0.15f * kDt, 3},
      {"MoveArrivesOnTheTarget", false, 10, 1.0f, 0.0f, 7, 0, 7.0f, 7},
      {"MoveBackArrivesOnTheTarget", false, 10, 9.0f, 0.0f, 2, 0, 2.0f, 2},
  };
  for (const SelectorCase& row : rows) {
    SCOPED_TRACE(row.name);
    cAnimatedSelector s;
    s.Init(leaderboard(row.cyclic));
    s.SetRange(row.range);
    if (row.target > 0) {
      s.SetSelection(row.start, 0);
      s.Process(kDt);  // a fling without speed ends at once
      s.SetTarget(row.target);
    } else {
      s.SetSelection(row.start, row.velocity);
    }
    const f32 from = s.GetPosition();
    s32 steps = 0;
    for (; s.GetMode() != cAnimatedSelector::MODE_IDLE && steps < 10000; ++steps) {
      s.Process(kDt);
      // A move never passes its target.
      if (row.target > 0) EXPECT_GE((s.GetPosition() - f32(row.target)) * (from - f32(row.target)), 0.0f);
    }
    EXPECT_LT(steps, 10000);
    EXPECT_FLOAT_EQ(s.GetPosition(), row.position);
    EXPECT_EQ(s.GetCurrent(), row.current);
    EXPECT_EQ(s.GetVelocity(), 0.0f);
  }
}

// A cyclic selector past the last item continues at exactly 1.0; below
// the first at the same fraction below the range.
TEST(AnimatedSelector, CyclicEndsWrap) {
  cAnimatedSelector up;
  up.Init(leaderboard(true));
  up.SetRange(5);
  up.SetSelection(4.8f, 20.0f);
  f32 before = up.GetPosition();
  for (s32 i = 0; i < 64 && up.GetPosition() >= before; ++i) {
    before = up.GetPosition();
    up.Process(kDt);
  }
  EXPECT_GT(before, 5.0f);
  EXPECT_EQ(up.GetPosition(), 1.0f);
  EXPECT_EQ(up.GetCurrent(), 1);

  cAnimatedSelector down;
  down.Init(leaderboard(true));
  down.SetRange(5);
  down.SetSelection(1.2f, -20.0f);
  before = down.GetPosition();
  for (s32 i = 0; i < 64 && down.GetPosition() <= before; ++i) {
    before = down.GetPosition();
    down.Process(kDt);
  }
  const f32 velocity = down.GetVelocity();
  // One step from `before` (friction first), then the range added.
  const f32 unwrapped = before + velocity * kDt;
  EXPECT_LT(unwrapped, 0.5f);
  EXPECT_NEAR(down.GetPosition(), unwrapped + 5.0f, 1e-5f);
  EXPECT_EQ(down.GetCurrent(), 5);
}

TEST(AnimatedSelector, StopAndRange) {
  cAnimatedSelector s;
  s.Init(leaderboard(false));
  s.SetRange(10);
  s.SetSelection(4.3f, 6.0f);
  s.Process(kDt);
  s.Stop(true);  // to the next item in the direction of motion
  EXPECT_EQ(s.GetPosition(), 5.0f);
  EXPECT_EQ(s.GetMode(), cAnimatedSelector::MODE_IDLE);
  s.SetSelection(8.0f, 0);
  s.Process(kDt);
  s.SetRange(6);  // the current item is beyond the new range
  EXPECT_EQ(s.GetCurrent(), 6);
  EXPECT_EQ(s.GetPosition(), 6.0f);
  s.Lock();
  EXPECT_TRUE(s.IsLocked());
}

// Buttons kick the list only while a touch is on it: 30 x the kick.
TEST(AbstractSelector, ButtonsKickUnderATouch) {
  cAbstractSelector s;
  cAbstractSelector::sDescriptor d;
  d.m_Selector = leaderboard(false);
  s.Init(d);
  s.SetRange(10);
  EXPECT_TRUE(s.IsButtonScrollAllowed());
  s.ScrollToNext();
  EXPECT_EQ(s.GetState(), cAbstractSelector::STATE_IDLE);
  EXPECT_FALSE(s.IsProcessing());
  s.OnTouchEnter(1);
  s.ScrollToNext();
  EXPECT_EQ(s.GetState(), cAbstractSelector::STATE_ANIMATING);
  EXPECT_FLOAT_EQ(s.GetSelector().GetVelocity(), 9.0f);
  EXPECT_FALSE(s.IsButtonScrollAllowed());
  for (int i = 0; i < 200 && s.GetState() != cAbstractSelector::STATE_IDLE; ++i) s.Process(kDt);
  EXPECT_EQ(s.GetState(), cAbstractSelector::STATE_IDLE);
  EXPECT_GT(s.GetSelection(), 1);
  const s32 reached = s.GetSelection();
  s.ScrollToPrev();
  EXPECT_TRUE(s.IsProcessing());
  EXPECT_FLOAT_EQ(s.GetSelector().GetVelocity(), -9.0f);
  s.ForceStop();
  EXPECT_FALSE(s.IsProcessing());
  EXPECT_EQ(s.GetSelection(), reached);
  s.OnTouchLeave(1);
  s.ScrollToNext();
  EXPECT_EQ(s.GetState(), cAbstractSelector::STATE_IDLE);
}

// Started at rest, the scroller reaches targets without overshoot and
// without exceeding its speed cap, at several frame times, and ends on the
// target at rest.
TEST(SmoothScroller, ReachesTheTargetWithinTheCap) {
  struct Row {
    f32 target;
    f32 dt;
  };
  for (const Row row : {Row{10, kDt}, Row{10, 1.0f / 30}, Row{10, 1.0f / 144}, Row{-10, 1.0f / 30},
                        Row{-10, kDt}, Row{0.5f, kDt}}) {
    SCOPED_TRACE(::testing::Message() << "target " << row.target << " dt " << row.dt);
    cSmoothScroller s;
    EXPECT_EQ(s.m_MaxSpeed, 1.0f);
    EXPECT_EQ(s.m_Acceleration, 5.0f);
    EXPECT_EQ(s.m_Deceleration, 5.0f);
    s.m_Target = row.target;
    s32 steps = 0;
    f32 fastest = 0;
    for (; !(s.m_Position == s.m_Target && s.m_Velocity == 0) && steps < 100000; ++steps) {
      s.Update(row.dt);
      fastest = std::max(fastest, std::fabs(s.m_Velocity));
      ASSERT_LE(s.m_Position * (row.target > 0 ? 1 : -1), std::fabs(row.target)) << "overshoot at step " << steps;
    }
    EXPECT_LT(steps, 100000);
    EXPECT_LE(fastest, 1.0f);
    EXPECT_EQ(s.m_Position, row.target);
    EXPECT_EQ(s.m_Velocity, 0.0f);
  }
}

// Pushed off its target from rest (a dial's button step starts so), it
// moves off, brakes and comes back to rest on the target.
TEST(SmoothScroller, PushedOffItsTargetComesBackToIt) {
  for (const f32 push : {1.0f, -1.0f}) {
    SCOPED_TRACE(push);
    cSmoothScroller s;
    s.m_Position = s.m_Target = 2.0f;
    s.m_Velocity = push;
    s.Update(kDt);
    EXPECT_GT((s.m_Position - 2.0f) * push, 0.0f) << "it moved off in the push's direction";
    s32 steps = 0;
    for (; !(s.m_Position == s.m_Target && s.m_Velocity == 0) && steps < 10000; ++steps) s.Update(kDt);
    EXPECT_LT(steps, 10000);
    EXPECT_EQ(s.m_Position, 2.0f);
  }
}

}  // namespace
