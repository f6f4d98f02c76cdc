// The leaderboard lists' data and rows on the screen's first list, with
// the local game service: the empty text by filter, the loading rows,
// the rank column, the score texts, the player's own row, names cut at
// character boundaries and a board read without network. Texts are
// checked by their laid-out width against the same text laid out in the
// same node.
#include "LeaderboardFixture.h"

#include "GUI/GUI.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/RenderableTextObject.h"
#include "Process/Net.h"
#include "Profile/UserProfile.h"

#include "rv/graphics/EffectMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace lbtest {
namespace {

using Rv::PureString;

// The cases share one order: boards and service switches are written, then signIn opens the
// service, make builds the screen, gActiveTableID is set and open runs it. With table 1 active the
// first list, data(0), reads board 101.
class LeaderboardDataTest : public LeaderboardSuite {};

// Null when the owner holds no node or a node of another class. Most checks below use the result
// directly, so they need a movie whose rank, name and score nodes are text nodes.
cRenderableTextObject* textOf(const cGUIRVMovieNodeOwner& owner) {
  const auto* node = dynamic_cast<cGUIRVTextNode*>(owner.GetNode());
  return node ? node->GetTextObject() : nullptr;
}

// The width the text takes in the node at the node's font size and
// alignments (one line, as the rows lay them out).
f32 widthIn(const cGUIRVMovieNodeOwner& owner, const std::u16string& text, s32 horizontal) {
  const auto* node = dynamic_cast<cGUIRVTextNode*>(owner.GetNode());
  cRenderableTextObject* object = node ? node->GetTextObject() : nullptr;
  // No text has this width, so a missing node fails the comparison instead of matching.
  if (!object) return -1;
  GUI::sTextInfo info;
  // The box and font come from the node itself, so this width and the shown text's width differ
  // only if the strings do. The horizontal alignment must be the HAlign the movie gives the node:
  // 4 for rank and name, 5 for the score.
  GUI::gGUI.GetTextCreator()->GetTextInfo(Rv::PureUcs2(reinterpret_cast<const u16*>(text.data()), s32(text.size())),
                                          *node->GetFont(), s32(node->m_FontSize), object->BoxWidth(),
                                          object->BoxHeight(), GUI::cGUITextCreator::ALIGN_CENTER,
                                          GUI::cGUITextCreator::eAlign(horizontal), 1.0f, info);
  return info.m_Width;
}

// The first value of the text's material parameter.
f32 param(const cGUIRVMovieNodeOwner& owner, const char* name) {
  cRenderableTextObject* object = textOf(owner);
  Rv::EffectMaterial* m = object ? object->Material() : nullptr;
  // A missing material or parameter ends in -1, outside the 0 to 1 the colour and alpha checks
  // expect.
  const s32 i = m ? m->getParameterIndexByName(PureString(name)) : -1;
  return i >= 0 ? m->parameters[i].value[0] : -1;
}

PlatformLib::ScoreboardEntry entry(long long id, s32 rank, s64 score, const char* name) {
  PlatformLib::ScoreboardEntry e;
  e.m_ID = id;
  e.m_Rank = rank;
  e.m_Score = score;
  // The claimed length is the full one even when the copy below is cut to the buffer, and no
  // terminator is written.
  e.m_NameLength = u32(std::strlen(name));
  std::memcpy(e.m_Name, name, std::min<size_t>(std::strlen(name), sizeof(e.m_Name)));
  return e;
}

TEST_F(LeaderboardDataTest, EmptyBoardsShowTheirFiltersEmptyTextAndAFullBoardHidesIt) {
  signIn();
  board(kArcade, {});
  board(kWizard, {});
  board(101, {});
  ASSERT_NE(make(), nullptr);
  gActiveTableID = 1;
  ASSERT_TRUE(open());
  ASSERT_TRUE(loaded(0));
  // loaded looks at the viewer alone; these frames let the list take over what the viewer has
  // read.
  steps(2);
  const cBasicLeaderboardData& d = data(0);
  ASSERT_TRUE(d.GetEmptyTextNode().IsValid());
  EXPECT_TRUE(visible(d.GetEmptyTextNode()));
  EXPECT_EQ(rvtest::utf8(d.GetEmptyText()), "No friends yet") << "the screen starts on friends";
  GUI::sButtonEventData filter = button(3);
  m_screen->OnButtonEvent(filter);
  ASSERT_EQ(m_screen->GetFilter(), 0);
  ASSERT_TRUE(loaded(0));
  steps(2);
  EXPECT_EQ(rvtest::utf8(d.GetEmptyText()), "Nobody yet");
  EXPECT_TRUE(visible(d.GetEmptyTextNode()));
  for (s32 r = 0; r < d.GetRowCount(); ++r) EXPECT_EQ(d.GetRow(r)->GetOnlineID(), -1) << r;

  // Rewriting the file changes nothing on the screen by itself: the viewer reads the board again
  // only after Refresh. boardOf numbers its players from 1001, so the top entry is 1001.
  boardOf(101, 12);
  static_cast<cPinballScoreboardViewer*>(data(0).GetViewer())->Refresh();
  ASSERT_TRUE(loaded(0));
  steps(2);
  EXPECT_FALSE(visible(d.GetEmptyTextNode()));
  EXPECT_EQ(d.GetRow(1)->GetOnlineID(), 1001) << "row 1 is the first visible one";
}

TEST_F(LeaderboardDataTest, WhileTheBoardLoadsEveryVisibleRowSaysLoading) {
  // The delay keeps the viewer in its loading state long enough for the checks to see it. It is
  // written before signIn opens the service on the folder.
  serviceSwitches("latency 40\n");
  signIn();
  boardOf(101, 30);
  ASSERT_NE(make(), nullptr);
  gActiveTableID = 1;
  ASSERT_TRUE(open());
  GUI::sButtonEventData overall = button(3);
  m_screen->OnButtonEvent(overall);
  ASSERT_TRUE(stepUntil([&] { return data(0).GetViewer()->IsLoading(); }));
  steps(2);
  cOnlineHighscoreData& d = data(0);
  cGUIListBox* list = m_screen->GetListOf(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(d.GetViewer()->GetScoreboardSize(), 0);
  // The viewer has no entries yet, so the data's size is made of placeholders. Once the answer is
  // in, the same call gives the board's 30.
  EXPECT_EQ(d.GetDataSize(), list->GetVisibleRows()) << "as many loading rows as fit";
  EXPECT_FALSE(visible(d.GetEmptyTextNode()));
  for (s32 r = 1; r <= list->GetVisibleRows(); ++r) {
    const auto* row = dynamic_cast<cBasicLeaderboardDataDefaultRow*>(d.GetRow(r));
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(textOf(row->GetName())->TextInfo().m_Width, widthIn(row->GetName(), u"Loading", 4), 1e-4f) << r;
    // Three texts are enough because the fixture's list shows three rows. Placeholders are ranked
    // by position, without any entry behind them.
    const std::u16string rank = r == 1 ? u"1." : r == 2 ? u"2." : u"3.";
    EXPECT_NEAR(textOf(row->GetRank())->TextInfo().m_Width, widthIn(row->GetRank(), rank, 4), 1e-4f) << r;
    EXPECT_EQ(row->GetOnlineID(), -1);
  }
  ASSERT_TRUE(loaded(0));
  steps(2);
  EXPECT_EQ(d.GetDataSize(), 30);
}

TEST_F(LeaderboardDataTest, RowsOfEntries) {
  signIn();
  boardOf(101, 5);
  ASSERT_NE(make(), nullptr);
  gActiveTableID = 1;
  ASSERT_TRUE(open());
  ASSERT_TRUE(loaded(0));
  cOnlineHighscoreData& d = data(0);
  ASSERT_GE(d.GetRowCount(), 4);
  // The rank column is at least as wide as "000.", so boards with ranks up to three digits keep
  // the same layout.
  const f32 least = d.GetRow(0)->GetMinRankWidth();
  ASSERT_GT(least, 0);
  EXPECT_NEAR(least, widthIn(dynamic_cast<cBasicLeaderboardDataDefaultRow*>(d.GetRow(0))->GetRank(), u"000.", 4),
              1e-4f);
  struct Case {
    std::vector<PlatformLib::ScoreboardEntry> rows;  // rows 1 to 3
    std::u16string widest;                           // the rank the column fits
    std::u16string score;                            // row 1's score text
    long long highlighted;                           // the row id drawn selected
  };
  // A score of 999999999 is still written in full, while 1000000000 becomes "1,000M". Millions are
  // cut, not rounded: 123456789012 gives "123,456M" and drops 789012. Rank 1000 is the first to
  // need a column wider than "000.". The -1 of the second case matches no row, as its ids are 77,
  // 78 and 79.
  const Case cases[] = {
      {{entry(77, 7, 999999999, "Bea"), entry(kMe, 8, 12, "Ann"), entry(78, 999, 5, "Cy")},
       u"000.", u"999,999,999", kMe},
      {{entry(77, 998, 1000000000, "Bea"), entry(78, 999, 1, "Dee"), entry(79, 1000, 0, "Eve")},
       u"1000.", u"1,000M", -1},
      {{entry(77, 1, 123456789012LL, "Fay"), entry(kMe, 2, 1, "Ann"), entry(79, 3, 0, "Gus")},
       u"000.", u"123,456M", kMe},
  };
  for (const Case& c : cases) {
    // The entries go straight into the rows, past the viewer, so each case is free of what the
    // board file holds. Entry r lands in row r + 1 because row 0 lies above the visible ones.
    for (s32 r = 0; r < 3; ++r) d.GetRow(r + 1)->SetData(&c.rows[size_t(r)], r, 101, false, false);
    // The column depends on the ranks of several rows, so it is checked only after this call, once
    // all three rows have their data.
    d.PostUpdate();
    const auto* first = dynamic_cast<cBasicLeaderboardDataDefaultRow*>(d.GetRow(1));
    const f32 column = std::max(least, widthIn(first->GetRank(), c.widest, 4));
    EXPECT_NEAR(textOf(first->GetScore())->TextInfo().m_Width, widthIn(first->GetScore(), c.score, 5), 1e-4f)
        << rvtest::utf8(Rv::PureUcs2(reinterpret_cast<const u16*>(c.score.data()), s32(c.score.size())));
    for (s32 r = 1; r <= 3; ++r) {
      const auto* row = dynamic_cast<cBasicLeaderboardDataDefaultRow*>(d.GetRow(r));
      // Offsets count from the middle of the box, so half the box width is added to measure from
      // its left edge, as the column is.
      cRenderableTextObject* rank = textOf(row->GetRank());
      // Right-aligned: every rank ends on the column's edge.
      EXPECT_NEAR(rank->OffsetX() + rank->TextInfo().m_Width + rank->BoxWidth() / 2, column, 1e-3f) << r;
      // The name begins 0.05 after the column's edge, whatever the length of the row's own rank,
      // so names line up below each other.
      EXPECT_NEAR(textOf(row->GetName())->OffsetX(), column - rank->BoxWidth() / 2 + 0.05f, 1e-3f) << r;
      const bool own = row->GetOnlineID() == c.highlighted;
      EXPECT_EQ(visible(row->GetBackgroundOn()), own) << r;
      EXPECT_EQ(visible(row->GetBackgroundOff()), !own) << r;
      EXPECT_FLOAT_EQ(param(row->GetName(), "color"), own ? 0.0f : 1.0f) << "black selected, white else, row " << r;
      // Both values are the movie's: Alpha 0.75 for a plain row and SelectionAlpha 1 for the
      // selected one.
      EXPECT_FLOAT_EQ(param(row->GetRank(), "alpha"), own ? 1.0f : 0.75f) << "row " << r;
    }
  }
  // Signed out: nobody's row is the player's.
  net.Reset();
  // This is the kMe entry that was highlighted in the first case. The same data now gives a plain
  // row, so the highlight depends on who is signed in and not on the entry alone.
  d.GetRow(1)->SetData(&cases[0].rows[1], 1, 101, false, false);
  EXPECT_FALSE(visible(dynamic_cast<cBasicLeaderboardDataDefaultRow*>(d.GetRow(1))->GetBackgroundOn()));
}

TEST_F(LeaderboardDataTest, NamesAreCutAtCharacterBoundaries) {
  struct Case {
    std::string bytes;
    u32 length;  // the entry's claimed length
    std::u16string name;
  };
  // With length 4 the name ends after C3, the first of the two bytes of é, and that half is
  // dropped. A bad byte is skipped alone, and a four-byte character is left out whole while the x
  // after it stays. The literal is split after \xFF because the compiler would read the following
  // c and d as more hex digits.
  const Case cases[] = {
      {"Ren\xC3\xA9", 5, u"Ren\u00e9"},
      {"Ren\xC3\xA9", 4, u"Ren"},                                  // a sequence cut by the length
      {"ab\xFF" "cd", 5, u"abcd"},                                 // a malformed byte
      {"\xF0\x9F\x98\x80x", 5, u"x"},                              // beyond 16 bits
      {std::string(32, 'z'), 4000000000u, std::u16string(32, u'z')},  // a length past the buffer
  };
  for (const Case& c : cases) {
    PlatformLib::ScoreboardEntry e;
    std::memcpy(e.m_Name, c.bytes.data(), std::min(c.bytes.size(), sizeof(e.m_Name)));
    e.m_NameLength = c.length;
    u16 out[cPSOnlineLBDataRow::kNameCapacity];
    // The result is the number of 16-bit units written, and the string is built from that count,
    // not from a terminator.
    const s32 n = cPSOnlineLBDataRow::DecodeName(e, out, cPSOnlineLBDataRow::kNameCapacity);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out), size_t(n)), c.name) << c.bytes;
  }
}

TEST_F(LeaderboardDataTest, ABoardReadWithoutNetworkEmptiesTheListsAndTakesTheGameOffline) {
  // Only reading scores fails. signIn still has to find the user online, so the offline state
  // checked later comes from the board read.
  serviceSwitches("error scores -1009\n");
  signIn();
  // The board has entries, with the player third, so an empty list can only come from the failed
  // read.
  boardOf(101, 20, 3);
  // The board would give the player 1000000 - 3 * 1000 = 997000. The different 777000 shows both a
  // cleared best and one overwritten from the board.
  userProfile.m_TablesSection.GetNode(1)->m_BestScore = 777000;
  ASSERT_NE(make(), nullptr);
  gActiveTableID = 1;
  ASSERT_TRUE(open());
  // A failed read also ends the loading and leaves an even version, so this wait succeeds.
  ASSERT_TRUE(loaded(0));
  steps(2);
  EXPECT_FALSE(net.IsUserOnline());
  EXPECT_EQ(data(0).GetDataSize(), 0);
  EXPECT_TRUE(visible(data(0).GetEmptyTextNode()));
  EXPECT_EQ(userProfile.m_TablesSection.GetNode(1)->m_BestScore, 777000) << "the profile keeps its bests";
}

}  // namespace
}  // namespace lbtest
