/*
 * Connects the table runtime to the game's shell. installTableFlow registers an event source and
 * the shell services, both function statics because their addresses are kept beyond the call. The
 * shell then supplies the engine interface and creates a flow object for a context id. The event
 * answers read GameFlowObject_Table::m_Instance on each call, so they follow the live table and
 * fall back to fixed values without one.
 */
#include "TableFlow/TableFlowServices.h"

#include "TableFlow/GameFlowObject_Table.h"

#include "Runtime/ORVInterface.h"
#include "Runtime/VTTable.h"

#include "Game/InitAppObject.h"
#include "Process/HotSeatMetaGame.h"
#include "Game/TableInfo.h"
#include "Events/TableEvents.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "Table/PlayTable.h"

namespace TableFlow {

void TableShellServices::createEngineInterface() {
  static ORVInterface gameInterface;
  // An interface already in place is kept, and Initialize then runs on that one.
  if (!ORVInterface::Instance()) VTInterface::m_Instance = &gameInterface;
  VTInterface::m_Instance->Initialize();
}

GameFlowObject* TableShellServices::createTableFlow(int contextId) {
  const s32 index = findTableInfoByContextId(contextId);
  if (index < 0) return nullptr;
  auto* flow = new GameFlowObject_Table();
  flow->setDirectStart(true);
  // The direct start's game type (--players: hot seat).
  const s32 gameType = InitAppObject::directStartGameType();
  if (!flow->setMetaInfo(index, gameType, Rv::PureString("table.rvm"), Rv::PureString("score.rvm"))) {
    // The flow is still owned here when setMetaInfo refuses; on success it goes to the caller.
    delete flow;
    return nullptr;
  }
  // Type 2 gets the hot-seat meta game, type 1 gets none.
  if (gameType > 1) flow->setMetaGame(std::make_unique<cHotSeatMetaGame>());
  return flow;
}

namespace {

// What the table session's events read of the table being played.
class FlowEventSource final : public cPinballTableEventSource {
 public:
  s32 GameType() override { return flow() ? flow()->gameType() : -2; }
  Rv::PureUcs2 TableName() override {
    if (!flow()) return Rv::PureUcs2(&kEmpty, 0);
    const Rv::Ucs2& name = flow()->info().name;
    // A name without data still yields a valid pointer, to a single zero unit.
    return Rv::PureUcs2(name.data() ? name.data() : &kEmpty, name.length());
  }
  bool GameEnded() override {
    VTTable* engine = flow() ? flow()->table(0) : nullptr;
    Table::PlayTable* host = engine ? engine->GetHost() : nullptr;
    // No engine or no host counts as an ended game.
    return !host || host->gameEnded();
  }

 private:
  static GameFlowObject_Table* flow() { return GameFlowObject_Table::m_Instance; }
  static constexpr u16 kEmpty = 0;
};

}  // namespace

void installTableFlow() {
  static FlowEventSource eventSource;
  cPinballTableEventSource::Set(&eventSource);
  static TableShellServices shell;
  Game::services.shell = &shell;
  // The operator-menu event names the table being played.
  cPinballStartOPMenuEvent::SetTableSource([] {
    return GameFlowObject_Table::m_Instance ? GameFlowObject_Table::m_Instance->info().contextId : -1;
  });
}

}  // namespace TableFlow
