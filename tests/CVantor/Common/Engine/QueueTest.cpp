// Processing queues: passes, enabling and disabling during a pass, resets,
// membership after a load, and processables that are destroyed.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/ProcessableQueue.h"
#include "StateClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTPtr.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using statetest::Log;
using statetest::QueueProbe;

namespace {

// An engine with probes a, b, c (initialized, reset: all disabled).
struct Probes {
  VTEngine engine{16};
  QueueProbe* a = add("a");
  QueueProbe* b = add("b");
  QueueProbe* c = add("c");
  Probes() {
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
    engine.Reset();
    Log().clear();
  }
  QueueProbe* add(const char* name) { return static_cast<QueueProbe*>(engine.AddObject("QueueProbe", VTStr::Ref(name), VTStr::Ref(name), false)); }
  ProcessableQueue& queue() { return engine.GetProcessableQueue(kVTProcessTimers); }
  // One pass; the names processed.
  std::vector<std::string> pass() {
    Log().clear();
    engine.ProcessQueue(kVTProcessTimers, 0.25f);
    return Log();
  }
  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (s32 i = 0; i < queue().GetCount(); ++i) {
      const VTProcessableBase* p = queue().GetEntry(i);
      EXPECT_EQ(p->GetQueuePosition(), i);
      names.push_back(statetest::NameOf(static_cast<const QueueProbe*>(p)));
    }
    return names;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(ProcessingQueues, EnabledObjectsAreProcessedInTheOrderTheyWereEnabled) {
  Probes p;
  EXPECT_TRUE(p.pass().empty());
  p.c->EnableProcess();
  p.a->EnableProcess();
  EXPECT_TRUE(*p.c->GetprocessEnabled());
  EXPECT_EQ(p.pass(), (Names{"c", "a"}));
  EXPECT_EQ(*p.a->GetElapsed(), 0.25f);
  EXPECT_EQ(p.listed(), (Names{"c", "a"}));
}

TEST(ProcessingQueues, AnObjectDisabledBeforeItsTurnIsSkippedAndRemovedAtTheEnd) {
  Probes p;
  p.a->EnableProcess();
  p.b->EnableProcess();
  p.c->EnableProcess();
  p.a->action = [&] { p.b->DisableProcess(); };
  EXPECT_EQ(p.pass(), (Names{"a", "c"}));
  EXPECT_EQ(p.listed(), (Names{"a", "c"}));
  EXPECT_EQ(p.b->GetQueuePosition(), -1);
  EXPECT_FALSE(*p.b->GetprocessEnabled());
}

TEST(ProcessingQueues, AnObjectThatDisablesItselfStaysListedUntilTheNextPass) {
  Probes p;
  p.a->EnableProcess();
  p.b->EnableProcess();
  p.c->EnableProcess();
  p.b->action = [&] { p.b->DisableProcess(); };
  EXPECT_EQ(p.pass(), (Names{"a", "b", "c"}));
  EXPECT_EQ(p.listed(), (Names{"a", "b", "c"}));
  EXPECT_EQ(p.pass(), (Names{"a", "c"}));
  EXPECT_EQ(p.listed(), (Names{"a", "c"}));
}

TEST(ProcessingQueues, AnObjectEnabledDuringThePassIsProcessedInThatPass) {
  Probes p;
  p.a->EnableProcess();
  p.a->action = [&] { p.c->EnableProcess(); };
  EXPECT_EQ(p.pass(), (Names{"a", "c"}));
  EXPECT_EQ(p.listed(), (Names{"a", "c"}));
}

TEST(ProcessingQueues, AnObjectIsNeverListedTwice) {
  Probes p;
  p.a->EnableProcess();
  p.b->EnableProcess();
  // Disabled and enabled again before the pass: the entry is revived.
  p.b->DisableProcess();
  p.b->EnableProcess();
  p.b->EnableProcess();
  EXPECT_EQ(p.listed(), (Names{"a", "b"}));
  // Disabled and enabled again by a during the pass: processed once.
  p.a->action = [&] {
    p.b->DisableProcess();
    p.b->EnableProcess();
  };
  EXPECT_EQ(p.pass(), (Names{"a", "b"}));
  EXPECT_EQ(p.listed(), (Names{"a", "b"}));
  // Revived ahead of the current position: kept, processed from the next
  // pass on.
  p.a->action = nullptr;
  p.a->DisableProcess();
  p.b->action = [&] { p.a->EnableProcess(); };
  EXPECT_EQ(p.pass(), (Names{"b"}));
  EXPECT_EQ(p.listed(), (Names{"a", "b"}));
  p.b->action = nullptr;
  EXPECT_EQ(p.pass(), (Names{"a", "b"}));
}

TEST(ProcessingQueues, ResetReturnsToTheConfiguredState) {
  VTEngine engine(16);
  // processEnabled set (as a skeleton would) before Initialize becomes the
  // configured state.
  QueueProbe* on = static_cast<QueueProbe*>(engine.AddObject("QueueProbe", VTStr::Ref("on"), VTStr::Ref("on"), false));
  QueueProbe* off = static_cast<QueueProbe*>(engine.AddObject("QueueProbe", VTStr::Ref("off"), VTStr::Ref("off"), false));
  engine.AddObject("SensorProbe", VTStr::Ref("s"), VTStr::Ref("s"), false);
  on->SetprocessEnabled(true);
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  EXPECT_TRUE(*on->GetoriginalProcessEnabled());
  EXPECT_FALSE(*off->GetoriginalProcessEnabled());
  engine.Reset();
  EXPECT_TRUE(on->IsEnabled());
  EXPECT_FALSE(off->IsEnabled());
  EXPECT_EQ(engine.GetProcessableQueue(kVTProcessTimers).GetCount(), 1);
  // Every processable enters the queue its class names in Initialize.
  EXPECT_EQ(engine.GetProcessableQueue(kVTProcessSensors).GetCount(), 1);
  Log().clear();
  engine.ProcessQueue(kVTProcessSensors, 0.1f);
  EXPECT_EQ(Log(), (Names{"s"}));

  on->DisableProcess();
  off->EnableProcess();
  engine.Reset();
  EXPECT_TRUE(on->IsEnabled());
  EXPECT_FALSE(off->IsEnabled());
  EXPECT_FALSE(*off->GetprocessEnabled());
}

TEST(ProcessingQueues, MembershipIsRestoredAfterALoad) {
  Probes p;
  p.c->EnableProcess();
  p.a->EnableProcess();
  std::vector<u8> bytes(1024);
  DataBufferIOHandler out(bytes.data(), 1024);
  ASSERT_TRUE(p.engine.Save(out, true));
  bytes.resize(out.GetPosition());

  p.a->DisableProcess();
  p.b->EnableProcess();
  p.pass();
  EXPECT_EQ(p.listed(), (Names{"c", "b"}));
  // The queue is emptied before the objects load; afterwards every
  // processable re-enters or leaves it by its loaded state (in the order
  // they registered).
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(p.engine.Load(in, true, true));
  EXPECT_EQ(p.listed(), (Names{"a", "c"}));
  EXPECT_TRUE(p.a->IsEnabled());
  EXPECT_FALSE(p.b->IsEnabled());
  EXPECT_EQ(p.pass(), (Names{"a", "c"}));

  // A refused load leaves the queues empty; a reset restores the configured
  // state.
  std::vector<u8> other = bytes;
  other[0] ^= 1;
  DataBufferIOHandler refused(other.data(), static_cast<int>(other.size()));
  EXPECT_FALSE(p.engine.Load(refused, true, true));
  EXPECT_EQ(p.queue().GetCount(), 0);
  EXPECT_TRUE(p.a->IsEnabled());
  p.engine.Reset();
  EXPECT_TRUE(p.pass().empty());
}

TEST(ProcessingQueues, ADestroyedProcessableLeavesItsQueueAndThePostLoadCallbacks) {
  Probes p;
  const s32 callbacks = p.engine.GetPostLoadCallbacks().count();
  // Objects outside the engine's list, kept by holders (as dynamic objects
  // are).
  VTPtr<QueueProbe> d(static_cast<QueueProbe*>(VTTarget::Create(&p.engine, "QueueProbe", VTStr::Ref("d"), true)));
  VTPtr<QueueProbe> e(static_cast<QueueProbe*>(VTTarget::Create(&p.engine, "QueueProbe", VTStr::Ref("e"), true)));
  EXPECT_EQ(p.engine.GetPostLoadCallbacks().count(), callbacks + 2);
  p.a->EnableProcess();
  d->EnableProcess();
  p.b->EnableProcess();
  e->EnableProcess();
  d.Set(nullptr);
  EXPECT_EQ(p.listed(), (Names{"a", "b", "e"}));
  EXPECT_EQ(p.engine.GetPostLoadCallbacks().count(), callbacks + 1);
  // Destroyed during a pass, before its turn: not processed.
  p.a->action = [&] { e.Set(nullptr); };
  EXPECT_EQ(p.pass(), (Names{"a", "b"}));
  EXPECT_EQ(p.listed(), (Names{"a", "b"}));
  EXPECT_EQ(p.engine.GetPostLoadCallbacks().count(), callbacks);
}

// An engine of 40 processables, initialised and reset.
struct FortyProbes {
  FortyProbes() {
    for (int i = 0; i < 40; ++i) names.push_back("p" + std::to_string(i));
    for (const std::string& name : names) {
      probes.push_back(static_cast<QueueProbe*>(
          engine.AddObject("QueueProbe", VTStr::Ref(name.c_str()), VTStr::Ref(name.c_str()), false)));
    }
    engine.PreInitialize();
    engine.Initialize();
    engine.PostInitialize();
    engine.Reset();
  }
  VTEngine engine{64};
  std::vector<std::string> names;
  std::vector<QueueProbe*> probes;
};

TEST(ProcessingQueues, APassThatDropsDisabledEntriesAllocatesNothing) {
  // The list of entries a pass drops has room for the whole queue from the
  // moment the entries are listed, also when the queue grew past what it
  // reserved.
  FortyProbes forty;
  VTEngine& engine = forty.engine;
  std::vector<QueueProbe*>& probes = forty.probes;
  for (QueueProbe* p : probes) p->EnableProcess();
  engine.ProcessQueue(kVTProcessTimers, 0.25f);
  for (QueueProbe* p : probes) p->DisableProcess();
  rvtest::AllocationCounter counter;
  engine.ProcessQueue(kVTProcessTimers, 0.25f);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(engine.GetProcessableQueue(kVTProcessTimers).GetCount(), 0);
}

TEST(ProcessingQueues, EnablingRegisteredProcessablesForTheFirstTimeAllocatesNothing) {
  // Each processable makes room in its queue when it registers (at its
  // initialization), so the first enabling of every one of them during
  // play, into a queue no one used yet, finds the room made.
  FortyProbes forty;
  VTEngine& engine = forty.engine;
  std::vector<QueueProbe*>& probes = forty.probes;
  // (The probes log their names.)
  Log().clear();
  Log().reserve(2 * probes.size());
  rvtest::AllocationCounter counter;
  for (QueueProbe* p : probes) p->EnableProcess();
  engine.ProcessQueue(kVTProcessTimers, 0.25f);
  for (QueueProbe* p : probes) p->DisableProcess();
  engine.ProcessQueue(kVTProcessTimers, 0.25f);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(*probes.back()->GetElapsed(), 0.25f);
}
