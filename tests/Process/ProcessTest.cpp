/*
 * Checks the life of a process under the process manager: the order of its hooks, the states it
 * passes, and what commands, waits, dependencies and registration do to it. Apart from the last
 * test, which registers its own processes from a second thread, the tests make recording processes
 * with recorder(), choose what their hooks answer and call step(), which moves a fake clock and
 * runs one update. They then compare the recorded hook calls and time steps with the state seen
 * between updates. Processes run in the order they were registered, and several expected step
 * counts depend on that.
 */
#include "ProcessTestSupport.h"

#include <atomic>
#include <thread>

using namespace PlatformLib;
using processtest::HookCall;
using processtest::ProcessFixture;
using processtest::RecordingProcess;
using processtest::returns;

namespace {

using Processes = ProcessFixture;

TEST_F(Processes, DefaultHooksRunTheWholeLifeInOneUpdate) {
  RecordingProcess* p = recorder();
  EXPECT_TRUE(gProcessManager.IsRegistered(p));
  EXPECT_EQ(p->GetState(), PS_None);
  EXPECT_TRUE(p->calls.empty());

  step(0.25);
  const std::vector<HookCall> expected = {
      {"start", PS_Start, PS_StartPending},
      {"work", PS_Work, PS_Start},
      {"stop", PS_Stop, PS_StopPending},
      {"finished", PS_Finished, PS_Stop},
  };
  EXPECT_EQ(p->calls, expected);
  // Three entries for four hooks, since OnFinished() takes no time step. Each hook of the update
  // gets the full 0.25; the time is not divided among them.
  EXPECT_EQ(p->steps, (std::vector<double>{0.25, 0.25, 0.25}));
  // The manager lets go of a finished process, but the fixture's reference keeps p valid for the
  // checks that follow.
  EXPECT_FALSE(gProcessManager.IsRegistered(p));
  EXPECT_EQ(gProcessManager.GetProcessCount(), 0);
  EXPECT_FALSE(p->HasError());
  EXPECT_FALSE(p->IsCancelled());

  // A finished process is left alone by later updates.
  step(0.25);
  EXPECT_EQ(p->calls.size(), 4u);
}

TEST_F(Processes, FirstStepSpansTheTimeSinceTheLastUpdate) {
  RecordingProcess* p = recorder();
  p->onWork = returns(false);
  step(1.5);
  step(0.25);
  // Start and work both run in the first update and both get 1.5; the second update adds one work
  // step of 0.25.
  EXPECT_EQ(p->steps, (std::vector<double>{1.5, 1.5, 0.25}));
  // The update that enters a state adds nothing to its time, so only the second step counts.
  EXPECT_EQ(p->GetTimeInState(), 0.25);
}

TEST_F(Processes, UnregisteringDuringTheWalkSkipsNoProcess) {
  // b leaves in its first work step, c removes a (an earlier entry) in its
  // first: each process still runs exactly once per update.
  RecordingProcess* a = recorder();
  RecordingProcess* b = recorder();
  RecordingProcess* c = recorder();
  RecordingProcess* d = recorder();
  for (RecordingProcess* p : {a, b, c, d}) p->onWork = returns(false);
  b->onWork = [](RecordingProcess& self, double) {
    self.Unregister();
    return false;
  };
  c->onWork = [a](RecordingProcess&, double) {
    // In the second update a's count is still 1, so Unregister() is called again on a process that
    // is already out, and this must change nothing.
    if (a->count("work") == 1) a->Unregister();
    return false;
  };

  step(0.5);
  EXPECT_EQ(a->count("work"), 1);
  EXPECT_EQ(b->count("work"), 1);
  EXPECT_EQ(c->count("work"), 1);
  // d comes after both removals, so it is the one that would be missed or run twice if they
  // shifted the walk.
  EXPECT_EQ(d->count("work"), 1);
  EXPECT_EQ(gProcessManager.GetProcessCount(), 2);

  step(0.5);
  EXPECT_EQ(a->count("work"), 1);
  EXPECT_EQ(b->count("work"), 1);
  EXPECT_EQ(c->count("work"), 2);
  EXPECT_EQ(d->count("work"), 2);
}

TEST_F(Processes, RegisteringTwiceRunsOnce) {
  RecordingProcess* p = recorder(false);
  EXPECT_FALSE(gProcessManager.IsRegistered(p));
  p->Register();
  p->Register();
  // A registered process waits among the new ones until the next update moves it to the run list,
  // so the duplicate has to be caught in both places.
  EXPECT_EQ(gProcessManager.GetNewProcessCount(), 1);
  p->onWork = returns(false);
  step(0.5);
  EXPECT_EQ(gProcessManager.GetProcessCount(), 1);
  EXPECT_EQ(p->count("work"), 1);

  // Already in the run list: no second entry.
  p->Register();
  EXPECT_EQ(gProcessManager.GetNewProcessCount(), 0);
  step(0.5);
  EXPECT_EQ(gProcessManager.GetProcessCount(), 1);
  EXPECT_EQ(p->count("work"), 2);
}

TEST_F(Processes, SleepEndsOnlyWhenTheTimeLeftGoesBelowZero) {
  RecordingProcess* p = recorder();
  p->onWork = returns(false);
  step(0.5);
  ASSERT_EQ(p->GetState(), PS_Work);
  p->Sleep(2.0);
  EXPECT_EQ(p->GetState(), PS_Sleep);
  EXPECT_EQ(p->GetPrevState(), PS_Work);

  for (int i = 0; i < 4; ++i) step(0.5);  // exactly 2.0 s
  EXPECT_EQ(p->GetState(), PS_Sleep);
  // Four steps of 0.5 use up the 2.0 exactly, and 0.0 left is still asleep; the fifth step takes
  // it below zero. The steps are binary fractions, so the comparison is exact.
  EXPECT_EQ(p->GetSleepLeft(), 0.0);
  EXPECT_EQ(p->count("work"), 1);

  step(0.5);
  EXPECT_EQ(p->GetState(), PS_Work);
  EXPECT_EQ(p->GetPrevState(), PS_Sleep);
  EXPECT_EQ(p->count("work"), 2);  // back at work in the same run
}

TEST_F(Processes, WaitForProcessPassesTheResultOn) {
  struct Case {
    const char* name;
    int awaitedError;
    bool awaitedCancelled;
    std::vector<std::string> waiterHooks;
    eProcessState waiterState;
  };
  const Case cases[] = {
      {"reaches work", 0, false, {"start", "work"}, PS_Work},
      {"finishes with error 5", 5, false, {"start", "cancel", "finished"}, PS_Finished},
      {"is cancelled", 0, true, {"start", "stop", "finished"}, PS_Finished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingProcess* waiter = recorder();
    RecordingProcess* awaited = recorder();
    bool release = false;
    waiter->onStart = [awaited](RecordingProcess& self, double) {
      // The cases show what the arguments do: SPFT_Work is taken when the awaited process reaches
      // PS_Work, SPFT_Cancel when it finished with an error, which is also passed on, and
      // SPFT_Stop when it was cancelled.
      self.WaitForProcess(RCOReference<Process>(awaited), SPFT_Work, SPFT_Cancel, SPFT_Stop, PS_Work);
      return false;
    };
    waiter->onWork = returns(false);
    awaited->onStart = [&release, &c](RecordingProcess& self, double) {
      if (release && c.awaitedError) self.SetError(c.awaitedError);
      if (release && c.awaitedCancelled) {
        self.Cancel();
        return false;
      }
      return release;
    };
    // With error 5 the awaited process runs from start through work to finished in one update. The
    // waiter, looking in the next one, finds it finished with an error and so takes the cancel
    // path, although PS_Work was passed on the way.
    awaited->onWork = [&c](RecordingProcess&, double) { return c.awaitedError != 0; };

    step(0.5);
    step(0.5);
    EXPECT_EQ(waiter->GetState(), PS_Sleep);
    EXPECT_EQ(waiter->GetWaitedProcess().Get(), awaited);
    EXPECT_EQ(waiter->hooks(), std::vector<std::string>{"start"});

    release = true;
    step(0.5);  // the waiter runs first and still sees the awaited starting
    EXPECT_EQ(waiter->GetState(), PS_Sleep);
    step(0.5);
    EXPECT_EQ(waiter->hooks(), c.waiterHooks);
    EXPECT_EQ(waiter->GetState(), c.waiterState);
    EXPECT_EQ(waiter->GetError(), c.awaitedError);
    EXPECT_EQ(waiter->HasError(), c.awaitedError != 0);
    EXPECT_FALSE(waiter->GetWaitedProcess());
    // The hooks refer to release, which ends with this round of the loop, so the processes must
    // leave the manager before the next case steps it.
    for (RCOReference<Process>& p : held) p->Unregister();
    held.clear();
  }
}

TEST_F(Processes, StopProcessAndWaitResumesWhenTheOtherFinishes) {
  RecordingProcess* parent = recorder();
  RecordingProcess* child = recorder();
  parent->onWork = returns(false);
  child->onWork = returns(false);
  // True only on the second call, which keeps the child in PS_Stop for one update and makes the
  // parent's wait visible.
  child->onStop = [](RecordingProcess& self, double) { return self.count("stop") >= 2; };
  step(0.5);
  // With no process to wait for, the call returns false and the parent stays awake.
  EXPECT_FALSE(parent->StopProcessAndWait(RCOReference<Process>()));
  EXPECT_TRUE(parent->StopProcessAndWait(RCOReference<Process>(child)));
  EXPECT_EQ(parent->GetState(), PS_Sleep);
  step(0.5);  // the child stops once, not yet done
  EXPECT_EQ(child->GetState(), PS_Stop);
  step(0.5);  // the parent sees it before it finishes
  EXPECT_EQ(parent->GetState(), PS_Sleep);
  EXPECT_TRUE(child->IsFinished());
  step(0.5);
  EXPECT_EQ(parent->GetState(), PS_Work);
  EXPECT_EQ(parent->count("work"), 2);
  // A child that has already finished gives false as well: the caller gets no wait and must go on
  // by itself.
  EXPECT_FALSE(parent->StopProcessAndWait(RCOReference<Process>(child)));
}

TEST_F(Processes, CancelBeforeTheFirstUpdateCallsOnlyOnFinished) {
  RecordingProcess* p = recorder();
  p->Cancel();
  // No start hook has run, so nothing needs a cancel hook: the state is finished at once, and the
  // update has only OnFinished() left to call.
  EXPECT_EQ(p->GetState(), PS_Finished);
  step(0.5);
  EXPECT_EQ(p->hooks(), std::vector<std::string>{"finished"});
  EXPECT_TRUE(p->IsCancelled());
  EXPECT_FALSE(gProcessManager.IsRegistered(p));
}

TEST_F(Processes, CancelAndStopRunTheirHooks) {
  RecordingProcess* cancelled = recorder();
  RecordingProcess* stopped = recorder();
  cancelled->onWork = returns(false);
  stopped->onWork = returns(false);
  step(0.5);
  cancelled->Cancel();
  stopped->Stop();
  // Both commands only set a pending state; the hooks run in the next update, inside the manager's
  // walk.
  EXPECT_EQ(cancelled->GetState(), PS_CancelPending);
  EXPECT_EQ(stopped->GetState(), PS_StopPending);
  step(0.5);
  EXPECT_EQ(cancelled->hooks(), (std::vector<std::string>{"start", "work", "cancel", "finished"}));
  EXPECT_EQ(stopped->hooks(), (std::vector<std::string>{"start", "work", "stop", "finished"}));
  EXPECT_TRUE(cancelled->IsCancelled());
  EXPECT_FALSE(stopped->IsCancelled());
}

TEST_F(Processes, CommandsOutsideTheirStatesAreIgnored) {
  RecordingProcess* p = recorder();
  p->onWork = returns(false);
  step(0.5);
  p->Start();  // in PS_Work
  EXPECT_EQ(p->GetState(), PS_Work);
  p->Work();
  // Had Work() entered the state anew, the previous state would now be PS_Work.
  EXPECT_EQ(p->GetPrevState(), PS_Start);
  p->Stop();
  step(0.5);
  ASSERT_TRUE(p->IsFinished());
  p->Pause();
  p->Sleep(1.0);
  p->Stop();
  p->Resume();
  EXPECT_EQ(p->GetState(), PS_Finished);
  // The previous state is still PS_Stop, so none of the four calls went through another state and
  // back.
  EXPECT_EQ(p->GetPrevState(), PS_Stop);
}

TEST_F(Processes, PauseHoldsTheStateUntilResume) {
  RecordingProcess* p = recorder();
  p->onWork = returns(false);
  step(0.5);
  p->Pause();
  step(0.5);
  step(0.5);
  EXPECT_EQ(p->GetState(), PS_Pause);
  EXPECT_EQ(p->count("work"), 1);
  p->Resume();
  // Resume() takes effect at once, without an update, and returns to the state held before the
  // pause; the work hook still waits for the next step.
  EXPECT_EQ(p->GetState(), PS_Work);
  EXPECT_EQ(p->GetPrevState(), PS_Pause);
  step(0.5);
  EXPECT_EQ(p->count("work"), 2);
}

TEST_F(Processes, StartRunsAFinishedProcessAgain) {
  RecordingProcess* p = recorder();
  p->onWork = [](RecordingProcess& self, double) {
    self.SetError(3);
    return true;
  };
  step(0.5);
  ASSERT_TRUE(p->IsFinished());
  EXPECT_EQ(p->GetError(), 3);
  p->Cancel();  // in PS_Finished only the flag changes
  EXPECT_TRUE(p->IsCancelled());
  // The finished process has left the manager, so Start() also has to register it again, besides
  // clearing the error and the cancelled flag.
  p->Start();
  EXPECT_EQ(p->GetState(), PS_StartPending);
  EXPECT_FALSE(p->HasError());
  EXPECT_EQ(p->GetError(), 0);
  EXPECT_FALSE(p->IsCancelled());
  EXPECT_TRUE(gProcessManager.IsRegistered(p));
  p->onWork = returns(true);
  step(0.5);
  // The counts run on over both lives of the process, so 2 means once in each.
  EXPECT_EQ(p->count("work"), 2);
  EXPECT_EQ(p->count("finished"), 2);
}

TEST_F(Processes, StartAfterShutdownFailsWithMinus1000) {
  RecordingProcess* p = recorder();
  p->onWork = returns(false);
  // A restartable process normally goes back to PS_StartPending after its stop. Setting this shows
  // that Shutdown() wins over it.
  p->setRestartable(true);
  step(0.5);
  p->Shutdown();
  EXPECT_EQ(p->GetState(), PS_CancelPending);
  p->Sleep(1.0);  // refused after Shutdown
  p->Pause();
  EXPECT_EQ(p->GetState(), PS_CancelPending);
  step(0.5);
  EXPECT_TRUE(p->IsFinished());  // not idle, although restartable
  EXPECT_FALSE(gProcessManager.IsRegistered(p));
  // Unlike Start() on a process that merely finished, this one is refused: the process stays
  // finished and unregistered, and the refusal shows only as error -1000.
  p->Start();
  EXPECT_TRUE(p->IsFinished());
  EXPECT_TRUE(p->HasError());
  EXPECT_EQ(p->GetError(), -1000);
  EXPECT_FALSE(gProcessManager.IsRegistered(p));
}

TEST_F(Processes, UpdateSkipRunsEveryThirdUpdateButCountsAllTime) {
  RecordingProcess* p = recorder();
  p->onWork = returns(false);
  step(0.5);
  p->SetUpdateSkip(2);
  for (int i = 0; i < 6; ++i) step(0.5);
  // A skip of 2 lets one update in three through, so the six updates add two work steps to the one
  // before them.
  EXPECT_EQ(p->count("work"), 3);
  EXPECT_EQ(p->steps, (std::vector<double>{0.5, 0.5, 0.5, 0.5}));  // the manager's step, not the sum
  // The skipped updates count too: 6 times 0.5 is 3.0.
  EXPECT_EQ(p->GetTimeInState(), 3.0);
}

TEST_F(Processes, ARunHandlesEachStateOnce) {
  // Sleeping shorter than the step on every work step: one work step per
  // update instead of a loop that never ends.
  RecordingProcess* sleeper = recorder();
  sleeper->onWork = [](RecordingProcess& self, double) {
    self.Sleep(0.125);
    return false;
  };
  // A restartable process whose hooks all succeed restarts once per update.
  RecordingProcess* restarter = recorder();
  restarter->setRestartable(true);

  step(0.5);
  EXPECT_EQ(sleeper->count("work"), 1);
  // Work, sleep and waking all fit into this update, but work has had its turn in it, so the hook
  // is not called again until the next one.
  EXPECT_EQ(sleeper->GetState(), PS_Work);  // the sleep ran out within the step
  EXPECT_EQ(sleeper->GetPrevState(), PS_Sleep);
  EXPECT_EQ(restarter->hooks(), (std::vector<std::string>{"start", "work", "stop"}));
  EXPECT_EQ(restarter->GetState(), PS_StartPending);
  step(0.5);
  EXPECT_EQ(sleeper->count("work"), 2);
  EXPECT_EQ(restarter->count("start"), 2);
  EXPECT_EQ(restarter->count("stop"), 2);
  // A restart goes from stop straight to PS_StartPending, so OnFinished() is not called between
  // the rounds.
  EXPECT_EQ(restarter->count("finished"), 0);
}

TEST_F(Processes, DependenciesGateTheStartAndTheStop) {
  RecordingProcess* parent = recorder();
  RecordingProcess* prerequisite = recorder();
  RecordingProcess* sub = recorder();
  parent->onWork = returns(false);
  // This keeps the prerequisite in PS_Start, short of the work state that the parent's start waits
  // for, until the test moves it on by hand.
  prerequisite->onStart = returns(false);
  prerequisite->onWork = returns(false);
  sub->onWork = returns(false);
  parent->AddPrerequisite(RCOReference<Process>(prerequisite));
  parent->AddSubProcess(RCOReference<Process>(sub));

  step(0.5);
  step(0.5);
  EXPECT_EQ(parent->GetState(), PS_StartPending);
  prerequisite->Work();
  step(0.5);
  EXPECT_EQ(parent->GetState(), PS_Work);

  parent->Stop();
  step(0.5);  // the sub-process is told to stop and finishes after the parent's run
  EXPECT_EQ(parent->GetState(), PS_StopPending);
  // The parent runs before its sub-process and still sees it alive, so its own stop hook has to
  // wait for the following update.
  EXPECT_TRUE(sub->IsFinished());
  EXPECT_EQ(sub->GetError(), -1000);
  step(0.5);
  EXPECT_TRUE(parent->IsFinished());
  EXPECT_EQ(parent->count("stop"), 1);

  // Unregistering dropped both lists.
  EXPECT_EQ(prerequisite->GetReferenceCount(), 2);  // the manager and the test
  EXPECT_EQ(sub->GetReferenceCount(), 1);
}

TEST_F(Processes, RegistrationFromAnotherThreadWhileUpdating) {
  constexpr int kProcesses = 3000;
  // Static because a local class cannot use the automatic variables of its function; it is set to
  // zero below since it outlives a single run of the test.
  static std::atomic<int> finished{0};
  finished = 0;
  struct Counting : Process {
    // Does not register in the constructor: the main thread could then run the process before it
    // is fully built and before a reference holds it.
    Counting() : Process("Counting", false) {}
    void OnFinished() override { ++finished; }
  };
  std::atomic<bool> done{false};
  std::thread producer([&done] {
    for (int i = 0; i < kProcesses; ++i) {
      // Held while registering: the main thread may finish and drop it
      // at any moment after the first registration.
      RCOReference<Process> p(new Counting());
      p->Register();
    }
    // Set only after the last registration, so once the main loop sees it, no process can still
    // arrive.
    done = true;
  });
  int updates = 0;
  // The flag is read before the counts. In the other order the counts could be zero just before a
  // last registration, and the loop would end with that process not run.
  while (!done || gProcessManager.GetProcessCount() + gProcessManager.GetNewProcessCount() > 0) {
    step(0.0625);
    ++updates;
  }
  producer.join();
  EXPECT_EQ(finished.load(), kProcesses);
  EXPECT_GT(updates, 0);
}

}  // namespace
