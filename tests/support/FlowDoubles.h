#pragma once
// Stand-ins for the game flow of the application shell and its game
// states, with hooks that let a test hold the loader thread at a known
// point.
//
// - rvtest::Gate: a door that a hook waits at until the test opens it; the
//   test can wait until a thread has arrived.
// - rvtest::TestGameState: a flow object that journals each operation
//   ("A.addTo loader", "A.upload main", "A.deleted", ...) and runs the
//   hooks given to it.
// - rvtest::runChange: a flow manager's switch run to its end.
// - rvtest::TestGameFlow: the game flow: owns the flow manager with a
//   budget of 2^17 units, registers the display's context, forwards the
//   frame to the current game state and handles the results (3 fatal, 2
//   closes cached archives and cleans the shaders up, 5 shows why).
#include "rv/FlowManager.h"
#include "rv/FlowObject.h"
#include "support/GraphicsDoubles.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rvtest {

class Gate {
 public:
  // Called by the held thread: marks arrival, waits until opened.
  void pass();
  void open();
  // Called by the test: waits until a thread has arrived.
  void waitForArrival();
  bool arrived() const { return m_arrived.load(); }

 private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_open = false;
  std::atomic<bool> m_arrived{false};
};

// A game state: a flow object with a frame operation.
class GameState : public Rv::FlowObject {
 public:
  virtual void process(float) {}
};

struct GameStateHooks {
  s32 addToResult = 0;
  std::function<void(Rv::LoadRepository&)> onAddTo;
  std::function<void(Rv::UploadRepository&)> onInitialize;
  std::function<void()> onUpload;
  std::function<void()> onPostInitialize;

  GameStateHooks& refuse(s32 result) { addToResult = result; return *this; }
  GameStateHooks& addTo(std::function<void(Rv::LoadRepository&)> f) { onAddTo = std::move(f); return *this; }
  GameStateHooks& initialize(std::function<void(Rv::UploadRepository&)> f) { onInitialize = std::move(f); return *this; }
  GameStateHooks& postInitialize(std::function<void()> f) { onPostInitialize = std::move(f); return *this; }
};

class TestGameState : public GameState {
 public:
  TestGameState(Journal& journal, std::string name, GameStateHooks hooks = {});
  ~TestGameState() override;

  s32 addTo(Rv::LoadRepository& repository) override;
  void initialize(Rv::UploadRepository& repository) override;
  void upload() override;
  void postInitialize() override;
  void removeFrom() override;
  void destroy() override;
  void process(float dt) override;

  // The thread the test runs on, for the journal's "main" and "loader".
  static std::thread::id mainThread;

 private:
  void note(const std::string& what);

  Journal& m_journal;
  std::string m_name;
  GameStateHooks m_hooks;
};

// The manager's process, yielding between calls, until its switch has
// ended (support/WaitUntil.h: no time limit): the last result.
s32 runChange(Rv::FlowManager& manager);

class TestGameFlow {
 public:
  TestGameFlow();
  // The manager deletes no flow object when it goes; the game flow deletes
  // the current one.
  ~TestGameFlow() { delete m_manager.current(); }
  TestGameFlow(const TestGameFlow&) = delete;
  TestGameFlow& operator=(const TestGameFlow&) = delete;

  // Registers the display's one context (after removing all).
  void initialize(Rv::GraphicsContext& context);
  // The start-up object's search paths: the game data path, then the
  // empty path.
  void addSearchPaths(const Rv::PureString& dataPath);
  void changeTo(GameState& next) { m_manager.change(next); }
  void quit() {
    m_quit = true;
    m_manager.stopChange();
  }
  // One frame: the manager's process, the result's handling, then the
  // frame for the current state. Returns the manager's result.
  s32 process(float dt);
  // Frames until the switch has ended (yielding between frames, with no
  // time limit); the results of all frames.
  std::vector<s32> finishChange(float dt = 1.0f / 60.0f);

  Rv::FlowManager& manager() { return m_manager; }
  bool quitting() const { return m_quit; }
  // Result 3 would stop the program here.
  bool fatal = false;
  int shaderCleanups = 0;
  // The messages shown for failed switches.
  std::vector<std::string> shownErrors;

 private:
  Rv::FlowManager m_manager;
  bool m_quit = false;
};

}  // namespace rvtest
