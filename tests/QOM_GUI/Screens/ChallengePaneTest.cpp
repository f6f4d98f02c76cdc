// The challenge pane on the local game service (PlayerPaneFixture.h): the
// friend to beat for each kind of friends rows and on a board of the
// stand-in game server, the offline texts, newer rows while shown, the
// refresh age while focused, and a pane movie without avatar nodes.
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Process/Net.h"

#include "PlayerPaneFixture.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using Pane = cChallengePane;
using Content = cPlayerPaneContent;

const char kAnn[] = "authenticated 1\nid 4321\nalias Ann\nfriends 8 9 10\n";

class ChallengePaneTest : public iptest::PlayerPaneSuite {
 protected:
  static void SetUpTestSuite() { OpenPlayerSuite("challenge_pane", false); }

  // Signed in, the layer open on the challenge pane.
  void start() {
    ASSERT_TRUE(signIn(kAnn));
    ASSERT_NE(makePanes(), nullptr);
    m_layer->Activate(0);
    ASSERT_TRUE(stepUntil([&] { return m_layer->GetState() == cInfoPaneLayer::kShown; }));
  }
  void checkOffline(const char* player, const char* challengeText, const char* kingText) {
    ASSERT_TRUE(signIn(player, false));
    ASSERT_FALSE(net.IsUserOnline());
    ASSERT_NE(makePanes(), nullptr);
    gActiveTableID = 1;
    m_layer->Activate(0);
    ASSERT_TRUE(stepUntil([&] { return m_layer->GetState() == cInfoPaneLayer::kShown; }));
    step(2);
    EXPECT_EQ(challenge()->GetType(), Pane::kTypeOffline);
    EXPECT_EQ(text(challenge()->GetContent(), Content::kCenterTextId), challengeText);
    EXPECT_FALSE(challenge()->IsLoading());
    // The top-player pane's text is drawn when it comes into view.
    EXPECT_EQ(king()->GetType(), cPinballKingPane::kTypeOffline);
    ASSERT_TRUE(turnTo(1));
    EXPECT_EQ(text(king()->GetContent(), Content::kCenterTextId), kingText);
  }
  // The table chosen and the pane done with it.
  bool show(s32 table) {
    gActiveTableID = table;
    return stepUntil([&] { return challenge()->GetState() == Pane::kDone && challenge()->GetBoardID() == 100 + table; });
  }
};

TEST_F(ChallengePaneTest, NamesTheFriendToBeatForEachKindOfRows) {
  struct Case {
    const char* name;
    std::vector<std::pair<long long, long long>> rows;
    u8 type;
    long long shown;  // the player shown (challenger or the player)
    long long score;
    long long needed;
    const char* top;
    const char* bottom;
    const char* center;
  };
  const Case cases[] = {
      {"the player second", {{9, 900}, {4321, 500}, {8, 100}}, Pane::kTypeChallenger, 9, 900, 400,
       "G:9: 900 on Table 1", "beat G:9 by 400", ""},
      {"equal scores", {{9, 500}, {4321, 500}}, Pane::kTypeChallenger, 9, 500, 1, "G:9: 500 on Table 2",
       "beat G:9 by 1", ""},
      {"the player absent", {{8, 500}, {9, 300}, {10, 0}}, Pane::kTypeChallenger, 9, 300, 300,
       "G:9: 300 on Table 3", "beat G:9 by 300", ""},
      {"the player first", {{4321, 1500}, {8, 500}}, Pane::kTypeLeader, 4321, 1500, -1, "best 1,500 on Table 4", "",
       ""},
      {"the player alone", {{4321, 900}}, Pane::kTypeNoFriends, -1, -1, -1, "", "", "NO FRIENDS"},
      {"the player's own 0 is no score", {{4321, 0}}, Pane::kTypeNotRanked, -1, -1, -1, "", "", "NOT RANKED"},
      {"nobody", {}, Pane::kTypeNotRanked, -1, -1, -1, "", "", "NOT RANKED"},
  };
  // Every board in place before the sign-in asks for them all.
  for (s32 i = 0; i < s32(std::size(cases)); ++i) board(101 + i, cases[i].rows);
  start();
  s32 table = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(show(table));
    Pane* pane = challenge();
    EXPECT_EQ(pane->GetType(), c.type);
    if (c.shown != -1) {
      EXPECT_EQ(pane->GetChallengerID(), c.shown);
      EXPECT_EQ(pane->GetChallengerScore(), c.score);
    }
    if (c.needed != -1) EXPECT_EQ(pane->GetScoreNeeded(), c.needed);
    EXPECT_EQ(text(pane->GetContent(), Content::kTopTextId), c.top);
    EXPECT_EQ(text(pane->GetContent(), Content::kBottomTextId), c.bottom);
    EXPECT_EQ(text(pane->GetContent(), Content::kCenterTextId), c.center);
    const bool avatar = c.type == Pane::kTypeChallenger || c.type == Pane::kTypeLeader;
    EXPECT_EQ(visible(pane->GetContent().GetAvatarIcon()), avatar);
    EXPECT_EQ(visible(pane->GetContent().GetAvatarBG()), avatar);
    EXPECT_FALSE(visible(pane->GetContent().GetAvatarBlack()));
    ++table;
  }
}

// The rows of a board of the game's own server carry server user ids, the
// player's too: the player is found there, behind one friend and ahead of
// another, and the friend just ahead is named (not the player).
TEST_F(ChallengePaneTest, OnAGameServerBoardTheFriendJustAheadIsNamed) {
  const unsigned int me = connectToServer("authenticated 1\nid 4321\nalias Ann\nfriends 8 9\n", 2);
  ASSERT_NE(me, 0u);
  m_server.addScore(7, 508, "8", 50000);
  m_server.addScore(7, 509, "9", 5000);
  m_server.addScore(7, me, "Ann", 4560);
  gTableInfoHolder.GetTableInfo(gTableInfoHolder.FindTableInfoByContextID(1))->m_AllTimeLBID = -7;
  ASSERT_NE(makePanes(), nullptr);
  m_layer->Activate(0);
  ASSERT_TRUE(stepUntil([&] { return m_layer->GetState() == cInfoPaneLayer::kShown; }));
  gActiveTableID = 1;
  Pane* pane = challenge();
  ASSERT_TRUE(stepUntil([&] { return pane->GetState() == Pane::kDone && pane->GetBoardID() == -7; }, 3000));
  EXPECT_EQ(pane->GetType(), Pane::kTypeChallenger);
  EXPECT_EQ(pane->GetChallengerID(), 509);
  EXPECT_EQ(pane->GetChallengerScore(), 5000);
  EXPECT_EQ(pane->GetScoreNeeded(), 440);
  EXPECT_EQ(text(pane->GetContent(), Content::kTopTextId), "9: 5,000 on Table 1");
  EXPECT_EQ(text(pane->GetContent(), Content::kBottomTextId), "beat 9 by 440");
}

TEST_F(ChallengePaneTest, ATableWithoutDataIsNotRankedAndAsksForNothing) {
  start();
  ASSERT_TRUE(show(1));
  gActiveTableID = kNoDataTable;
  step(3);
  EXPECT_EQ(challenge()->GetType(), Pane::kTypeNotRanked);
  EXPECT_EQ(challenge()->GetState(), Pane::kDone);
  EXPECT_EQ(text(challenge()->GetContent(), Content::kCenterTextId), "NOT RANKED");
  EXPECT_FALSE(challenge()->GetNode());
  // The holder may know the board (the profile's refresh asks for every
  // table's); no reader holds it.
  FriendsLBInfoHolder::FriendLBNode* node = FriendsLBInfoHolder::Get()->FindNode(100 + kNoDataTable);
  EXPECT_TRUE(!node || !node->IsHeld());
}

// A type settled while out of view (a table without data is settled at
// once) is drawn when the pane comes into view.
TEST_F(ChallengePaneTest, WhatWasSettledOutOfViewIsDrawnWhenShown) {
  board(101, {{9, 900}, {4321, 500}});
  start();
  ASSERT_TRUE(show(1));
  ASSERT_TRUE(turnTo(1));
  gActiveTableID = kNoDataTable;
  step(3);
  ASSERT_EQ(challenge()->GetType(), Pane::kTypeNotRanked);
  EXPECT_EQ(text(challenge()->GetContent(), Content::kTopTextId), "G:9: 900 on Table 1") << "not drawn out of view";
  ASSERT_TRUE(turnTo(0));
  EXPECT_EQ(text(challenge()->GetContent(), Content::kTopTextId), "");
  EXPECT_EQ(text(challenge()->GetContent(), Content::kCenterTextId), "NOT RANKED");
  EXPECT_FALSE(visible(challenge()->GetContent().GetAvatarIcon()));
}

// An id that is not a number signs the player in with the service but
// not with the game (online id unknown): the sign-in texts; nobody
// authenticated: the offline texts. Both panes alike.
TEST_F(ChallengePaneTest, OfflineAuthenticatedButNotIdentifiedShowsTheSignInText) {
  checkOffline("authenticated 1\nid x\nalias Ann\n", "SIGN IN", "K SIGN IN");
}

TEST_F(ChallengePaneTest, OfflineUnauthenticatedShowsTheOfflineText) {
  checkOffline("authenticated 0\n", "OFFLINE", "K OFFLINE");
}

TEST_F(ChallengePaneTest, NewerRowsWhileShownAreEvaluatedInThatFrame) {
  start();
  board(101, {{9, 900}, {4321, 500}});
  ASSERT_TRUE(show(1));
  ASSERT_EQ(challenge()->GetChallengerID(), 9);
  answer(101, {{8, 1, 2000}, {4321, 2, 1200}, {9, 3, 900}});
  step();
  EXPECT_EQ(challenge()->GetState(), Pane::kDone);
  EXPECT_EQ(challenge()->GetChallengerID(), 8);
  EXPECT_EQ(challenge()->GetScoreNeeded(), 800);
  EXPECT_EQ(text(challenge()->GetContent(), Content::kBottomTextId), "beat F8 by 800");
}

TEST_F(ChallengePaneTest, TheFocusedPaneRefreshesRowsOlderThan30Seconds) {
  start();
  board(101, {{9, 900}, {4321, 500}});
  board(102, {{9, 900}, {4321, 500}});
  ASSERT_TRUE(show(1));
  FriendsLBInfoHolder* friends = FriendsLBInfoHolder::Get();
  ASSERT_TRUE(stepUntil([&] { return !friends->m_Request; }));
  advance(20.0);
  step(2);
  EXPECT_FALSE(friends->IsUnderUpdate(101)) << "20 s: nothing";
  advance(11.0);
  step();
  EXPECT_TRUE(friends->IsUnderUpdate(101)) << "31 s while focused";

  // Out of view the pane keeps its rows until the holder's own refresh.
  ASSERT_TRUE(show(2));
  ASSERT_TRUE(stepUntil([&] { return !friends->m_Request; }));
  ASSERT_TRUE(turnTo(1));
  advance(31.0);
  step(3);
  EXPECT_FALSE(friends->IsUnderUpdate(102));
}

TEST_F(ChallengePaneTest, AMovieWithoutAvatarNodesShowsNoPicture) {
  ASSERT_TRUE(signIn(kAnn));
  board(101, {{9, 900}, {4321, 500}});
  ASSERT_NE(makePanes(true), nullptr);
  m_layer->Activate(0);
  ASSERT_TRUE(show(1));
  EXPECT_EQ(challenge()->GetType(), Pane::kTypeChallenger);
  EXPECT_EQ(text(challenge()->GetContent(), Content::kBottomTextId), "beat G:9 by 400");
  EXPECT_FALSE(challenge()->GetContent().GetAvatarIcon().IsValid());
  step(3);
  EXPECT_EQ(logged("challenge pane: the movie 'gui/player_pane_bare.cfg' has no 'Root.AvatarIcon'"), 1u);
  EXPECT_EQ(logged("top-player pane: the movie 'gui/player_pane_bare.cfg' has no 'Root.AvatarIcon'"), 1u);
}

}  // namespace

namespace {

TEST(PlayerPaneContent, TextsAreCutAtACharacterBoundary) {
  struct Case {
    const char* name;
    s32 pairAt;  // the high surrogate's index in a 300-unit text
    s32 kept;
  };
  const Case cases[] = {
      {"a pair across the end", Content::kTextCapacity - 1, Content::kTextCapacity - 1},
      {"a pair just inside", Content::kTextCapacity - 2, Content::kTextCapacity},
      {"no pair", -1, Content::kTextCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<u16> units(300, u16('a'));
    if (c.pairAt >= 0) {
      units[size_t(c.pairAt)] = 0xD83D;
      units[size_t(c.pairAt) + 1] = 0xDE00;
    }
    Content content;
    const Rv::PureUcs2 text(units.data(), s32(units.size()));
    content.SetTexts(text, Rv::PureUcs2(), text);
    EXPECT_EQ(content.GetText(Content::kTopTextId).count(), c.kept);
    EXPECT_EQ(content.GetText(Content::kCenterTextId).count(), c.kept);
    EXPECT_EQ(content.GetText(Content::kBottomTextId).count(), 0);
  }
}

TEST(PlayerPaneContent, PointsNeededAreAtLeastOneAndNeverWrap) {
  const struct {
    s64 target, own, needed;
  } cases[] = {
      {900, 500, 400}, {500, 500, 1}, {300, 0, 300}, {100, 900, 1},
      {INT64_MAX, -10, INT64_MAX}, {INT64_MIN, 10, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InfoPanePointsNeeded(c.target, c.own), c.needed) << c.target << " - " << c.own;
  }
}

}  // namespace
