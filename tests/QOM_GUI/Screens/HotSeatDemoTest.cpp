// A hot-seat game of two players on the build's demo table (its scripted
// game): the table flow object's meta game is what the GUI reads of the
// game, bound to the table once it has loaded, and the table's own
// meta-game questions are answered through it.
#include "Process/HotSeatMetaGame.h"

#include "QOM_GUI/Components/QOMPlayedMetaGame.h"
#include "TableFlow/DemoFixture.h"

#include "Table/PlayTable.h"

#include <algorithm>
#include <memory>

namespace flowtest {
namespace {

using HotSeatDemo = DemoGame;

TEST_F(HotSeatDemo, BothPlayersScoresReachTheGuiThroughTheMetaGame) {
  gameType = 2;
  prepareFlow = [](TableFlow::GameFlowObject_Table& flow) { flow.setMetaGame(std::make_unique<cHotSeatMetaGame>()); };
  Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
  ASSERT_NE(g.flow, nullptr);
  auto* meta = dynamic_cast<cHotSeatMetaGame*>(QOMGui::playedMetaGame());
  ASSERT_NE(meta, nullptr) << "the GUI sees no hot-seat game";
  EXPECT_EQ(meta, g.flow->metaGame());
  EXPECT_TRUE(meta->IsLoaded());
  EXPECT_EQ(meta->GetMemberNum(), 2);
  EXPECT_EQ(meta->GetPlayersPresenceMask(), 0x3u);
  // The script plays the first ball to its drain; then the second player
  // has the ball, and scores too.
  ASSERT_TRUE(g.until(3000, [&] { return *g.manager->GetPlayer() == 1; })) << "the ball never went to player 2";
  ASSERT_TRUE(g.until(3000, [&] { return g.table->GetPlayerScore(1) > 0; })) << "player 2 never scored";
  for (s32 player = 0; player < 2; ++player) {
    EXPECT_GT(meta->GetScoreOf(player), 0) << player;
    EXPECT_EQ(meta->GetScoreOf(player), s64(g.table->GetPlayerScore(u32(player)))) << player;
  }
  EXPECT_TRUE(meta->CreateInterface()->IsMe(1));
  EXPECT_EQ(meta->GetStoredLeaderScore(), std::max<s64>(1, g.table->GetHost()->score()));
  // The table's penalty question is the meta game's.
  EXPECT_EQ(g.table->GetHost()->multiplayPenalty(), 0);
  meta->SetPenalty(25);
  EXPECT_EQ(g.table->GetHost()->multiplayPenalty(), 25);
}

}  // namespace
}  // namespace flowtest
