// The hot-seat meta game over a played table of the test's own.
#include "Process/HotSeatMetaGame.h"

#include "QOM_GUI/Components/QOMPlayedTableInfo.h"
#include "support/InGameDoubles.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own game and table double. The double stands as played table 0, so a test
// steers the game by writing the double's fields.
class HotSeat : public ::testing::Test {
 protected:
  void SetUp() override { QOMGui::setPlayedTableInfo(0, &table); }
  // Cleared before the fixture's members are destroyed, so no later code reaches a dead table
  // through the global.
  void TearDown() override { QOMGui::setPlayedTableInfo(0, nullptr); }
  // A loaded game of `players` players.
  void load(s32 players) {
    // The player count comes from the length of scores, so it has to be set before
    // OnLoadingFinished.
    table.scores.assign(std::size_t(players), 0);
    game.OnLoadingFinished();
  }

  rvtest::PlayedTableDouble table;
  cHotSeatMetaGame game;
};

TEST_F(HotSeat, MembersMaskAndColoursFollowThePlayerCount) {
  struct Case {
    s32 players;
    u32 mask;
  };
  // One low bit per player: 3 players give binary 111, 0x7. From 32 on the mask stays full, a case
  // of its own because shifting a 32-bit value by 32 or more is undefined.
  const Case cases[] = {{1, 0x1u}, {2, 0x3u}, {3, 0x7u}, {4, 0xFu}, {31, 0x7FFFFFFFu}, {32, 0xFFFFFFFFu},
                        {40, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    load(c.players);
    EXPECT_EQ(game.GetMemberNum(), c.players);
    EXPECT_EQ(game.GetPlayersPresenceMask(), c.mask);
  }
  load(3);
  EXPECT_EQ(game.GetColorOf(2), 2);
  EXPECT_TRUE(game.IsValid());
  EXPECT_FALSE(game.IsMultiplayLike());
  EXPECT_EQ(game.GetElapsedTime(), 0.0f);
  EXPECT_EQ(game.GetTimeLeft(), 1.0f);
  // No names: the in-game texts name a player by number.
  EXPECT_EQ(game.GetNameOf(0).length(), 0);
}

TEST_F(HotSeat, AnswersAreEmptyUntilTheTableHasLoaded) {
  // The table is filled before loading ends, so the zeros below come from the game's loaded state
  // and not from an empty table.
  table.scores = {10, 20};
  table.hostScore = 5;
  EXPECT_FALSE(game.IsLoaded());
  EXPECT_EQ(game.GetMemberNum(), 0);
  EXPECT_EQ(game.GetPlayersPresenceMask(), 0u);
  EXPECT_EQ(game.GetScoreOf(1), 0);
  EXPECT_EQ(game.GetLeaderScore(), 0);
  game.OnLoadingFinished();
  EXPECT_TRUE(game.IsLoaded());
  EXPECT_EQ(game.GetScoreOf(0), 10);
  EXPECT_EQ(game.GetScoreOf(1), 20);
  EXPECT_EQ(game.GetLeaderScore(), 5);
}

TEST_F(HotSeat, PostProcessKeepsTheRunningScoreWithZeroAsOne) {
  load(2);
  // The last pair goes from 12345 back to 1, so the stored score follows the table and is no
  // running maximum.
  const s64 scores[][2] = {{0, 1}, {1, 1}, {12345, 12345}, {0, 1}};
  for (const auto& c : scores) {
    table.hostScore = c[0];
    game.PostProcess(1.0f / 60.0f, true);
    EXPECT_EQ(game.GetStoredLeaderScore(), c[1]) << c[0];
  }
}

TEST_F(HotSeat, OneInterfaceWhoseLocalPlayerIsTheCurrentOne) {
  load(3);
  cPinballMetaGameInterface* me = game.CreateInterface();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(game.CreateInterface(), me);
  EXPECT_TRUE(me->IsValid());
  // Only table.player changes here. The one interface made above has to follow it without being
  // created again.
  for (s32 current = 0; current < 3; ++current) {
    table.player = current;
    for (s32 player = 0; player < 3; ++player) EXPECT_EQ(me->IsMe(player), player == current);
    EXPECT_EQ(me->GetMyColor(), current);
  }
  EXPECT_EQ(me->GetPlayerColor(2), 2);
  me->SetScore(999);  // ignored
  EXPECT_EQ(game.GetScoreOf(0), 0);
}

}  // namespace
