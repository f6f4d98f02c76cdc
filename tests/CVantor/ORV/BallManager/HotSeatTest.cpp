// Hot-seat games: each player's table kept in a per-player state slot and
// exchanged at every turn change, "BallsLeft" counting rounds, the
// hot-seat handlers told when the next player's table is back.
#include "HotSeatTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using hotseat::Game;
using hotseat::Strings;

// The first argument of obj is an index into the skeleton's class list, so 8 must keep matching
// the list that hotseat::table() builds. These lines are appended to the usual table's own.
const char* kHandlers = "handler = obj(8, \"handler\")\nhandler2 = obj(8, \"handler2\")\n";

// The players selected and the game's end, in order.
Strings turns(const Strings& log) {
  // Selections carry the player as an argument, so they are matched by prefix (rfind at position
  // 0); the game over has no argument and is compared whole. The order of the log is kept.
  Strings out;
  for (const std::string& entry : log) {
    if (entry.rfind("bm.playerSelected", 0) == 0 || entry == "bm.prepareGameOver") out.push_back(entry);
  }
  return out;
}

// BallsLeft falls only when the turn comes back to player 0, and once more at the game over. With
// 2 players and 3 balls it reads 3 after player 0's first ball, 2 after player 1's, and so on down
// to 0.
TEST(HotSeat, PlayersTakeTurnsAndTheLastPlayerEndsTheLastRound) {
  struct Case {
    s64 players;
    s64 balls;
    bool handlers;
    Strings turns;
    std::vector<s32> ballsLeft;  // after each turn change
  };
  const Strings two = {"bm.playerSelected(0)", "bm.playerSelected(1)", "bm.playerSelected(0)",
                       "bm.playerSelected(1)", "bm.playerSelected(0)", "bm.playerSelected(1)",
                       "bm.prepareGameOver"};
  const Case cases[] = {
      {2, 3, false, two, {3, 2, 2, 1, 1, 0}},
      {2, 3, true, two, {3, 2, 2, 1, 1, 0}},  // the handlers change nothing of the game
      {3, 2, false,
       {"bm.playerSelected(0)", "bm.playerSelected(1)", "bm.playerSelected(2)", "bm.playerSelected(0)",
        "bm.playerSelected(1)", "bm.playerSelected(2)", "bm.prepareGameOver"},
       {2, 2, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.players << " players, " << c.balls << " balls, handlers " << c.handlers);
    Game g(hotseat::table(c.handlers ? kHandlers : ""));
    g.t.players = 0;
    g.bm->SetnoBalls(c.balls);
    g.startGame(c.players);
    std::vector<s32> ballsLeft;
    // Each turn adds a different amount to whatever score the board then shows, so a player handed
    // another's table ends with a wrong sum. With 2 players, player 0 gets 100 + 300 + 500 = 900
    // and player 1 gets 200 + 400 + 600 = 1200.
    for (size_t turn = 0; turn < c.ballsLeft.size(); ++turn) {
      g.board->SetScore(g.board->GetScore() + 100 * (turn + 1));
      g.loseBall();
      g.frame();
      ballsLeft.push_back(*g.bm->GetBallsLeft());
    }
    EXPECT_EQ(turns(g.log()), c.turns);
    EXPECT_EQ(ballsLeft, c.ballsLeft);
    // The game over selects nobody, so the last player stays current.
    EXPECT_EQ(*g.bm->GetPlayer(), c.players - 1);
    // The game over reports every player's own score.
    g.call("gameOverPrepared");
    ASSERT_EQ(g.t.hotseatGameEnds.size(), 1u);
    const auto& end = g.t.hotseatGameEnds[0];
    EXPECT_EQ(end.players, c.players);
    for (s32 k = 0; k < 4; ++k) {
      u64 expected = 0;
      // Player k owns the turns k, k + players, k + 2 * players and so on. Entries past the number
      // of players expect a score of 0.
      for (size_t turn = size_t(k); k < c.players && turn < c.ballsLeft.size(); turn += size_t(c.players)) {
        expected += 100 * (turn + 1);
      }
      EXPECT_EQ(end.scores[k], expected) << "player " << k;
    }
  }
}

TEST(HotSeat, EveryHandlerHearsOnceThatTheNextPlayersTableIsBack) {
  Game g(hotseat::table(kHandlers));
  g.t.players = 0;
  g.startGame(2);
  g.log();
  g.board->SetScore(900);
  g.loseBall();
  g.log();
  g.frame();
  const Strings log = g.log();
  // Gives the position of an entry's first occurrence, or the log's size when it is absent; the
  // counts of 1 are what show that both handlers are in the log before their order is compared.
  const auto at = [&](const std::string& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
  EXPECT_EQ(std::count(log.begin(), log.end(), "handler.loaded"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "handler2.loaded"), 1);
  EXPECT_LT(at("handler.loaded"), at("handler2.loaded"));
  EXPECT_LT(at("handler2.loaded"), at("bm.playerSelected(1)"));
  // The next player's table is in place by then: its score is its own.
  EXPECT_EQ(g.board->GetScore(), 0u);
  // Player 0's score is now read from its slot, since the board already belongs to player 1.
  EXPECT_EQ(g.bm->GetPlayerScore(0), 900u);
}

TEST(HotSeat, AnEarnedExtraBallKeepsThePlayerAndTheTable) {
  Game g(hotseat::table(kHandlers));
  g.t.players = 0;
  g.startGame(2);
  g.log();
  // With an extra ball reached, the end of the ball leads to bm.shootAgain instead of a turn
  // change: no slot is loaded, so no handler hears anything and the board keeps its 300.
  g.bm->SetReached(1);
  g.board->SetScore(300);
  g.loseBall();
  g.frame();
  const Strings log = g.log();
  EXPECT_NE(std::find(log.begin(), log.end(), "bm.shootAgain"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "handler.loaded"), log.end());
  EXPECT_EQ(turns(log), Strings{});
  EXPECT_EQ(*g.bm->GetPlayer(), 0);
  EXPECT_EQ(g.board->GetScore(), 300u);
}

TEST(HotSeat, APerPlayerLoadBringsBackThePlayersOwnStateOnly) {
  // A second complete setup is needed so that the setup in force can be changed and its return
  // seen.
  Game g(hotseat::table("setup2 = obj(7, \"setup2\")\nsetup2.pointsMsg = points\n"
                        "setup2.playersMsg = players\nsetup2.ballsLeftMsg = balls\n"));
  g.t.players = 0;
  g.startGame(2);
  g.bm->SetLimit(1);
  g.bm->SetReached(2);
  g.bm->SetExtraPerBall(5);
  g.bm->SetBalloutAt(1);
  g.board->SetScore(4200);
  // A game of two uses the players 0 and 1, so slot 3 holds only what this test stores in it.
  ASSERT_TRUE(g.bm->StoreState(3, true));
  EXPECT_EQ(g.bm->GetStoredScore(3), 4200u);
  // Everything changes ...
  g.bm->SetLimit(0);
  g.bm->SetReached(0);
  g.bm->SetExtraPerBall(2);
  g.bm->SetBalloutAt(0);
  g.bm->SetScoreDisplaySetup(g.t.object<ScoreDisplaySetup>("setup2"));
  g.board->SetScore(7);
  g.bm->SetPlayers(3);
  g.bm->SetPlayer(2);
  g.bm->SetBallsLeft(1);
  g.bm->SetRun(false);
  // ... and the player's own part comes back.
  g.bm->RestoreState(3, true);
  EXPECT_EQ(*g.bm->GetLimit(), 1);
  EXPECT_EQ(*g.bm->GetReached(), 2);
  EXPECT_EQ(*g.bm->GetExtraPerBall(), 5);
  EXPECT_EQ(*g.bm->GetBalloutAt(), 1);
  EXPECT_EQ(*g.bm->GetScoreDisplaySetup(), g.t.object<ScoreDisplaySetup>("setup"));
  EXPECT_EQ(g.board->GetScore(), 4200u);
  // The values of the game as a whole (players, current player, balls left, run) keep what was set
  // after the store. Were they restored too, a turn change would undo its own progress.
  EXPECT_EQ(*g.bm->GetPlayers(), 3);
  EXPECT_EQ(*g.bm->GetPlayer(), 2);
  EXPECT_EQ(*g.bm->GetBallsLeft(), 1);
  EXPECT_FALSE(*g.bm->GetRun());
}

TEST(HotSeat, TheSaveFlagIsOnOnlyWhileASlotIsStoredOrRestored) {
  Game g;
  g.t.players = 0;
  g.t.logHotseat = true;
  g.startGame(2);
  g.loseBall();
  g.log();
  g.frame();
  Strings flags;
  for (const std::string& entry : g.log()) {
    if (entry.rfind("hotseat=", 0) == 0) flags.push_back(entry);
  }
  // One turn change makes two pairs: the first around storing the leaving player's slot, the
  // second around restoring the next one's. The flag has to drop between them as well as at the
  // end.
  EXPECT_EQ(flags, (Strings{"hotseat=1", "hotseat=0", "hotseat=1", "hotseat=0"}));
  EXPECT_FALSE(g.t.hotseat);
}

TEST(HotSeat, AnEmptySlotRestoresAsATableReset) {
  Game g;
  g.t.players = 0;
  g.startGame(2);
  g.log();
  // Nothing was ever stored in slot 3, so the restore falls back to ResetTable, and the running
  // game's count of balls left does not survive it.
  g.bm->RestoreState(3, true);
  const Strings log = g.log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "ResetTable");
  EXPECT_EQ(*g.bm->GetBallsLeft(), 0);
}

}  // namespace
