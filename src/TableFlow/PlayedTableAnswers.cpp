/*
 * Copies the friend-competition counter's values out for the GUI, or returns false with out
 * untouched when there is no environment or the counter is not valid.
 */
#include "TableFlow/PlayedTableAnswers.h"

#include "TableFlow/GameTableEnvironment.h"

namespace TableFlow {

bool PlayedTableAnswers::GetCompetition(sPlayedCompetition& out) {
  if (!m_environment) return false;
  const CompetitionScoreCounter& counter = m_environment->scoreCounter();
  if (!counter.IsValid()) return false;
  out.m_Update = counter.GetUpdateCount();
  out.m_Score = counter.m_LastScore;
  out.m_Target = counter.m_LastTarget;
  out.m_Text = counter.GetText();
  return true;
}

}  // namespace TableFlow
