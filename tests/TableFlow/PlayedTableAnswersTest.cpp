// The table flow's answers to the in-game texts: the environment's
// competition counter is the texts' counter while it is valid (its update
// count, score, target and text), and no counter before and after.
#include "TableFlow/GameTableEnvironment.h"
#include "TableFlow/PlayedTableAnswers.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayedTableAnswers, TheCompetitionCounterIsTheTextsCounterWhileValid) {
  TableFlow::GameTableEnvironment environment;
  TableFlow::PlayedTableAnswers answers;
  sPlayedCompetition shown;
  EXPECT_FALSE(answers.GetCompetition(shown));  // no environment
  answers.set(nullptr, &environment);
  EXPECT_FALSE(answers.GetCompetition(shown));  // the counter is not valid yet
  CompetitionHandler::Competition rival;
  rival.m_Kind = 4;
  rival.m_Target = 1500;
  rival.m_ID = 9;
  environment.competitions().m_Competitions.add(rival);
  environment.competitions().m_Current = 0;
  environment.scoreCounterUpdate(Table::Competition(), 600);
  ASSERT_TRUE(answers.GetCompetition(shown));
  const CompetitionScoreCounter& counter = environment.scoreCounter();
  EXPECT_EQ(shown.m_Update, counter.GetUpdateCount());
  EXPECT_EQ(shown.m_Score, 600);
  EXPECT_EQ(shown.m_Target, 1500);
  EXPECT_EQ(shown.m_Text.data(), counter.GetText().data());
  EXPECT_EQ(shown.m_Text.length(), counter.GetText().length());
  environment.scoreCounterUpdate(Table::Competition(), 700);
  ASSERT_TRUE(answers.GetCompetition(shown));
  EXPECT_EQ(shown.m_Update, counter.GetUpdateCount());
  EXPECT_EQ(shown.m_Score, 700);
  // Without an engine the engine's answers are the empty ones.
  EXPECT_EQ(answers.GetScore(), 0);
  EXPECT_EQ(answers.GetTableId(), -1);
}

}  // namespace
