#pragma once
// What the GUI's in-game texts read of a table the table flow object plays
// (QOM_GUI/Components/QOMPlayedTableInfo.h): the engine's answers, and the
// table's friend-competition counter of its environment (active while
// valid; its update count, the score it was built for, its target and its
// text). The flow object names one per table with
// QOMGui::setPlayedTableInfo while the table exists and takes it out
// before the table goes.
#include "QOM_GUI/Components/QOMPlayedTableInfo.h"

class VTTable;

namespace TableFlow {

class GameTableEnvironment;

class PlayedTableAnswers final : public cEnginePlayedTableInfo {
 public:
  // Both not owned; null: no engine, no counter.
  void set(VTTable* engine, const GameTableEnvironment* environment) {
    SetEngine(engine);
    m_environment = environment;
  }
  bool GetCompetition(sPlayedCompetition& out) override;

 private:
  const GameTableEnvironment* m_environment = nullptr;
};

}  // namespace TableFlow
