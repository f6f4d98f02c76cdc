// The ranking: a snapshot of the players' scores at its reset, announced
// place by place from the lowest score, cycling through the players.
#include "BallManager/Ranking.h"

#include "HotSeatTable.h"

#include <gtest/gtest.h>

namespace {

using hotseat::Game;
using hotseat::Strings;

// As with the handlers, 12 is the class's index in the list that hotseat::table() builds and must
// follow any change there.
const char* kRanking = "ranking = obj(12, \"ranking\")\n";

// The ranking's signals of n getNext calls.
Strings announce(Game& g, int n) {
  // Drops what was logged before, so the result holds only the signals of these calls.
  g.log();
  for (int i = 0; i < n; ++i) rvtest::TestTable::call(g.t.object<VTTarget>("ranking"), "getNext");
  Strings out;
  for (const std::string& entry : g.log()) {
    if (entry.rfind("ranking.", 0) == 0) out.push_back(entry);
  }
  return out;
}

// A plain vector can be compared with the expected list and printed on failure.
std::vector<s64> values(const Rv::DynamicArray<s64>& a) { return std::vector<s64>(a.begin(), a.end()); }

TEST(Ranking, PlayersAreAnnouncedFromTheLowestScore) {
  struct Case {
    const char* what;
    s64 players;     // 0: no game
    u64 scores[3];   // player 0's on the score board, the others stored
    // Player numbers by place, lowest score first.
    std::vector<s64> order;
    Strings signals;  // of as many getNext as players + 1 (at least 2)
  };
  // The number in playerN_score follows the place, not the player: with scores 100, 100, 50 the
  // first place belongs to player 2, yet it is announced as player1_score(50). The same row shows
  // that a tie need not keep the players' order: the result is 2, 1, 0, while three equal scores
  // stay 0, 1, 2.
  const Case cases[] = {
      {"two", 2, {300, 700}, {0, 1},
       {"ranking.place(0)", "ranking.player1_score(300)", "ranking.place(1)", "ranking.player2_score(700)",
        "ranking.place(0)", "ranking.player1_score(300)"}},
      {"a tie before a lower one", 3, {100, 100, 50}, {2, 1, 0},
       {"ranking.place(0)", "ranking.player1_score(50)", "ranking.place(1)", "ranking.player2_score(100)",
        "ranking.place(2)", "ranking.player3_score(100)", "ranking.place(0)", "ranking.player1_score(50)"}},
      {"all equal", 3, {40, 40, 40}, {0, 1, 2},
       {"ranking.place(0)", "ranking.player1_score(40)", "ranking.place(1)", "ranking.player2_score(40)",
        "ranking.place(2)", "ranking.player3_score(40)", "ranking.place(0)", "ranking.player1_score(40)"}},
      {"one player", 1, {900}, {0},
       {"ranking.place(0)", "ranking.player1_score(900)", "ranking.place(0)", "ranking.player1_score(900)"}},
      {"no game", 0, {}, {}, {"ranking.place(0)", "ranking.place(0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(hotseat::table(kRanking));
    g.t.players = 0;
    if (c.players > 0) g.startGame(c.players);
    // Player 0 is at play, so its score is on the board and not in a slot. The reset has to gather
    // both kinds.
    g.board->SetScore(c.scores[0]);
    for (s32 k = 1; k < 3; ++k) g.bm->SetStoredScore(k, c.scores[k]);
    Ranking* ranking = g.t.object<Ranking>("ranking");
    rvtest::TestTable::call(ranking, "reset");
    EXPECT_EQ(values(*ranking->GetPlayers()), c.order);
    EXPECT_EQ(announce(g, c.players > 0 ? int(c.players) + 1 : 2), c.signals);
    // One call more than there are players wraps round to place 0 and leaves the counter at 1.
    // With one player or no game the counter stays at 0.
    EXPECT_EQ(*ranking->GetPlaceCounter(), c.players > 1 ? 1 : 0);
  }
}

TEST(Ranking, TheSnapshotIsTheResetsAndANewPlaceIsAnnouncedBare) {
  Game g(hotseat::table(kRanking));
  g.t.players = 0;
  g.startGame(2);
  g.board->SetScore(5);
  g.bm->SetStoredScore(1, 9);
  Ranking* ranking = g.t.object<Ranking>("ranking");
  rvtest::TestTable::call(ranking, "reset");
  g.board->SetScore(500);  // not seen before the next reset
  // The number of players is read at each getNext, not taken from the snapshot. The cycle
  // therefore grows to a third place, which has no entry in the snapshot and is announced without
  // a score.
  g.bm->SetPlayers(3);
  EXPECT_EQ(announce(g, 3), (Strings{"ranking.place(0)", "ranking.player1_score(5)", "ranking.place(1)",
                                     "ranking.player2_score(9)", "ranking.place(2)"}));
}

TEST(Ranking, ASavedRankingRestoresAndOneNamingNoScoreSkipsThatEntry) {
  Game g(hotseat::table(kRanking));
  g.t.players = 0;
  g.startGame(2);
  g.board->SetScore(800);
  g.bm->SetStoredScore(1, 200);
  Ranking* ranking = g.t.object<Ranking>("ranking");
  rvtest::TestTable::call(ranking, "reset");
  // One call moves the counter off 0, so the save must also carry the place reached, not just the
  // lists.
  announce(g, 1);
  const std::string saved = g.t.saveEngine();
  const Strings next = announce(g, 2);
  ASSERT_TRUE(g.t.loadEngine(saved));
  EXPECT_EQ(announce(g, 2), next);

  // Player 7 and player 1 of a single score.
  Rv::DynamicArray<s64> players;
  // Each place looks up its player's number in the scores. Numbers 7 and 1 lie beyond the single
  // score and are skipped, while player 0 at the third place finds 33 and is announced through
  // player3_score.
  players.add(7);
  players.add(1);
  players.add(0);
  Rv::DynamicArray<s64> scores;
  scores.add(33);
  ranking->SetPlayers(players);
  ranking->SetScores(scores);
  ranking->SetPlaceCounter(0);
  g.bm->SetPlayers(3);
  EXPECT_EQ(announce(g, 3), (Strings{"ranking.place(0)", "ranking.place(1)", "ranking.place(2)",
                                     "ranking.player3_score(33)"}));
}

TEST(Ranking, WithoutABallManagerOnlyThePlaceIsAnnounced) {
  rvtest::GameTable t;
  // The skeleton has the single class Ranking, at index 0.
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"Ranking"}, "ranking = obj(0, \"ranking\")\n")));
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(t);
  recorder->Watch(t.object<VTTarget>("ranking"));
  t.initialize();
  // With no ball manager there is no number of players to advance through, so the second call
  // repeats place 0.
  for (int i = 0; i < 2; ++i) rvtest::TestTable::call(t.object<VTTarget>("ranking"), "getNext");
  EXPECT_EQ(recorder->Take(), (Strings{"ranking.place(0)", "ranking.place(0)"}));
}

}  // namespace
