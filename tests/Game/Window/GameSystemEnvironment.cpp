// The system as the program starts it, from the build folder where the
// game lies, with the services the program installs: started once for all
// the suites of this program (it does not start again after its shutdown in
// the same process) and shut down at the program's end.
#include "Game/GameServices.h"
#include "Process/OnlineLayerServices.h"
#include "QOM_GUI/Components/QOMGuiServices.h"
#include "TableFlow/TableFlowServices.h"

#include "rv/System.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameSystem : public ::testing::Environment {
 public:
  void SetUp() override {
    static const std::string program = std::string(RV_BINARY_DIR) + "/pinball";
    const char* const arguments[] = {program.c_str()};
    Rv::initializeSystem(1, arguments);
    Game::installGameServices();
    installOnlineLayerServices();
    TableFlow::installTableFlow();
    QOMGui::installGuiServices();
  }
  void TearDown() override { Rv::shutdownSystem(); }
};

[[maybe_unused]] ::testing::Environment* const g_system = ::testing::AddGlobalTestEnvironment(new GameSystem);

}  // namespace
