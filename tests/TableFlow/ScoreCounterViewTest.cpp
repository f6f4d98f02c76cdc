// The counter the in-game GUI reads of a table's environment: the
// environment's competition counter while it is valid (its update count,
// score, target and text), and no counter before.
#include "TableFlow/GameTableEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(ScoreCounterView, IsTheEnvironmentsCompetitionCounterWhileValid) {
  TableFlow::GameTableEnvironment environment;
  Table::ScoreCounterView* view = environment.scoreCounterView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->counterActive());  // the counter is not valid yet
  CompetitionHandler::Competition rival;
  rival.m_Kind = 4;
  rival.m_Target = 1500;
  rival.m_ID = 9;
  environment.competitions().m_Competitions.add(rival);
  environment.competitions().m_Current = 0;
  environment.scoreCounterUpdate(Table::Competition(), 600);
  ASSERT_TRUE(view->counterActive());
  const CompetitionScoreCounter& counter = environment.scoreCounter();
  EXPECT_EQ(view->counterUpdate(), counter.GetUpdateCount());
  EXPECT_EQ(view->counterScore(), 600);
  EXPECT_EQ(view->counterTarget(), 1500);
  EXPECT_EQ(view->counterText().data(), counter.GetText().data());
  EXPECT_EQ(view->counterText().length(), counter.GetText().length());
  environment.scoreCounterUpdate(Table::Competition(), 700);
  EXPECT_EQ(view->counterUpdate(), counter.GetUpdateCount());
  EXPECT_EQ(view->counterScore(), 700);
  view->resetCounter();
  EXPECT_FALSE(view->counterActive());
}

}  // namespace
