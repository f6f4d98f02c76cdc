// The rows of a leaderboard read, and the two readers against both
// sources: the local game service's board files and the stand-in game
// server (negative boards); their failures, cancels and events.
#include "LeaderboardTestSupport.h"

namespace leaderboardtest {
namespace {

using Rv::Platform::GameServicePlayer;
using Rv::Platform::GameServiceScore;

// Uses the stored length, so the name needs no terminator and bytes beyond the length stay out of
// the comparison.
std::string nameOf(const PlatformLib::ScoreboardEntry& e) { return std::string(e.m_Name, e.m_NameLength); }

// Row i holds player i + 1 with 1000 - i and i + 1, so the rows are already in best-first order:
// scores(3) ends with "G:3", 998, 3.
std::vector<GameServiceScore> scores(int n) {
  std::vector<GameServiceScore> out;
  for (int i = 0; i < n; ++i) out.push_back({"G:" + std::to_string(i + 1), 1000LL - i, i + 1});
  return out;
}
// The same identifiers in the same order as scores(n), so row i of both lists is the same player.
std::vector<GameServicePlayer> players(int n) {
  std::vector<GameServicePlayer> out;
  for (int i = 0; i < n; ++i) out.push_back({false, "G:" + std::to_string(i + 1), "P" + std::to_string(i + 1)});
  return out;
}

TEST(ScoreboardCacheTest, RowsNamesAndOrder) {
  RCOReference<ScoreboardCache> cache(ScoreboardCache::Create(200, 200));
  EXPECT_EQ(cache->GetCount(), 128) << "at most 128 rows";
  EXPECT_EQ(cache->GetSize(), 200);
  // Index 127 is the last row there is. No SetEntry has touched it, so it shows the values a new
  // row starts with.
  const PlatformLib::ScoreboardEntry& unset = *cache->GetEntry(127);
  EXPECT_EQ(unset.m_ID, -1);
  EXPECT_EQ(unset.m_Rank, 0);
  EXPECT_EQ(unset.m_Score, 0);
  EXPECT_EQ(unset.m_NameLength, 0u);

  // Names: the first 32 bytes; a cut inside a character keeps whole ones.
  const std::string forty(40, 'n');
  // Thirty-one bytes of 'a' put the first half of the next character at byte 32. A plain cut at 32
  // would leave that half behind, so the expected name has 31 bytes.
  std::string accented(31, 'a');
  accented += "\xC3\xA9xxxxxxx";  // the 2-byte character would end at byte 33
  cache->SetEntry(0, 7, 1, forty.c_str(), 500);
  cache->SetEntry(1, 8, 2, accented.c_str(), 400);
  // A null name is accepted and gives a row with an empty name.
  cache->SetEntry(2, 9, 3, static_cast<const char*>(nullptr), 300);
  EXPECT_EQ(nameOf(*cache->GetEntry(0)), forty.substr(0, 32));
  EXPECT_EQ(nameOf(*cache->GetEntry(1)), std::string(31, 'a'));
  EXPECT_EQ(cache->GetEntry(2)->m_NameLength, 0u);
  EXPECT_EQ(cache->GetEntry(0)->m_Score, 500);

  // An index at the count writes nothing.
  RCOReference<ScoreboardCache> small(ScoreboardCache::Create(3, 3));
  const PlatformLib::ScoreboardEntry before = *small->GetEntry(2);
  small->SetEntry(3, 1, 1, "X", 1);
  // This index would be -1 in a signed comparison and so pass a check for "below the count". It
  // must be refused like index 3.
  small->SetEntry(0xFFFFFFFFu, 1, 1, "X", 1);
  EXPECT_EQ(small->GetEntry(3), nullptr);
  EXPECT_EQ(small->GetEntry(2)->m_ID, before.m_ID);

  // The scores are all 1 and the ranks come in as 5, 1, 3, so only sorting by rank, lowest first,
  // gives the order expected below.
  small->SetEntry(0, 1, 5, "five", 1);
  small->SetEntry(1, 2, 1, "one", 1);
  small->SetEntry(2, 3, 3, "three", 1);
  small->Sort();
  EXPECT_EQ(small->GetEntry(0)->m_Rank, 1);
  EXPECT_EQ(small->GetEntry(1)->m_Rank, 3);
  EXPECT_EQ(small->GetEntry(2)->m_Rank, 5);
  EXPECT_EQ(nameOf(*small->GetEntry(2)), "five");

  small->Clear();
  EXPECT_EQ(small->GetCount(), 0);
  EXPECT_EQ(small->GetSize(), 0);
  small->Sort();  // nothing to sort
}

TEST(ScoreboardCacheTest, PlatformRowsPairScoresWithPlayers) {
  log_online.setLevel(Rv::logDebug);
  rvtest::LogCapture logs(log_online);
  // The two numbers part here: the count is what was stored, capped at 128, while the size keeps
  // the 150 rows that were offered.
  RCOReference<ScoreboardCache> many = PlatformBoardRead::StoreRows(scores(150), players(150), true, nullptr);
  EXPECT_EQ(many->GetCount(), 128);
  EXPECT_EQ(many->GetSize(), 150);
  EXPECT_EQ(many->GetEntry(127)->m_ID, 128);
  EXPECT_EQ(nameOf(*many->GetEntry(127)), "P128");

  // Fewer players than scores: the paired rows only, logged by the top
  // list's reader.
  Rv::DynamicArray<PlatformLib::OnlineID> ids;
  // The third score has no player and is dropped. Size and id list shrink to 2 with the count,
  // unlike the cap above, which leaves the size alone.
  RCOReference<ScoreboardCache> cut = PlatformBoardRead::StoreRows(scores(3), players(2), true, &ids);
  EXPECT_EQ(cut->GetCount(), 2);
  EXPECT_EQ(cut->GetSize(), 2);
  EXPECT_EQ(ids.count(), 2);
  EXPECT_EQ(logged(logs, "scores != players"), 1u);
  PlatformBoardRead::StoreRows(scores(3), players(2), false, nullptr);
  // The capture still holds the first message, so an unchanged total of 1 means the second call
  // logged nothing.
  EXPECT_EQ(logged(logs, "scores != players"), 1u) << "the friends reader cuts without the message";

  // Identifiers that are not "G:" and decimal digits give -1.
  std::vector<GameServiceScore> odd = scores(6);
  const char* identifiers[] = {"", "G:", "G:12x", "G:0x1F", "X:12", "G:-12"};
  // "G:12x" and "G:0x1F" begin with digits, so a parser that stops at the first bad character
  // would return 12 and 0 instead of -1.
  for (int i = 0; i < 6; ++i) odd[i].player = identifiers[i];
  RCOReference<ScoreboardCache> bad = PlatformBoardRead::StoreRows(odd, players(6), true, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bad->GetEntry(i)->m_ID, -1) << identifiers[i];
  // A leading minus sign counts as part of the number, so negative ids are valid and only the
  // exact value -1 stands for an unreadable one.
  EXPECT_EQ(bad->GetEntry(5)->m_ID, -12);

  RCOReference<ScoreboardCache> none = PlatformBoardRead::StoreRows({}, {}, true, nullptr);
  // No rows still give a cache object, so a reader's result can be asked for its count without a
  // null check.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetCount(), 0);
}

using LeaderboardReadTest = LeaderboardFixture;

TEST_F(LeaderboardReadTest, TopTenOfThePlatformBoard) {
  // Player p scores 100 * p, so the best is player 30 with 3000 and row i belongs to player 30 -
  // i.
  boardOf(978846, 30);
  signIn("30", "Thirty");
  RCOReference<cGetHighScoresProcess> top(cGetHighScoresProcess::Create(978846, 1, 10));
  // Create alone puts the reader under the process manager. The test never calls Start and only
  // runs frames until it ends.
  EXPECT_TRUE(PlatformLib::gProcessManager.IsRegistered(top.Get())) << "registered at once";
  ASSERT_TRUE(finish(top));
  ASSERT_FALSE(top->HasError());
  ASSERT_TRUE(top->m_Cache);
  ASSERT_EQ(top->m_Cache->GetCount(), 10);
  for (int i = 0; i < 10; ++i) {
    const PlatformLib::ScoreboardEntry& e = *top->m_Cache->GetEntry(i);
    EXPECT_EQ(e.m_Rank, i + 1);
    EXPECT_EQ(e.m_ID, 30 - i);
    EXPECT_EQ(e.m_Score, 100LL * (30 - i));
  }
  EXPECT_EQ(nameOf(*top->m_Cache->GetEntry(0)), "Thirty") << "the local player under the alias";
  // Player 29 is not the signed-in one and has no alias in these files, so the identifier itself
  // serves as the name.
  EXPECT_EQ(nameOf(*top->m_Cache->GetEntry(1)), "G:29");
  ASSERT_EQ(results.records.size(), 1u);
  const ResultRecord& r = results.records[0];
  EXPECT_EQ(r.reader, top.Get());
  EXPECT_EQ(r.info.m_BoardID, 978846);
  EXPECT_EQ(r.info.m_Kind, 0);
  EXPECT_EQ(r.info.m_PlayerCount, 0);
  EXPECT_EQ(r.info.m_One, 1);
  // The top list's event carries no player list: size and player count are 0 and the pointer is
  // null although the cache has 10 rows. Only the friends event fills them.
  EXPECT_EQ(r.info.m_Size, 0);
  EXPECT_EQ(r.info.m_Players, nullptr);
  EXPECT_EQ(r.rows, 10);
}

TEST_F(LeaderboardReadTest, FriendsOfThePlayer) {
  boardOf(978836, 30);
  // The player's own row belongs to the result, so three friends give four rows.
  signIn("20", "Ann", "3 12 25");
  RCOReference<GetScoreOfFriendsProcess> friends(GetScoreOfFriendsProcess::Create(978836));
  ASSERT_TRUE(finish(friends));
  ASSERT_FALSE(friends->HasError());
  ASSERT_EQ(friends->m_Cache->GetCount(), 4);
  const long long expected[] = {25, 20, 12, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(friends->m_Cache->GetEntry(i)->m_ID, expected[i]);
    // Ranks count within this group. Player 25 is sixth on the whole board of 30 but first here.
    EXPECT_EQ(friends->m_Cache->GetEntry(i)->m_Rank, i + 1);
  }
  ASSERT_EQ(results.records.size(), 1u);
  const ResultRecord& r = results.records[0];
  EXPECT_EQ(r.info.m_Kind, 2);
  EXPECT_EQ(r.info.m_PlayerCount, 4);
  EXPECT_EQ(r.info.m_Size, 4);
  // The ids were copied while the event was being delivered, so this comparison does not depend on
  // how long the sender keeps its array.
  EXPECT_EQ(r.players, (std::vector<PlatformLib::OnlineID>{25, 20, 12, 3}));
}

TEST_F(LeaderboardReadTest, AnErrorGivesAnEmptyCacheAndNoEvent) {
  boardOf(978836, 5);
  signIn("3", "Ann", "1 2");
  // A read needs both the scores and the players. Each call fails in turn, and either failure must
  // end both readers the same way.
  for (auto call : {Rv::Platform::GameServiceCall::Scores, Rv::Platform::GameServiceCall::Players}) {
    SCOPED_TRACE(Rv::Platform::LocalGameService::callName(call));
    rvtest::LogCapture logs(log_online);
    service().setError(call, -1009);
    RCOReference<cGetHighScoresProcess> top(cGetHighScoresProcess::Create(978836, 1, 10));
    RCOReference<GetScoreOfFriendsProcess> friends(GetScoreOfFriendsProcess::Create(978836));
    ASSERT_TRUE(finish(top));
    ASSERT_TRUE(finish(friends));
    // An initializer list needs one element type, so both readers are cast to their common base.
    for (const PlatformLib::Process* p : {static_cast<PlatformLib::Process*>(top.Get()), static_cast<PlatformLib::Process*>(friends.Get())}) {
      EXPECT_TRUE(p->HasError()) << Rv::toStdString(p->GetName());
      EXPECT_EQ(p->GetError(), -1009);
    }
    ASSERT_TRUE(top->m_Cache);
    EXPECT_EQ(top->m_Cache->GetCount(), 0);
    ASSERT_TRUE(friends->m_Cache);
    EXPECT_EQ(friends->m_Cache->GetCount(), 0);
    // One message from each reader. The capture is made anew in each round, so the rounds do not
    // add up.
    EXPECT_EQ(logged(logs, "Error in receiving scores"), 2u);
    // The error stays set until it is cleared. Without this the second round would still have the
    // first call failing and would not test the second alone.
    service().setError(call, 0);
  }
  EXPECT_TRUE(results.records.empty());

  // Nobody signed in: the service refuses, the readers end empty.
  service().signOut();
  // Gives the sign-out a few frames to take effect before a new reader asks the service.
  steps(3);
  RCOReference<cGetHighScoresProcess> top(cGetHighScoresProcess::Create(978836, 1, 10));
  ASSERT_TRUE(finish(top));
  EXPECT_TRUE(top->HasError());
  EXPECT_EQ(top->m_Cache->GetCount(), 0);
  EXPECT_TRUE(results.records.empty());
}

TEST_F(LeaderboardReadTest, ServerBoardsCarryServerUserIds) {
  // The friends list reaches the server: "8" is a friend.
  const unsigned int me = connectWithFriends();
  ASSERT_NE(me, 0u);
  // Ids run from 1000 to 1254 with scores falling from 10000, so row i has id 1000 + i. The friend
  // "8" is the entry with u = 3, server id 1003.
  for (std::uint32_t u = 0; u < 255; ++u) server.addScore(7, 1000 + u, u == 3 ? "8" : "p" + std::to_string(u), 10000 - u);
  // A score of 5 puts the player behind the 255 others, so the friends read has to find a row that
  // the top 255 do not reach.
  server.addScore(7, me, "Ann", 5);

  // The sign picks the source: board -7 is read from the server's board 7, while positive ids go
  // to the platform.
  RCOReference<cGetHighScoresProcess> top(cGetHighScoresProcess::Create(-7, 1, 255));
  RCOReference<GetScoreOfFriendsProcess> friends(GetScoreOfFriendsProcess::Create(-7));
  ASSERT_TRUE(finish(top));
  ASSERT_TRUE(finish(friends));
  ASSERT_FALSE(top->HasError());
  EXPECT_EQ(top->m_Cache->GetCount(), 128) << "255 entries, 128 rows";
  EXPECT_EQ(top->m_Cache->GetSize(), 255);
  EXPECT_EQ(top->m_Cache->GetEntry(0)->m_ID, 1000);
  EXPECT_EQ(top->m_Cache->GetEntry(0)->m_Rank, 1);
  EXPECT_EQ(nameOf(*top->m_Cache->GetEntry(1)), "p1");
  ASSERT_FALSE(friends->HasError());
  ASSERT_EQ(friends->m_Cache->GetCount(), 2);
  EXPECT_EQ(friends->m_Cache->GetEntry(0)->m_ID, 1003);
  EXPECT_EQ(friends->m_Cache->GetEntry(1)->m_ID, me);
  ASSERT_EQ(results.records.size(), 2u);
  // Both readers run at the same time and either may finish first, so the friends event is found
  // by its kind and not by its position.
  const ResultRecord& last = results.records[results.records[1].info.m_Kind == 2 ? 1 : 0];
  EXPECT_EQ(last.info.m_Kind, 2);
  EXPECT_EQ(last.info.m_BoardID, -7);
  // These are the server's own user ids, not the platform's 8 and 4321.
  EXPECT_EQ(last.players, (std::vector<PlatformLib::OnlineID>{1003, me}));

  // A board the server holds nothing of: an empty cache, not a missing one.
  RCOReference<GetScoreOfFriendsProcess> empty(GetScoreOfFriendsProcess::Create(-9));
  ASSERT_TRUE(finish(empty));
  EXPECT_FALSE(empty->HasError());
  ASSERT_TRUE(empty->m_Cache);
  EXPECT_EQ(empty->m_Cache->GetCount(), 0);
}

TEST_F(LeaderboardReadTest, ServerFailuresReachTheReader) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*fault)(rvtest::GameServerStandIn::Faults&);
    bool error;
    int rows;
  };
  const Case cases[] = {
      {"rows announced but missing", [](rvtest::GameServerStandIn::Faults& f) { f.extraRows = true; }, false, 3},
      {"a row cut short", [](rvtest::GameServerStandIn::Faults& f) { f.cutRow = 1; }, false, 2},
      {"an error result", [](rvtest::GameServerStandIn::Faults& f) { f.requestResult = 9; }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rvtest::GameServerStandIn::Faults faults;
    c.fault(faults);
    // Each round has a server with its own single fault, so the outcome can be tied to that fault.
    startServer(faults);
    net.OnUserLoggedIn(5, "P");
    ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
    for (std::uint32_t u = 0; u < 3; ++u) server.addScore(4, 50 + u, "q", 100 + u);
    // Drops the event of the round before, so the size checked below counts this round only.
    results.records.clear();
    RCOReference<cGetHighScoresProcess> top(cGetHighScoresProcess::Create(-4, 1, 10));
    ASSERT_TRUE(finish(top));
    EXPECT_EQ(top->HasError(), c.error);
    ASSERT_TRUE(top->m_Cache);
    // The table gives an upper limit. With one of three rows cut short, at most 2 can be left, and
    // the next check asks for at least 1.
    EXPECT_LE(top->m_Cache->GetCount(), c.rows);
    if (!c.error) EXPECT_GE(top->m_Cache->GetCount(), 1);
    EXPECT_EQ(results.records.size(), c.error ? 0u : 1u);
    // The connection must be down before the next round, because a sign-in over a live connection
    // does not open a new one and the new server would never be reached.
    net.GetGameServer()->Disconnect();
    ASSERT_TRUE(stepUntil([&] { return connectionState() == 0; }));
    net.OnUserLoggedOut(5);
    server.stop();
  }

  // Without a connection the server board fails at once.
  RCOReference<GetScoreOfFriendsProcess> offline(GetScoreOfFriendsProcess::Create(-4));
  ASSERT_TRUE(finish(offline));
  EXPECT_TRUE(offline->HasError());
  EXPECT_EQ(offline->m_Cache->GetCount(), 0);
}

TEST_F(LeaderboardReadTest, ACancelledQueryCancelsTheReader) {
  startServer();
  net.OnUserLoggedIn(5, "P");
  ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
  RCOReference<GetScoreOfFriendsProcess> friends(GetScoreOfFriendsProcess::Create(-4));
  auto* reader = static_cast<cAppleGetScoreOfFriendsProcess*>(friends.Get());
  // Waits until the reader has made its query and sleeps on it. Before that there is no
  // transaction to cancel.
  ASSERT_TRUE(stepUntil([&] { return reader->m_Transaction && reader->GetState() == PlatformLib::PS_Sleep; }));
  // Cancelled before it is answered.
  RCOReference<PlatformLib::GSScoreboardQueryTransaction> query = reader->m_Transaction;
  // The query is cancelled, not the reader, so the reader has to take the cancel over. The local
  // reference keeps the query alive when the reader lets go of its own.
  query->Cancel();
  ASSERT_TRUE(finish(friends, 200));
  EXPECT_TRUE(friends->IsCancelled());
  EXPECT_TRUE(friends->HasError());
  EXPECT_EQ(friends->m_Cache->GetCount(), 0);
  EXPECT_FALSE(reader->m_Transaction);
  EXPECT_TRUE(results.records.empty());
}

TEST_F(LeaderboardReadTest, ACancelWaitsForThePlatformAnswerWhichThenStoresNothing) {
  boardOf(978836, 5);
  signIn("3", "Ann", "1 2");
  // Keeps the answer out during the 3 + 10 steps below, so the cancel falls between question and
  // answer.
  service().setLatency(20);
  RCOReference<GetScoreOfFriendsProcess> friends(GetScoreOfFriendsProcess::Create(978836));
  steps(3);
  friends->Cancel();
  // The count at the cancel. A higher one at the end shows that the reader finished after an
  // answer had come and not at the cancel itself.
  const long delivered = service().answersDelivered();
  steps(10);
  EXPECT_FALSE(friends->IsFinished()) << "the answer is still out";
  ASSERT_TRUE(finish(friends, 200));
  EXPECT_GT(service().answersDelivered(), delivered);
  EXPECT_TRUE(friends->IsCancelled());
  EXPECT_TRUE(friends->HasError());
  EXPECT_EQ(friends->m_Cache->GetCount(), 0);
  // The late answer is delivered but leaves no trace, neither rows in the cache nor players in the
  // list.
  EXPECT_EQ(static_cast<cAppleGetScoreOfFriendsProcess*>(friends.Get())->m_Players.count(), 0);

  // Cancelled before it has asked: nothing to wait for.
  RCOReference<GetScoreOfFriendsProcess> early(GetScoreOfFriendsProcess::Create(978836));
  early->Cancel();
  // Five frames are well short of the latency of 20, so this reader cannot have ended by an
  // answer.
  ASSERT_TRUE(finish(early, 5));
  EXPECT_EQ(early->m_Cache->GetCount(), 0);

  // The top list's reader ends at its cancel; its answer, arriving later
  // at a reader nobody holds, stores nothing, and no restart is taken
  // while it is out.
  RCOReference<cGetHighScoresProcess> top(cGetHighScoresProcess::Create(978836, 1, 10));
  steps(3);
  top->Cancel();
  // The limit of 10 frames is again below the latency. Unlike the friends reader, this one does
  // not wait for its answer.
  ASSERT_TRUE(finish(top, 10));
  top->Start();
  EXPECT_TRUE(top->IsFinished()) << "not started again while the answer is out";
  // Never dereferenced: once top is emptied, nothing in this test keeps the object alive.
  cGetHighScoresProcess* raw = top.Get();
  top = RCOReference<cGetHighScoresProcess>();
  // Long enough for the answers still out to arrive. The pending count of 0 confirms that the late
  // delivery took place inside this test.
  steps(60);  // the answers arrive (ASan: at a live reader)
  EXPECT_EQ(service().pendingAnswers(), 0u);
  (void)raw;
  EXPECT_TRUE(results.records.empty());
}

}  // namespace
}  // namespace leaderboardtest
