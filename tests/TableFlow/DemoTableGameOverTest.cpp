// The demo table's game end: after the third ball no ball is served, the
// flippers and the scoring are dead and the display shows the game's end,
// whatever the player presses, until a new game starts; that game plays.
#include "DemoFixture.h"

#include "DotMatrix/DotMatrix.h"
#include "Dotmatrix/DotMatrixImageRepository.h"

#include <string>

namespace flowtest {
namespace {

using Game::Control;

TEST_F(DemoGame, AfterTheGameNoBallIsServedNothingScoresUntilANewGameStarts) {
  ScriptedInput script = gameScript();
  Run g = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(g.flow, nullptr);
  ASSERT_TRUE(g.until(3000, [&] { return !host.ends.empty(); })) << "the scripted game did not end";
  const u64 endScore = u64(host.ends[0]);
  EXPECT_EQ(g.score(), endScore);
  const s64 end = g.frame;
  // Launches and flips after the end, for 1,000 frames.
  for (s64 f = end + 20; f < end + 1000; f += 120) {
    g.input.press(Control::Launch, f);
    g.input.press(Control::LeftFlipper, f + 40, 10);
    g.input.press(Control::RightFlipper, f + 70, 10);
  }
  auto* display = dynamic_cast<DotMatrix*>(g.table->GetDotMatrix());
  ASSERT_TRUE(display && display->GetDevice());
  std::string shown;
  f32 raised = 0.0f;
  for (s64 i = 0; i < 1000; ++i) {
    g.frames(1);
    ASSERT_EQ(g.score(), endScore) << "scored after the end, frame " << g.frame;
    ASSERT_TRUE(g.parked()) << "the ball left the lane after the end, frame " << g.frame;
    raised = std::max({raised, g.raised("left flipper"), g.raised("right flipper")});
    // Once the end has shown, the display stays on it.
    if (i == 100) shown = dots(*display->GetDevice());
    if (i > 100) ASSERT_EQ(dots(*display->GetDevice()), shown) << "frame " << g.frame;
  }
  EXPECT_EQ(raised, 0.0f) << "a flipper moved after the end";
  EXPECT_EQ(host.ends.size(), 1u);
  expectGoldenText("demo_dmd_game_over.txt", shown);

  // A new game: the ball is served, the launch fires it and it scores.
  g.flow->Restart();
  g.frames(90);
  ASSERT_TRUE(*g.manager->GetRun());
  EXPECT_EQ(g.score(), 0u);
  g.input.press(Control::Launch, g.frame);
  g.frames(40);
  EXPECT_FALSE(g.parked()) << "the new game's ball was not launched";
  EXPECT_GE(g.score(), 1000u);
  EXPECT_NE(dots(*display->GetDevice()), shown);
}

// The table started again (the next one loads while the first still shows):
// the display's image store holds the new table's images only, as many as
// the first table had, and the display draws from them; leaving the table
// empties it.
TEST_F(DemoTable, ATableStartedAgainHoldsOnlyItsOwnDisplayImages) {
  dotMatrixImageRepository.destroy();
  TableFlow::GameFlowObject_Table* first = load();
  ASSERT_NE(first, nullptr);
  const s32 blocks = dotMatrixImageRepository.nBlocks();
  const s64 bytes = dotMatrixImageRepository.storedBytes();
  ASSERT_GT(blocks, 0);
  for (int i = 0; i < 120; ++i) first->process(1.0f / 60.0f);
  const std::string shown = dots(*first->device(0));

  TableFlow::GameFlowObject_Table* again = load();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(dotMatrixImageRepository.nBlocks(), blocks);
  EXPECT_EQ(dotMatrixImageRepository.storedBytes(), bytes);
  for (int i = 0; i < 120; ++i) again->process(1.0f / 60.0f);
  EXPECT_EQ(dots(*again->device(0)), shown);
  manager.removeCurrent();
  EXPECT_EQ(dotMatrixImageRepository.nBlocks(), 0);
}

}  // namespace
}  // namespace flowtest
