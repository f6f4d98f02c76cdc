// The pinball program: the base library around the application.
#include "Game/Application.h"
#include "Game/GameServices.h"
#include "Game/Options.h"
#include "Process/OnlineLayerServices.h"
#include "QOM_GUI/Components/QOMGuiServices.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/HeadlessTable.h"
#include "TableFlow/TableFlowServices.h"

#include "rv/System.h"

#include <cstdio>
#include <string>

namespace {
constexpr u32 kHeadlessTableSeed = 0x5EED1234u;
}  // namespace

int main(int argc, char** argv) {
  Game::Options options;
  std::string error;
  if (!Game::parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "pinball: %s\n%s", error.c_str(), Game::usageText());
    return Game::Application::kExitUsage;
  }
  if (options.help) {
    std::fputs(Game::usageText(), stdout);
    return 0;
  }
  Rv::initializeSystem(argc, argv);
  Game::installGameServices();
  installOnlineLayerServices();
  TableFlow::installTableFlow();
  QOMGui::installGuiServices();
  // The engine interface keeps the game ends that a headless run reports.
  static TableFlow::HeadlessGameInterface gameInterface;
  VTInterface::m_Instance = &gameInterface;
  static TableFlow::HeadlessTableAccess headlessTable(&gameInterface);
  Game::setHeadlessTable(&headlessTable);
  // A headless run is reproducible: its tables draw from a fixed seed, not
  // from the clock.
  if (options.headless) TableFlow::setFixedTableSeed(true, kHeadlessTableSeed);
  int code = 0;
  {
    Game::Application application;
    code = application.run(options);
  }
  Rv::shutdownSystem();
  return code;
}
