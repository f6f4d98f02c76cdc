// The end of a single game on the local game service and the stand-in game
// server: the score counter's figures from the profile's table nodes and
// the friends' view of the total-score board, the finish process that
// queues the game's scores and writes the profile, and the submission that
// sends each pending score once and keeps what it could not send.
#include "LeaderboardTestSupport.h"

#include "CVantor/ORV/Runtime/ProfileFolder.h"
#include "Process/PinballFinishSingleGameProcess.h"
#include "Process/PinballScoreCounter.h"
#include "Process/SubmitScoreProcess.h"

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace {

using leaderboardtest::logged;
using PlatformLib::RCOReference;
using PlatformLib::ScoreboardCache;
using Entries = std::vector<std::pair<int, long long>>;

// Table 3 is the table the games here are played on. The catalogue set up by the fixture ties it
// to kTableBoard, so a finished game's score is queued under that board's number and not under 3.
constexpr int kTable = 3;
constexpr int kTableBoard = 1016507;  // "QB_LB_CLASSIC"
constexpr int kTotal = ScoreListHandler::kTotalScoreBoard;
constexpr int kWizard = ScoreListHandler::kWizardBoard;

// Shared ground for the three suites below, which are aliases of this one class. It gives each
// test a profile at its defaults in a folder of its own, shorthands for the pending list and the
// table bests, and ways to create the two processes, which do their work as the test steps frames.
class ScoreFixture : public leaderboardtest::LeaderboardFixture {
 protected:
  void SetUp() override {
    LeaderboardFixture::SetUp();
    // docs has to be set before the remove below, because profileFile() builds its path from it.
    // userProfile is a global, so bests and pending scores from an earlier test would stay without
    // the reset to defaults.
    docs = tabletest::UseProfileFolder(folder + "/data");
    userProfile.setDefaultValues();
    std::filesystem::remove(profileFile());
    catalogue({{kTable, kTableBoard}});
  }

  std::string profileFile() const { return docs + "/profile.dat"; }

  // Signed in, and the answers that sign-in asked for (achievements,
  // friends) delivered.
  void signInSettled() {
    // Tests that compare answersDelivered() or pendingAnswers() need this quiet start. An
    // achievements or friends answer arriving later would be counted as an answer to a score
    // report.
    signIn();
    ASSERT_TRUE(stepUntil([] { return service().pendingAnswers() == 0; }));
  }

  // Copies the pending list in its stored order as (board, score) pairs, so a comparison with
  // Entries checks the order of the scores as well as their values.
  static Entries pending() {
    Entries out;
    for (int i = 0; i < userProfile.GetEntryCount(); ++i) {
      out.push_back({userProfile.GetEntry(i).m_Key, userProfile.GetEntry(i).m_Score});
    }
    return out;
  }
  // Keys below zero stand for boards of the game server, -7 being its board 7. The platform boards
  // used here have their reports end up in the files that boardFile() reads.
  static void pend(const Entries& entries) {
    for (const auto& [board, score] : entries) userProfile.AddEntry(board, score);
  }
  // Sets the stored best directly, without a game. A counter's Init may raise the same field, so a
  // test that runs a second counter has to set it again first.
  static void best(int table, long long score) { userProfile.m_TablesSection.GetNode(table)->m_BestScore = score; }
  static long long bestOf(int table) { return userProfile.m_TablesSection.PeekNode(table)->m_BestScore; }

  // The text of a platform board's file ("" when there is none).
  std::string boardFile(long long board) const {
    // The file is named after the converted board number. Its lines read "player score", such as
    // "4321 1200". An empty result means that no score reached the board.
    const std::string path = folder + "/boards/" + Rv::toStdString(GameCenter::convertLB(board)) + ".txt";
    return std::filesystem::exists(path) ? rvtest::readFile(path) : std::string();
  }

  // The friends' view of the total-score board: these (player, score)
  // rows, the player signed in being `me`.
  static void totalBoardRows(long long me, const std::vector<std::pair<long long, long long>>& rows) {
    // Fills the holder by hand, so that neither a sign-in nor a request is needed. Ranks simply
    // follow the order of the rows given, whatever their scores. If `me` has no row, every row
    // counts as another player's.
    FriendsLBInfoHolder* holder = FriendsLBInfoHolder::Get();
    holder->m_UserID = me;
    RCOReference<ScoreboardCache> cache(ScoreboardCache::Create(int(rows.size()), int(rows.size())));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      cache->SetEntry(unsigned(i), rows[i].first, int(i) + 1, "row", rows[i].second);
    }
    holder->StoreAnswer(kTotal, cache);
  }

  // Creating the process sends nothing yet; the requests come with the frames stepped afterwards.
  // The reference returned keeps the process readable after it has finished, which the checks of
  // GetError() and HasError() rely on.
  static RCOReference<cSubmitScoreProcess> submit() {
    return RCOReference<cSubmitScoreProcess>(cSubmitScoreProcess::Create());
  }
  static RCOReference<cPinballFinishSingleGameProcess> finishGame(int table, long long score, int flags) {
    return RCOReference<cPinballFinishSingleGameProcess>(cPinballFinishSingleGameProcess::Create(table, score, flags));
  }
  // Steps until the process has finished, with or without an error, and returns false if maxFrames
  // pass first. Callers therefore check the error separately.
  template <class P>
  bool ends(const RCOReference<P>& p, int maxFrames = 600) {
    return stepUntil([&] { return p->IsFinished(); }, maxFrames);
  }
  // Frames until the profile's save has been made.
  bool written() {
    // Looks only at whether the file exists, so it can show one save per test: SetUp removes the
    // file, and after a first save this is true at once.
    return stepUntil([&] { return std::filesystem::exists(profileFile()); }, 20);
  }

  std::string docs;
};

// --- The score counter

using ScoreCounter = ScoreFixture;

// Each case runs a fresh counter on the same table after resetting its best. An equal score is no
// new best. Flags 1 stay and keep 9000 from replacing 5000, while flags -3 come out as 0 and the
// game counts. No other table has a best, so the new total equals this table's best after the
// game.
TEST_F(ScoreCounter, ANewBestOnlyForAHigherScoreOfAGameThatCounts) {
  struct Case {
    const char* name;
    long long oldBest, score;
    int flags;
    bool newBest;
    long long bestAfter;
    int flagsKept;
  } cases[] = {
      {"equal to the old best", 5000, 5000, 0, false, 5000, 0},
      {"higher with flags 1", 5000, 9000, 1, false, 5000, 1},
      {"higher with flags -3", 5000, 9000, -3, true, 9000, 0},
      {"lower", 5000, 4000, 0, false, 5000, 0},
  };
  for (const Case& c : cases) {
    best(kTable, c.oldBest);
    cPinballScoreCounter counter;
    counter.Init(kTable, c.score, c.flags);
    EXPECT_EQ(counter.m_NewBest, c.newBest) << c.name;
    EXPECT_EQ(counter.m_OldBest, c.oldBest) << c.name;
    EXPECT_EQ(bestOf(kTable), c.bestAfter) << c.name;
    EXPECT_EQ(counter.m_Flags, c.flagsKept) << c.name;
    EXPECT_EQ(counter.m_NewTotal, c.bestAfter) << c.name;
  }
}

// The public totals are whole millions, rounded down: 2,500,000 gives 2 and the old best of
// 1,500,000 gives 1. Without rows of the total-score board there is no wizard score, though the
// totals are valid.
TEST_F(ScoreCounter, AloneAndWithoutBoardDataTheTableIsTheTotal) {
  best(kTable, 1500000);
  cPinballScoreCounter counter;
  counter.Init(kTable, 2500000, 0);
  EXPECT_EQ(counter.m_TablesWithScore, 1);
  EXPECT_EQ(counter.m_NewTotal, 2500000);
  EXPECT_EQ(counter.m_NewTotalPublic, 2);
  EXPECT_EQ(counter.m_OldTotalPublic, 1);
  EXPECT_TRUE(counter.m_TotalsValid);
  EXPECT_FALSE(counter.m_WizardValid);
  EXPECT_EQ(counter.m_LeaderboardTotal, 0);
}

// Table 8 has a best of 0 and is not counted, which leaves tables 3, 7 and 9. The other bests are
// 2,000,000 + 5,000,000, so the public total goes from 1 + 7 = 8 to 4 + 7 = 11.
TEST_F(ScoreCounter, OtherTablesBestsMakeTheTotalsAndTheWizardScore) {
  best(kTable, 1000000);
  best(7, 2000000);
  best(8, 0);
  best(9, 5000000);
  cPinballScoreCounter counter;
  counter.Init(kTable, 4000000, 0);
  EXPECT_EQ(counter.m_TablesWithScore, 3);
  EXPECT_EQ(counter.m_OtherBests, 7000000);
  EXPECT_EQ(counter.m_OldTotalPublic, 8);
  EXPECT_EQ(counter.m_NewTotalPublic, 11);

  // Others' entries 10 and 20 besides the player's own 99, a new public
  // total of 7 over 3 tables: 3 x (30 + 7).
  best(kTable, 1000000);
  // The first counter raised table 3 to 4,000,000, hence the reset above. With table 9 at
  // 4,000,000 the bests are 1, 2 and 4 million, a public total of 7. The game's score equals the
  // best and changes nothing.
  best(9, 4000000);
  totalBoardRows(4321, {{8, 20}, {4321, 99}, {9, 10}});
  cPinballScoreCounter wizard;
  wizard.Init(kTable, 1000000, 0);
  EXPECT_EQ(wizard.m_NewTotalPublic, 7);
  EXPECT_EQ(wizard.m_TablesWithScore, 3);
  EXPECT_TRUE(wizard.m_WizardValid);
  EXPECT_EQ(wizard.m_OthersTotal, 30);
  EXPECT_EQ(wizard.m_WizardScore, 111);
  // The player's own row is left out of the others' sum and is reported as the leaderboard total
  // instead.
  EXPECT_EQ(wizard.m_LeaderboardTotal, 99);
  // Asked again, the others are not counted twice.
  wizard.ValidateWizardScore();
  EXPECT_EQ(wizard.m_WizardScore, 111);
}

// --- The finish process

using FinishSingleGame = ScoreFixture;

// The game's 9,000,000 is above the best of 5,000, so only the flags can be what keeps it off the
// pending list and out of the table's node. The profile is saved all the same.
TEST_F(FinishSingleGame, AGameWithFlagsQueuesNothingKeepsTheBestAndStillWritesTheProfile) {
  best(kTable, 5000);
  RCOReference<cPinballFinishSingleGameProcess> finish = finishGame(kTable, 9000000, 1);
  step();
  EXPECT_TRUE(finish->IsFinished());
  EXPECT_EQ(pending(), Entries());
  EXPECT_EQ(bestOf(kTable), 5000);
  EXPECT_TRUE(written());
}

// A score of 0 is still queued for the table's own board, but a public total of 0 is not queued.
TEST_F(FinishSingleGame, ScoreZeroOnAnEmptyProfileQueuesTheTablesScoreButNoTotal) {
  RCOReference<cPinballFinishSingleGameProcess> finish = finishGame(kTable, 0, 0);
  PlatformLib::gProcessManager.Update();
  EXPECT_TRUE(finish->IsFinished());
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 0}}));
}

TEST_F(FinishSingleGame, BoardDataThatCameAfterCreationGivesTheWizardScore) {
  // The friends leaderboards at work (signed out: no rows, no requests).
  FriendsLBInfoHolder::Get();
  PlatformLib::gProcessManager.Update();
  RCOReference<cPinballFinishSingleGameProcess> finish = finishGame(kTable, 2000000, 0);
  // The counter already has its figures when the process is created, and at that point there are
  // no rows. The update has to validate the wizard score again before it queues, or the rows
  // stored next would be missed.
  ASSERT_FALSE(finish->GetCounter().m_WizardValid);
  totalBoardRows(4321, {{8, 20}, {9, 10}});
  PlatformLib::gProcessManager.Update();
  ASSERT_TRUE(finish->IsFinished());
  // One table: 1 x (30 + 2).
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 2000000}, {kTotal, 2}, {kWizard, 32}}));
  EXPECT_TRUE(finish->GetCounter().m_WizardValid);
}

// The entry pended beforehand shows that cancelling leaves the existing list alone as well as
// adding nothing to it.
TEST_F(FinishSingleGame, CancelledBeforeItsFirstUpdateItQueuesAndWritesNothing) {
  pend({{-7, 10}});
  RCOReference<cPinballFinishSingleGameProcess> finish = finishGame(kTable, 3000000, 0);
  finish->Cancel();
  steps(5);
  EXPECT_TRUE(finish->IsFinished());
  EXPECT_EQ(pending(), (Entries{{-7, 10}}));
  EXPECT_FALSE(std::filesystem::exists(profileFile()));
}

// Queued, written and the submission started in the one update; the
// figures stay readable through the reference after the process finished.
TEST_F(FinishSingleGame, EverythingHappensInOneUpdate) {
  signInSettled();
  best(kTable, 1000000);
  RCOReference<cPinballFinishSingleGameProcess> finish = finishGame(kTable, 3000000, 0);
  // One bare update of the process manager, so whatever is checked before the next stepping call
  // was done within it.
  PlatformLib::gProcessManager.Update();
  EXPECT_TRUE(finish->IsFinished());
  EXPECT_FALSE(finish->HasError());
  EXPECT_EQ(finish->GetStateCount(), 0);
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 3000000}, {kTotal, 3}}));
  // The save is a process of its own. The update only starts it, and the file may take some more
  // frames to appear, which written() allows for.
  EXPECT_TRUE(gSaveProcess) << "no save started";
  EXPECT_TRUE(written());
  // The submission it started sends the scores.
  EXPECT_TRUE(stepUntil([&] { return boardFile(kTotal) == "4321 3\n"; }));
  EXPECT_EQ(boardFile(kTableBoard), "4321 3000000\n");
  const cPinballScoreCounter& counter = finish->GetCounter();
  EXPECT_TRUE(counter.m_NewBest);
  EXPECT_EQ(counter.m_OldBest, 1000000);
  EXPECT_EQ(counter.m_NewTotalPublic, 3);
  EXPECT_EQ(counter.m_OldTotalPublic, 1);
}

// --- The submission

using SubmitScores = ScoreFixture;

TEST_F(SubmitScores, AnEmptyListEndsInTheFirstUpdateWithoutARequest) {
  signInSettled();
  // The count before the process is created. An unchanged count together with no pending answers
  // shows that nothing was asked of the service.
  const long delivered = service().answersDelivered();
  RCOReference<cSubmitScoreProcess> p = submit();
  step();
  EXPECT_TRUE(p->IsFinished());
  EXPECT_FALSE(p->HasError());
  EXPECT_EQ(service().pendingAnswers(), 0u);
  EXPECT_EQ(service().answersDelivered(), delivered);
}

TEST_F(SubmitScores, EachServerBoardScoreIsOneTransactionTheNextAfterItSucceeded) {
  const unsigned int me = connectWithFriends();
  ASSERT_NE(me, 0u);
  const std::size_t before = server.requests();
  pend({{-7, 500}, {-9, 600}});
  RCOReference<cSubmitScoreProcess> p = submit();
  // Checked in each frame: a second request at the server while -7 is still in the list would mean
  // that the next score had left before the first was confirmed and removed.
  bool overlapped = false;
  ASSERT_TRUE(stepUntil([&] {
    if (server.requests() >= before + 2 && userProfile.FindEntry(-7) >= 0) overlapped = true;
    return p->IsFinished();
  }));
  EXPECT_FALSE(p->HasError()) << p->GetError();
  EXPECT_FALSE(overlapped) << "the second score went out before the first was confirmed";
  EXPECT_EQ(server.requests(), before + 2);
  EXPECT_EQ(pending(), Entries());
  const std::vector<rvtest::GameServerStandIn::Row> seven = server.topRows(7, 1, 10);
  const std::vector<rvtest::GameServerStandIn::Row> nine = server.topRows(9, 1, 10);
  ASSERT_EQ(seven.size(), 1u);
  ASSERT_EQ(nine.size(), 1u);
  EXPECT_EQ(seven[0].userId, me);
  EXPECT_EQ(seven[0].score, 500u);
  EXPECT_EQ(nine[0].score, 600u);
}

TEST_F(SubmitScores, ARefusingServerEndsTheProcessWithItsResultAndTheScoresWait) {
  rvtest::GameServerStandIn::Faults faults;
  // The server answers requests with -2, and the process passes that number on as its own error.
  faults.requestResult = -2;
  startServer(faults);
  signIn("4321", "Ann", "");
  ASSERT_TRUE(stepUntil([&] { return connectionState() == 4; }));
  // Whatever the connection asks for itself is over.
  steps(30);
  const std::size_t before = server.requests();
  pend({{-7, 500}, {kTableBoard, 300}});
  RCOReference<cSubmitScoreProcess> p = submit();
  ASSERT_TRUE(ends(p));
  EXPECT_EQ(p->GetError(), -2);
  // One request and an empty platform board show that the first failure ends the walk: the
  // platform score behind it is not tried, and both entries stay for a later submission.
  EXPECT_EQ(server.requests(), before + 1);
  EXPECT_EQ(pending(), (Entries{{-7, 500}, {kTableBoard, 300}}));
  EXPECT_EQ(boardFile(kTableBoard), "");
}

// Platform reports reach the service's board files and leave the list;
// each score first raises the player's row of its friends leaderboard.
TEST_F(SubmitScores, PlatformScoresLandOnTheirBoardsAndLeaveTheList) {
  catalogue({});
  signIn();
  FriendsLBInfoHolder* holder = FriendsLBInfoHolder::Get();
  step();
  // Bob's 700 is the only row, so the player has none yet. Reporting 1200 has to add one and place
  // it above his.
  RCOReference<ScoreboardCache> rows(ScoreboardCache::Create(1, 1));
  rows->SetEntry(0, 8, 1, "Bob", 700);
  holder->StoreAnswer(kTableBoard, rows);
  pend({{kTableBoard, 1200}, {kTotal, 3}});
  RCOReference<cSubmitScoreProcess> p = submit();
  step();
  const FriendsLBInfoHolder::FriendLBData& node = *holder->FindNode(kTableBoard)->m_Data;
  // Asserted before the next line uses it as an index, since a negative value would mean that the
  // player has no row. The row is already raised after one step, before the process has ended.
  ASSERT_GE(node.m_UserIndex, 0);
  EXPECT_EQ(node.m_Rows[node.m_UserIndex].m_Score, 1200);
  EXPECT_EQ(node.m_UserIndex, 0) << "the player's row leads";
  ASSERT_TRUE(ends(p));
  EXPECT_FALSE(p->HasError()) << p->GetError();
  EXPECT_EQ(pending(), Entries());
  EXPECT_EQ(boardFile(kTableBoard), "4321 1200\n");
  EXPECT_EQ(boardFile(kTotal), "4321 3\n");
}

TEST_F(SubmitScores, ASlowAnswerIsWaitedForWithOneReport) {
  signInSettled();
  // Set after the sign-in has settled, so that only the score report is slow. The 25 frames below
  // end before the answer is due.
  service().setLatency(30);
  const long delivered = service().answersDelivered();
  pend({{kTableBoard, 1200}});
  RCOReference<cSubmitScoreProcess> p = submit();
  std::size_t most = 0;
  for (int i = 0; i < 25; ++i) {
    step();
    // Keeps the highest number of answers outstanding in any frame, so a report repeated while
    // waiting would show up as 2.
    most = std::max(most, service().pendingAnswers());
  }
  EXPECT_FALSE(p->IsFinished());
  EXPECT_EQ(most, 1u);
  ASSERT_TRUE(ends(p));
  EXPECT_FALSE(p->HasError());
  EXPECT_EQ(service().answersDelivered(), delivered + 1);
  EXPECT_EQ(pending(), Entries());
}

TEST_F(SubmitScores, AnErrorAnswerEndsTheProcessWithTheScorePending) {
  signInSettled();
  // The error applies to score reports alone. One answer delivered and one line logged show that
  // the total, second in the list, was not sent after the table's score had failed.
  service().setError(Rv::Platform::GameServiceCall::ReportScore, 5);
  rvtest::LogCapture logs(log_online);
  const long delivered = service().answersDelivered();
  pend({{kTableBoard, 1200}, {kTotal, 3}});
  RCOReference<cSubmitScoreProcess> p = submit();
  ASSERT_TRUE(ends(p));
  EXPECT_EQ(p->GetError(), 5);
  EXPECT_EQ(service().answersDelivered(), delivered + 1);
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 1200}, {kTotal, 3}}));
  EXPECT_EQ(logged(logs, "Error in reporting score: "), 1u);
}

TEST_F(SubmitScores, AnUnansweredReportEndsTheProcessInTime) {
  signIn();
  service().setNeverAnswer(Rv::Platform::GameServiceCall::ReportScore, true);
  pend({{kTableBoard, 1200}});
  RCOReference<cSubmitScoreProcess> p = submit();
  // The limit is the process's own time-out turned into frames at 60 a second, plus a second of
  // slack. The default of 600 frames might be too few for it.
  ASSERT_TRUE(ends(p, int(cSubmitScoreProcess::kReportTimeout * 60) + 60));
  EXPECT_EQ(p->GetError(), cSubmitScoreProcess::kErrorNoAnswer);
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 1200}}));
}

// The zero total stands first on purpose: it has to leave the list without a report and without an
// error, and the score behind it still has to be sent.
TEST_F(SubmitScores, AZeroTotalIsDroppedAndTheWalkGoesOn) {
  signIn();
  pend({{kTotal, 0}, {kTableBoard, 50}});
  RCOReference<cSubmitScoreProcess> p = submit();
  ASSERT_TRUE(ends(p));
  EXPECT_FALSE(p->HasError());
  EXPECT_EQ(pending(), Entries());
  EXPECT_EQ(boardFile(kTotal), "");
  EXPECT_EQ(boardFile(kTableBoard), "4321 50\n");
}

TEST_F(SubmitScores, WithoutASignedInPlayerItEndsAtOnceAndTheScoresWait) {
  // The profile is the player's of an earlier sign-in: the scores stay
  // when that player signs in again.
  userProfile.ChangeUserID(4321);
  pend({{kTableBoard, 50}, {-7, 60}});
  RCOReference<cSubmitScoreProcess> p = submit();
  step();
  EXPECT_TRUE(p->IsFinished());
  EXPECT_EQ(p->GetError(), cSubmitScoreProcess::kErrorNotSignedIn);
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 50}, {-7, 60}}));

  // Signed out after the first score: the second waits.
  signIn();
  pend({{kTotal, 4}});
  p = submit();
  // Waits for the first entry to leave the list, which means its report was confirmed, and signs
  // out right then, before the rest of the walk is through.
  ASSERT_TRUE(stepUntil([] { return userProfile.FindEntry(kTableBoard) < 0; }));
  service().signOut();
  ASSERT_TRUE(ends(p));
  EXPECT_EQ(p->GetError(), cSubmitScoreProcess::kErrorNotSignedIn);
  // The total pended last stands behind the two older entries. Only the table's score is gone, and
  // the two left keep their order.
  EXPECT_EQ(pending(), (Entries{{-7, 60}, {kTotal, 4}}));
  EXPECT_EQ(boardFile(kTableBoard), "4321 50\n");
}

// Scores a signed-out game could not send are in the profile's file; read
// back at the next start, the next game's submission sends them.
TEST_F(SubmitScores, PendingScoresSurviveARestartAndGoWithTheNextGame) {
  userProfile.ChangeUserID(4321);
  RCOReference<cPinballFinishSingleGameProcess> first = finishGame(kTable, 2000000, 0);
  steps(3);
  ASSERT_TRUE(written());
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 2000000}, {kTotal, 2}}));

  // Clearing the profile in memory stands in for the restart, so the entries and the best checked
  // next can only have come from the file.
  userProfile.setDefaultValues();
  ASSERT_TRUE(tabletest::ReloadProfile(docs));
  EXPECT_EQ(pending(), (Entries{{kTableBoard, 2000000}, {kTotal, 2}}));
  EXPECT_EQ(bestOf(kTable), 2000000);

  signInSettled();
  const long delivered = service().answersDelivered();
  // A game of 1,000 does not beat the stored best, so the total stays at 2 and the waiting
  // 2,000,000 is neither replaced nor doubled in the list.
  RCOReference<cPinballFinishSingleGameProcess> second = finishGame(kTable, 1000, 0);
  ASSERT_TRUE(stepUntil([] { return userProfile.GetEntryCount() == 0; }));
  // Some frames more after the list is empty, so that a report sent twice would have time to be
  // answered and break the count of two.
  steps(5);
  // The table's 2,000,000 (better than the next game's 1,000) and the total.
  EXPECT_EQ(service().answersDelivered(), delivered + 2);
  EXPECT_EQ(boardFile(kTableBoard), "4321 2000000\n");
  EXPECT_EQ(boardFile(kTotal), "4321 2\n");
}

}  // namespace
