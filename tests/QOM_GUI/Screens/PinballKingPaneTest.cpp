// The top-player pane over the top-player service's answers on the local
// game service (PlayerPaneFixture.h): each kind of answer, loading, going
// offline and back, a new answer out of view, the refresh only with a
// drawn answer, the table icon; and the avatars both panes share.
#include "Game/TableInfo.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/TextureManager.h"
#include "QOM_GUI/Screens/TableIconComponent.h"

#include "PlayerPaneFixture.h"
#include "support/Command.h"

#include <gtest/gtest.h>

namespace {

using Pane = cPinballKingPane;
using Content = cPlayerPaneContent;
using King = PinballKingInfoHolder;
using Rows = std::vector<std::tuple<long long, s32, long long>>;

// The id 4321 is the player's own in the rows below, and 8 and 9, which lead the boards, are among
// the friends listed here. start() passes this to signIn(), which writes it to player.cfg.
const char kAnn[] = "authenticated 1\nid 4321\nalias Ann\nfriends 8 9 10\n";

class PinballKingPaneTest : public iptest::PlayerPaneSuite {
 protected:
  static void SetUpTestSuite() { OpenPlayerSuite("king_pane", false); }

  // Signed in, the layer open and turned to the top-player pane. The
  // service never answers a board: the rows are the test's answers only.
  void start() {
    // The order matters: service.cfg has to be in the folder before signIn() opens the service on
    // it, or a real score answer could mix with the test's rows. The layer opens on pane 0 and
    // must be fully shown before turnTo(1) brings the king pane into view.
    gActiveTableID = 1;
    rvtest::writeFile(m_folder + "/service.cfg", "never_answer scores\n");
    ASSERT_TRUE(signIn(kAnn));
    ASSERT_NE(makePanes(), nullptr);
    m_layer->Activate(0);
    ASSERT_TRUE(stepUntil([&] { return m_layer->GetState() == cInfoPaneLayer::kShown; }));
    ASSERT_TRUE(turnTo(1));
  }
  // New rows of the total board, and the pane showing them.
  bool rows(const Rows& r) {
    // The version is read before answer(), because a pane still showing the previous rows is also
    // kShown with a matching version. Only a changed version proves that the new rows were stored,
    // and an equal seen version that the pane took them.
    const int before = King::Get()->m_Version;
    answer(King::kBoard, r);
    return stepUntil([&] {
      const int version = King::Get()->m_Version;
      return version != before && king()->GetState() == Pane::kShown && king()->GetSeenVersion() == version;
    }, 60);
  }
  std::string top() { return text(king()->GetContent(), Content::kTopTextId); }
  std::string bottom() { return text(king()->GetContent(), Content::kBottomTextId); }
  std::string center() { return text(king()->GetContent(), Content::kCenterTextId); }
};

TEST_F(PinballKingPaneTest, ShowsEachAnswerOfTheService) {
  start();
  // An id or needed of -1 means that value is not checked for the case, as there is no leader to
  // speak of.
  struct Case {
    const char* name;
    Rows rows;
    bool stale;  // the player's row raised to the leader's score afterwards
    u8 type;
    long long id;
    long long needed;
    const char* top;
    const char* bottom;
    const char* center;
  };
  // The points needed are the leader's score less the player's: 5000 - 3000 = 2000. Without a row
  // the whole 4000 is needed, a leading player needs 0, and at a level 5000 to 5000 one more point
  // is still expected. The names come from answer(), which calls player 8 "F8".
  const Case cases[] = {
      {"a friend leads", {{8, 1, 5000}, {4321, 2, 3000}}, false, Pane::kTypeFriend, 8, 2000, "F8: 5,000",
       "2,000 to go", ""},
      {"stale rows put the player level", {{8, 1, 5000}, {4321, 2, 3000}}, true, Pane::kTypeFriend, 8, 1,
       "F8: 5,000", "1 to go", ""},
      {"the player has no row", {{9, 1, 4000}, {8, 2, 100}}, false, Pane::kTypeFriend, 9, 4000, "F9: 4,000",
       "4,000 to go", ""},
      {"the player leads", {{4321, 1, 7000}, {8, 2, 5000}}, false, Pane::kTypePlayer, 4321, 0, "king 7,000", "", ""},
      {"the player alone", {{4321, 1, 900}}, false, Pane::kTypeAlone, -1, -1, "", "", "K ALONE"},
      {"nobody", {}, false, Pane::kTypeNobody, -1, -1, "", "", "K NOBODY"},
      {"a leader without a score", {{8, 1, 0}, {4321, 2, 0}}, false, Pane::kTypeNobody, -1, -1, "", "", "K NOBODY"},
  };
  // The cases run one after another on the same pane, so the empty strings also check that texts
  // of the case before are cleared, for example the "king 7,000" once the player is alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(rows(c.rows));
    // The stored rows are changed in place: the player stays second in the list but now has the
    // leader's 5000. No answer comes with this, so the version is raised by hand to make the pane
    // evaluate again. The index must be checked first, since it is used to reach into the rows.
    if (c.stale) {
      King* service = King::Get();
      FriendsLBInfoHolder::FriendLBData* data = service->m_Node->m_Data.Get();
      ASSERT_GE(data->m_UserIndex, 0);
      data->m_Rows[data->m_UserIndex].m_Score = 5000;
      ++service->m_Version;
      const int version = service->m_Version;
      ASSERT_TRUE(stepUntil([&] { return king()->GetState() == Pane::kShown && king()->GetSeenVersion() == version; }));
    }
    EXPECT_EQ(king()->GetType(), c.type);
    if (c.id != -1) EXPECT_EQ(king()->GetKingID(), c.id);
    if (c.needed != -1) EXPECT_EQ(king()->GetScoreNeeded(), c.needed);
    EXPECT_EQ(top(), c.top);
    EXPECT_EQ(bottom(), c.bottom);
    EXPECT_EQ(center(), c.center);
    // Only a leader has a picture, be it a friend or the player. The pointers are compared, so the
    // pane must hold the very texture object the manager gives for that id, not just a similar
    // one.
    const bool avatar = c.type == Pane::kTypeFriend || c.type == Pane::kTypePlayer;
    EXPECT_EQ(visible(king()->GetContent().GetAvatarIcon()), avatar);
    if (avatar) {
      EXPECT_EQ(king()->GetContent().GetAvatarTexture().GetTextureObject().get(),
                TextureManager::Get()->GetAvatarIconTexture(c.id, 1).get())
          << "the leader's avatar";
    }
  }
}

TEST_F(PinballKingPaneTest, LoadsUntilTheAnswerAlsoAfterComingBackOnline) {
  start();
  // Four frames in a row must leave the pane in kEvaluate, which shows that loading is not taken
  // for a finished answer and that the pane keeps looking.
  const auto loadingFrames = [&] {
    for (int i = 0; i < 4; ++i) {
      step();
      EXPECT_EQ(king()->GetState(), Pane::kEvaluate) << "tried again every frame";
      EXPECT_EQ(king()->GetType(), Pane::kTypeLoading);
      EXPECT_EQ(center(), "K LOADING");
    }
  };
  ASSERT_EQ(King::Get()->m_KingState, King::KS_Loading);
  loadingFrames();
  ASSERT_TRUE(rows({{8, 1, 5000}, {4321, 2, 3000}}));
  EXPECT_EQ(top(), "F8: 5,000");

  GameCenter::service().signOut();
  ASSERT_TRUE(stepUntil([] { return !net.IsUserOnline(); }));
  // One more frame after net has gone offline gives the pane its turn to react.
  step();
  EXPECT_EQ(king()->GetType(), Pane::kTypeOffline);
  EXPECT_EQ(center(), "K OFFLINE");
  GameCenter::service().signIn("4321", "Ann");
  ASSERT_TRUE(stepUntil([] { return net.IsUserOnline(); }));
  // The rows from before the sign-out must not come back: the pane loads again although F8 was on
  // show earlier, until the new rows name player 9.
  loadingFrames();
  ASSERT_TRUE(rows({{9, 1, 6000}, {4321, 2, 3000}}));
  EXPECT_EQ(top(), "F9: 6,000");
}

TEST_F(PinballKingPaneTest, ANewAnswerOutOfViewIsDrawnWhenShownAndRefreshesOnlyThen) {
  start();
  ASSERT_TRUE(rows({{8, 1, 5000}, {4321, 2, 3000}}));
  ASSERT_TRUE(turnTo(0));
  // answer() is called directly because rows() waits for kShown, which the pane does not reach
  // while the other one is in view. The new leader is 9 with 9000, so the texts later read 9000 -
  // 3000 = 6000 to go.
  answer(King::kBoard, {{9, 1, 9000}, {4321, 2, 3000}});
  step(3);
  EXPECT_EQ(king()->GetState(), Pane::kEvaluated) << "evaluated, waiting to be shown";
  EXPECT_EQ(king()->GetKingID(), 9);
  EXPECT_EQ(top(), "F8: 5,000") << "not drawn out of view";
  // Rows older than 300 s: no refresh while the answer is not drawn.
  advance(301.0);
  step(3);
  // The rows are old enough here, so it is only the undrawn answer that holds the refresh back.
  // The same age leads to a request below, once the pane has been turned to.
  EXPECT_NE(King::Get()->m_UpdateState, King::US_RefreshAsked);
  ASSERT_TRUE(turnTo(1));
  EXPECT_EQ(top(), "F9: 9,000");
  EXPECT_EQ(bottom(), "6,000 to go");
  step(2);
  EXPECT_EQ(King::Get()->m_UpdateState, King::US_RefreshAsked) << "drawn: the service is asked";
}

TEST_F(PinballKingPaneTest, ATableChangeChangesOnlyTheIcon) {
  start();
  ASSERT_TRUE(rows({{8, 1, 5000}, {4321, 2, 3000}}));
  ASSERT_NE(king()->GetTableIcon(), nullptr);
  EXPECT_EQ(king()->GetTableIcon()->GetTableID(), 1);
  // The version is kept to show that the switch to table 2 neither stores new rows nor makes the
  // pane evaluate again: both versions and the texts must stay as they were.
  const int version = King::Get()->m_Version;
  gActiveTableID = 2;
  step();
  EXPECT_EQ(king()->GetTableIcon()->GetTableID(), 2);
  EXPECT_EQ(king()->GetTableID(), 2);
  EXPECT_EQ(king()->GetState(), Pane::kShown);
  EXPECT_EQ(king()->GetSeenVersion(), version);
  EXPECT_EQ(King::Get()->m_Version, version);
  EXPECT_EQ(top(), "F8: 5,000");
  EXPECT_EQ(bottom(), "2,000 to go");
}

TEST_F(PinballKingPaneTest, BothPanesShareThePlayersAvatarUntilTheMenuIsLeft) {
  gActiveTableID = 1;
  // This test does not use start(), which would keep the service from answering. The rows go into
  // board files before the sign-in, and player 8 leads both boards so that both panes need the
  // same avatar.
  board(101, {{8, 900}, {4321, 500}});
  board(King::kBoard, {{8, 5000}, {4321, 3000}});
  ASSERT_TRUE(signIn(kAnn));
  ASSERT_NE(makePanes(), nullptr);
  m_layer->Activate(0);
  // The king pane is out of view here, so the wait is on its type, which is set by evaluating, and
  // not on kShown.
  ASSERT_TRUE(stepUntil([&] {
    return challenge()->GetState() == cChallengePane::kDone && king()->GetType() == Pane::kTypeFriend;
  }));
  ASSERT_EQ(challenge()->GetChallengerID(), 8);
  ASSERT_EQ(king()->GetKingID(), 8);
  // A plain pointer adds no reference of its own, so the test does not keep the texture in use
  // when the manager clears below.
  const TextureObject* shared = challenge()->GetContent().GetAvatarTexture().GetTextureObject().get();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(king()->GetContent().GetAvatarTexture().GetTextureObject().get(), shared);
  TextureManager* textures = TextureManager::Get();
  // Two panes show player 8, yet there is one avatar process. Clearing must spare it while the
  // panes hold the texture and drop it once leaveMenu() has destroyed their layer.
  EXPECT_EQ(textures->m_AvatarProcesses.count(), 1);
  step(3);
  textures->ClearNonUsedAvatarTextures();
  EXPECT_EQ(textures->m_AvatarProcesses.count(), 1) << "held by the panes";
  leaveMenu();
  textures->ClearNonUsedAvatarTextures();
  EXPECT_EQ(textures->m_AvatarProcesses.count(), 0);
}

}  // namespace
