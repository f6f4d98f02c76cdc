/*
 * Unit tests for the base classes the processes are built on, each case working on a small local
 * type that counts or logs what happens to it. Object lifetime is read from static counters,
 * because an object may be gone by the time it is checked. Call order is read from a vector of
 * strings that the handlers and jobs append to. Only the service test runs on the process manager,
 * which its fixture steps forward; the lock test is the only one that starts threads.
 */
#include "Process/PlatformLib/Event.h"
#include "Process/PlatformLib/Job.h"
#include "Process/PlatformLib/PLock.h"
#include "Process/PlatformLib/Service.h"
#include "Process/PlatformLib/Singleton.h"

#include "ProcessTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace PlatformLib;

namespace {

// The counter is static so that it can still be read after the object is destroyed. DerivedTracked
// has no counter of its own, so its objects count here as well.
struct Tracked : ReferenceCountedObject {
  static inline int destroyed = 0;
  ~Tracked() override { ++destroyed; }
};
struct DerivedTracked : Tracked {};

TEST(ReferenceCounting, HandlesOwnAndReleaseTheObject) {
  Tracked::destroyed = 0;
  Tracked* object = new Tracked();
  // A new object starts at zero and belongs to nobody until the first handle takes it.
  EXPECT_EQ(object->GetReferenceCount(), 0);
  RCOReference<Tracked> a(object);
  EXPECT_EQ(object->GetReferenceCount(), 1);
  // Letting go of the old object before taking the new one would drop the count from 1 to 0 and
  // destroy it here.
  a.Set(object);  // the object already held: no change
  EXPECT_EQ(object->GetReferenceCount(), 1);
  {
    RCOReference<Tracked> b(a);
    EXPECT_EQ(object->GetReferenceCount(), 2);
  }
  // The inner handle went with its block, so this is the last one: the count falls from 1 to 0 and
  // the object is destroyed. From here on the raw pointer dangles and only the static counter may
  // be read.
  a.Set(nullptr);
  EXPECT_EQ(Tracked::destroyed, 1);

  // A handle on a derived class converts to one on the base.
  RCOReference<DerivedTracked> derived(new DerivedTracked());
  RCOReference<Tracked> base(derived);
  EXPECT_EQ(base.Get(), derived.Get());
  EXPECT_EQ(base->GetReferenceCount(), 2);
  // The count goes from 2 to 1, so the counter stays at the 1 left by the first object. Emptying
  // the base handle then destroys the second one.
  derived.Set(nullptr);
  EXPECT_EQ(Tracked::destroyed, 1);
  base.Set(nullptr);
  EXPECT_EQ(Tracked::destroyed, 2);
}

struct Counter {
  static inline int created = 0;
  Counter() { ++created; }
};

TEST(Singleton, CreatesOneInstanceOnFirstGet) {
  // Zero holds only while nothing in the process has asked for this singleton before, as the
  // counter is not reset here.
  EXPECT_EQ(Counter::created, 0);
  Counter* first = Singleton<Counter>::Get();
  EXPECT_EQ(Singleton<Counter>::Get(), first);
  EXPECT_EQ(Counter::created, 1);
}

struct Exiting : Shutdownable {
  void Shutdown_AtExit() override {}
};

TEST(ShutdownHandler, ListsShutdownablesWhileTheyLive) {
  const Rv::DynamicArray<Shutdownable*>& list = ShutdownHandler::Get()->GetShutdownables();
  // Other objects may already be listed, so every check below is relative to this count. The list
  // is held by reference and shows later changes by itself.
  const s32 before = list.count();
  {
    Exiting a, b, c;
    ASSERT_EQ(list.count(), before + 3);
    EXPECT_EQ(list[before], &a);
    // The entries behind the removed one move up and keep their order: the third object goes from
    // before + 2 to before + 1.
    ShutdownHandler::Get()->UnRegister(&b);
    ASSERT_EQ(list.count(), before + 2);
    EXPECT_EQ(list[before + 1], &c);
  }
  // The second object was already off the list when it was destroyed, and the count still ends at
  // its old value, so unregistering twice takes away no other entry.
  EXPECT_EQ(list.count(), before);
}

class Services : public processtest::ProcessFixture {};

// While OnWork returns false the service stays in PS_Work. OnStop returns true, so a stop is over
// after one call, and each call is counted.
struct TestService : Service {
  static inline int destroyed = 0;
  TestService() : Service("TestService", true) {}
  ~TestService() override { ++destroyed; }
  bool OnWork(double) override { return work; }
  bool OnStop(double) override {
    ++stops;
    return true;
  }
  bool work = false;
  int stops = 0;
};

TEST_F(Services, RestartAfterStopOrCancelAndLiveUntilShutdownAtExit) {
  TestService::destroyed = 0;
  TestService* service = new TestService();
  EXPECT_EQ(service->GetReferenceCount(), 2);  // the manager and itself
  EXPECT_TRUE(service->HoldsSelfReference());
  EXPECT_GE(ShutdownHandler::Get()->GetShutdownables().indexOf(static_cast<Shutdownable*>(service)), 0);

  step(0.5);
  EXPECT_EQ(service->GetState(), PS_Work);
  service->Stop();
  step(0.5);  // stop, idle, started again and back at work
  EXPECT_EQ(service->stops, 1);
  EXPECT_EQ(service->GetState(), PS_Work);
  service->Cancel();
  step(0.5);  // the stop hook serves for the cancel
  EXPECT_EQ(service->stops, 2);
  EXPECT_EQ(service->GetState(), PS_Work);
  EXPECT_FALSE(service->IsCancelled());  // cleared by the restart

  // Unlike Stop and Cancel this is final. The manager gives up its reference, the count goes from
  // 2 to 1, and the raw pointer stays usable only through the service's own reference.
  service->Shutdown();
  step(0.5);
  EXPECT_TRUE(service->IsFinished());
  EXPECT_FALSE(gProcessManager.IsRegistered(service));
  EXPECT_EQ(TestService::destroyed, 0);  // the self-reference keeps it
  EXPECT_EQ(service->GetReferenceCount(), 1);

  // This gives up the last reference and deletes the service, so the pointer must not be used
  // afterwards.
  service->Shutdown_AtExit();
  EXPECT_EQ(TestService::destroyed, 1);
}

// Event handlers that record their calls into one log.
struct Listener {
  // The tests fill this struct by position (log, name, event), so the order of these members
  // matters.
  std::vector<std::string>* log;
  std::string name;
  Event<void(int)>* event = nullptr;
  Listener* victim = nullptr;
  Listener* added = nullptr;

  void Plain(int v) { log->push_back(name + std::to_string(v)); }
  void Other(int v) { log->push_back(name + "'" + std::to_string(v)); }
  void LeaveOnce(int v) {
    Plain(v);
    event->UnregisterEventHandler(this);
  }
  void RemoveVictim(int v) {
    Plain(v);
    event->UnregisterEventHandler(victim);
  }
  void AddOne(int v) {
    Plain(v);
    // The pointer is cleared after use, so a later trigger does not add the handler again.
    if (added) event->RegisterEventHandler<Listener, &Listener::Plain>(added);
    added = nullptr;
  }
  void Nested(int v) {
    Plain(v);
    // The value falls by one each time, so the recursion ends at 0.
    if (v > 0) event->Trigger(v - 1);
  }
};

TEST(Event, HandlersChangingTheListDuringATriggerSkipNone) {
  std::vector<std::string> log;
  Event<void(int)> event;
  Listener a{&log, "a", &event}, b{&log, "b", &event}, c{&log, "c", &event}, d{&log, "d", &event};
  Listener e{&log, "e", &event};
  // b leaves, then d removes a (an earlier handler), then e adds c again.
  a.victim = nullptr;
  d.victim = &a;
  e.added = &c;
  event.RegisterEventHandler<Listener, &Listener::Plain>(&a);
  event.RegisterEventHandler<Listener, &Listener::LeaveOnce>(&b);
  event.RegisterEventHandler<Listener, &Listener::Plain>(&c);
  event.RegisterEventHandler<Listener, &Listener::RemoveVictim>(&d);
  event.RegisterEventHandler<Listener, &Listener::AddOne>(&e);

  event.Trigger(1);
  // When b leaves, c moves into its place and must not be skipped. When d removes a, the rest
  // moves down once more under the running walk. The handler e adds goes to the end and is still
  // reached in the same trigger, hence the second c1. That leaves 5 - 2 + 1 = 4 handlers.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1", "d1", "e1", "c1"}));
  EXPECT_EQ(event.GetHandlerCount(), 4);

  log.clear();
  // Unregistering a null object must leave the list as it is.
  d.victim = nullptr;
  event.Trigger(2);
  EXPECT_EQ(log, (std::vector<std::string>{"c2", "d2", "e2", "c2"}));
}

TEST(Event, NestedTriggersKeepTheirPlaceWhenAHandlerLeaves) {
  std::vector<std::string> log;
  Event<void(int)> event;
  Listener a{&log, "a", &event}, b{&log, "b", &event}, c{&log, "c", &event};
  event.RegisterEventHandler<Listener, &Listener::Nested>(&a);
  event.RegisterEventHandler<Listener, &Listener::LeaveOnce>(&b);
  event.RegisterEventHandler<Listener, &Listener::Plain>(&c);
  // a(1) triggers a(0), b(0) leaves, c(0); back in the outer walk the
  // handler after a is now c.
  event.Trigger(1);
  // There is no b1, because b left during the inner walk, before the outer one got to it.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a0", "b0", "c0", "c1"}));
}

TEST(Event, UnregisterRemovesTheLaterOfTwoRegistrations) {
  std::vector<std::string> log;
  Event<void(int)> event;
  Listener a{&log, "a", &event}, b{&log, "b", &event};
  event.RegisterEventHandler<Listener, &Listener::Plain>(&a);
  event.RegisterEventHandler<Listener, &Listener::Plain>(&b);
  event.RegisterEventHandler<Listener, &Listener::Other>(&a);
  event.RegisterEventHandler(Event<void(int)>::Handler::createEmpty<Listener, &Listener::Plain>());
  // Handlers are matched by object and not by method. The later registration, Other, goes and
  // Plain stays, so the log holds a3 but no a'3.
  event.UnregisterEventHandler(&a);
  event.UnregisterEventHandler(&log);  // not registered: nothing
  EXPECT_TRUE(event.IsRegistered(&a));
  event.Trigger(3);  // the handler without an object is passed over
  EXPECT_EQ(log, (std::vector<std::string>{"a3", "b3"}));
}

// The log is held by reference and must outlive the job; the tests declare it before the job's
// handle.
struct RecordingJob : Job {
  explicit RecordingJob(std::vector<std::string>& log, Delegate onDone = Delegate())
      : Job("RecordingJob", onDone, 5), log(log) {}
  void OnStart() override { log.push_back("start"); }
  void OnRun() override { log.push_back("run"); }
  void OnFinished() override { log.push_back("finished"); }
  void OnCanceled() override { log.push_back("canceled"); }
  std::vector<std::string>& log;
};

struct JobOwner {
  std::vector<Job*> done;
  void Done(Job* job) { done.push_back(job); }
};

TEST(Job, StartRunsEverythingBeforeReturning) {
  std::vector<std::string> log;
  JobOwner owner;
  RCOReference<Job> job(new RecordingJob(log, Job::Delegate::create<JobOwner, &JobOwner::Done>(&owner)));
  EXPECT_EQ(job->GetValue(), 5);
  job->Start("Default");
  EXPECT_EQ(log, (std::vector<std::string>{"start", "run", "finished"}));
  // The delegate is called once and gets the job itself.
  EXPECT_EQ(owner.done, std::vector<Job*>{job.Get()});
  EXPECT_TRUE(job->IsStarted());
  EXPECT_TRUE(job->IsFinished());
  job->Cancel();  // after the start only the flag changes
  EXPECT_TRUE(job->IsCancelled());
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(owner.done.size(), 1u);
}

TEST(Job, CancelledBeforeTheStartCallsOnCanceledOnceAndNeverRuns) {
  std::vector<std::string> log;
  JobOwner owner;
  RCOReference<Job> job(new RecordingJob(log, Job::Delegate::create<JobOwner, &JobOwner::Done>(&owner)));
  job->Cancel();
  job->Cancel();
  // Starting a cancelled job does nothing: it counts as finished but not as started, and the
  // delegate is not called.
  job->Start("FileIO");
  EXPECT_EQ(log, std::vector<std::string>{"canceled"});
  EXPECT_TRUE(owner.done.empty());
  EXPECT_FALSE(job->IsStarted());
  EXPECT_TRUE(job->IsFinished());
}

TEST(PLock, TryingALockHeldElsewhereFailsAndLeavesTheHolderAlone) {
  PLock lock;
  // Keeps the two threads in step: 1 means the holder has the lock, 2 that this thread has made
  // its tries, 3 that the lock is free again.
  std::atomic<int> stage{0};
  std::thread holder([&] {
    lock.Lock(true);
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    lock.Unlock();  // still the holder's lock after the other thread's try
    stage = 3;
  });
  while (stage != 1) std::this_thread::yield();
  // The try has to return at once. Waiting here would hang the test, since the holder lets go only
  // at stage 2.
  EXPECT_FALSE(lock.Lock(false));
  // IsLocked answers for the calling thread, so it is false although the other thread holds the
  // lock.
  EXPECT_FALSE(lock.IsLocked());
  lock.Unlock();  // not ours: nothing happens
  EXPECT_FALSE(lock.Lock(false));
  stage = 2;
  while (stage != 3) std::this_thread::yield();
  holder.join();

  EXPECT_TRUE(lock.Lock(false));
  EXPECT_TRUE(lock.Lock(true));  // again on the same thread
  // Two locks on one thread need two unlocks; after the first the lock is still held.
  lock.Unlock();
  EXPECT_TRUE(lock.IsLocked());
  lock.Unlock();
  EXPECT_FALSE(lock.IsLocked());
  // A second thread shows that the lock is really free, which IsLocked on this thread could not
  // tell.
  std::thread other([&] {
    EXPECT_TRUE(lock.Lock(false));
    lock.Unlock();
  });
  other.join();
}

}  // namespace
