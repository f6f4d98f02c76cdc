// The challenge pane naming a friend to beat and the top-player pane with
// a friend leading, from the local game service's board files, headless
// and on a window of the offscreen driver against the same goldens.
#include "Game/TableInfo.h"
#include "Process/PinballKingInfoHolder.h"

#include "PlayerPaneFixture.h"

#include <gtest/gtest.h>

namespace {

template <class Suite>
void CheckFrames(Suite& suite) {
  gActiveTableID = 1;
  suite.board(101, {{9, 900}, {4321, 500}});
  suite.board(PinballKingInfoHolder::kBoard, {{8, 5000}, {4321, 3000}});
  ASSERT_TRUE(suite.signIn("authenticated 1\nid 4321\nalias Ann\nfriends 8 9\n"));
  ASSERT_NE(suite.makePanes(), nullptr);
  suite.m_layer->Activate(0);
  ASSERT_TRUE(suite.stepUntil([&] {
    return suite.challenge()->GetState() == cChallengePane::kDone &&
           suite.king()->GetType() == cPinballKingPane::kTypeFriend;
  }));
  ASSERT_EQ(suite.challenge()->GetType(), cChallengePane::kTypeChallenger);
  suite.step(30);
  EXPECT_TRUE(rvtest::matchesGolden("player_pane_challenge", suite.Draw(), 64, 64, 8));
  ASSERT_TRUE(suite.turnTo(1));
  suite.step(30);
  EXPECT_TRUE(rvtest::matchesGolden("player_pane_king", suite.Draw(), 64, 64, 8));
}

class PlayerPaneFramesTest : public iptest::PlayerPaneSuite {
 public:
  std::vector<u8> Draw() { return draw(); }

 protected:
  static void SetUpTestSuite() { OpenPlayerSuite("player_pane_frames", false); }
};

class PlayerPaneWindowFramesTest : public PlayerPaneFramesTest {
 protected:
  static void SetUpTestSuite() { OpenPlayerSuite("player_pane_window", true); }
};

TEST_F(PlayerPaneFramesTest, ChallengeAndTopPlayer) { CheckFrames(*this); }
TEST_F(PlayerPaneWindowFramesTest, ChallengeAndTopPlayer) { CheckFrames(*this); }

}  // namespace
