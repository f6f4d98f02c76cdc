// The friends' rows of the result screen over a table of lists: which rows
// a game that moved the player (or did not) shows, their ranks, the climb
// from row to row and its end, the highlighted row, and the row slots a
// movie gives (numbered without gaps, more than the 20 rows left empty,
// their texts drawn empty).
#include "QOM_GUI/Screens/SingleResultLBDesc.h"

#include "GUI/GUIRVMovie.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/RenderableTextObject.h"

#include "ResultScreenFixture.h"
#include "support/GuiMovieFrame.h"
#include "support/TextMaterialDesc.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// The rows drawn: a list of 25 text slots (on a model of their rectangles
// and the font of the movie suites).
class ResultRowTexts : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("result_rows")) return;
    addTextFiles("rows.rvm");
    std::string model = rvtest::textMaterialLines() +
                        "node rows {\n  node keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n"
                        "    translate 5 5 0\n  }\n";
    std::string list;
    for (int n = 1; n <= 25; ++n) {
      char id[8];
      snprintf(id, sizeof id, "%02d", n);
      const std::string y = std::to_string(2.0 - 0.15 * n);
      for (const char* part : {"rank", "name", "score"}) {
        model += std::string("  node ") + part + id + " {\n    rectangle 1 0.14\n    translate 0 " + y + " 0\n  }\n";
      }
      list += std::string("    Row") + id + " = { Class = cGUIRVGroupNode " + text("Rank", "rank", id) +
              text("Name", "name", id) + text("Score", "score", id) + "}\n";
    }
    s_rig->addFile("gui/gfx/rows.rvm", rvtest::writeGuiModel(model + "}\n"));
    s_rig->addFile("gui/rows25.cfg",
                   "Root = { Class = cGUIRVModelNode File = rows.rvm\n  ListBox = { Class = cGUIRVGroupNode\n" + list +
                       "  } }\n");
    s_rig->initialize();
  }
  static std::string text(const char* node, const char* rectangle, const char* id) {
    return std::string(node) + " = { Class = cGUIRVDynamicTextNode Rectangle = " + rectangle + id +
           " Alpha = 1 SelectionAlpha = 1 FontSize = 12 VAlign = 2 HAlign = 4 Color = 0xFFFFFF"
           " SelectionColor = 0xFFC020 } ";
  }
};

TEST_F(ResultRowTexts, SlotsPastTheTwentyRowsStayEmpty) {
  Rv::SharedPointer<cGUIRVMovie> rowsMovie(new cGUIRVMovie(Rv::PureString("rows25.cfg")));
  ASSERT_TRUE(rowsMovie->Initialize(s_rig->holder().GetLoadRepository(), &lib(), &m_scene));
  loadAndUpload();
  rowsMovie->PostInitialize();
  rowsMovie->Show();
  cGUIRVMovieNodeOwner list;
  list.Set(rowsMovie, Rv::PureString("Root.ListBox"));
  ASSERT_TRUE(list.IsValid());
  GUI::cGUIComponentGroup group;
  GUI::cGUITouchHandler touches;
  SingleResultLBDesc rows;
  ASSERT_EQ(rows.Initialize(group, touches, list), 25);
  // 20 rows are all the rows hold; a 21st is refused.
  for (int i = 0; i < SingleResultLBDesc::kMaxRows; ++i) {
    SingleResultLBDesc::Entry entry;
    entry.m_ID = 1000 + i;
    entry.m_Score = 10000 - 10 * i;
    entry.m_Name.setAsUtf8(Rv::PureString("Friend"));
    ASSERT_TRUE(rows.AddEntry(entry, i + 1)) << i;
  }
  SingleResultLBDesc::Entry extra;
  extra.m_ID = 2000;
  EXPECT_FALSE(rows.AddEntry(extra, 21));
  ASSERT_EQ(rows.GetRowCount(), SingleResultLBDesc::kMaxRows);
  // Every slot written: the first 20 with their rank, name and score, the
  // five after them empty.
  for (int slot = 0; slot < 25; ++slot) rows.SetupRow(group, slot, slot, false);
  for (int slot = 0; slot < 25; ++slot) {
    char id[16];
    snprintf(id, sizeof id, "Row%02d", slot + 1);
    cGUIRVMovieNodeOwner row;
    row.Set(rowsMovie, list.FindNodeByName(Rv::PureString(id)));
    for (const char* part : {"Rank", "Name", "Score"}) {
      cGUIRVMovieNodeOwner node;
      node.Set(rowsMovie, row.FindNodeByName(Rv::PureString(part)));
      ASSERT_NE(node.GetNode(), nullptr) << id << " " << part;
      ASSERT_NE(node.AsText(), nullptr) << id << " " << part;
      const f32 width = node.AsText()->TextInfo().m_Width;
      if (slot < SingleResultLBDesc::kMaxRows) {
        EXPECT_GT(width, 0.0f) << id << " " << part;
      } else {
        EXPECT_EQ(width, 0.0f) << id << " " << part;
      }
    }
  }
  rowsMovie->Hide();
}

}  // namespace
