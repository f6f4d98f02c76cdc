// The services the table offers its objects: the nudge, the ball registry,
// the user flags and the local high scores.
#include "TableRig.h"

#include "Runtime/VTTable.h"

#include "Ball/VTBall.h"
#include "Engine/VTUcs2.h"

#include <gtest/gtest.h>


using tabletest::TableRig;

namespace {

TEST(TableServices, ANudgeBelowTheThresholdOnBothAxesDoesNothing) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  const f32 phase = rig.table->GetHost()->shakePhase();
  rig.table->Nudge(5e-7f, -5e-7f);
  EXPECT_EQ(rig.table->GetHost()->shakePhase(), phase);
  EXPECT_EQ(rig.table->GetVTController().LeftMotor(), 0);

  // Above it the left motor runs at full strength (switched off 0.1 s
  // later, see the controller's tests) and the table shakes.
  rig.table->Nudge(0.0f, 1e-6f);
  EXPECT_EQ(rig.table->GetVTController().LeftMotor(), 65535);
  EXPECT_NE(rig.table->GetHost()->shakePhase(), phase);
}

TEST(TableServices, BallsTakeTheFirstFreeSlotOrTheirOwnIndex) {
  {
    TableRig rig;
    ASSERT_FALSE(rig.table->LoadFailed());
    rig.table->GetBalls().removeAll();
    VTBall balls[3];
    for (VTBall& ball : balls) {
      ball.Setindex(-1);
      rig.table->RegisterBall(ball);
    }
    ASSERT_EQ(rig.table->GetBalls().count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(balls[i].GetIndex(), i);
      EXPECT_EQ(rig.table->GetBalls()[i], &balls[i]);
    }
    rig.table->GetBalls().removeAll();
  }
  {
    TableRig rig;
    ASSERT_FALSE(rig.table->LoadFailed());
    rig.table->GetBalls().removeAll();
    VTBall five;
    five.Setindex(5);
    rig.table->RegisterBall(five);
    ASSERT_EQ(rig.table->GetBalls().count(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.table->GetBalls()[i], nullptr) << i;
    EXPECT_EQ(rig.table->GetBalls()[5], &five);
    // A ball of a negative index then fills the first empty slot.
    VTBall first;
    first.Setindex(-1);
    rig.table->RegisterBall(first);
    EXPECT_EQ(first.GetIndex(), 0);
    rig.table->GetBalls().removeAll();
  }
}

TEST(TableServices, UserFlagsFollowTheHotSeatSaveAndTheGodMode) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  const VTStr god = VTStr::Ref("GodMode");
  const VTStr hotseat = VTStr::Ref("HotseatSaveMode");
  EXPECT_FALSE(rig.table->CheckUserFlag(god));
  rig.table->SetGodMode(true);
  EXPECT_TRUE(rig.table->CheckUserFlag(god));
  EXPECT_FALSE(rig.table->CheckUserFlag(hotseat));
  rig.table->SetHotseatSaveMode(true);
  EXPECT_TRUE(rig.table->CheckUserFlag(hotseat));
  EXPECT_FALSE(rig.table->CheckUserFlag(VTStr::Ref("godmode")));
}

TEST(TableServices, LocalHighScoresKeepTheirOwnNames) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  {
    u16 units[3] = {'A', 'B', 'C'};
    rig.table->AddLocalHighScore(VTUcs2::Ref(units, 3), 1000, true);
    units[0] = 'X';  // the entry holds a copy
  }
  ASSERT_EQ(rig.table->LocalHighScores().count(), 1);
  const VTTable::HighScoreEntry& e = rig.table->LocalHighScores()[0];
  ASSERT_EQ(e.name.length(), 3);
  EXPECT_EQ(e.name.data()[0], u16('A'));
  EXPECT_EQ(e.score, 1000);
  EXPECT_TRUE(e.flag);
}

}  // namespace
