#pragma once
// The game's shell services with the tables in: the engine interface is the
// table runtime's (ORVInterface), and a table's context id gives the table
// flow object that plays it ("table.rvm" and "score.rvm"; single play, or
// the hot-seat game of the direct start's game type).
// installTableFlow() puts them in place of the shell services that
// Game::installGameServices installed.
#include "Game/GameServices.h"

namespace TableFlow {

class TableShellServices : public Game::GameShellServices {
 public:
  void createEngineInterface() override;
  GameFlowObject* createTableFlow(int contextId) override;
};

void installTableFlow();

}  // namespace TableFlow
