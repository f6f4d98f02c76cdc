#include "TableFlow/TableFlowServices.h"

#include "TableFlow/GameFlowObject_Table.h"

#include "Runtime/ORVInterface.h"

#include "Game/InitAppObject.h"
#include "Game/TableInfo.h"
#include "QOM_GUI/Components/GUIEvents.h"

namespace TableFlow {

void TableShellServices::createEngineInterface() {
  static ORVInterface gameInterface;
  if (!ORVInterface::Instance()) VTInterface::m_Instance = &gameInterface;
  VTInterface::m_Instance->Initialize();
}

GameFlowObject* TableShellServices::createTableFlow(int contextId) {
  const s32 index = findTableInfoByContextId(contextId);
  if (index < 0) return nullptr;
  auto* flow = new GameFlowObject_Table();
  // The direct start's game type (--players: hot seat).
  const s32 gameType = InitAppObject::directStartGameType();
  if (!flow->setMetaInfo(index, gameType, Rv::PureString("table.rvm"), Rv::PureString("score.rvm"))) {
    delete flow;
    return nullptr;
  }
  return flow;
}

void installTableFlow() {
  static TableShellServices shell;
  Game::services.shell = &shell;
  // The operator-menu event names the table being played.
  cPinballStartOPMenuEvent::SetTableSource([] {
    return GameFlowObject_Table::m_Instance ? GameFlowObject_Table::m_Instance->info().contextId : -1;
  });
}

}  // namespace TableFlow
