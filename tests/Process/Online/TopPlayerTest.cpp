// The top player among the friends on the total-score board: the answer
// of each kind of rows, the resets of sign-in and the net, and the refresh
// asked for once the rows are old (on the online clock).
#include "LeaderboardTestSupport.h"

#include "Process/PinballKingInfoHolder.h"

#include <tuple>

namespace leaderboardtest {
namespace {

using King = PinballKingInfoHolder;

class TopPlayerTest : public LeaderboardFixture {
 protected:
  // The king goes first because it holds a node of the friends board; the fixture's own teardown
  // comes after it.
  void TearDown() override {
    King::Destroy();
    LeaderboardFixture::TearDown();
  }
  // Signed in, both holders working, the board's first answer in.
  void start() {
    friends = FriendsLBInfoHolder::Get();
    king = King::Get();
    signIn();
    // Waits for the rows and for the request to be gone, so that no late answer can replace the
    // rows a test stores through answer().
    ASSERT_TRUE(stepUntil([&] { return king->m_Node && king->m_Node->m_Data && !friends->m_Request; }, 200));
    steps(2);
  }
  // New rows for the board, as an answer brings them: (id, rank, score).
  void answer(const std::vector<std::tuple<long long, int, long long>>& r) {
    // Sized by the number of rows, so an empty list makes a cache of size 0, which the "no rows"
    // case relies on.
    RCOReference<ScoreboardCache> cache(ScoreboardCache::Create(int(r.size()), int(r.size())));
    for (std::size_t i = 0; i < r.size(); ++i) {
      const std::string name = "F" + std::to_string(std::get<0>(r[i]));
      cache->SetEntry(unsigned(i), std::get<0>(r[i]), std::get<1>(r[i]), name.c_str(), std::get<2>(r[i]));
    }
    // The clock moves first, so these rows are stored at a later time than the ones before them;
    // the step() afterwards lets the king look at them.
    nettest::fakeNow() += 1.0;
    friends->StoreAnswer(King::kBoard, cache);
    step();
  }

  FriendsLBInfoHolder* friends = nullptr;
  King* king = nullptr;
};

TEST_F(TopPlayerTest, TheAnswerOfEachKindOfRows) {
  start();
  EXPECT_EQ(king->m_KingState, King::KS_Nobody) << "the board's file is empty";
  struct Case {
    const char* name;
    std::vector<std::tuple<long long, int, long long>> rows;
    int state;
    long long king;
    long long score;
  };
  // The signed-in player is 4321. In the first case he stands first in the list but has rank 2, so
  // the king must be friend 8 with 900 and not simply the first entry. A king of -1 means that no
  // id is expected, and name and score are then not compared.
  const Case cases[] = {
      {"a friend leads", {{4321, 2, 500}, {8, 1, 900}}, King::KS_Friend, 8, 900},
      {"the player leads", {{4321, 1, 900}, {8, 2, 500}}, King::KS_Player, 4321, 900},
      {"only the player", {{4321, 1, 900}}, King::KS_Alone, -1, 0},
      {"no rows", {}, King::KS_Nobody, -1, 0},
      {"a leader without a score", {{8, 1, 0}, {4321, 2, 0}}, King::KS_Nobody, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int version = king->m_Version;
    // The same king serves all cases, so the id is cleared by hand: a -1 afterwards shows that
    // these rows set no id, not that they cleared an old one.
    king->m_KingID = -1;
    answer(c.rows);
    EXPECT_EQ(king->m_KingState, c.state);
    // The version has to grow even when the state stays the same, as between the last two cases,
    // which both end in KS_Nobody.
    EXPECT_GT(king->m_Version, version);
    EXPECT_EQ(king->m_KingID, c.king);
    if (c.king != -1) {
      EXPECT_EQ(king->m_KingScore, c.score);
      const std::string name = "F" + std::to_string(c.king);
      EXPECT_TRUE(king->m_KingName.view() == Rv::PureUcs2(Rv::Ucs2(name.c_str()))) << name;
    }
  }
}

TEST_F(TopPlayerTest, SignInStartsOverAndANetEventKeepsTheAnswer) {
  start();
  answer({{4321, 2, 500}, {8, 1, 900}});
  ASSERT_EQ(king->m_KingState, King::KS_Friend);
  int version = king->m_Version;
  king->OnNetEvent(Net::NE_SignedInChanged);
  EXPECT_EQ(king->m_KingState, King::KS_Loading);
  EXPECT_EQ(king->m_KingID, 8) << "kept until new rows";
  EXPECT_GT(king->m_Version, version);
  // One step is enough to get the answer back, since the node still has its rows.
  step();
  EXPECT_EQ(king->m_KingState, King::KS_Friend);

  version = king->m_Version;
  king->OnUserEvent(Net::UE_SignedIn);  // the same player again
  EXPECT_EQ(king->m_KingState, King::KS_Loading);
  EXPECT_EQ(king->m_KingID, -1) << "reset";
  EXPECT_EQ(king->m_UserID, 4321);
  EXPECT_GT(king->m_Version, version);
  step();
  EXPECT_EQ(king->m_KingState, King::KS_Friend);

  service().signOut();
  // Signing out, unlike the two events above, also makes the king let go of its node, so there is
  // nothing left to read an answer from.
  steps(3);
  EXPECT_EQ(king->m_KingState, King::KS_None);
  EXPECT_FALSE(king->m_Node);
}

TEST_F(TopPlayerTest, OldRowsAreRefreshed) {
  start();
  answer({{4321, 2, 500}, {8, 1, 900}});
  const float rows = king->m_Node->m_Time;
  // The clock is set relative to the rows' own time: an age of 200 s is under the limit of 300
  // passed below, 301 s is just over it.
  nettest::fakeNow() = rows + 200.0;
  king->UpdateIfNeed(300);
  EXPECT_EQ(king->m_UpdateState, King::US_Watching) << "200 s: nothing";
  EXPECT_FALSE(friends->IsUnderUpdate(King::kBoard));
  nettest::fakeNow() = rows + 301.0;
  king->UpdateIfNeed(300);
  EXPECT_EQ(king->m_UpdateState, King::US_RefreshAsked);
  EXPECT_TRUE(friends->IsUnderUpdate(King::kBoard)) << "a refresh is queued";
  const int version = king->m_Version;
  // Friend 9 with 2000 is not in the stored rows, where 8 leads with 900, so finding 9 as king
  // proves that the refresh brought the answer.
  board(978836, {{4321, 100}, {9, 2000}});
  ASSERT_TRUE(stepUntil([&] { return king->m_Version > version; }, 200));
  EXPECT_EQ(king->m_UpdateState, King::US_Watching);
  EXPECT_EQ(king->m_KingID, 9);
  EXPECT_EQ(king->m_KingScore, 2000);
}

}  // namespace
}  // namespace leaderboardtest
