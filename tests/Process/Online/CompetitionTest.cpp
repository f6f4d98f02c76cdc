// The friend competitions of a table: the targets from the profile's bests
// and the friends leaderboards' rows of the table's board and the
// total-score board, the current and beaten targets, the counter's text,
// the player's events and the saved state.
#include "NetTestSupport.h"

#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Process/CompetitionHandler.h"
#include "Process/CompetitionScoreCounter.h"
#include "Process/FriendsLBInfoHolder.h"

#include "rv/ArrayOutputStream.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/StdString.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Competition = CompetitionHandler::Competition;
using PlatformLib::RCOReference;

// The own row on a board carries kMe. kContext selects the profile node with this table's best and
// must differ from 0 and 5, which the tests use as other tables.
constexpr s64 kMe = 4321;
constexpr int kTableBoard = 42;
constexpr int kContext = 3;

struct Row {
  s64 id;
  s64 score;
  const char* name;
};

// Goes by the length and not by a terminator, and returns a copy that no longer depends on the
// text passed in.
std::u16string units(const Rv::PureUcs2& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(text.length()));
}

Rv::Ucs2 ucs2(const std::u16string& text) {
  Rv::Ucs2 out;
  out.set(Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), static_cast<s32>(text.size())));
  return out;
}

// A test sets bests in the profile and rows in the friends cache, calls Update on the handler and
// then looks at the resulting list. No answer from the service is needed, as the rows are written
// straight into the cache.
class CompetitionFixture : public nettest::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    // The profile is global and outlives a test. A best left on any node would change the
    // total-board targets, which subtract the bests of the other tables.
    for (int i = 0; i < UserProfileTablesSection::kNodeCount; ++i) userProfile.m_TablesSection.GetNode(i)->m_BestScore = 0;
    table.contextId = kContext;
    table.leaderboardAllTime = kTableBoard;
    holder = FriendsLBInfoHolder::Get();
    holder->m_UserID = kMe;
    handler.SetTable(&table);
  }
  void TearDown() override {
    // The cache is a singleton, so it is destroyed here to keep one test's rows out of the next.
    FriendsLBInfoHolder::Destroy();
    NetFixture::TearDown();
  }

  // The board's rows as the cache holds them; `mine` the player's row.
  void rows(int board, const std::vector<Row>& list, int mine) {
    RCOReference<FriendsLBInfoHolder::FriendLBNode> node = holder->GetLBData(board, -1.0f);
    // A fresh data object replaces the old one, so a second call with fewer rows leaves none of
    // the earlier ones behind.
    node->m_Data = RCOReference<FriendsLBInfoHolder::FriendLBData>(new FriendsLBInfoHolder::FriendLBData(board));
    FriendsLBInfoHolder::FriendLBData& data = *node->m_Data;
    for (std::size_t i = 0; i < list.size(); ++i) {
      data.m_Rows[i].m_ID = list[i].id;
      data.m_Rows[i].m_Score = list[i].score;
      // The rank comes from the position, so the rows must be passed best first.
      data.m_Rows[i].m_Rank = static_cast<int>(i) + 1;
      data.m_Rows[i].m_Name.setAsUtf8(Rv::PureString(list[i].name));
    }
    data.m_Count = static_cast<int>(list.size());
    // This is an index into the list, or -1 when no row is to count as the player's.
    data.m_UserIndex = mine;
  }
  static void best(int context, s64 score) { userProfile.m_TablesSection.GetNode(context)->m_BestScore = score; }

  // (kind, target) of the list, in order.
  std::vector<std::pair<int, s64>> list() const {
    // The kinds met in these tests are 0 for the own best and 4 for a friend on the table's board,
    // and 2 and 6 for the same two on the total-score board.
    std::vector<std::pair<int, s64>> out;
    for (s32 i = 0; i < handler.m_Competitions.count(); ++i) {
      out.push_back({handler.m_Competitions[i].m_Kind, handler.m_Competitions[i].m_Target});
    }
    return out;
  }

  // The own best of 1000 and the friend "Bob" with 1500 on the table's
  // board.
  void ownBestAndFriend() {
    best(kContext, 1000);
    rows(kTableBoard, {{8, 1500, "Bob"}, {kMe, 1000, "Ann"}}, 1);
  }

  // The handler keeps a pointer to this table, so the table is declared first and destroyed after
  // it. A changed field takes effect at the next Update.
  TableInfo table;
  FriendsLBInfoHolder* holder = nullptr;
  CompetitionHandler handler;
};

using CompetitionList = CompetitionFixture;

TEST_F(CompetitionList, NoFriendsDataAndNoBestGiveNoTarget) {
  handler.Update();
  EXPECT_TRUE(handler.m_Competitions.isEmpty());
  EXPECT_FALSE(handler.HasCompetition());
}

TEST_F(CompetitionList, OwnBestThenTheFriendAboveOnTheTablesBoard) {
  ownBestAndFriend();
  handler.Update();
  EXPECT_EQ(list(), (std::vector<std::pair<int, s64>>{{0, 1000}, {4, 1500}}));
  const Competition& own = handler.m_Competitions[0];
  // An own target has no opponent to show: rank 0 and an empty name, but the player's id.
  EXPECT_EQ(own.m_Rank, 0);
  EXPECT_EQ(own.m_ID, kMe);
  EXPECT_EQ(own.m_Name.count(), 0);
  const Competition& bob = handler.m_Competitions[1];
  EXPECT_EQ(bob.m_Score, 1500);
  EXPECT_EQ(bob.m_Rank, 1);
  EXPECT_EQ(bob.m_ID, 8);
  EXPECT_EQ(units(bob.m_Name), u"Bob");
}

TEST_F(CompetitionList, TheBoardsOwnRowRaisesTheBestAndFriendsBelowItAreNoTarget) {
  best(kContext, 1000);
  // The own row's 1400 beats the profile's 1000 and becomes the best. Cy and Di are below it, so
  // Bob is the only friend left to beat.
  rows(kTableBoard, {{8, 1500, "Bob"}, {kMe, 1400, "Ann"}, {9, 1200, "Cy"}, {10, 0, "Di"}}, 1);
  handler.Update();
  EXPECT_EQ(handler.m_TableBest, 1400);
  EXPECT_EQ(list(), (std::vector<std::pair<int, s64>>{{0, 1400}, {4, 1500}}));
}

TEST_F(CompetitionList, TotalBoardTargetsArePointsStillNeededOnThisTable) {
  // Other tables' bests 2 x 10^6; this table's own best does not count.
  best(0, 1500000);
  best(5, 500000);
  best(kContext, 0);
  rows(CompetitionHandler::kTotalScoreBoard, {{8, 5, "Bob"}, {9, 0, "Cy"}, {kMe, 3, "Ann"}}, 2);
  handler.Update();
  // The total board counts in millions, and a target is what this table must bring to reach the
  // next one. With 2,000,000 from the other tables the own 3 gives (3 + 1) x 10^6 - 2,000,000 =
  // 2,000,000, and Bob's 5 gives 6 x 10^6 - 2,000,000 = 4,000,000. Cy's 0 is below the own 3 and
  // gives none.
  EXPECT_EQ(list(), (std::vector<std::pair<int, s64>>{{2, 2000000}, {6, 4000000}}));
  EXPECT_EQ(handler.m_TotalBest, 3);
  EXPECT_EQ(handler.m_Competitions[0].m_Score, 3);
  EXPECT_EQ(handler.m_Competitions[1].m_Score, 5);
  EXPECT_EQ(handler.m_Competitions[1].m_Rank, 1);
  EXPECT_EQ(handler.m_Competitions[1].m_ID, 8);
}

TEST_F(CompetitionList, TheTotalBoardsValuesFarBeyondAnyGameAreNoTarget) {
  // Multiplied by 10^6 such a value no longer fits into 64 bits. It has to be dropped, as a
  // wrapped product could pass for a target within reach.
  rows(CompetitionHandler::kTotalScoreBoard, {{8, 0x7FFFFFFFFFFFFFF0ll, "Bob"}, {kMe, 0x7FFFFFFFFFFFFFF0ll, "Ann"}}, -1);
  handler.Update();
  EXPECT_TRUE(handler.m_Competitions.isEmpty());
}

TEST_F(CompetitionList, AnInvalidGameGetsNoTarget) {
  ownBestAndFriend();
  rows(CompetitionHandler::kTotalScoreBoard, {{8, 5, "Bob"}, {kMe, 3, "Ann"}}, 1);
  // Both boards hold rows that would otherwise give targets, so the empty list comes from this
  // flag alone.
  handler.m_GameInvalid = 1;
  handler.Update();
  EXPECT_TRUE(handler.m_Competitions.isEmpty());
}

TEST_F(CompetitionList, ATableWithoutAProfileNodeGetsNoOwnTarget) {
  // Node 0 has a best, so an index wrongly brought into range as 0 would show up as an own target.
  best(0, 5000);
  table.contextId = 64;
  handler.Update();
  table.contextId = -1;
  handler.Update();
  EXPECT_TRUE(handler.m_Competitions.isEmpty());
  EXPECT_EQ(handler.m_TableBest, -1);
}

TEST_F(CompetitionList, ALongNameFromTheServiceIsCutAt32Characters) {
  rows(kTableBoard, {{8, 1500, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789xyz"}}, -1);
  handler.Update();
  ASSERT_EQ(handler.m_Competitions.count(), 1);
  // The name has 39 characters; the 26 letters and the first six digits make up the 32 that are
  // kept.
  EXPECT_EQ(units(handler.m_Competitions[0].m_Name), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST_F(CompetitionList, EqualTargetsByKindThenByNameAPrefixFirst) {
  // The total board's friend needs (1 + 1) x 10^6 - 1,998,500 = 1,500.
  best(0, 1998500);
  rows(CompetitionHandler::kTotalScoreBoard, {{11, 1, "Bo"}}, -1);
  rows(kTableBoard, {{8, 1500, "Bob"}, {9, 1500, "Bo"}, {10, 1500, "B"}, {12, 1500, "Al"}}, -1);
  handler.Update();
  std::vector<std::pair<int, std::u16string>> order;
  for (s32 i = 0; i < handler.m_Competitions.count(); ++i) {
    order.push_back({handler.m_Competitions[i].m_Kind, units(handler.m_Competitions[i].m_Name)});
  }
  // All five targets are 1,500 and none is merged with another. The kind decides first, which puts
  // the total board's Bo last although its name sorts before Bob.
  EXPECT_EQ(order, (std::vector<std::pair<int, std::u16string>>{
                       {4, u"Al"}, {4, u"B"}, {4, u"Bo"}, {4, u"Bob"}, {6, u"Bo"}}));
}

TEST(CompetitionCompare, TargetThenKindThenNameUnits) {
  struct Case {
    s64 targetA;
    int kindA;
    const char* nameA;
    s64 targetB;
    int kindB;
    const char* nameB;
    int expected;
  };
  // The first pair shows that the target outweighs the kind, the third that the kind outweighs the
  // name. An empty name comes before any other.
  const Case cases[] = {
      {100, 6, "", 200, 0, "", -1},  {200, 0, "", 100, 6, "", 1},     {100, 0, "Z", 100, 4, "A", -1},
      {100, 4, "A", 100, 4, "B", -1}, {100, 4, "Bo", 100, 4, "Bob", -1}, {100, 4, "Bob", 100, 4, "Bo", 1},
      {100, 4, "Bo", 100, 4, "Bo", 0}, {100, 4, "", 100, 4, "A", -1},
  };
  for (const Case& c : cases) {
    Competition a, b;
    a.m_Target = c.targetA;
    a.m_Kind = c.kindA;
    a.m_Name.setAsUtf8(Rv::PureString(c.nameA));
    b.m_Target = c.targetB;
    b.m_Kind = c.kindB;
    b.m_Name.setAsUtf8(Rv::PureString(c.nameB));
    const int r = Competition::compare(a, b);
    // Only the sign of the result is specified, so it is reduced to -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.nameA << " / " << c.nameB;
  }
}

// --- The current and beaten targets.

using CompetitionFinding = CompetitionFixture;

TEST_F(CompetitionFinding, AnOwnTargetIsCurrentFromNineTenthsOfIt) {
  ownBestAndFriend();
  handler.Update();
  // Nine tenths of 1000 is 900: a score of 800 is still short of it and 950 is past it.
  handler.FindCompetition(800);
  EXPECT_FALSE(handler.HasCompetition());
  handler.FindCompetition(950);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.Current()->m_Kind, 0);
}

TEST_F(CompetitionFinding, AnOpponentIsCurrentAtOnce) {
  rows(kTableBoard, {{8, 1500, "Bob"}}, -1);
  handler.Update();
  // The nine-tenths rule does not apply to a friend's target, so even a score of 0 makes Bob
  // current.
  handler.FindCompetition(0);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.Current()->m_ID, 8);
}

TEST_F(CompetitionFinding, BeatenTargetsOneAtATimeLowestFirst) {
  ownBestAndFriend();
  handler.Update();
  handler.FindBeatenCompetition(1200);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.Current()->m_Kind, 0);
  EXPECT_EQ(handler.m_BeatenScore, 1000);
  EXPECT_EQ(handler.m_BeatenId, kMe);
  // The first call stored 1000 as beaten, and only targets above that are looked at. The next is
  // 1500, which 1200 does not reach, so the same score reports nothing twice and the current
  // target is cleared.
  handler.FindBeatenCompetition(1200);
  EXPECT_FALSE(handler.HasCompetition());
  handler.FindBeatenCompetition(1600);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.Current()->m_ID, 8);
  EXPECT_EQ(handler.m_BeatenScore, 1500);
  EXPECT_EQ(handler.m_BeatenId, 8);
}

TEST_F(CompetitionFinding, TheCurrentTargetIsFoundAgainAfterTheListChanges) {
  ownBestAndFriend();
  handler.Update();
  // The own 1000 is already passed at 1100, which leaves Bob at index 1.
  handler.FindCompetition(1100);
  ASSERT_EQ(handler.m_Current, 1);
  // Another friend comes in below Bob: Bob moves on in the list.
  rows(kTableBoard, {{8, 1500, "Bob"}, {9, 1200, "Cy"}, {kMe, 1000, "Ann"}}, 2);
  handler.Update();
  // The list is now 1000, 1200, 1500. Keeping the old index would have made Cy the current target.
  EXPECT_EQ(handler.m_Current, 2);
  ASSERT_TRUE(handler.HasCompetition());
  EXPECT_EQ(handler.Current()->m_ID, 8);
  // Bob gone: nothing is current.
  rows(kTableBoard, {{9, 1200, "Cy"}, {kMe, 1000, "Ann"}}, 1);
  handler.Update();
  EXPECT_FALSE(handler.HasCompetition());
}

TEST_F(CompetitionFinding, ACurrentIndexOutsideTheListEmptiesIt) {
  ownBestAndFriend();
  handler.Update();
  handler.m_Current = 5;
  // This query also changes the handler: an index outside the list resets it to -1 and empties the
  // list, so new targets need another Update.
  EXPECT_FALSE(handler.HasCompetition());
  EXPECT_EQ(handler.m_Current, -1);
  EXPECT_TRUE(handler.m_Competitions.isEmpty());
}

// --- The player's events.

using CompetitionEvents = CompetitionFixture;

TEST_F(CompetitionEvents, AnotherPlayerForgetsTheBestsGoingOfflineAsksForARefresh) {
  net.SetOnline(true);
  net.OnUserLoggedIn(kMe, "Ann");
  // The player signed in before the handler was listening, so it has to take over the present
  // state here and cannot wait for a notice.
  handler.PostInitialize();
  EXPECT_EQ(handler.m_UserId, kMe);
  EXPECT_TRUE(handler.m_Online);
  handler.m_TableBest = 1000;
  handler.m_TotalBest = 3;
  handler.m_BeatenScore = 700;

  // The same player again keeps them (a new game all the same).
  net.OnUserLoggedIn(kMe, "Ann");
  EXPECT_EQ(handler.m_TableBest, 1000);
  EXPECT_EQ(handler.m_BeatenScore, 0);

  net.OnUserLoggedIn(5555, "Bo");
  EXPECT_EQ(handler.m_UserId, 5555);
  // -1 stands for a best not known yet; the old values belonged to the other player.
  EXPECT_EQ(handler.m_TableBest, -1);
  EXPECT_EQ(handler.m_TotalBest, -1);

  net.SetOnline(false);
  EXPECT_FALSE(handler.m_Online);
  EXPECT_TRUE(handler.m_NeedsRefresh);
  net.SetOnline(true);
  // Whether the network alone makes the player online is left to the net object, so the handler is
  // compared with it and not with a fixed value.
  EXPECT_TRUE(handler.m_Online == net.IsUserOnline());
  net.OnUserLoggedIn(5555, "Bo");
  EXPECT_TRUE(handler.m_Online);
  EXPECT_FALSE(handler.m_NeedsRefresh);
}

TEST_F(CompetitionEvents, AHandlerGoneHearsNoMore) {
  {
    CompetitionHandler gone(&table);
    gone.PostInitialize();
    // An event drops one registration per unregister call. If the second call here left another
    // one behind, the notices below would reach a destroyed handler.
    gone.PostInitialize();
  }
  net.SetOnline(true);
  net.OnUserLoggedIn(kMe, "Ann");
  net.SetOnline(false);
  // Getting here without a crash is the whole check.
  SUCCEED();
}

// --- The saved state.

using CompetitionState = CompetitionFixture;

TEST_F(CompetitionState, TheBeatenTargetIsEightBigEndianBytes) {
  // All eight bytes differ, so a swapped or lost byte changes the number.
  handler.m_BeatenScore = 0x0102030405060708ll;
  Rv::ByteArrayOutputStream out;
  handler.Save(out);
  ASSERT_EQ(out.bytes().count(), 8);
  const std::string path = folder + "/beaten.bin";
  rvtest::writeFile(path, std::string(reinterpret_cast<const char*>(out.bytes().items()), 8));
  // Python's '>q' reads a signed big-endian 64-bit value, which checks the format apart from Load.
  // Its print ends with a line feed, hence the one in the expected text.
  EXPECT_EQ(rvtest::runPython("import struct\nprint(struct.unpack('>q', open('" + path + "', 'rb').read())[0])\n"),
            std::to_string(0x0102030405060708ll) + "\n");

  CompetitionHandler back;
  Rv::MemoryInputStream in(out.bytes().items(), 8);
  back.Load(in);
  EXPECT_EQ(back.m_BeatenScore, 0x0102030405060708ll);
}

TEST_F(CompetitionState, AShortRecordGoesToTheStreamsErrorHandler) {
  const u8 bytes[5] = {1, 2, 3, 4, 5};
  handler.m_BeatenScore = 77;
  Rv::MemoryInputStream in(bytes, 5);
  in.setErrorHandler(&Rv::throwingErrorHandler);
  EXPECT_THROW(handler.Load(in), Rv::LoadError);
  // The old value survives, so Load must not store anything before all eight bytes have been read.
  EXPECT_EQ(handler.m_BeatenScore, 77);
}

// --- The counter.

class CompetitionCounter : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = StringTable::sInstance;
    // The global table is replaced by the fixture's own and put back in TearDown, as it would
    // otherwise point to a destroyed member.
    StringTable::sInstance = &texts;
    // The two keys are the two lines of kind 4. %n takes the next argument of its line and a
    // number a fixed one: on the first line argument 1 is the name and 4 the rank, while the
    // second line starts with the points still needed.
    text("CH_OPPONENT_ALLTIME_0", u"Beat %n (#%4)");
    text("CH_OPPONENT_ALLTIME_1", u"%n to go");
    bob.m_Kind = 4;
    bob.m_Target = 1500;
    bob.m_Score = 1500;
    bob.m_Rank = 2;
    bob.m_ID = 8;
    bob.m_Name.setAsUtf8(Rv::PureString("Bob"));
  }
  void TearDown() override { StringTable::sInstance = saved; }
  void text(const char* key, const std::u16string& value) { texts.addData(Rv::PureString(key), ucs2(value)); }

  StringTable* saved = nullptr;
  StringTable texts;
  Competition bob;
  CompetitionScoreCounter counter;
};

TEST_F(CompetitionCounter, TwoLinesWithTheNameAndThePointsStillNeeded) {
  counter.Update(bob, 266);
  EXPECT_TRUE(counter.IsValid());
  EXPECT_EQ(counter.GetKind(), 4);
  EXPECT_EQ(units(counter.GetText()), u"Beat Bob (#2)\n1,234 to go");
  EXPECT_EQ(counter.m_TextLength, 25);
}

TEST_F(CompetitionCounter, RebuiltOnlyWhenTheScoreChangesANewTargetStartsOver) {
  counter.Update(bob, 100);
  counter.Update(bob, 100);
  EXPECT_EQ(counter.GetUpdateCount(), 1);
  counter.Update(bob, 200);
  EXPECT_EQ(counter.GetUpdateCount(), 2);
  EXPECT_EQ(units(counter.GetText()), u"Beat Bob (#2)\n1,300 to go");

  Competition cy = bob;
  // The copy keeps name and rank, so the first line stays the same. The score is still 200 too, so
  // only the new target can cause the rebuild, and 1800 - 200 = 1,600.
  cy.m_Target = 1800;
  cy.m_ID = 9;
  counter.Update(cy, 200);
  EXPECT_EQ(counter.GetUpdateCount(), 3);
  EXPECT_EQ(counter.m_LastTarget, 1800);
  EXPECT_EQ(units(counter.GetText()), u"Beat Bob (#2)\n1,600 to go");

  counter.Reset();
  EXPECT_FALSE(counter.IsValid());
  EXPECT_EQ(counter.GetKind(), CompetitionScoreCounter::kNoKind);
  // No real score equals -1, so the next Update builds the text even for the target and score
  // shown before.
  EXPECT_EQ(counter.m_LastScore, -1);
  EXPECT_EQ(counter.GetUpdateCount(), 0);
  counter.Update(cy, 200);
  EXPECT_EQ(counter.GetUpdateCount(), 1);
}

TEST_F(CompetitionCounter, MissingKeysGiveTheMissingTextPlaceholdersBeyondTheArgumentsNothing) {
  Competition local = bob;
  // The table has no texts for this kind, so each of the two lines falls back to the missing text.
  local.m_Kind = 8;
  counter.Update(local, 0);
  const std::u16string missing = units(texts.missingText());
  EXPECT_EQ(units(counter.GetText()), missing + u"\n" + missing);

  text("CH_OWN_ALLTIME_0", u"[%n|%n|%n|%n|%n|%n]");
  text("CH_OWN_ALLTIME_1", u"%7%%9%");
  Competition own = bob;
  own.m_Kind = 0;
  own.m_Rank = 0;
  own.m_Name = Rv::EmbeddedUcs2<32ul>();
  counter.Update(own, 1);
  // The empty name comes first, then three zeros; the fifth and sixth %n find no argument and
  // leave nothing. The second line asks only for arguments that do not exist, so just the line
  // feed remains.
  EXPECT_EQ(units(counter.GetText()), u"[|0|0|0||]\n");
}

TEST_F(CompetitionCounter, LongTextsAreCutAt1024UnitsWithoutSplittingAPair) {
  std::u16string many;
  // Forty times the 32-unit name makes 1,280 units, well over the limit of 1,024.
  for (int i = 0; i < 40; ++i) many += u"%1%";
  text("CH_OPPONENT_ALLTIME_0", many);
  std::u16string name32(32, u'W');
  bob.m_Name.set(Rv::PureUcs2(reinterpret_cast<const u16*>(name32.data()), 32));
  ASSERT_EQ(bob.m_Name.count(), 32);
  counter.Update(bob, 0);
  EXPECT_EQ(counter.m_TextLength, 1024);
  EXPECT_EQ(units(counter.GetText()), std::u16string(1024, u'W'));

  // One unit in front of 16 pairs: the 1,024th unit is a pair's first half.
  text("CH_OPPONENT_ALLTIME_0", u"X" + many);
  std::u16string pairs;
  for (int i = 0; i < 16; ++i) pairs += u"\U0001F600";
  bob.m_Name.set(Rv::PureUcs2(reinterpret_cast<const u16*>(pairs.data()), 32));
  // The score has to differ from the last call: a new name or text alone does not make the counter
  // rebuild.
  counter.Update(bob, 1);
  // After the X each pair starts at an odd index, the last one at 1023. Its second half would fall
  // outside, so the whole pair goes and the text ends with the 0xDE00 that closes the pair before.
  ASSERT_EQ(counter.m_TextLength, 1023);
  EXPECT_EQ(counter.GetText().data()[1022], 0xDE00);

  // The first line fills all but the line feed: the second is cut away.
  text("CH_OPPONENT_ALLTIME_0", std::u16string(1023, u'a'));
  counter.Update(bob, 2);
  EXPECT_EQ(counter.m_TextLength, 1024);
  EXPECT_EQ(counter.GetText().data()[1023], 10);
}

}  // namespace
