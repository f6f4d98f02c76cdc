// The leaderboard screen's viewer on the local game service and the
// stand-in game server: one request per change, the rows, ranks and
// version it shows, empty and failed answers, and answers that come after
// the board changed or the viewer went.
#include "LeaderboardTestSupport.h"

#include "Process/PinballScoreboardViewer.h"
#include "Profile/UserProfile.h"

#include <algorithm>
#include <cstdlib>

namespace leaderboardtest {
namespace {

using Viewer = cAppleScoreboardViewer;
using Rv::Platform::GameServiceCall;

// Positive numbers such as these are read from the local game service. The tests that set a
// negative number read the game server instead, with the sign dropped: -7 is server board 7.
constexpr int kBoard = 978846;
constexpr int kOtherBoard = 978847;

// Holds each viewer a test makes until the end, so a test can work with plain references, and
// gives the tests lists of ids and ranks to compare.
class ScoreboardViewerTest : public LeaderboardFixture {
 protected:
  // Viewers are cancelled first and then given three frames while still held, so they end inside
  // the process manager before the references go and before the base fixture takes the service and
  // server down.
  void TearDown() override {
    for (RCOReference<Viewer>& v : made) v->Cancel();
    steps(3);
    made.clear();
    LeaderboardFixture::TearDown();
  }
  // The factory returns the base type; the cast gives tests the members they set or read directly,
  // such as m_LoadState and StoreRows. The reference points at the viewer and not at the vector's
  // slot, so later calls may grow the vector, but it holds only as long as something keeps the
  // viewer.
  Viewer& make(int pageSize = 100) {
    RCOReference<cPinballScoreboardViewerBase> v(cPinballScoreboardViewerBase::Create(pageSize));
    made.push_back(RCOReference<Viewer>(static_cast<Viewer*>(v.Get())));
    return *made.back();
  }
  // Until the viewer's request is answered.
  bool answered(const Viewer& v, int maxFrames = 500) {
    // One frame first, so that the viewer can start its request. IsLoading may still be false
    // right after a setter, and the wait would then end before anything was asked.
    steps(1);
    return stepUntil([&] { return !v.IsLoading(); }, maxFrames);
  }
  static std::vector<long long> ids(Viewer& v) {
    std::vector<long long> out;
    // Relies on the rows lying without gaps from m_FirstRank on: the first null entry ends the
    // walk.
    for (int r = v.m_FirstRank; v.GetEntry(r); ++r) out.push_back(v.GetEntry(r)->m_ID);
    return out;
  }
  // GetEntry takes a place in the list, while m_Rank is the rank shown there. The two can differ:
  // a top list may show ranks 4 and 9 at places 1 and 2.
  static std::vector<int> ranks(Viewer& v) {
    std::vector<int> out;
    for (int r = v.m_FirstRank; v.GetEntry(r); ++r) out.push_back(v.GetEntry(r)->m_Rank);
    return out;
  }
  // Server boards from 7: users 1000 + 100 * (board - 7) + u with
  // 10000 - 2u (u < 20), the player's friend "8" among them (u 3, rank 4),
  // and the player with 9989 (rank 7 of 21).
  unsigned int serverBoard(const std::vector<std::uint32_t>& boards = {7}) {
    const unsigned int me = connectWithFriends();
    for (std::uint32_t b : boards) {
      for (std::uint32_t u = 0; u < 20; ++u) {
        // Twenty users in a block of 100 ids keep the boards apart: board 7 has 1000 to 1019,
        // board 8 has 1100 to 1119.
        server.addScore(b, 1000 + u + 100 * (b - 7), u == 3 ? "8" : "p" + std::to_string(u), 10000 - 2 * u);
      }
      // An odd score among even ones, so there is no tie: u 5 has 9990 and u 6 has 9988, which
      // leaves six players ahead.
      server.addScore(b, me, "Ann", 9989);
    }
    return me;
  }

  std::vector<RCOReference<Viewer>> made;
};

// The version counts the requests here: one step when a request starts and the rows go, one when
// its answer is stored. Each request therefore adds 2, and an unwanted one would show as a higher
// number.
TEST_F(ScoreboardViewerTest, OneRequestPerChangeOfBoard) {
  boardOf(kBoard, 30);
  signIn("30", "Thirty");
  Viewer& v = make();
  EXPECT_TRUE(PlatformLib::gProcessManager.IsRegistered(&v));
  EXPECT_EQ(v.GetName(), Rv::String("cPinballScoreboardViewer"));
  EXPECT_EQ(v.m_PageSize, 100);
  steps(5);
  EXPECT_EQ(v.GetVersion(), 0) << "nothing without a board";
  EXPECT_FALSE(v.IsLoading());

  EXPECT_TRUE(v.SetScoreboardID(kBoard));
  ASSERT_TRUE(answered(v));
  EXPECT_EQ(v.GetVersion(), 2);
  EXPECT_EQ(v.GetScoreboardSize(), 30);
  EXPECT_EQ(v.GetUserRank(), 1);
  ASSERT_NE(v.GetEntry(1), nullptr);
  // boardOf ranks the highest id first, so with 30 rows id 30 stands at rank 1 and id 1 at rank
  // 30.
  EXPECT_EQ(v.GetEntry(1)->m_ID, 30);
  EXPECT_EQ(v.GetEntry(30)->m_ID, 1);
  EXPECT_EQ(v.GetEntry(0), nullptr) << "m_FirstRank - 1";
  EXPECT_EQ(v.GetEntry(31), nullptr) << "m_FirstRank + count";
  // The smallest int, written this way because its magnitude does not fit an int literal. A lookup
  // that subtracted the first rank of 1 before checking the range would overflow here.
  EXPECT_EQ(v.GetEntry(-0x7FFFFFFF - 1), nullptr);

  // The board shown, rows present: nothing asked.
  EXPECT_FALSE(v.SetScoreboardID(kBoard));
  // A setter's result tells whether the viewer has something new to ask for. Setting the value it
  // already has, with rows present, gives false.
  EXPECT_FALSE(v.SetFilter(0));
  EXPECT_FALSE(v.SetMyCountry(false));
  steps(5);
  EXPECT_EQ(v.GetVersion(), 2);

  // The same board without rows: one request.
  v.m_Cache = RCOReference<ScoreboardCache>();
  EXPECT_TRUE(v.SetScoreboardID(kBoard));
  ASSERT_TRUE(answered(v));
  steps(5);
  EXPECT_EQ(v.GetVersion(), 4);

  // The country flag only asks again.
  EXPECT_TRUE(v.SetMyCountry(true));
  // Checked before any frame has run: the setter itself drops the rows, so a reader cannot draw
  // the old rows under the new setting.
  EXPECT_EQ(v.GetEntry(1), nullptr) << "the rows go at once";
  EXPECT_EQ(v.GetScoreboardSize(), 0) << "and their count with them";
  ASSERT_TRUE(answered(v));
  steps(5);
  EXPECT_EQ(v.GetVersion(), 6);
  EXPECT_EQ(v.GetScoreboardSize(), 30);

  // After Reset nothing until a board is set; filter 255 asks nothing.
  v.Reset();
  EXPECT_EQ(v.GetScoreboardID(), -1);
  EXPECT_EQ(v.GetFilter(), 255);
  EXPECT_FALSE(v.GetMyCountry());
  EXPECT_EQ(v.GetEntry(1), nullptr);
  EXPECT_EQ(v.GetScoreboardSize(), 0) << "the size goes with the rows";
  steps(5);
  // Reset drops the rows without touching the version, so the count goes on from 6.
  EXPECT_EQ(v.GetVersion(), 6);
  // True because the board changed, although filter 255 holds the request back. The board is
  // remembered, and SetFilter(0) below is enough to start the request.
  EXPECT_TRUE(v.SetScoreboardID(kBoard));
  steps(5);
  EXPECT_EQ(v.GetVersion(), 6) << "filter 255 never asks";
  EXPECT_FALSE(v.IsLoading());
  EXPECT_TRUE(v.SetFilter(0));
  ASSERT_TRUE(answered(v));
  EXPECT_EQ(v.GetVersion(), 8);
}

TEST_F(ScoreboardViewerTest, ThePlayersRank) {
  struct Case {
    int board;
    std::vector<std::pair<long long, long long>> rows;
    int rank;
  };
  // With a page of 3, the first board shows three of its four rows and the player is the last of
  // them. On the third board the player has no row, which gives rank 0.
  const Case cases[] = {
      {kBoard, {{30, 900}, {29, 800}, {28, 700}, {1, 5}}, 3},
      {kOtherBoard, {{28, 900}, {29, 800}}, 1},
      {978848, {{30, 900}, {29, 800}}, 0},
  };
  signIn("28", "Me");
  Viewer& v = make(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    board(c.board, c.rows);
    v.SetScoreboardID(c.board);
    ASSERT_TRUE(answered(v));
    EXPECT_EQ(v.GetScoreboardSize(), std::min<int>(3, static_cast<int>(c.rows.size()))) << "a page";
    EXPECT_EQ(v.GetUserRank(), c.rank);
    // The index counts from 0 and the rank from 1, so a missing player is -1 here and 0 there.
    EXPECT_EQ(v.FindOnlineID(28), c.rank - 1);
  }
}

TEST_F(ScoreboardViewerTest, RankedListsAreNumberedFromTheFirstRank) {
  Viewer& v = make();
  EXPECT_EQ(v.FindOnlineID(5), -1) << "no rows";
  RCOReference<ScoreboardCache> rows(ScoreboardCache::Create(3, 3));
  rows->SetEntry(0, 7, 40, "seven", 100);
  rows->SetEntry(1, 5, 3, "five", 300);
  rows->SetEntry(2, 6, 17, "six", 200);
  // The load state has to be set before StoreRows, which goes by it: a ranked list is sorted by
  // score and numbered afresh. Scores 100, 300 and 200 come out as ids 5, 6, 7 with ranks 1, 2, 3,
  // and the given ranks 40, 3 and 17 are dropped.
  v.m_LoadState = Viewer::LS_Ranked;
  v.StoreRows(rows, 6);
  EXPECT_EQ(ids(v), (std::vector<long long>{5, 6, 7}));
  EXPECT_EQ(ranks(v), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(v.GetUserRank(), 2);
  // The name has to move with its row in the sort: "seven" went in first and comes out last. It is
  // read by its length, without counting on a terminator.
  EXPECT_EQ(std::string(v.GetEntry(3)->m_Name, v.GetEntry(3)->m_NameLength), "seven");

  // A top list keeps the source's ranks.
  RCOReference<ScoreboardCache> top(ScoreboardCache::Create(2, 2));
  top->SetEntry(0, 1, 4, "a", 2);
  top->SetEntry(1, 2, 9, "b", 1);
  v.m_LoadState = Viewer::LS_TopList;
  v.StoreRows(top, 3);
  EXPECT_EQ(ranks(v), (std::vector<int>{4, 9}));
  // StoreRows was given player 3, who is in neither row.
  EXPECT_EQ(v.GetUserRank(), 0);
}

TEST_F(ScoreboardViewerTest, PlatformFiltersReadAllPlayersOrTheFriends) {
  boardOf(kBoard, 30);
  signIn("20", "Ann", "3 12 25");
  Viewer& v = make();
  v.SetScoreboardID(kBoard);
  ASSERT_TRUE(answered(v));
  EXPECT_EQ(v.GetScoreboardSize(), 30);
  // Ids fall as ranks rise, so id 20 of 30 has rank 31 - 20 = 11.
  EXPECT_EQ(v.GetUserRank(), 11);
  // On the game service both filters give the same list: the three friends and the player, ranked
  // among themselves. The player's rank 11 on the full board becomes 2 of 4.
  for (int filter : {1, 2}) {
    SCOPED_TRACE(filter);
    EXPECT_TRUE(v.SetFilter(filter));
    ASSERT_TRUE(answered(v));
    EXPECT_EQ(ids(v), (std::vector<long long>{25, 20, 12, 3}));
    EXPECT_EQ(ranks(v), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(v.GetUserRank(), 2);
  }
}

TEST_F(ScoreboardViewerTest, LoadingLastsUntilThePlayersAnswer) {
  boardOf(kBoard, 5);
  signIn("3");
  service().setLatency(4);
  Viewer& v = make();
  v.SetScoreboardID(kBoard);
  steps(1);
  ASSERT_TRUE(v.IsLoading());
  // With a latency of 4, nothing has been delivered after one frame, so both answers of this
  // request are counted from here.
  const long before = service().answersDelivered();
  ASSERT_TRUE(stepUntil([&] { return service().answersDelivered() > before; }, 50));
  EXPECT_TRUE(v.IsLoading()) << "the scores came; their players have not";
  EXPECT_EQ(v.GetEntry(1), nullptr);
  ASSERT_TRUE(stepUntil([&] { return !v.IsLoading(); }, 50));
  // One answer for the scores and one for their players; the rows show only after the second.
  EXPECT_EQ(service().answersDelivered(), before + 2);
  EXPECT_EQ(v.GetScoreboardSize(), 5);
}

TEST_F(ScoreboardViewerTest, NoScoresOrNoPlayersShowAnEmptyBoard) {
  struct Case {
    const char* name;
    bool rows;
    GameServiceCall failing;
    int code;
  };
  // In the first case the board itself is empty and code 0 sets no error. The other two have five
  // rows on the service, so an empty result can only come from the failed call.
  const Case cases[] = {
      {"no scores", false, GameServiceCall::Scores, 0},
      {"the scores fail", true, GameServiceCall::Scores, 5},
      {"the players fail", true, GameServiceCall::Players, 5},
  };
  signIn("3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rows) boardOf(kBoard, 5);
    else board(kBoard, {});
    service().setError(c.failing, c.code);
    Viewer& v = make();
    v.SetScoreboardID(kBoard);
    ASSERT_TRUE(answered(v));
    // An answered request leaves a cache with no rows in it, unlike Reset, which leaves no cache
    // at all.
    ASSERT_TRUE(v.m_Cache);
    EXPECT_EQ(v.m_Cache->GetCount(), 0);
    EXPECT_EQ(v.GetScoreboardSize(), 0);
    EXPECT_EQ(v.GetUserRank(), 0);
    EXPECT_EQ(v.GetEntry(1), nullptr);
    // A failed answer steps the version like a good one, so a reader redraws and can stop showing
    // its loading state.
    EXPECT_EQ(v.GetVersion(), 2);
    EXPECT_TRUE(net.IsUserOnline());
    // The service is shared by the cases, so the error has to go before the next one sets its own.
    service().setError(c.failing, 0);
  }
}

TEST_F(ScoreboardViewerTest, NoNetworkGoesOfflineAndKeepsTheProfile) {
  boardOf(kBoard, 5);
  signIn("3");
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(3);
  node->m_BestScore = 12345;
  userProfile.AddEntry(3, 12345);
  // Unlike code 5 in the test above, this code takes the player offline. The best score and the
  // entry waiting in the profile have to survive that.
  service().setError(GameServiceCall::Scores, -1009);
  Viewer& v = make();
  v.SetScoreboardID(kBoard);
  ASSERT_TRUE(answered(v));
  EXPECT_FALSE(net.IsUserOnline());
  EXPECT_EQ(node->m_BestScore, 12345);
  EXPECT_EQ(userProfile.GetEntryCount(), 1);
  EXPECT_FALSE(userProfile.IsInvalidated());
  EXPECT_EQ(v.GetScoreboardSize(), 0);
  service().setError(GameServiceCall::Scores, 0);
}

TEST_F(ScoreboardViewerTest, ServerQueriesByFilter) {
  const unsigned int me = serverBoard({7, 8});
  struct Case {
    int filter;
    std::vector<long long> ids;
    int userRank;
  };
  // A page holds 5. Around rank 7 that is ranks 5 to 9: u 4, u 5, the player, u 6, u 7, so the
  // player is third. Among the friends, 1003 with 9994 leads the player's 9989. The top five end
  // at 9992, above the player, hence rank 0.
  const Case cases[] = {
      {0, {1000, 1001, 1002, 1003, 1004}, 0},   // top list (type 2) from rank 1
      {1, {1004, 1005, me, 1006, 1007}, 3},     // around the player (type 5): ranks 5 to 9
      {2, {1003, me}, 2},                       // the friends (type 4)
  };
  Viewer& v = make(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // Filter and board are both set before a frame runs, so they end in one request and the
    // version rises by 2, not 4.
    v.SetFilter(c.filter);
    v.SetScoreboardID(-7);
    const int version = v.GetVersion();
    ASSERT_TRUE(answered(v));
    EXPECT_EQ(v.GetVersion(), version + 2);
    EXPECT_EQ(ids(v), c.ids);
    EXPECT_EQ(v.GetUserRank(), c.userRank);
    if (c.filter != 0) {
      std::vector<int> expected;
      for (std::size_t i = 0; i < c.ids.size(); ++i) expected.push_back(static_cast<int>(i) + 1);
      EXPECT_EQ(ranks(v), expected) << "renumbered from the first rank";
    }
    // The board number reaches the server: board 8 holds users 1100...
    v.SetScoreboardID(-8);
    ASSERT_TRUE(answered(v));
    ASSERT_GE(v.GetScoreboardSize(), 1);
    EXPECT_GE(v.GetEntry(1)->m_ID, c.filter == 0 ? 1100 : 1003);
    // User 0 of board 8 has id 1000 + 100 * (8 - 7) = 1100.
    if (c.filter == 0) EXPECT_EQ(v.GetEntry(1)->m_ID, 1100);
  }
}

TEST_F(ScoreboardViewerTest, FailedServerQueriesShowAnEmptyBoardAndTheViewerGoesOn) {
  struct Case {
    const char* name;
    void (*fault)(rvtest::GameServerStandIn::Faults&);
  };
  const Case cases[] = {
      {"an error result", [](rvtest::GameServerStandIn::Faults& f) { f.requestResult = 9; }},
      {"closed mid-request", [](rvtest::GameServerStandIn::Faults& f) { f.closeMidRequest = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rvtest::GameServerStandIn::Faults faults;
    c.fault(faults);
    startServer(faults);
    net.OnUserLoggedIn(5, "P");
    ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
    // The board does have a row, so a size of 0 below comes from the fault and not from an empty
    // board.
    server.addScore(4, 50, "q", 100);
    Viewer& v = make();
    v.SetScoreboardID(-4);
    ASSERT_TRUE(answered(v, 3000));
    EXPECT_EQ(v.GetScoreboardSize(), 0);
    EXPECT_EQ(v.GetUserRank(), 0);
    // A failed query is not a failure of the process: it stays at work and can be given another
    // board.
    EXPECT_FALSE(v.HasError());
    EXPECT_EQ(v.GetState(), PlatformLib::PS_Work) << "still serving the screen";
    // The order matters for the next pass: the connection is closed and seen to be down before the
    // player logs out and the server stops. The server object may already be gone after the
    // mid-request close, hence the check.
    if (net.GetGameServer()) net.GetGameServer()->Disconnect();
    ASSERT_TRUE(stepUntil([&] { return connectionState() <= 0; }));
    net.OnUserLoggedOut(5);
    server.stop();
  }
  // Without a connection: an empty board at once.
  Viewer& v = make();
  v.SetScoreboardID(-4);
  // Ten frames are enough because there is no connection to wait for.
  ASSERT_TRUE(answered(v, 10));
  EXPECT_EQ(v.GetScoreboardSize(), 0);
}

TEST_F(ScoreboardViewerTest, LateAnswersAreDropped) {
  boardOf(kBoard, 5);
  boardOf(kOtherBoard, 9);
  signIn("3");
  service().setLatency(6);
  Viewer& v = make();
  // Platform: the first board's answer comes while the second is asked.
  v.SetScoreboardID(kBoard);
  steps(3);
  ASSERT_TRUE(v.IsLoading());
  v.SetScoreboardID(kOtherBoard);
  const long before = service().answersDelivered();
  // The first board's scores are one of these two answers. The second board then has at most one
  // of the two it needs, so it must still be loading.
  ASSERT_TRUE(stepUntil([&] { return service().answersDelivered() >= before + 2; }, 100));
  EXPECT_EQ(v.GetEntry(1), nullptr) << "the first board's rows are not shown";
  EXPECT_TRUE(v.IsLoading());
  ASSERT_TRUE(stepUntil([&] { return !v.IsLoading(); }, 100));
  EXPECT_EQ(v.GetScoreboardSize(), 9);
  EXPECT_EQ(v.GetVersion(), 3) << "two requests started, the first one's answer dropped";
  // Time for any leftover answer to arrive; the nine rows must stay.
  steps(20);
  EXPECT_EQ(v.GetScoreboardSize(), 9);

  // Reset while a request is out: its answer stores nothing.
  v.SetScoreboardID(kBoard);
  steps(3);
  v.Reset();
  // Reset ends the loading state at once, though the service still owes an answer.
  EXPECT_FALSE(v.IsLoading());
  const int version = v.GetVersion();
  // Waits until the service owes nothing, then two frames more, so the viewer has had its chance
  // to act on the answer before the checks.
  ASSERT_TRUE(stepUntil([&] { return service().pendingAnswers() == 0; }, 100));
  steps(2);
  EXPECT_EQ(v.GetVersion(), version);
  EXPECT_FALSE(v.m_Cache);
  EXPECT_FALSE(v.IsLoading());
}

TEST_F(ScoreboardViewerTest, LateServerAnswerAfterABoardChangeIsDropped) {
  serverBoard({7, 8});
  Viewer& v = make(5);
  v.SetScoreboardID(-7);
  // The request is out and the viewer sleeps until its answer: the moment at which a board change
  // meets an answer already on its way.
  ASSERT_TRUE(stepUntil([&] { return v.m_Transaction && v.GetState() == PlatformLib::PS_Sleep; }, 50));
  v.SetScoreboardID(-8);
  // Waits for rows rather than for the end of loading. Had the old answer been stored, the wait
  // would end on ids from 1000 on and the next check would fail.
  ASSERT_TRUE(stepUntil([&] { return v.GetScoreboardSize() > 0; }));
  EXPECT_EQ(ids(v), (std::vector<long long>{1100, 1101, 1102, 1103, 1104}));
  EXPECT_FALSE(v.IsLoading());
}

TEST_F(ScoreboardViewerTest, AViewerLetGoWhileAnAnswerIsOut) {
  boardOf(kBoard, 5);
  signIn("3");
  service().setLatency(6);
  Viewer& v = make();
  v.SetScoreboardID(kBoard);
  steps(2);
  ASSERT_TRUE(v.IsLoading());
  v.Cancel();
  const int version = v.GetVersion();
  // This second reference keeps the viewer alive past made.clear(), so that its state can still be
  // read.
  RCOReference<Viewer> kept = made.back();
  made.clear();
  steps(2);
  EXPECT_TRUE(kept->IsFinished());
  // The screen lets it go; the answers still come (ASan: to a live viewer).
  Viewer* raw = kept.Get();
  // The test holds no reference from here on, so neither v nor raw may be used again.
  kept = RCOReference<Viewer>();
  ASSERT_TRUE(stepUntil([&] { return service().pendingAnswers() == 0; }, 100));
  steps(2);
  (void)raw;
  (void)version;

  // Cancelled but still held: the answer changes nothing.
  Viewer& held = make();
  held.SetScoreboardID(kBoard);
  steps(2);
  held.Cancel();
  // Read after Cancel, so that only a step made by the late answer would count.
  const int heldVersion = held.GetVersion();
  ASSERT_TRUE(stepUntil([&] { return service().pendingAnswers() == 0; }, 100));
  steps(2);
  EXPECT_EQ(held.GetVersion(), heldVersion);
  EXPECT_FALSE(held.m_Cache);
}

TEST_F(ScoreboardViewerTest, APollingReaderRedrawsOncePerChange) {
  boardOf(kBoard, 5);
  boardOf(kOtherBoard, 5);
  signIn("3", "Ann", "1 2");
  service().setLatency(3);
  Viewer& v = make();
  int drawn = v.GetVersion(), redraws = 0;
  // Plays a screen that compares the version once a frame. The latency of 3 puts the start and the
  // answer of a request in different frames, so the reader sees each step by itself.
  auto frame = [&] {
    step();
    if (v.GetVersion() != drawn) {
      EXPECT_EQ(v.GetVersion(), drawn + 1) << "one change per frame at most here";
      drawn = v.GetVersion();
      ++redraws;
    }
  };
  v.SetScoreboardID(kBoard);
  // Thirty frames leave room for both answers of a request, scores and players, at a latency of 3
  // each.
  for (int i = 0; i < 30; ++i) frame();
  v.SetFilter(2);
  for (int i = 0; i < 30; ++i) frame();
  v.SetScoreboardID(kOtherBoard);
  for (int i = 0; i < 30; ++i) frame();
  // Three changes, of board, filter and board again, with two steps each.
  EXPECT_EQ(redraws, 6) << "two per request";
  EXPECT_EQ(v.GetVersion(), 6);
  EXPECT_FALSE(v.IsLoading());
}

}  // namespace
}  // namespace leaderboardtest
