// Game modes: the arbitration of shared resources by priority, the signal
// order of every transition, the owner table and the refused owners.
#include "Engine/DataBufferIOHandler.h"
#include "ResourceClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTResourceOwner.h"
#include "support/FakeGameMode.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using restest::Log;
using restest::TestInterface;
using restest::TestMagnet;
using Strings = std::vector<std::string>;

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// Splits at whitespace, so "+B +A reset" gives three steps and an empty string gives none.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// An engine with one magnet "M" and game modes that claim it, each through
// an interface "i<mode>"; the modes' signals and the interfaces' hooks go
// into one log.
struct Arena {
  // Has to stay the first member: the initialisers of recorder and magnet run in declaration order
  // and already use the engine. The modes, declared last, are destroyed before it.
  VTEngine engine{64};
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(engine);
  TestMagnet* magnet = add<TestMagnet>("TestMagnet", "M");
  std::map<std::string, std::unique_ptr<rvtest::FakeGameMode>> modes;

  Arena() {
    Log().clear();
    // Signals go into the same vector as the interface hooks, so a test can check the order
    // between the two kinds and not just within each.
    recorder->SetLog(&Log());
  }
  ~Arena() { Log().clear(); }

  template <class T>
  T* add(const char* type, const std::string& name) {
    const VTStr id = engine.Allocate(Rv::PureString(name.data(), static_cast<s32>(name.size())));
    // The cast is unchecked, so T must be the class registered under the type string.
    return static_cast<T*>(engine.AddObject(type, id, id, false));
  }

  // The map owns the wrapper and the caller gets a plain pointer to its owner. Names must be
  // unique within an arena, since a second mode of the same name would replace the first. Passing
  // the shared recorder puts the signals of all modes into one log.
  VTResourceOwner* mode(const std::string& name, s64 priority) {
    modes[name] = std::make_unique<rvtest::FakeGameMode>(engine, name.c_str(), priority, recorder);
    return modes[name]->owner();
  }
  VTResourceOwner* owner(const std::string& name) { return modes.at(name)->owner(); }

  // An interface of the mode on the magnet.
  TestInterface* claim(const std::string& modeName, bool exclusive, const std::string& name = std::string()) {
    // A name given here must start with "i" as the default does, because signals() recognises hook
    // entries by that letter.
    TestInterface* i = add<TestInterface>("TestInterface", name.empty() ? "i" + modeName : name);
    // owner() looks the mode up with at(), which throws for an unknown name, so mode() has to come
    // before claim().
    i->SetOwner(owner(modeName));
    i->SetMagnet(magnet);
    i->SetExclusive(exclusive);
    return i;
  }

  // Add the modes and claims first, then call this once. It ends by emptying the log, so expected
  // sequences begin with the first step of run().
  void init() {
    engine.PreInitialize();
    engine.InitializeGeometry();
    engine.Initialize();
    engine.PostInitialize();
    Log().clear();
  }

  // "+A" activates A, "-A" deactivates it, "reset" resets the engine; each
  // step is logged before it runs.
  void run(const std::string& steps) {
    for (const std::string& step : words(steps)) {
      // Logging the step itself separates the effects of one request from the next. A request that
      // is ignored shows up as a bare step with nothing after it.
      Log().push_back(step);
      if (step == "reset") {
        engine.Reset();
      } else if (step[0] == '+') {
        modes.at(step.substr(1))->start();
      } else if (step[0] == '-') {
        modes.at(step.substr(1))->stop();
      } else {
        // Records a failure without leaving the loop, so the remaining steps still run.
        ADD_FAILURE() << "unknown step " << step;
      }
    }
  }

  // The log without the interfaces' hooks.
  Strings signals() const {
    Strings out;
    for (const std::string& e : Log()) {
      // Hook entries begin with the interface name, such as "iB.allocate(M)". Steps ("+B",
      // "reset") and signals of modes with capital names ("B.started") pass, so a mode must not
      // have a name starting with "i".
      if (e[0] != 'i') out.push_back(e);
    }
    return out;
  }

  std::string running() {
    std::string out;
    // The map iterates in name order, so the result doesn't depend on who started first: "A B"
    // even if B was activated before A, and an empty string if no mode runs.
    for (auto& [name, m] : modes) {
      if (m->running()) out += (out.empty() ? "" : " ") + name;
    }
    return out;
  }
};

// One mode and its single claim on the magnet; exclusive belongs to the claim, not to the mode.
struct ModeSpec {
  const char* name;
  s64 priority;
  bool exclusive;
};

struct Scenario {
  const char* what;
  std::vector<ModeSpec> modes;
  const char* steps;
  // Expected steps and signals in order, without interface hooks.
  Strings log;
  // Names of the modes still running after the last step, in the form running() returns.
  const char* running;
  // Deactivate the mode again from inside these signals' delivery.
  Strings reenterOn = {};
};

}  // namespace

TEST(GameModes, ScenariosGiveTheirExactSignalSequences) {
  // In the first row B (5) runs when A (10) is activated, so B gets beforePause and Paused before
  // A.started. When A stops, B.continued comes between A.beforeStopped and A.stoped. The other
  // rows keep that position for a released mode, whether it continues or starts late. In the chain
  // row A's start signals only B, because C is already paused, and A's stop leaves C paused
  // because B runs again.
  const Scenario scenarios[] = {
      {"the higher mode pauses the lower one on a shared exclusive claim and lets it continue",
       {{"A", 10, true}, {"B", 5, true}},
       "+B +A -A",
       {"+B", "B.started", "+A", "B.beforePause", "B.Paused", "A.started", "-A", "A.beforeStopped", "B.continued",
        "A.stoped"},
       "B"},
      {"a mode activated while a higher one runs is delayed and then started, not continued",
       {{"A", 10, true}, {"B", 5, true}},
       "+A +B -A",
       {"+A", "A.started", "+B", "B.delayedStart", "-A", "A.beforeStopped", "B.started", "A.stoped"},
       "B"},
      {"a non-exclusive claim of the higher mode pauses nobody",
       {{"A", 10, false}, {"B", 5, true}},
       "+B +A -B +B",
       {"+B", "B.started", "+A", "A.started", "-B", "B.beforeStopped", "B.stoped", "+B", "B.started"},
       "A B"},
      {"equal priorities: the later mode is refused and never starts, the earlier one runs",
       {{"A", 5, true}, {"B", 5, true}},
       "+A +B -A +B",
       {"+A", "A.started", "+B", "-A", "A.beforeStopped", "A.stoped", "+B"},
       ""},
      {"a chain 10 > 7 > 3: the lowest stays paused while the middle one runs",
       {{"A", 10, true}, {"B", 7, true}, {"C", 3, true}},
       "+C +B +A -A -B",
       {"+C", "C.started", "+B", "C.beforePause", "C.Paused", "B.started", "+A", "B.beforePause", "B.Paused",
        "A.started", "-A", "A.beforeStopped", "B.continued", "A.stoped", "-B", "B.beforeStopped", "C.continued",
        "B.stoped"},
       "C"},
      {"delayed modes start one after the other as their pausers stop",
       {{"A", 10, true}, {"B", 7, true}, {"C", 3, true}},
       "+A +C +B -A -B",
       {"+A", "A.started", "+C", "C.delayedStart", "+B", "B.delayedStart", "-A", "A.beforeStopped", "B.started",
        "A.stoped", "-B", "B.beforeStopped", "C.started", "B.stoped"},
       "C"},
      {"deactivating a delayed mode stops it although it never started",
       {{"A", 10, true}, {"B", 5, true}},
       "+A +B -B -A",
       {"+A", "A.started", "+B", "B.delayedStart", "-B", "B.beforeStopped", "B.stoped", "-A", "A.beforeStopped",
        "A.stoped"},
       ""},
      {"deactivating a paused mode; its pauser's stop does not revive it",
       {{"A", 10, true}, {"B", 5, true}},
       "+B +A -B -A",
       {"+B", "B.started", "+A", "B.beforePause", "B.Paused", "A.started", "-B", "B.beforeStopped", "B.stoped", "-A",
        "A.beforeStopped", "A.stoped"},
       ""},
      {"a reset leaves every mode idle without a signal",
       {{"A", 10, true}, {"B", 5, true}},
       "+B +A reset +B",
       {"+B", "B.started", "+A", "B.beforePause", "B.Paused", "A.started", "reset", "+B", "B.started"},
       "B"},
      {"requests that do not apply are ignored",
       {{"A", 10, true}, {"B", 5, true}},
       "-A +A +A -A -A",
       {"-A", "+A", "A.started", "+A", "-A", "A.beforeStopped", "A.stoped", "-A"},
       ""},
      {"a deactivation from inside the mode's own deactivation is ignored",
       {{"A", 10, true}},
       "+A -A +A",
       {"+A", "A.started", "-A", "A.beforeStopped", "A.stoped", "+A", "A.started"},
       "A",
       {"A.beforeStopped", "A.stoped"}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    // A new engine for each scenario, so no activation or owner table carries over to the next
    // row.
    Arena arena;
    for (const ModeSpec& m : s.modes) arena.mode(m.name, m.priority);
    for (const ModeSpec& m : s.modes) arena.claim(m.name, m.exclusive);
    arena.init();
    Strings reentries = s.reenterOn;
    // Takes the mode name from the part before the dot, so "A.stoped" stops A while that signal is
    // being delivered. The expected log holds each stop signal once, which shows that the nested
    // request had no effect. With an empty reenterOn the callback does nothing.
    arena.recorder->onEvent = [&](const std::string& entry) {
      for (const std::string& r : reentries) {
        if (r == entry) arena.modes.at(entry.substr(0, entry.find('.')))->stop();
      }
    };
    arena.run(s.steps);
    EXPECT_EQ(arena.signals(), s.log);
    EXPECT_EQ(arena.running(), s.running);
  }
}

TEST(GameModes, APauseAndAContinueCallTheInterfacesInOrder) {
  Arena arena;
  arena.mode("A", 10);
  arena.mode("B", 5);
  // A reaches the magnet through two interfaces; B names it twice (Magnet
  // and Partner), which makes two entries of one interface.
  TestInterface* a1 = arena.claim("A", true, "iA1");
  arena.claim("A", true, "iA2");
  TestInterface* b = arena.claim("B", true);
  b->SetPartner(arena.magnet);
  // iA2 is left without AutoOn as the contrast: the expected log has a setOn for iA1 and none for
  // iA2.
  a1->SetAutoOn(true);
  a1->SetAutoOff(true);
  b->SetAutoOn(true);
  arena.init();
  // The pause relation is kept per mode, not per claim: two interfaces of A and two entries of B
  // on the same magnet still give one pauser and one paused mode.
  EXPECT_EQ(arena.owner("B")->GetPausers().count(), 1);
  ASSERT_EQ(arena.owner("A")->GetPausing().count(), 1);
  EXPECT_EQ(arena.owner("A")->GetPausing()[0], arena.owner("B"));
  EXPECT_EQ(arena.owner("B")->GetResourceEntries().count(), 2);

  arena.run("+B +A -A");
  // The doubled entry of iB shows which hooks run per entry and which per interface: allocate,
  // setOn, deallocate and disable appear twice, pause and continue once. The magnet also changes
  // hands in order. B's entries are deallocated before A's are allocated, and on the way back A's
  // are deallocated before B's are allocated again. Continuing does not repeat setOn.
  EXPECT_EQ(Log(), (Strings{
                       "+B", "iB.allocate(M)", "iB.allocate(M)", "B.started", "iB.setOn", "iB.setOn",  //
                       "+A", "B.beforePause", "iB.pause(1)", "iB.deallocate(M)", "iB.disable",       //
                       "iB.deallocate(M)", "iB.disable", "B.Paused",                                 //
                       "iA1.allocate(M)", "iA2.allocate(M)", "A.started", "iA1.setOn",               //
                       "-A", "A.beforeStopped", "iA1.setOff", "iA1.deallocate(M)", "iA1.disable",    //
                       "iA2.deallocate(M)", "iA2.disable",                                           //
                       "iB.allocate(M)", "iB.allocate(M)", "iB.continue", "B.continued", "A.stoped"}));
}

TEST(GameModes, AutoOnNeedsABoolPropertyAndASlot) {
  // The owner calls "setOn" only on objects whose "AutoOn" is a true bool
  // and that have the slot; others are skipped.
  Arena arena;
  arena.mode("A", 1);
  TestInterface* i = arena.claim("A", true);
  i->SetAutoOn(false);
  arena.init();
  arena.run("+A -A");
  EXPECT_EQ(arena.signals(), (Strings{"+A", "A.started", "-A", "A.beforeStopped", "A.stoped"}));
  // Searches the whole log, because signals() would have dropped these entries. The prefix "setO"
  // matches both setOn and setOff.
  for (const std::string& e : Log()) EXPECT_EQ(e.find("setO"), std::string::npos) << e;
}

TEST(GameModes, AFakeOwnerRunsAlwaysAndIsNeverPaused) {
  Arena arena;
  arena.mode("A", 10);
  arena.claim("A", true);
  FakeResourceOwner* fake = arena.add<FakeResourceOwner>("FakeResourceOwner", "F");
  TestInterface* f = arena.add<TestInterface>("TestInterface", "iF");
  f->SetOwner(fake);
  f->SetMagnet(arena.magnet);
  arena.init();
  // Running without ever being activated: the two states are separate for this owner, so code that
  // asks whether an interface may be processed has to test IsRunning.
  EXPECT_TRUE(fake->IsRunning());
  EXPECT_FALSE(fake->IsActivated());
  EXPECT_FALSE(fake->IsAvailable());
  // With no slots in its descriptor there is no activate or deactivate to connect a signal to,
  // unlike ResourceOwner.
  EXPECT_EQ(fake->GetDesc()->slots.count(), 0);
  // A's exclusive claim makes it pause the lower fake owner, which ignores
  // the pause.
  arena.run("+A");
  // The list follows from the claims alone; the fake owner is in it although the pause has no
  // effect on it.
  EXPECT_EQ(arena.owner("A")->GetPausing().count(), 1);
  EXPECT_TRUE(fake->IsRunning());
  // Granted even while A runs with its exclusive claim on the same magnet, since the interface's
  // own owner still counts as running.
  f->EnableProcess();
  EXPECT_TRUE(f->IsEnabled());
}

TEST(GameModes, TheOwnerTableIsIndexedByPriority) {
  Arena arena;
  arena.mode("A", 3);
  arena.mode("B", 0);
  arena.init();
  const Rv::DynamicArray<VTResourceOwner*>& table = arena.engine.GetResourceOwners();
  // The size is the highest priority plus one: priorities 0 and 3 give four slots, with null in
  // the gaps. Whoever walks the table must check for null.
  ASSERT_EQ(table.count(), 4);
  EXPECT_EQ(table[0], arena.owner("B"));
  EXPECT_EQ(table[1], nullptr);
  EXPECT_EQ(table[2], nullptr);
  EXPECT_EQ(table[3], arena.owner("A"));
}

TEST(GameModes, SavedFlagsComeBackWithoutSignals) {
  Arena arena;
  arena.mode("A", 10);
  arena.mode("B", 5);
  arena.claim("A", true);
  arena.claim("B", true);
  arena.init();
  // Differs from the default of 99.5, so the value found after the load can only come from the
  // saved state.
  arena.owner("A")->SetgodModeSaveChance(12.5f);
  arena.run("+B +A");
  std::vector<u8> bytes(4096);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(arena.engine.Save(out, true));
  // Stops both modes after saving, so the live state differs from the saved one and the load has
  // something to restore.
  arena.run("-A -B");
  arena.owner("A")->SetgodModeSaveChance(99.5f);
  Log().clear();
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(arena.engine.Load(in, true, true));
  EXPECT_TRUE(arena.signals().empty());
  EXPECT_EQ(arena.running(), "A");
  EXPECT_TRUE(arena.owner("B")->IsPausedAndActivated());
  // Stays true for a paused mode, although the pause calls Deallocate on its interfaces. The flag
  // therefore does not tell whether the mode holds the magnet at this moment.
  EXPECT_TRUE(*arena.owner("B")->GetAllocated());
  EXPECT_EQ(*arena.owner("A")->GetgodModeSaveChance(), 12.5f);
  // The arbitration goes on from the loaded state.
  arena.run("-A");
  // B gets continued rather than started, so the loaded state still knows that B had started
  // before it was paused.
  EXPECT_EQ(arena.signals(), (Strings{"-A", "A.beforeStopped", "B.continued", "A.stoped"}));
}

TEST(GameModes, RegisteredMembers) {
  VTEngine engine(4);
  const VTTargetDesc* desc = VTTarget::FindDesc("ResourceOwner");
  ASSERT_NE(desc, nullptr);
  ASSERT_EQ(desc->properties.count(), 6);
  // The position in this list pairs each name with its entry in flags, so the registration order
  // is checked too. Spellings such as "StartSignalEmited" and "stoped" are the registered strings
  // and must match letter for letter.
  const char* const properties[] = {"priority", "Paused", "Activated", "StartSignalEmited", "Allocated", "godModeSaveChance"};
  const s32 flags[] = {0, 2, 2, 2, 2, 2};
  for (s32 i = 0; i < 6; ++i) {
    EXPECT_EQ(text(desc->properties[i].name), properties[i]);
    EXPECT_EQ(desc->properties[i].flags, flags[i]);
  }
  const char* const signals[] = {"started", "delayedStart", "beforeStopped", "stoped", "beforePause", "Paused", "continued"};
  ASSERT_EQ(desc->signals.count(), 7);
  for (s32 i = 0; i < 7; ++i) EXPECT_EQ(text(desc->signals[i].name), signals[i]);
  ASSERT_EQ(desc->slots.count(), 2);
  EXPECT_EQ(text(desc->slots[0].name), "activate");
  EXPECT_EQ(text(desc->slots[1].name), "deactivate");
  EXPECT_TRUE(VTTarget::FindDesc("ResourceTarget")->isAbstract);
  EXPECT_TRUE(VTTarget::FindDesc("ResourceTarget")->HasInterface("VTResource"));
  EXPECT_FALSE(VTTarget::FindDesc("ResourceOwnerBase")->isAbstract);
  // Index 5 is godModeSaveChance. The provider returns an untyped pointer, so the cast has to
  // match the property's f32 type.
  EXPECT_EQ(*static_cast<const f32*>(desc->properties[5].provider->GetDefaultValue()), 99.5f);
}

TEST(GameModes, TheEngineFlagMapIsAGlobalMemoryHolder) {
  VTEngine engine(4);
  // The map is reached without an owner object and is keyed by the engine's address, so it is
  // shared between engines.
  VTResourceOwner::GetURCMap().Add(&engine, true);
  EXPECT_TRUE(VTResourceOwner::GetURCMap().FindValue(&engine, false));
  VTResourceOwner::CleanupGlobalMemory();
  // The accessor has to keep working after the cleanup and then give an empty map.
  EXPECT_EQ(VTResourceOwner::GetURCMap().GetCount(), 0);
}

// --- Mended behaviour.

TEST(GameModes, PrioritiesOutOfRangeOrTakenAreRefusedAtInitialization) {
  using Error = VTResourceOwner::InitError;
  struct Case {
    s64 priority;
    Error error;
  };
  // The pairs around each limit are -1 below the range, 65535 as the last accepted value and 65536
  // as the first one too large. The huge values have 32 zero low bits, so cut down to 32 bits they
  // would look like the valid priority 0. They pass only if the range is checked on the full
  // 64-bit value.
  const Case cases[] = {
      {-1, Error::NegativePriority},
      {-(s64(1) << 62), Error::NegativePriority},
      {65536, Error::PriorityTooLarge},
      {s64(1) << 40, Error::PriorityTooLarge},
      {65535, Error::None},
      {7, Error::PriorityTaken},  // "first" holds 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    Arena arena;
    // Created before B, so that it holds slot 7 by the time B asks for the same priority.
    arena.mode("first", 7);
    VTResourceOwner* owner = arena.mode("B", c.priority);
    arena.claim("B", true);
    arena.claim("first", true);
    arena.init();
    EXPECT_EQ(owner->GetInitError(), c.error);
    const Rv::DynamicArray<VTResourceOwner*>& table = arena.engine.GetResourceOwners();
    EXPECT_EQ(table[7], arena.owner("first"));
    const bool accepted = c.error == Error::None;
    // An accepted 65535 stretches the table to 65536 slots. A refused priority must not grow it,
    // which leaves the 8 slots needed for priority 7.
    EXPECT_EQ(table.count(), accepted ? 65536 : 8);
    // A refused mode never starts and pauses nobody; the game-over walk
    // over the table stops every mode that can run.
    arena.run("+first +B");
    EXPECT_EQ(owner->IsActivated(), accepted);
    // Goes upwards, so in the accepted case "first", paused by B, is deactivated before B stops
    // and is not continued by that stop. Most slots are null there.
    for (s32 i = 0; i < table.count(); ++i) {
      if (table[i]) table[i]->Ondeactivate();
    }
    EXPECT_EQ(arena.running(), "");
  }
}

TEST(GameModes, AnOwnerClearsItsTableSlotOnlyWhileTheSlotHoldsIt) {
  VTEngine engine(8);
  // Makes owners outside the engine's start-up phases: CheckInitialized is called by hand, after
  // the priority is set, because it decides the slot. The test deletes these objects itself.
  const auto create = [&engine](const char* name, s64 priority) {
    auto* owner = static_cast<VTResourceOwner*>(VTTarget::Create(&engine, "ResourceOwner", VTStr::Ref(name), false));
    owner->Setpriority(priority);
    owner->CheckInitialized();
    return owner;
  };
  VTResourceOwner* a = create("a", 2);
  VTResourceOwner* refused = create("b", 2);
  EXPECT_EQ(refused->GetInitError(), VTResourceOwner::InitError::PriorityTaken);
  delete refused;
  // The refused owner has priority 2 as well, so its destructor must compare the slot's content
  // with itself and not clear by priority alone.
  EXPECT_EQ(engine.GetResourceOwners()[2], a);
  // A priority changed after initialization: the slot it holds is cleared.
  a->Setpriority(1);
  delete a;
  // Slot 2 is cleared although the priority reads 1 by then, so the destructor cannot rely on the
  // current priority to find its slot.
  EXPECT_EQ(engine.GetResourceOwners()[2], nullptr);
  // Its slot free again, another owner may take it.
  VTResourceOwner* c = create("c", 2);
  EXPECT_EQ(c->GetInitError(), VTResourceOwner::InitError::None);
  delete c;
}

TEST(GameModes, MoreThan1024InterfacesAreAnError) {
  // The last accepted count and the first refused one.
  for (const s32 count : {1024, 1025}) {
    SCOPED_TRACE(count);
    VTEngine engine(2048);
    rvtest::FakeGameMode mode(engine, "A", 1);
    rvtest::FakeGameMode higher(engine, "H", 2, &mode.recorder());
    VTTarget* magnet = engine.AddObject("TestMagnet", VTStr::Ref("M"), VTStr::Ref("M"), false);
    for (s32 i = 0; i < count; ++i) {
      const VTStr name = engine.Allocate(GenName(i + 10));
      auto* iface = static_cast<TestInterface*>(engine.AddObject("TestInterface", name, name, false));
      iface->SetOwner(mode.owner());
      iface->SetMagnet(static_cast<TestMagnet*>(magnet));
    }
    auto* h = static_cast<TestInterface*>(engine.AddObject("TestInterface", VTStr::Ref("iH"), VTStr::Ref("iH"), false));
    h->SetOwner(higher.owner());
    h->SetMagnet(static_cast<TestMagnet*>(magnet));
    // The exclusive claim on the shared magnet makes the start of H pause the lower mode, which
    // has to go through all of its interfaces.
    h->SetExclusive(true);
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
    Log().clear();
    mode.start();
    higher.start();
    if (count == 1024) {
      EXPECT_EQ(mode.owner()->GetInitError(), VTResourceOwner::InitError::None);
      // Every interface paused once.
      s32 pauses = 0;
      // Only the lower mode is paused, so each matching entry comes from one of its interfaces.
      for (const std::string& e : Log()) pauses += e.find(".pause(1)") != std::string::npos ? 1 : 0;
      EXPECT_EQ(pauses, 1024);
      EXPECT_TRUE(mode.owner()->IsPausedAndActivated());
    } else {
      EXPECT_EQ(mode.owner()->GetInitError(), VTResourceOwner::InitError::TooManyInterfaces);
      EXPECT_FALSE(mode.owner()->IsActivated());
      // Index 1 exists even though its mode was refused, because H with priority 2 stretches the
      // table to three slots.
      EXPECT_EQ(engine.GetResourceOwners()[1], nullptr);
    }
    // No Arena here to empty the shared log, so each round does it before the next count or test.
    Log().clear();
  }
}
