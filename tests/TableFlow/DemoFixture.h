#pragma once
// The build's demo table (demo.rvp) loaded through a flow manager from the
// game's file system, as the game reads it: from the build folder, where
// the test runs.
#include "FlowFixture.h"

#include "Game/Options.h"
#include "Runtime/ORVInterface.h"

#include "rv/FileSystem_General.h"
#include "rv/FlowManager.h"
#include "rv/Rvp.h"
#include "rv/TypeInfo.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace flowtest {

// The host interface, noting the scores of the games that ended.
class RecordingHost final : public ORVInterface {
 public:
  void OnGameEnd(int, ORVGameMode, int, int, bool, long long score, float, float) override { ends.push_back(score); }
  std::vector<long long> ends;
};

class DemoTable : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFiles = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    // As many open files and archives as the game allows.
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(1024);
    if (Rv::rvpManager.size() < 16) Rv::rvpManager.setSize(16);
    previousInterface = VTInterface::m_Instance;
    VTInterface::m_Instance = &host;
    // Names from data may not be absolute: the table is read as the game
    // reads it, from the folder it runs in.
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(RV_BINARY_DIR);
    info.basePath.set(Rv::PureString("./demo.rvp|"));
    info.contextId = Game::kDemoTableContextId;
    Rv::TypeInfo::update();
  }
  void TearDown() override {
    if (manager.current()) manager.removeCurrent();
    Rv::fileSystem->closeCached();
    Rv::fileSystem = previousFiles;
    VTInterface::m_Instance = previousInterface;
    std::filesystem::current_path(previousFolder);
  }

  // The change to the demo table, to its end; the flow object (owned by
  // the manager).
  TableFlow::GameFlowObject_Table* load() { return load(Rv::PureString("./demo.rvp|")); }
  TableFlow::GameFlowObject_Table* load(const Rv::PureString& base) {
    Attempt a = attempt(base);
    EXPECT_EQ(a.result, Rv::FlowManager::kChanged) << a.failure;
    if (a.flow && a.flow->table(0) && a.flow->table(0)->LoadFailed()) ADD_FAILURE() << a.failure;
    return a.result == Rv::FlowManager::kChanged ? a.flow : nullptr;
  }

  // A change to the table at base, whatever comes of it: the manager's
  // result, the flow object, and why it failed (the manager's failure or
  // the table's, which it reports in its first frame).
  struct Attempt {
    s32 result = Rv::FlowManager::kChanging;
    TableFlow::GameFlowObject_Table* flow = nullptr;
    std::string failure;
  };
  Attempt attempt(const Rv::PureString& base) {
    Attempt a;
    info.basePath.set(base);
    auto* flow = new TableFlow::GameFlowObject_Table(&flowParts());
    EXPECT_TRUE(flow->setMetaInfo(info, 0, Rv::PureString("table.rvm"), Rv::PureString("score.rvm")));
    manager.loadRepository().addSearchPath(Rv::PureString(""));
    manager.change(*flow);
    for (int i = 0; i < 1000000 && manager.isChanging(); ++i) {
      a.result = manager.process();
      std::this_thread::yield();
    }
    const Rv::LoadFailure& failure = manager.loadFailure();
    if (a.result != Rv::FlowManager::kChanged) {
      a.failure = std::string(failure.name.data(), size_t(failure.name.length())) + ": " +
                  std::string(failure.reason.data(), size_t(failure.reason.length()));
      return a;
    }
    a.flow = flow;
    // A table that failed to load reports why in its first frame.
    if (!flow->loaded()) flow->process(0.0f);
    if (VTTable* table = flow->table(0); table && table->LoadFailed()) {
      a.failure = std::string(table->LoadFailure().data(), size_t(table->LoadFailure().length()));
    }
    return a;
  }

  // The parts the flow object is made with: the test's recording ones, or
  // the game's own (real music) in a test that overrides this.
  virtual TableFlow::TableFlowParts& flowParts() { return parts; }

  std::filesystem::path previousFolder;
  Rv::FileSystem* previousFiles = nullptr;
  VTInterface* previousInterface = nullptr;
  RecordingHost host;
  rvtest::ScopedGameServices services;
  TestParts parts;
  TableInfo info;
  Rv::FlowManager manager;
};

using DemoTableFixture = DemoTable;

}  // namespace flowtest
