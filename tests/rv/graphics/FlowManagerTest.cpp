// The flow manager with the game flow's stand-in: the loader thread and the
// main thread through states 0 to 7, held at known points by gates; enter
// refusals, stops during loading and after initialize started, load
// failures on corrupt data, the per-frame upload budget, the switching
// frame's order, streamed textures and the first switch.
#include "rv/FlowManager.h"

#include "rv/graphics/Display.h"
#include "rv/FileSystem_General.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/InputStream.h"
#include "rv/Loadable.h"
#include "rv/Rvp.h"
#include "rv/Thread.h"
#include "support/FlowDoubles.h"
#include "support/GraphicsDoubles.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using rvtest::Gate;
using rvtest::GameStateHooks;
using rvtest::Journal;
using rvtest::TestGameState;
using Strings = std::vector<std::string>;

// Rounds for the tests whose two threads may interleave differently each time. A round has to
// leave the manager ready for the next one, so leftovers from a switch would show up as well.
constexpr int kIterations = 50;

// Compares the exact type, so changing the flag to a plain bool stops the build instead of
// bringing in a data race.
static_assert(std::is_same_v<decltype(Rv::LoadEvents::m_stop), std::atomic<bool>>,
              "the stop flag is shared by the main and the loader thread");

int count(const std::vector<s32>& results, s32 value) { return int(std::count(results.begin(), results.end(), value)); }

// A loadable that runs a hook while it loads and reads its whole file.
class HookLoadable : public Rv::Loadable {
 public:
  using Rv::Loadable::loadableLoad;
  // Keeps a reference to the journal, which therefore has to outlive the loadable.
  HookLoadable(Journal& journal, std::string name, std::function<void()> hook = {})
      : m_journal(journal), m_name(std::move(name)), m_hook(std::move(hook)) {}
  // The entry is written before the hook runs, so a load held at a gate already shows in the
  // journal. The loader thread calls this, and hooks must not touch what the main thread is using
  // at that moment.
  bool loadableLoad(const Rv::PureString&, Rv::InputStream& stream, Rv::LoadEvents*) override {
    m_journal.add("load " + m_name);
    if (m_hook) m_hook();
    // A header of four bytes, then as many bytes as it says.
    const u32 n = stream.fread_le_u32();
    std::string body(n, '\0');
    // Asks for the whole promised length at once, so a file shorter than its header says fails
    // here and true is not returned.
    stream.fread(body.data(), s32(n));
    return true;
  }
  void loadableDestroy() override { m_journal.add("destroy " + m_name); }

 private:
  Journal& m_journal;
  std::string m_name;
  std::function<void()> m_hook;
};

// Lowest byte first, to match fread_le_u32: "fine" becomes 04 00 00 00 and its four letters, eight
// bytes in all. The braces build the string from single characters, so the zero bytes do not end
// it.
std::string withHeader(const std::string& body) {
  const u32 n = u32(body.size());
  return std::string{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)} + body;
}

// Sets up a flow with two graphics contexts over a file system in memory. Loads, uploads and state
// calls write to one journal, and the tests compare its order and thread names.
class FlowManagerTest : public ::testing::Test {
 protected:
  FlowManagerTest() : m_services(m_journal), m_scope(m_services), m_previousFs(Rv::fileSystem) {
    // The thread that runs the test is the one the journal entries call main.
    TestGameState::mainThread = std::this_thread::get_id();
    // The manager is global while the fixture is built anew for each test, so the size is set by
    // the first test that finds it empty.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_fs.setNMaxOpenedFiles(8);
    Rv::fileSystem = &m_fs;
    // With two contexts an upload or removal shows up twice, as c0 and c1, in the order they are
    // entered here.
    for (int i = 0; i < 2; ++i) {
      m_contexts.push_back(std::make_unique<Rv::GraphicsContext>(m_display));
      m_journal.contexts.push_back(m_contexts.back().get());
    }
    m_flow.initialize(*m_contexts[0]);
    m_flow.manager().addGraphicsContext(*m_contexts[1]);
    // Lets the tests ask for good.bin and find data/good.bin.
    m_flow.addSearchPaths("data/");
    addFile("data/good.bin", withHeader("fine"));
  }
  // Some tests end with resources still on the contexts, and no further switch takes them off, so
  // their counts are cleared by hand. The global file system is put back before m_fs is destroyed,
  // so it does not point at a dead object.
  ~FlowManagerTest() override {
    for (const auto& r : m_resources) r->m_nContexts = 0;
    Rv::fileSystem = m_previousFs;
    m_fs.destroy();
  }

  // The file system gets a pointer to the bytes. Each string therefore lives in its own
  // allocation, which stays put when m_files grows and lasts as long as the fixture.
  void addFile(const std::string& name, const std::string& bytes) {
    m_files.push_back(std::make_unique<std::string>(bytes));
    m_fs.addMemoryFile(Rv::String(name.c_str()), m_files.back()->data(), s32(m_files.back()->size()));
  }
  // The state is handed over with changeTo: the flow deletes it when it is replaced, refused,
  // stopped or fails to load, which the journal shows as "deleted". A test must not delete it.
  TestGameState& state(const std::string& name, GameStateHooks hooks = {}) {
    return *new TestGameState(m_journal, name, std::move(hooks));
  }
  // The fixture keeps the loadable, and the reference stays good when more are added because each
  // has its own allocation. Hooks on the loader thread can use it until the switch is over.
  HookLoadable& loadable(const std::string& name, std::function<void()> hook = {}) {
    m_loadables.push_back(std::make_unique<HookLoadable>(m_journal, name, std::move(hook)));
    return *m_loadables.back();
  }
  rvtest::RecordingResource& resource(const std::string& name) {
    m_resources.push_back(std::make_unique<rvtest::RecordingResource>(m_journal, name));
    return *m_resources.back();
  }
  // Switches to a state without hooks and forgets the journal.
  void switchTo(const std::string& name) {
    // Leaves the named state current and the journal empty, so a test's entries start from a known
    // point. The ASSERT below leaves this helper and not the calling test.
    m_flow.changeTo(state(name));
    const std::vector<s32> results = m_flow.finishChange();
    ASSERT_EQ(results.back(), Rv::FlowManager::kChanged);
    m_journal.clear();
  }
  // The journal entries of one state.
  Strings of(const std::string& name) const { return m_journal.startingWith(name + "."); }

  Journal m_journal;
  rvtest::RecordingGraphicsServices m_services;
  rvtest::ScopedGraphicsServices m_scope;
  Rv::FileSystem* m_previousFs;
  Rv::FileSystem_General m_fs;
  std::vector<std::unique_ptr<std::string>> m_files;
  Rv::Display m_display{Rv::DisplayConfig{16, 16}};
  std::vector<std::unique_ptr<Rv::GraphicsContext>> m_contexts;
  std::vector<std::unique_ptr<HookLoadable>> m_loadables;
  std::vector<std::unique_ptr<rvtest::RecordingResource>> m_resources;
  // Declared last and so destroyed first, while the journal, services, contexts and resources it
  // works with still exist.
  rvtest::TestGameFlow m_flow;
};

TEST_F(FlowManagerTest, ConstructionDefaults) {
  Rv::FlowManager manager;
  EXPECT_EQ(manager.uploadBudget().units(), 1 << 24);
  EXPECT_TRUE(manager.freeAfterUpload());
  EXPECT_FALSE(manager.isChanging());
  EXPECT_EQ(manager.process(), Rv::FlowManager::kIdle);
  EXPECT_EQ(manager.current(), nullptr);
  // The flow narrows the manager's default budget: 1 << 17 against 1 << 24 is one part in 128.
  EXPECT_EQ(m_flow.manager().uploadBudget().units(), 1 << 17);
  EXPECT_EQ(m_flow.manager().graphicsContexts().count(), 2);
}

TEST_F(FlowManagerTest, AFullSwitchRunsEachOperationOnItsThreadInOrder) {
  for (int i = 0; i < kIterations; ++i) {
    m_journal.clear();
    HookLoadable& data = loadable("good");
    rvtest::RecordingResource& r = resource("r");
    // The lambdas hold references to locals and run on the loader thread; this works because
    // finishChange runs the switch to its end within the same round.
    m_flow.changeTo(state("A", GameStateHooks()
                                     .addTo([&](Rv::LoadRepository& repo) { repo.add("good.bin", data); })
                                     .initialize([&](Rv::UploadRepository& up) { up.add(r); })));
    // A switch is in progress at once, before the loader thread has run.
    EXPECT_TRUE(m_flow.manager().isChanging());
    const std::vector<s32> results = m_flow.finishChange();
    ASSERT_EQ(results.back(), Rv::FlowManager::kChanged);
    EXPECT_EQ(count(results, Rv::FlowManager::kChanged), 1);
    // Results up to kChanging mean the switch is not over, so just the last frame may bring a
    // higher one. Writing k + 1 < size avoids subtracting from an unsigned size.
    for (std::size_t k = 0; k + 1 < results.size(); ++k) EXPECT_LE(results[k], Rv::FlowManager::kChanging);
    // The loader thread fills the load list and initializes; whatever touches the contexts or
    // makes the object current belongs to the main thread.
    EXPECT_EQ(of("A"), (Strings{"A.addTo loader", "A.initialize loader", "A.upload main", "A.postInitialize main",
                                "A.process main"}));
    EXPECT_EQ(m_journal.startingWith("load"), (Strings{"load good", "loadTextures"}));
    EXPECT_EQ(m_journal.startingWith("upload r"), (Strings{"upload r c0 free", "upload r c1 free"}));
    EXPECT_EQ(m_flow.manager().state(), 0);
    EXPECT_EQ(m_flow.manager().loadRepository().nLoadables(), 0);
    // Each round makes two switches, to A and then to B, and this is checked between them: 1 in
    // the first round, 3 in the second, 5 in the third.
    EXPECT_EQ(m_flow.shaderCleanups, 2 * i + 1);
    // The next switch takes A off the contexts.
    m_journal.clear();
    switchTo("B");
    EXPECT_EQ(r.m_nContexts, 0);
    // The resources may go now because the switch to B has taken r off both contexts; the next
    // round makes a new one.
    m_resources.clear();
  }
}

// Removing the current object (at shut-down, or before starting again from
// nothing) takes its switch's uploads off the contexts as a switch would,
// and a switch after it has nothing of the old object left to remove.
TEST_F(FlowManagerTest, RemovingTheCurrentObjectTakesItsUploadsOffTheContexts) {
  rvtest::RecordingResource& a = resource("a");
  m_flow.changeTo(state("A", GameStateHooks().initialize([&](Rv::UploadRepository& up) { up.add(a); })));
  ASSERT_EQ(m_flow.finishChange().back(), Rv::FlowManager::kChanged);
  m_journal.clear();
  Rv::FlowManager& manager = m_flow.manager();
  manager.removeCurrent();
  // Both contexts are unbound before the first resource is removed, and the resources leave before
  // the object that brought them is destroyed.
  EXPECT_EQ(m_journal.entries(), (Strings{"unbind c0", "unbind c1", "remove a c0", "remove a c1", "A.removeFrom main",
                                          "A.destroy main", "A.deleted"}));
  EXPECT_EQ(a.m_nContexts, 0);
  EXPECT_EQ(manager.currentUploadRepository().nResources(), 0);
  // The resource is really deleted before the next switch, so a pointer to it left in the manager
  // would be followed into freed memory there.
  m_resources.clear();  // a is gone with its object
  m_journal.clear();
  m_flow.changeTo(state("B"));
  ASSERT_EQ(m_flow.finishChange().back(), Rv::FlowManager::kChanged);
  EXPECT_TRUE(m_journal.startingWith("remove").empty());
}

TEST_F(FlowManagerTest, TheSwitchingFrameReplacesTheCurrentObjectInOneFrame) {
  rvtest::ManualClock clock;  // the uploads of tickPerCall resources spend the budget on it
  // The first switch has no old object to remove.
  rvtest::RecordingResource& a = resource("a");
  m_flow.changeTo(state("A", GameStateHooks().initialize([&](Rv::UploadRepository& up) { up.add(a); })));
  m_flow.finishChange();
  EXPECT_TRUE(m_journal.startingWith("A.removeFrom").empty());
  EXPECT_TRUE(m_journal.startingWith("A.destroy").empty());
  // Kept for comparing addresses at the end, when the object itself is gone. B is created while A
  // still exists, so the two addresses cannot be the same.
  TestGameState* first = static_cast<TestGameState*>(m_flow.manager().current());
  ASSERT_NE(first, nullptr);

  rvtest::RecordingResource& b = resource("b");
  rvtest::RecordingResource& late = resource("late");
  // Adds a resource during the switching frame itself. It has to be uploaded in that same frame,
  // before B's first process, as the journal below shows.
  m_flow.changeTo(state("B", GameStateHooks()
                                   .initialize([&](Rv::UploadRepository& up) { up.add(b); })
                                   .postInitialize([&] { m_flow.manager().pendingUploadRepository().add(late); })));
  Rv::FlowManager& manager = m_flow.manager();
  // One upload a frame: run until B's resource is up on both contexts; the
  // switching frame is the next one.
  manager.setUploadBudget(Rv::SmallTime(0));
  b.tickPerCall = true;
  std::vector<s32> results;
  // Stops after the frame that put b on its second context, which leaves the switch itself for the
  // next call. The state is moved on from the loader thread too, so the loop yields to let it run.
  while (!(manager.state() == 7 && b.m_nContexts == 2)) {
    results.push_back(m_flow.process(0.01f));
    ASSERT_NE(results.back(), Rv::FlowManager::kChanged);
    std::this_thread::yield();
  }
  m_journal.clear();
  EXPECT_EQ(m_flow.process(0.01f), Rv::FlowManager::kChanged);
  // The old object is gone before the clean-ups, and these come before B's own upload step. A
  // change to this order could leave B with something the clean-up has just released.
  EXPECT_EQ(m_journal.entries(),
            (Strings{"unbind c0", "unbind c1", "remove a c0", "remove a c1", "A.removeFrom main", "A.destroy main",
                     "A.deleted", "cleanupMaterials", "cleanupBitmaps", "B.upload main", "B.postInitialize main",
                     "updateBitmapManagers", "updateMaterialManagers", "upload late c0 free", "upload late c1 free",
                     "B.process main"}));
  EXPECT_NE(manager.current(), first);
  EXPECT_EQ(manager.next(), nullptr);
  // B's resources, the late one among them, are now the current ones.
  EXPECT_EQ(manager.currentUploadRepository().nResources(), 2);
  EXPECT_EQ(manager.pendingUploadRepository().nResources(), 0);
  // The pending list is empty again but still knows both contexts, so the next switch can use it
  // at once.
  EXPECT_EQ(manager.pendingUploadRepository().nGraphicsContexts(), 2);
  EXPECT_EQ(a.m_nContexts, 0);
}

TEST_F(FlowManagerTest, AnObjectThatRefusesToEnterIsDestroyedOnce) {
  switchTo("A");
  for (int i = 0; i < kIterations; ++i) {
    m_journal.clear();
    HookLoadable& data = loadable("never");
    // Refuses on entering although a file was queued. No load entry may appear, and the queued
    // file must be gone from the list afterwards.
    m_flow.changeTo(state("N", GameStateHooks().refuse(1).addTo([&](Rv::LoadRepository& repo) { repo.add("good.bin", data); })));
    const std::vector<s32> results = m_flow.finishChange();
    EXPECT_EQ(results.back(), Rv::FlowManager::kEnterFailed);
    EXPECT_EQ(count(results, Rv::FlowManager::kEnterFailed), 1);
    for (std::size_t k = 0; k + 1 < results.size(); ++k) EXPECT_LE(results[k], Rv::FlowManager::kChanging);
    EXPECT_EQ(m_flow.process(0.01f), Rv::FlowManager::kIdle);
    EXPECT_EQ(of("N"), (Strings{"N.addTo loader", "N.destroy main", "N.deleted"}));
    // A runs in each frame of the failed switch and in the extra one just above, hence the one
    // added to the count.
    EXPECT_EQ(of("A"), Strings(results.size() + 1, "A.process main"));
    EXPECT_TRUE(m_journal.startingWith("load ").empty());
    EXPECT_EQ(m_flow.manager().loadRepository().nLoadables(), 0);
    EXPECT_TRUE(m_flow.fatal);
    // A refusal sets this flag in the flow. Clearing it makes each round prove it anew.
    m_flow.fatal = false;
  }
}

TEST_F(FlowManagerTest, AStopDuringLoadingEndsTheSwitchWithFour) {
  switchTo("A");
  for (int i = 0; i < kIterations; ++i) {
    m_journal.clear();
    Gate inLoad;
    HookLoadable& first = loadable("first", [&] { inLoad.pass(); });
    HookLoadable& second = loadable("second");
    // Two files are queued and the loader is held in the first, so whether the second is loaded
    // shows if the stop was noticed between them.
    m_flow.changeTo(state("S", GameStateHooks().addTo([&](Rv::LoadRepository& repo) {
      repo.add("good.bin", first);
      repo.add("good.bin", second);
    })));
    // Frames go on while the loader is held in the first load.
    std::vector<s32> results;
    // The number of frames differs from round to round and may be zero, so later checks compare
    // with results.size() and not with a fixed count.
    while (!inLoad.arrived()) {
      results.push_back(m_flow.process(0.01f));
      std::this_thread::yield();
    }
    // The stop is asked before the gate opens, so it is in place when the first load returns. In
    // the other order the loader could already have reached the second file.
    m_flow.quit();
    inLoad.open();
    for (s32 r : m_flow.finishChange()) results.push_back(r);
    EXPECT_EQ(results.back(), Rv::FlowManager::kStopped);
    EXPECT_EQ(count(results, Rv::FlowManager::kStopped), 1);
    // The load already running is finished and the next is not begun. Seeing it in every round
    // also shows that a stop does not carry over to the following switch.
    EXPECT_EQ(m_journal.startingWith("load "), Strings{"load first"});
    EXPECT_EQ(of("S"), (Strings{"S.addTo loader", "S.destroy main", "S.deleted"}));
    EXPECT_EQ(m_flow.manager().loadRepository().nLoadables(), 0);
    EXPECT_EQ(of("A").size(), results.size());
    EXPECT_TRUE(m_flow.quitting());
  }
}

TEST_F(FlowManagerTest, AStopRightAfterEnteringSkipsTheLoading) {
  switchTo("A");
  HookLoadable& data = loadable("data");
  // The stop is asked from the loader thread itself, inside addTo, so it surely comes before the
  // loading and no gate is needed.
  m_flow.changeTo(state("S", GameStateHooks().addTo([&](Rv::LoadRepository& repo) {
    repo.add("good.bin", data);
    m_flow.manager().stopChange();
  })));
  const std::vector<s32> results = m_flow.finishChange();
  EXPECT_EQ(results.back(), Rv::FlowManager::kStopped);
  EXPECT_TRUE(m_journal.startingWith("load ").empty());
  // The list that load_ never saw is emptied when the object goes.
  EXPECT_EQ(m_flow.manager().loadRepository().nLoadables(), 0);
}

TEST_F(FlowManagerTest, AStopAfterInitializeStartedStillCompletes) {
  switchTo("A");
  for (int i = 0; i < kIterations; ++i) {
    m_journal.clear();
    Gate inInitialize;
    // Holds the loader inside initialize, the point after which a stop no longer ends the switch.
    m_flow.changeTo(state("I", GameStateHooks().initialize([&](Rv::UploadRepository&) { inInitialize.pass(); })));
    std::vector<s32> results;
    while (!inInitialize.arrived()) {
      results.push_back(m_flow.process(0.01f));
      std::this_thread::yield();
    }
    m_flow.manager().stopChange();
    inInitialize.open();
    for (s32 r : m_flow.finishChange()) results.push_back(r);
    EXPECT_EQ(results.back(), Rv::FlowManager::kChanged);
    EXPECT_EQ(count(results, Rv::FlowManager::kStopped), 0);
    Strings a = of("A");
    // Guards the end() - 3 below. A first has one process entry for each waiting frame, a number
    // that varies, so the last three entries are compared.
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(Strings(a.end() - 3, a.end()), (Strings{"A.removeFrom main", "A.destroy main", "A.deleted"}));
    EXPECT_EQ(of("I").front(), "I.addTo loader");
    EXPECT_EQ(of("I").back(), "I.process main");
    // A was replaced.
    EXPECT_EQ(m_journal.startingWith("A.deleted").size(), 1u);
    switchTo("A");  // the next round starts from an A again
  }
}

// A change asked while a switch is under way (its loader held in a load,
// or waiting for the go once loaded) is refused: the late object goes at
// once and the switch under way ends with its own object current.
TEST_F(FlowManagerTest, AChangeAskedDuringASwitchIsRefusedAndTheSwitchGoesOn) {
  switchTo("A");
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "the loader waiting for the go" : "the loader held in a load");
    m_journal.clear();
    Gate inLoad;
    HookLoadable& data = loadable("data", [&] { inLoad.pass(); });
    m_flow.changeTo(state("B", GameStateHooks().addTo([&](Rv::LoadRepository& repo) { repo.add("good.bin", data); })));
    while (!inLoad.arrived()) std::this_thread::yield();
    // In this round the load is let go before C is asked for; in the other C comes while it is
    // held. The checks are the same for both, wherever the loader has got to.
    if (loaded) inLoad.open();
    m_flow.changeTo(state("C"));
    // The refused object was still handed over, so the flow destroys it at once on the main
    // thread, and its addTo never runs.
    EXPECT_EQ(of("C"), (Strings{"C.destroy main", "C.deleted"}));
    if (!loaded) inLoad.open();
    const std::vector<s32> results = m_flow.finishChange();
    EXPECT_EQ(results.back(), Rv::FlowManager::kChanged);
    EXPECT_EQ(of("B").front(), "B.addTo loader");
    EXPECT_EQ(of("B").back(), "B.process main");
    EXPECT_EQ(m_journal.startingWith("A.deleted").size(), 1u);
    switchTo("A");
  }
}

TEST_F(FlowManagerTest, CorruptDataFailsTheSwitchAndTheCurrentObjectRuns) {
  switchTo("A");
  // The same object has to be current after every failed round, not an equal one made anew.
  TestGameState* current = static_cast<TestGameState*>(m_flow.manager().current());
  // The header promises more bytes than the file holds.
  addFile("data/corrupt.bin", withHeader("short").substr(0, 7));
  for (int i = 0; i < kIterations; ++i) {
    m_journal.clear();
    HookLoadable& good = loadable("good");
    HookLoadable& bad = loadable("bad");
    m_flow.changeTo(state("C", GameStateHooks().addTo([&](Rv::LoadRepository& repo) {
      // The header says five bytes, but seven of the nine were kept and three follow it, so this
      // load runs out of data. It stands first, with a good file queued after it.
      repo.add("corrupt.bin", bad);
      repo.add("good.bin", good);
    })));
    const std::vector<s32> results = m_flow.finishChange();
    EXPECT_EQ(results.back(), Rv::FlowManager::kLoadFailed);
    EXPECT_EQ(count(results, Rv::FlowManager::kLoadFailed), 1);
    EXPECT_EQ(count(results, Rv::FlowManager::kChanged) + count(results, Rv::FlowManager::kStopped), 0);
    EXPECT_EQ(m_flow.manager().current(), current);
    EXPECT_EQ(of("C"), (Strings{"C.addTo loader", "C.destroy main", "C.deleted"}));
    // A goes on in every frame, the one reporting the failure included.
    EXPECT_EQ(of("A"), Strings(results.size(), "A.process main"));
    EXPECT_TRUE(m_journal.startingWith("A.removeFrom").empty());
    // Unlike a refusal to enter, a load failure shows an error and leaves this flag alone.
    EXPECT_FALSE(m_flow.fatal);
    ASSERT_EQ(m_flow.shownErrors.size(), std::size_t(i + 1));
    // Finding the text at position 0 is a test for a prefix; what follows it in the message is
    // left open.
    EXPECT_EQ(m_flow.shownErrors.back().rfind("corrupt.bin: corrupt or unreadable data", 0), 0u) << m_flow.shownErrors.back();
    // The game keeps running: the frame goes to A, and the next switch works.
    EXPECT_EQ(m_flow.process(0.01f), Rv::FlowManager::kIdle);
  }
  switchTo("D");
  // A missing file and a texture that cannot be read fail the same way.
  HookLoadable& missing = loadable("missing");
  m_flow.changeTo(state("M", GameStateHooks().addTo([&](Rv::LoadRepository& repo) { repo.add("nowhere.bin", missing); })));
  EXPECT_EQ(m_flow.finishChange().back(), Rv::FlowManager::kLoadFailed);
  EXPECT_EQ(m_flow.shownErrors.back(), "nowhere.bin: cannot open nowhere.bin");
  m_services.loadTexturesResult = false;
  m_flow.changeTo(state("T"));
  EXPECT_EQ(m_flow.finishChange().back(), Rv::FlowManager::kLoadFailed);
  // The state queued no file, so there is no name in front of the colon.
  EXPECT_EQ(m_flow.shownErrors.back(), ": a texture could not be loaded");
}

TEST_F(FlowManagerTest, ALoaderThreadThatCannotStartFailsTheSwitch) {
  switchTo("A");
  // Works for the next thread alone, so the switch to B at the end can start its loader.
  Rv::Thread::failNextCreateForTesting();
  m_flow.changeTo(state("X"));
  // The failure is not told by changeTo: the switch counts as under way until the next frame
  // reports it, which is why finishChange has a single result.
  EXPECT_TRUE(m_flow.manager().isChanging());
  EXPECT_EQ(m_flow.finishChange(), (std::vector<s32>{Rv::FlowManager::kLoadFailed}));
  // With no loader thread the object never entered, but it was handed over and is still destroyed.
  EXPECT_EQ(of("X"), (Strings{"X.destroy main", "X.deleted"}));
  switchTo("B");
}

TEST_F(FlowManagerTest, EachFrameUploadsWithinTheBudgetAndAlwaysMakesProgress) {
  rvtest::ManualClock clock;  // the uploads of tickPerCall resources spend the budget on it
  m_flow.manager().setUploadBudget(Rv::SmallTime(0));
  std::vector<rvtest::RecordingResource*> rs;
  for (int i = 0; i < 3; ++i) {
    rs.push_back(&resource(std::string("r").append(std::to_string(i))));
    rs.back()->tickPerCall = true;
  }
  m_flow.changeTo(state("U", GameStateHooks().initialize([&](Rv::UploadRepository& up) {
    for (auto* r : rs) up.add(*r);
  })));
  Rv::FlowManager& manager = m_flow.manager();
  // Runs frames until the loader is through with its part. The check after the loop makes sure no
  // upload has happened by then, so that the counting below starts from the first one.
  while (manager.state() != 7) {
    ASSERT_LE(m_flow.process(0.01f), Rv::FlowManager::kChanging);
    std::this_thread::yield();
  }
  ASSERT_TRUE(m_journal.startingWith("upload r").empty());
  std::vector<std::size_t> perFrame;
  s32 result;
  // The journal is compared before and after each call, so every entry of perFrame is the uploads
  // of one frame, the switching frame included.
  do {
    const std::size_t before = m_journal.startingWith("upload r").size();
    result = m_flow.process(0.01f);
    perFrame.push_back(m_journal.startingWith("upload r").size() - before);
  } while (result == Rv::FlowManager::kChanging);
  EXPECT_EQ(result, Rv::FlowManager::kChanged);
  // Six frames of one upload each; the last frame finds everything up and
  // switches.
  EXPECT_EQ(perFrame, (std::vector<std::size_t>{1, 1, 1, 1, 1, 1, 0}));
}

TEST_F(FlowManagerTest, StreamedTexturesLeaveTheContextsAtTheNextSwitch) {
  rvtest::RecordingResource& texture = resource("tex");
  m_services.textures.push_back(&texture);
  m_flow.manager().uploader().setMemoryLimit(1 << 20);
  // Runs on the loader thread and plays the texture loader: index 0 is the one entry of
  // m_services.textures. It then waits for the main thread, whose frames come from finishChange
  // below, so without those frames it would wait for good.
  m_services.onLoadTextures = [&](Rv::LoadEvents* events) {
    events->onTextureLoadBegin(0);
    events->onTextureLoadFinished(0);
    // Held in state 1 until the main thread has streamed it.
    while (m_flow.manager().uploader().nPending() != 0) std::this_thread::yield();
    return true;
  };
  m_flow.changeTo(state("A"));
  m_flow.finishChange();
  EXPECT_EQ(m_journal.startingWith("upload tex"), (Strings{"upload tex c0", "upload tex c1"}));
  // The memory is freed once, after both contexts have the texture. An upload of a switch instead
  // says free for each context.
  EXPECT_EQ(m_journal.startingWith("free tex"), Strings{"free tex"});
  EXPECT_EQ(texture.m_nContexts, 2);

  // Without the hook B streams nothing, so the removals below belong to A's texture.
  m_services.onLoadTextures = nullptr;
  m_journal.clear();
  m_flow.changeTo(state("B"));
  m_flow.finishChange();
  EXPECT_EQ(m_journal.startingWith("remove tex"), (Strings{"remove tex c0", "remove tex c1"}));
  EXPECT_EQ(texture.m_nContexts, 0);
  // Only once: B streamed nothing.
  m_journal.clear();
  switchTo("C");
  EXPECT_TRUE(m_journal.startingWith("remove tex").empty());
}

TEST_F(FlowManagerTest, DestroyingTheManagerMidSwitchEndsTheLoaderThread) {
  Journal journal;
  auto manager = std::make_unique<Rv::FlowManager>();
  Gate inAddTo;
  // No switch completes here, so the test stays the owner of this object and deletes it at the
  // end.
  TestGameState* next = new TestGameState(journal, "Z", GameStateHooks().addTo([&](Rv::LoadRepository&) { inAddTo.pass(); }));
  manager->change(*next);
  // Makes sure that the loader thread is running and inside the object before the manager goes.
  inAddTo.waitForArrival();
  inAddTo.open();
  // The join means the loader no longer uses the gate, the journal or next when the call returns.
  // Left to the end of the scope, the manager would go after the gate, which is declared later.
  manager.reset();  // stops, gives the go-ahead and joins
  EXPECT_EQ(journal.startingWith("Z.addTo").size(), 1u);
  delete next;
}

}  // namespace
