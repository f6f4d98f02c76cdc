#pragma once
// The table flow object's tests: tables from a small text skeleton (the
// required singletons) in an in-memory file system, the game's services
// recorded, and parts that record the music, hold the loader thread at a
// gate and watch the hosts' physics steps.
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/GuiPauseMenu.h"

#include "Physics/PhysicsStep.h"
#include "Runtime/ORVInterface.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"

#include "support/FlowDoubles.h"
#include "support/GameDoubles.h"

#include "rv/FileSystem.h"
#include "rv/LoadRepository.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/UploadRepository.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace flowtest {

// The required singletons of a table, by class; leaveOut drops one.
std::string skeleton(const std::string& leaveOut = "");

// Two threads meet here once a frame each: arrive waits until the other
// has arrived too (with no time limit: frames that did not run side by
// side never meet, and CTest's time-out ends the test), and tells whether
// it did.
class Meeting {
 public:
  bool arrive();
  s32 met() const { return m_met.load(); }

 private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  s32 m_arrived = 0;
  std::atomic<s32> m_met{0};
};

// A host's physics step observer that meets at the meeting in each frame's
// broad phase, and counts the frames it finished.
class MeetingPhysics final : public Physics::StepObserver {
 public:
  explicit MeetingPhysics(Meeting* meeting) : m_meeting(meeting) {}
  void onPhase(const Physics::StepPoint& point) override {
    if (point.phase == Physics::StepPhase::kBroadPhase) {
      if (m_meeting) m_meeting->arrive();
      if (during) during();
    } else if (point.phase == Physics::StepPhase::kDone) {
      frames.fetch_add(1);
    }
  }
  std::atomic<s32> frames{0};
  // Called in each frame's broad phase, on the thread that runs the host's
  // frame (null: nothing).
  std::function<void()> during;

 private:
  Meeting* m_meeting;
};

// The flow tests' pause menu: opened by the table, it holds the table until
// the pause key or a launch press; with a custom viewport it shows the
// first table alone. It notes the flow object's calls ("open", "pause key",
// "game type 2", "destroy").
class RecordingPauseMenu final : public TableFlow::TablePauseMenu {
 public:
  explicit RecordingPauseMenu(bool custom) : m_custom(custom) {}
  void destroy() override { calls.push_back("destroy"); }
  void setGameType(s32 type) override { calls.push_back("game type " + std::to_string(type)); }
  void addMetaGameLayer(const Rv::PureString& name, s32 priority, VTTable* engine, Rv::Fp::Scene* scene) override {
    calls.push_back(std::string(name.data(), std::size_t(name.length())) + " " + std::to_string(priority));
    layerEngines.push_back(engine);
    layerScenes.push_back(scene);
  }
  void process(float) override;
  void tableViewport(f32& aspect, bool& custom) override {
    aspect = 0.0f;
    custom = m_custom;
  }
  void open() override {
    calls.push_back("open");
    m_shown = true;
  }
  bool shown() override { return m_shown; }
  bool holdsTable() override { return m_shown; }
  void onPauseKey() override {
    calls.push_back("pause key");
    m_shown = false;
  }

  std::vector<std::string> calls;
  std::vector<VTTable*> layerEngines;
  std::vector<Rv::Fp::Scene*> layerScenes;

 private:
  bool m_custom;
  bool m_shown = false;
};

class TestParts final : public TableFlow::TableFlowParts {
 public:
  class Music final : public TableFlow::MusicOutput {
   public:
    Voice start(s32 sound, f32) override {
      log.push_back("start " + std::to_string(sound));
      return ++made;
    }
    void fade(Voice, f32, f32, bool) override {}
    void stop(Voice) override {}
    void release(Voice) override {}
    std::vector<std::string> log;
    Voice made = 0;
  };

  std::unique_ptr<TableFlow::TablePauseMenu> createPauseMenu() override {
    if (guiMenu) {
      auto made = std::make_unique<TableFlow::GuiPauseMenu>();
      gui = made.get();
      return made;
    }
    auto made = std::make_unique<RecordingPauseMenu>(customViewportMenu);
    menu = made.get();
    return made;
  }
  TableFlow::MusicOutput& musicOutput() override { return music; }
  s32 registerMusic(const Rv::PureString&) override { return 3; }
  u32 seed() override { return 1234; }
  void engineCreated(VTTable& table, s32 index) override;
  void loadFailed(const Rv::PureString& message) override {
    failures.emplace_back(message.data(), size_t(message.length()));
  }
  void hudSteps(s32 player, s32& position, s32& size) override {
    position = steps[player][0];
    size = steps[player][1];
  }

  Music music;
  // The menus made show a custom viewport.
  bool customViewportMenu = false;
  // The last menu made (owned by its flow object).
  RecordingPauseMenu* menu = nullptr;
  // The game's pause menu in place of the recording one.
  bool guiMenu = false;
  TableFlow::GuiPauseMenu* gui = nullptr;
  // Held here after the first engine is made (null: not held).
  rvtest::Gate* gate = nullptr;
  // Each host's physics meet here (null: the scene's own physics).
  Meeting* meeting = nullptr;
  std::unique_ptr<MeetingPhysics> physics[2];
  std::vector<std::string> failures;
  // Each player's HUD step inputs (dot-matrix position, size), every frame.
  s32 steps[2][2] = {};
};

// An engine interface that notes, when the first table's post-processing
// reports its host stepped for the first time, how many frames the second
// host had finished by then.
class WatchingInterface final : public ORVInterface {
 public:
  void OnPaused() override {
    if (watch) seenAtFirstPost.push_back(watch());
  }
  std::function<s32()> watch;
  std::vector<s32> seenAtFirstPost;
};

class FlowTest : public ::testing::Test {
 protected:
  FlowTest();
  ~FlowTest() override;

  // A new flow object for the table (the fixture's description).
  TableFlow::GameFlowObject_Table& make(s32 gameType);
  // addTo, initialize, upload and postInitialize on this thread.
  void load(s32 gameType);

  Rv::SimpleMemoryFileSystem files;
  Rv::FileSystem* previousFiles = nullptr;
  VTInterface* previousInterface = nullptr;
  WatchingInterface host;
  rvtest::ScopedGameServices services;
  TestParts parts;
  TableInfo info;
  std::string skeletonText;
  Rv::LoadRepository loads;
  Rv::UploadRepository uploads;
  std::unique_ptr<TableFlow::GameFlowObject_Table> flow;
};

}  // namespace flowtest
