/*
 * Lets a test follow a flow switch across threads. A gate holds whichever thread runs a hook until
 * the test opens it, and each state operation is journalled with its thread before its hook runs,
 * so the entry is there even while the hook blocks. The game flow turns the manager's results into
 * flags, counts and messages the test can read.
 */
#include "support/FlowDoubles.h"

#include "rv/FileSystem.h"
#include "support/WaitUntil.h"

namespace rvtest {

void Gate::pass() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_arrived = true;
  m_condition.notify_all();
  // The predicate makes a gate opened early let the thread straight through. Nothing resets
  // m_open, so one gate holds threads only until its first opening.
  m_condition.wait(lock, [this] { return m_open; });
}

void Gate::open() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_open = true;
  m_condition.notify_all();
}

void Gate::waitForArrival() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_condition.wait(lock, [this] { return m_arrived.load(); });
}

// Taken during static initialisation; a thread with any other id is journalled as "loader".
std::thread::id TestGameState::mainThread = std::this_thread::get_id();

TestGameState::TestGameState(Journal& journal, std::string name, GameStateHooks hooks)
    : m_journal(journal), m_name(std::move(name)), m_hooks(std::move(hooks)) {}

TestGameState::~TestGameState() { m_journal.add(m_name + ".deleted"); }

void TestGameState::note(const std::string& what) {
  m_journal.add(m_name + "." + what + (std::this_thread::get_id() == mainThread ? " main" : " loader"));
}

s32 TestGameState::addTo(Rv::LoadRepository& repository) {
  note("addTo");
  if (m_hooks.onAddTo) m_hooks.onAddTo(repository);
  return m_hooks.addToResult;
}

void TestGameState::initialize(Rv::UploadRepository& repository) {
  note("initialize");
  if (m_hooks.onInitialize) m_hooks.onInitialize(repository);
}

void TestGameState::upload() {
  note("upload");
  if (m_hooks.onUpload) m_hooks.onUpload();
}

void TestGameState::postInitialize() {
  note("postInitialize");
  if (m_hooks.onPostInitialize) m_hooks.onPostInitialize();
}

void TestGameState::removeFrom() { note("removeFrom"); }
void TestGameState::destroy() { note("destroy"); }
void TestGameState::process(float) { note("process"); }

TestGameFlow::TestGameFlow() { m_manager.setUploadBudget(Rv::SmallTime(1 << 17)); }

void TestGameFlow::initialize(Rv::GraphicsContext& context) {
  // Clearing first keeps a repeated call from leaving the earlier context registered.
  m_manager.removeAllGraphicsContexts();
  m_manager.addGraphicsContext(context);
}

void TestGameFlow::addSearchPaths(const Rv::PureString& dataPath) {
  m_manager.loadRepository().addSearchPath(dataPath);
  m_manager.loadRepository().addSearchPath("");
}

s32 TestGameFlow::process(float dt) {
  const s32 result = m_manager.process();
  if (result == Rv::FlowManager::kEnterFailed) fatal = true;
  if (result == Rv::FlowManager::kChanged) {
    Rv::fileSystem->closeCached();
    ++shaderCleanups;
  }
  if (result == Rv::FlowManager::kLoadFailed) {
    const Rv::LoadFailure& failure = m_manager.loadFailure();
    // A std::string must not be built from a null pointer, so null data becomes "" here.
    shownErrors.push_back(std::string(failure.name.data() ? failure.name.data() : "", std::size_t(failure.name.length())) +
                          ": " +
                          std::string(failure.reason.data() ? failure.reason.data() : "", std::size_t(failure.reason.length())));
  }
  // Read after the manager's process, so the frame goes to whichever state is current by then. The
  // cast relies on every flow object given to the manager being a GameState, as changeTo()
  // requires.
  if (auto* state = static_cast<GameState*>(m_manager.current())) state->process(dt);
  return result;
}

s32 runChange(Rv::FlowManager& manager) {
  s32 result = Rv::FlowManager::kChanging;
  runUntil([&] { return !manager.isChanging(); }, [&] { result = manager.process(); });
  return result;
}

std::vector<s32> TestGameFlow::finishChange(float dt) {
  std::vector<s32> results;
  // One entry per frame, so the last one is the result that ended the switch.
  runUntil([&] { return !m_manager.isChanging(); }, [&] { results.push_back(process(dt)); });
  return results;
}

}  // namespace rvtest
