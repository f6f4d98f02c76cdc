// The friends' rows of the result screen over a table of lists: which rows
// a game that moved the player (or did not) shows, their ranks, the climb
// from row to row and its end, the highlighted row, and the row slots a
// movie gives (numbered without gaps, more than the 20 rows left empty).
#include "QOM_GUI/Screens/SingleResultLBDesc.h"

#include "ResultScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using resulttest::Friend;
using resulttest::kMe;

// A list of n friends (ids 1000 + i, scores 10000 - 100 i) with the player
// at index at holding score.
std::vector<Friend> friendsWithMe(int n, int at, s64 score) {
  std::vector<Friend> list;
  for (int i = 0; i < n; ++i) list.push_back({1000 + i, 10000 - 100 * i, "F"});
  list.insert(list.begin() + at, Friend{kMe, score, "Me"});
  return list;
}

struct Case {
  const char* name;
  const char* screen;
  bool signedIn;
  std::vector<Friend> list;
  int mine;
  s64 oldScore, newScore;
  // Expected: the rows' ids (-1 for the player) and ranks, the climb (from
  // -1: none) and the player row before and after the climb.
  std::vector<s64> ids;
  std::vector<int> ranks;
  int from, to;
  int playerRow, playerRowAfter;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  // From 10th (index 9) to 5th with 7 slots and ShowTop 2: the first six
  // of the old order, the passed ones a place down, the player below them.
  c.push_back({"climb 10th to 5th", "ResultScreen", true, friendsWithMe(10, 9, 9150), 9, 9150, 9650,
               {1000, 1001, 1002, 1003, 1004, 1005, kMe}, {1, 2, 3, 4, 6, 7, 5}, 6, 4, 6, 4});
  c.push_back({"signed out: no highlight", "ResultScreen", false, friendsWithMe(10, 9, 9150), 9, 9150, 9650,
               {1000, 1001, 1002, 1003, 1004, 1005, kMe}, {1, 2, 3, 4, 6, 7, 5}, 6, 4, -1, -1});
  // Not on the list, beating the first friend: from the last row to row 0.
  c.push_back({"unlisted beats first", "ResultScreen", true, {{1, 1000, "A"}, {2, 800, "B"}, {3, 500, "C"}}, -1, 0,
               1200, {1, 2, 3, kMe}, {2, 3, 4, 1}, 3, 0, 3, 0});
  // A worse game: the old list with the player's old score.
  c.push_back({"no improvement", "ResultScreen", true, {{1, 1000, "A"}, {kMe, 700, "Me"}, {3, 500, "C"}}, 1, 700, 600,
               {1, kMe, 3}, {1, 2, 3}, -1, 0, 1, 1});
  return c;
}

using ResultRows = resulttest::ResultScreens;

TEST_F(ResultRows, RowsRanksAndTheClimbForEachList) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    if (k.signedIn) signIn(); else signOut();
    rows(resulttest::kTableBoard, k.list, k.mine);
    SingleResultLBDesc& r = screen(k.screen).GetRows();
    ASSERT_EQ(r.GetVisibleSlots(), 7);
    r.Reset();
    ASSERT_TRUE(r.CheckLB(resulttest::kTableBoard, kMe, k.oldScore, k.newScore));
    ASSERT_EQ(r.GetRowCount(), int(k.ids.size()));
    for (int i = 0; i < r.GetRowCount(); ++i) {
      EXPECT_EQ(r.GetRow(i).m_ID, k.ids[i]) << "row " << i;
      EXPECT_EQ(r.GetRow(i).m_Rank, k.ranks[i]) << "row " << i;
      if (r.GetRow(i).m_ID == kMe) {
        EXPECT_EQ(r.GetRow(i).m_Score, std::max(k.oldScore, k.newScore)) << "the player's score";
      }
    }
    EXPECT_EQ(r.HasPlaceChange(), k.from >= 0);
    if (k.from >= 0) {
      EXPECT_EQ(r.GetFromRow(), k.from);
      EXPECT_EQ(r.GetToRow(), k.to);
    }
    EXPECT_EQ(r.GetPlayerRow(), k.playerRow);
    const s32 changes = r.m_ChangeCount;
    r.FinishPlaceChange();
    EXPECT_FALSE(r.HasPlaceChange());
    EXPECT_EQ(r.GetPlayerRow(), k.playerRowAfter);
    if (k.from >= 0) {
      // The climbed row sits at its new place, the passed ones below it.
      EXPECT_EQ(r.GetRow(k.to).m_ID, kMe);
      EXPECT_NE(r.m_ChangeCount, changes);
      for (int i = 0; i < r.GetRowCount(); ++i) EXPECT_EQ(r.GetRow(i).m_Rank, i + 1) << "row " << i;
    }
  }
}

TEST_F(ResultRows, WithoutFriendsDataNothingChanges) {
  SingleResultLBDesc& r = screen().GetRows();
  r.Reset();
  const s32 changes = r.m_ChangeCount;
  EXPECT_FALSE(r.CheckLB(resulttest::kTableBoard, kMe, 10, 20));
  EXPECT_EQ(r.GetRowCount(), 0);
  EXPECT_EQ(r.GetShownLeaderboard(), -1);
  EXPECT_EQ(r.m_ChangeCount, changes);
}

TEST_F(ResultRows, SlotsEndAtTheFirstMissingRowNode) {
  EXPECT_EQ(screen("Gap").GetRows().GetVisibleSlots(), 2);
  EXPECT_EQ(screen("R25").GetRows().GetVisibleSlots(), 25);
}

TEST_F(ResultRows, MoreSlotsThanRowsLeaveTheRestEmpty) {
  // 25 slots and a climb from 40th to 31st: the selection would take 23
  // rows; the 20 kept end with the player's own row.
  signIn();
  rows(resulttest::kTableBoard, friendsWithMe(39, 39, 6000), 39);
  SingleResultLBDesc& r = screen("R25").GetRows();
  r.Reset();
  ASSERT_TRUE(r.CheckLB(resulttest::kTableBoard, kMe, 6000, 7050));
  ASSERT_TRUE(r.HasPlaceChange());
  EXPECT_EQ(r.GetRowCount(), SingleResultLBDesc::kMaxRows);
  EXPECT_EQ(r.GetFromRow(), SingleResultLBDesc::kMaxRows - 1);
  EXPECT_EQ(r.GetRow(r.GetFromRow()).m_ID, kMe);
  EXPECT_EQ(r.GetRow(r.GetFromRow()).m_Rank, 31);
  EXPECT_EQ(r.GetToRow(), 2 + 11);
  // Every slot is filled or emptied without reading past the rows.
  GUI::cGUIComponentGroup group;
  for (int slot = 0; slot < 25; ++slot) r.SetupRow(group, slot, slot, false);
  r.PostUpdate();
}

}  // namespace
