// The friends leaderboards: nodes asked for and queued, refreshed one
// request at a time on the online clock, held back after a failure; their
// rows merged with the player's pending scores; the profile's bests
// raised from the answers; the player's row on a board of the game's own
// server; sign-out and a player change.
#include "LeaderboardTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>

namespace leaderboardtest {
namespace {

using Holder = FriendsLBInfoHolder;
using Node = RCOReference<FriendsLBInfoHolder::FriendLBNode>;

class FriendsLeaderboardTest : public LeaderboardFixture {
 protected:
  // Polls for up to 10 steps until the holder reaches PS_Work, so that no test asks a holder that
  // has not started. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value; after a timeout the test therefore still runs on.
  Holder& holder() {
    Holder* h = Holder::Get();
    EXPECT_TRUE(stepUntil([&] { return h->GetState() == PlatformLib::PS_Work; }, 10));
    return *h;
  }
  // Copies the waiting ids in queue order, so a comparison covers the whole queue and a later
  // change to m_UpdateList does not reach the copy.
  static std::vector<int> queue(const Holder& h) {
    return std::vector<int>(h.m_UpdateList.items(), h.m_UpdateList.items() + h.m_UpdateList.count());
  }
  // Rows of a cache: (id, rank, score).
  static RCOReference<ScoreboardCache> rows(const std::vector<std::tuple<long long, int, long long>>& r) {
    RCOReference<ScoreboardCache> cache(ScoreboardCache::Create(int(r.size()), int(r.size())));
    for (std::size_t i = 0; i < r.size(); ++i) {
      // The name is made from the id, so id 7 becomes "F7"; a merged row with any other name did
      // not get it from this cache.
      const std::string name = "F" + std::to_string(std::get<0>(r[i]));
      cache->SetEntry(unsigned(i), std::get<0>(r[i]), std::get<1>(r[i]), name.c_str(), std::get<2>(r[i]));
    }
    return cache;
  }
};

TEST_F(FriendsLeaderboardTest, AskingQueuesMovesAndWaits) {
  Holder& h = holder();
  signIn();
  steps(2);
  ASSERT_EQ(h.m_ActiveState, Holder::AS_Working);
  // The queue has to be empty here, or the exact comparisons below would also count boards that a
  // restore had queued.
  ASSERT_TRUE(queue(h).empty()) << "no catalogue, nothing to restore";

  Node a = h.GetLBData(100, 300);
  Node b = h.GetLBData(200, 300);
  EXPECT_EQ(queue(h), (std::vector<int>{100, 200}));
  Node again = h.GetLBData(100, 300);
  EXPECT_EQ(again.Get(), a.Get()) << "one node a board";
  EXPECT_EQ(queue(h), (std::vector<int>{200, 100})) << "moved to the end, nothing else queued";
  // A node is still made for board 300 although nothing is queued for it, which is why the node
  // count at the end is 3.
  Node never = h.GetLBData(300, -1);
  EXPECT_EQ(queue(h), (std::vector<int>{200, 100})) << "a negative age never asks";

  // The queue is taken from its end: {200, 100} starts board 100 and leaves {200}.
  step();
  ASSERT_TRUE(h.m_Request);
  EXPECT_EQ(h.m_Request->m_BoardID, 100) << "the last one first";
  // Both the board in flight (100) and the one still waiting (200) count as under update; board
  // 300, which was never queued, does not.
  EXPECT_TRUE(h.IsUnderUpdate(100));
  EXPECT_TRUE(h.IsUnderUpdate(200));
  EXPECT_FALSE(h.IsUnderUpdate(300));
  h.GetLBData(100, 300);
  EXPECT_EQ(queue(h), (std::vector<int>{200})) << "a board being fetched is not queued again";

  ASSERT_TRUE(stepUntil([&] { return a->m_Data && b->m_Data; }, 200));
  EXPECT_EQ(h.m_Nodes.count(), 3);
}

TEST_F(FriendsLeaderboardTest, AgesOnTheOnlineClock) {
  Holder& h = holder();
  signIn();
  Node n = h.GetLBData(100, 300);
  ASSERT_TRUE(stepUntil([&] { return n->m_Data != nullptr; }, 200));
  steps(3);
  const double fetched = n->m_Time;
  // The clock is set relative to the node's own m_Time, so the age is exactly 299 s: within the
  // limit of 300, but past the limit of 30 used next.
  nettest::fakeNow() = fetched + 299.0;
  h.GetLBData(100, 300);
  EXPECT_TRUE(queue(h).empty()) << "299 s old";
  h.GetLBData(100, 30);
  EXPECT_EQ(queue(h), (std::vector<int>{100})) << "older than a focused pane takes";
  // No step has run, so board 100 is still queued from the call before. Without this the last
  // check would pass even if the call at 301 s queued nothing.
  h.m_UpdateList.removeAll();
  nettest::fakeNow() = fetched + 301.0;
  h.GetLBData(100, 300);
  EXPECT_EQ(queue(h), (std::vector<int>{100}));
}

TEST_F(FriendsLeaderboardTest, AFailureHoldsRequestsBackFor300Updates) {
  Holder& h = holder();
  signIn();
  // The error is set before the board is asked for, so the very first request fails. It is lifted
  // while the holder cools down, so the retry can succeed.
  service().setError(Rv::Platform::GameServiceCall::Scores, 5);
  Node n = h.GetLBData(100, 300);
  ASSERT_TRUE(stepUntil([&] { return h.m_UpdateState == Holder::US_CoolingDown; }, 200));
  EXPECT_FALSE(h.m_Request);
  EXPECT_EQ(queue(h), (std::vector<int>{100})) << "still held: asked for again";
  EXPECT_FALSE(n->m_Data);
  service().setError(Rv::Platform::GameServiceCall::Scores, 0);
  // Counts the steps taken until a request exists: 300 pass without one and the 301st makes it,
  // hence 301. The bound of 400 ends the loop if no retry ever comes.
  int idle = 0;
  for (; idle < 400 && !h.m_Request; ++idle) step();
  EXPECT_EQ(idle, 301) << "300 idle updates, then the request";
  ASSERT_TRUE(h.m_Request);
  EXPECT_EQ(h.m_Request->m_BoardID, 100);
  ASSERT_TRUE(stepUntil([&] { return n->m_Data != nullptr; }, 200));
}

TEST_F(FriendsLeaderboardTest, SixtyFourHeldBoardsOneRequestAtATime) {
  Holder& h = holder();
  signIn();
  steps(5);
  // Adds the processes not yet taken into the running list, so a request is counted even in the
  // update that creates it. Subtracting the count taken before any board is asked for leaves only
  // the requests.
  auto processes = [] {
    return PlatformLib::gProcessManager.GetProcessCount() + PlatformLib::gProcessManager.GetNewProcessCount();
  };
  const int idle = processes();
  std::vector<Node> nodes;
  // The vector keeps a reference to each node for the whole test. GetLBData is not called again,
  // so every later fetch comes from the holder refreshing held nodes by itself.
  for (int b = 0; b < 64; ++b) nodes.push_back(h.GetLBData(1000 + b, 300));
  std::vector<std::vector<double>> fetches(64);
  std::vector<float> last(64, 0.0f);
  int maxReaders = 0;
  // 1,000 s of updates two a second.
  for (int u = 0; u < 2000; ++u) {
    // The clock is moved by hand and both update calls are made directly, so that exactly half a
    // second passes per update: 2000 x 0.5 = 1000 s.
    nettest::fakeNow() += 0.5;
    PlatformLib::gProcessManager.Update();
    online.updateNet();
    maxReaders = std::max(maxReaders, processes() - idle);
    for (int b = 0; b < 64; ++b) {
      // A changed m_Time is the sign of a new answer; the moment it is noticed is recorded as the
      // fetch time.
      if (nodes[b]->m_Time != last[b]) {
        last[b] = nodes[b]->m_Time;
        fetches[b].push_back(nettest::fakeNow());
      }
    }
  }
  EXPECT_EQ(maxReaders, 1) << "one request in flight";
  for (int b = 0; b < 64; ++b) {
    SCOPED_TRACE(b);
    // Three fetches fit if the first comes before 400 s: one at 50 s is followed by others near
    // 350 s and 650 s. The lower bound of 299.5 allows for one update of half a second.
    ASSERT_GE(fetches[b].size(), 3u);
    for (std::size_t i = 1; i < fetches[b].size(); ++i) EXPECT_GE(fetches[b][i] - fetches[b][i - 1], 299.5);
  }
}

TEST_F(FriendsLeaderboardTest, OfflineNothingIsQueuedUntilSignIn) {
  Holder& h = holder();
  // Asking while signed out makes the node but queues nothing. No second GetLBData follows the
  // sign-in, so the fetch at the end is owed to the reference kept in n.
  Node n = h.GetLBData(100, 300);
  steps(20);
  EXPECT_TRUE(queue(h).empty());
  EXPECT_FALSE(h.m_Request);
  EXPECT_FALSE(n->m_Data);
  boardOf(978836, 12);
  signIn("4321", "Ann", "3 12");
  ASSERT_TRUE(stepUntil([&] { return n->m_Data != nullptr; }, 200)) << "held nodes are fetched at sign-in";
}

TEST_F(FriendsLeaderboardTest, RowsMergeThePlayersPendingScore) {
  // The login is given to Net directly and the answers are built by hand, so the merge is tested
  // without the holder or any request.
  net.OnUserLoggedIn(4321, "Ann");
  const int board = 978836;
  Holder::FriendLBData data(board);
  data.Update(rows({{1, 1, 9000}, {2, 2, 4000}, {3, 3, 1000}}), 4321, false);
  EXPECT_EQ(data.m_Count, 3) << "no pending score, no player's row";
  EXPECT_EQ(data.m_UserIndex, -1);

  // 5000 falls between 9000 and 4000, so the player's row goes in at index 1 and the 4000 row
  // moves to index 2. Rank 0 marks a row made from the pending score, which no answer has ranked.
  userProfile.AddEntry(board, 5000);
  data.Update(rows({{1, 1, 9000}, {2, 2, 4000}, {3, 3, 1000}}), 4321, false);
  ASSERT_EQ(data.m_Count, 4);
  EXPECT_EQ(data.m_UserIndex, 1);
  EXPECT_EQ(data.m_Rows[1].m_ID, 4321);
  EXPECT_EQ(data.m_Rows[1].m_Score, 5000);
  EXPECT_EQ(data.m_Rows[1].m_Rank, 0);
  const Rv::Ucs2 ann("Ann");
  EXPECT_TRUE(data.m_Rows[1].m_Name.view() == Rv::PureUcs2(ann)) << "the online name";
  EXPECT_EQ(data.m_Rows[2].m_Score, 4000);

  // Equal scores: by rank, the player's own row (rank 0) first.
  data.Update(rows({{7, 3, 5000}, {8, 2, 5000}}), 4321, false);
  // The pending 5000 still applies, so three rows tie and the ranks 0, 2 and 3 decide: the player,
  // then 8, then 7, although 7 came first in the answer.
  ASSERT_EQ(data.m_Count, 3);
  EXPECT_EQ(data.m_Rows[0].m_ID, 4321);
  EXPECT_EQ(data.m_Rows[1].m_ID, 8);
  EXPECT_EQ(data.m_Rows[2].m_ID, 7);

  // 120 rows: the first 101, no room for the player's.
  std::vector<std::tuple<long long, int, long long>> many;
  // The ids run from 100 to 219 with falling scores, so the last row kept, index 100, has id 200.
  for (int i = 0; i < 120; ++i) many.push_back({100 + i, i + 1, 100000 - i});
  data.Update(rows(many), 4321, false);
  EXPECT_EQ(data.m_Count, Holder::kMaxRows);
  EXPECT_EQ(data.m_Rows[100].m_ID, 200);
  EXPECT_EQ(data.m_UserIndex, -1);
  EXPECT_FALSE(data.UpdateUserScore(99, 4321, false)) << "no room, nothing changed";
}

TEST_F(FriendsLeaderboardTest, ANewLocalScoreRaisesOnlyUpward) {
  Holder& h = holder();
  signIn();
  struct Events {
    void on(int i) { nodes.push_back(i); }
    std::vector<int> nodes;
  } events;
  h.m_Event.RegisterEventHandler<Events, &Events::on>(&events);
  Node n = h.GetLBData(100, -1);
  // Rows are stored without a request, and the age of -1 above keeps the board out of the queue.
  // The events are cleared afterwards so that only those of UpdateNode are compared.
  h.StoreAnswer(100, rows({{1, 1, 900}, {4321, 2, 500}}));
  events.nodes.clear();
  const float before = n->m_Time;
  // Ten seconds pass so that a renewed m_Time can be told from the old one.
  nettest::fakeNow() += 10.0;
  h.UpdateNode(100, 400);
  EXPECT_EQ(n->m_Data->m_Rows[1].m_Score, 500);
  EXPECT_EQ(n->m_Time, before);
  EXPECT_TRUE(events.nodes.empty());
  // 1000 beats both the player's 500 and the friend's 900, so the row moves from index 1 to 0. The
  // event carries the node's index, not the board id.
  h.UpdateNode(100, 1000);
  EXPECT_EQ(n->m_Data->m_Rows[0].m_ID, 4321);
  EXPECT_EQ(n->m_Data->m_UserIndex, 0);
  EXPECT_GT(n->m_Time, before);
  EXPECT_EQ(events.nodes, (std::vector<int>{h.FindNodeIndex(100)}));
  h.UpdateNode(555, 1000);  // no node: nothing
  // The handler was registered by the address of a local, so it has to be removed before that
  // local goes out of scope.
  h.m_Event.UnregisterEventHandler(&events);
}

TEST_F(FriendsLeaderboardTest, AnswersRaiseTheProfilesBests) {
  net.OnUserLoggedIn(4321, "Ann");
  // The menu order differs from the context ids; context id 70 has no
  // profile node.
  catalogue({{7, 500}, {2, 600}, {70, 700}});
  UserProfileTablesSection& tables = userProfile.m_TablesSection;
  tables.GetNode(2)->m_BestScore = 800;
  tables.GetNode(7)->m_BestScore = 100;
  // The answer of 900 beats both the stored best of 800 and this pending 850, so the best is
  // raised and the entry dropped. Table 7 keeps its 100, since its board is 500.
  userProfile.AddEntry(600, 850);
  Holder::FriendLBData data(600);
  data.Update(rows({{4321, 3, 900}}), 4321, false);
  EXPECT_EQ(tables.PeekNode(2)->m_BestScore, 900);
  EXPECT_EQ(tables.PeekNode(7)->m_BestScore, 100);
  EXPECT_EQ(userProfile.FindEntry(600), -1) << "850 is not better: removed";
  EXPECT_EQ(data.m_Rows[0].m_Score, 900);

  // 950 is above the server's 900, so the entry has to stay until it is sent, and the player's row
  // shows it in place of the answered score.
  userProfile.AddEntry(600, 950);
  data.Update(rows({{4321, 3, 900}}), 4321, false);
  ASSERT_GE(userProfile.FindEntry(600), 0) << "950 still waits";
  EXPECT_EQ(data.m_Rows[0].m_Score, 950) << "the pending score shows";

  Holder::FriendLBData outside(700);
  outside.Update(rows({{4321, 1, 5000}}), 4321, false);
  // Board 700 maps to context id 70, outside the profile's nodes, so its 5000 must not land in any
  // of them.
  for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) EXPECT_NE(tables.PeekNode(i)->m_BestScore, 5000);
}

// The rows of a board of the game's own server carry server user ids, the
// player's too: the player's row is the one of the connection's id (not
// the online id 4321), found among the friends ahead and behind, raised in
// place by a pending or a new local score (never a second row for the
// player), and it restores the profile's best.
TEST_F(FriendsLeaderboardTest, OnAServerBoardThePlayerIsTheConnectionsServerUser) {
  const unsigned int me = connectWithFriends("8 9");
  ASSERT_NE(me, 0u);
  const PlatformLib::OnlineID player = me;
  // The two ids must differ, or a lookup by the online id would find the row as well and the test
  // would prove nothing.
  ASSERT_NE(player, net.GetUserID());
  struct Case {
    const char* name;
    int board;
    long long pending;  // 0: none
    std::vector<PlatformLib::OnlineID> order;
    int user;
    long long score;
  };
  const Case cases[] = {
      {"between the friends", -7, 0, {508, player, 509}, 1, 4560},
      {"a pending score above them", -8, 60000, {player, 508, 509}, 0, 60000},
  };
  // Board -7 is the table with the context id 7, whose best is below the
  // server's.
  catalogue({{7, -7}});
  userProfile.m_TablesSection.GetNode(7)->m_BestScore = 1000;
  std::vector<Node> nodes;
  for (const Case& c : cases) {
    // The server knows the board by the positive number: -7 is stored there as 7.
    const std::uint32_t number = std::uint32_t(-c.board);
    server.addScore(number, 508, "8", 50000);
    server.addScore(number, me, "Ann", 4560);
    server.addScore(number, 509, "9", 1000);
    // With 7000 this user would stand between 508 and the player, so a missing friends filter
    // would show up in the order of ids.
    server.addScore(number, 510, "p", 7000);  // not a friend
    if (c.pending > 0) userProfile.AddEntry(c.board, c.pending);
  }
  Holder& h = holder();
  for (const Case& c : cases) nodes.push_back(h.GetLBData(c.board, 300));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(stepUntil([&] { return nodes[i]->m_Data != nullptr; }, 600));
    const Holder::FriendLBData& data = *nodes[i]->m_Data;
    std::vector<PlatformLib::OnlineID> ids;
    for (int r = 0; r < data.m_Count; ++r) ids.push_back(data.m_Rows[r].m_ID);
    EXPECT_EQ(ids, c.order);
    ASSERT_EQ(data.m_UserIndex, c.user);
    EXPECT_EQ(data.m_Rows[c.user].m_Score, c.score);
  }
  EXPECT_EQ(userProfile.m_TablesSection.PeekNode(7)->m_BestScore, 4560) << "the server's best restored";

  // 9000 beats the player's 4560 but not the 50000 of user 508, so the score changes while the row
  // stays at index 1. The later 70000 passes 50000 and moves it to the top.
  h.UpdateNode(-7, 9000);
  const Holder::FriendLBData& data = *nodes[0]->m_Data;
  ASSERT_EQ(data.m_Count, 3);
  EXPECT_EQ(data.m_UserIndex, 1);
  EXPECT_EQ(data.m_Rows[1].m_ID, player);
  EXPECT_EQ(data.m_Rows[1].m_Score, 9000);
  h.UpdateNode(-7, 70000);
  EXPECT_EQ(data.m_Count, 3);
  EXPECT_EQ(data.m_UserIndex, 0) << "ahead of every friend";
  EXPECT_EQ(data.m_Rows[0].m_ID, player);
}

TEST_F(FriendsLeaderboardTest, TheProfileIsRestoredOncePerPlayer) {
  catalogue({{7, 500}, {2, -1}, {3, 600}});
  Holder& h = holder();
  signIn("1", "One");
  EXPECT_TRUE(Holder::m_ProfileUpdated);
  ASSERT_EQ(h.m_Nodes.count(), 2) << "a table without a board asks nothing";
  ASSERT_TRUE(stepUntil([&] { return h.FindNode(500)->m_Data && h.FindNode(600)->m_Data; }, 400));
  // From here board 500 is held by the test and board 600 is not. The age of -1 takes the
  // reference without queueing a fetch.
  Node held = h.GetLBData(500, -1);

  service().signOut();
  steps(3);
  EXPECT_EQ(h.m_ActiveState, Holder::AS_Off);
  EXPECT_EQ(h.m_Nodes.count(), 2) << "nodes stay";
  EXPECT_FALSE(held->m_Data) << "rows go";
  EXPECT_EQ(held->m_Time, 0.0f);

  // The same player returns, so only the held board 500 is fetched. Board 600 stays empty because
  // only a restore would ask for it.
  service().signIn("1", "One");
  ASSERT_TRUE(stepUntil([] { return net.IsUserOnline(); }));
  steps(2);
  EXPECT_EQ(h.m_UserID, 1);
  ASSERT_TRUE(stepUntil([&] { return held->m_Data != nullptr; }, 200)) << "a held node is fetched again";
  steps(20);
  EXPECT_FALSE(h.FindNode(600)->m_Data) << "the same player: no second restore";

  // Player 2 signs in over player 1 with no sign-out between. Board 600 is still not held, so its
  // rows can only come from a new restore.
  service().signIn("2", "Two");
  ASSERT_TRUE(stepUntil([] { return net.GetUserID() == 2; }));
  steps(2);
  EXPECT_EQ(h.m_UserID, 2);
  ASSERT_TRUE(stepUntil([&] { return h.FindNode(600)->m_Data != nullptr; }, 400)) << "a new player: restored again";
}

}  // namespace
}  // namespace leaderboardtest
