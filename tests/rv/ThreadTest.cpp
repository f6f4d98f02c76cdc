/*
 * Exercises the thread, mutex and condition variable wrappers by running small functions on other
 * threads and checking what they wrote. Each function receives an untyped pointer to data on the
 * test's stack, so the test must join before it reads plain results or lets that data go out of
 * scope. A Thread object can be started again after join, but not while its thread is running.
 */
#include "rv/Mutex.h"
#include "rv/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Work {
  int input = 0;
  int output = 0;
  // Starts as true so that the check for false also fails if the function never ran.
  bool onMainThread = true;
};

void square(void* argument) {
  auto* work = static_cast<Work*>(argument);
  work->output = work->input * work->input;
  work->onMainThread = Rv::isMainThread();
}

TEST(Thread, RunsAndJoins) {
  // Makes the calling thread the one that isMainThread compares against, so it has to come before
  // the checks.
  Rv::recordMainThread();
  EXPECT_TRUE(Rv::isMainThread());

  Rv::Thread thread;
  EXPECT_FALSE(thread.isStarted());
  for (int input : {7, 12}) {  // one object runs one thread after another
    Work work;
    work.input = input;
    ASSERT_TRUE(thread.create(square, &work));
    EXPECT_TRUE(thread.isStarted());
    thread.join();
    EXPECT_FALSE(thread.isStarted());
    EXPECT_EQ(work.output, input * input);
    EXPECT_FALSE(work.onMainThread);
  }
  thread.join();  // nothing to join
}

TEST(Thread, ReportsFailureToStart) {
  Rv::Thread thread;
  Work work;
  work.input = 3;
  // Affects a single create: the one below fails, and the later one with the same object succeeds.
  Rv::Thread::failNextCreateForTesting();
  EXPECT_FALSE(thread.create(square, &work));
  EXPECT_FALSE(thread.isStarted());
  thread.join();  // returns at once: nothing was started
  EXPECT_EQ(work.output, 0);

  // The next attempt starts normally.
  ASSERT_TRUE(thread.create(square, &work));
  thread.join();
  EXPECT_EQ(work.output, 9);
}

struct Gate {
  Rv::Mutex mutex;
  Rv::ConditionVariable condition;
  bool go = false;
  bool done = false;
};

void blockOnMutex(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  Rv::MutexLock lock(gate->mutex);
  gate->done = true;
}

TEST(Thread, CreateWhileRunningIsRefused) {
  Gate gate;
  Rv::Thread thread;
  // Taken before create so that the new thread blocks in blockOnMutex and is certain to be still
  // running at the second create.
  gate.mutex.lock();
  ASSERT_TRUE(thread.create(blockOnMutex, &gate));
  EXPECT_FALSE(thread.create(blockOnMutex, &gate));
  EXPECT_TRUE(thread.isStarted());
  gate.mutex.unlock();
  thread.join();
  EXPECT_TRUE(gate.done);
}

void tryFromOtherThread(void* argument) {
  auto* result = static_cast<std::pair<Rv::Mutex*, bool>*>(argument);
  result->second = result->first->tryLock();
  // The thread that took the mutex must also release it, or the owner's later locks would block.
  if (result->second) result->first->unlock();
}

TEST(Mutex, IsRecursive) {
  Rv::Mutex mutex;
  mutex.lock();
  mutex.lock();  // would deadlock on a plain mutex
  EXPECT_TRUE(mutex.tryLock());
  mutex.unlock();
  mutex.unlock();

  // Still held once: another thread cannot take it.
  std::pair<Rv::Mutex*, bool> attempt{&mutex, true};
  Rv::Thread thread;
  ASSERT_TRUE(thread.create(tryFromOtherThread, &attempt));
  thread.join();
  EXPECT_FALSE(attempt.second);

  mutex.unlock();
  // Reset to the opposite of the expected result, so that only a real tryLock can make the check
  // pass.
  attempt.second = false;
  ASSERT_TRUE(thread.create(tryFromOtherThread, &attempt));
  thread.join();
  EXPECT_TRUE(attempt.second);
}

struct Counter {
  Rv::Mutex mutex;
  int value = 0;
};

void countUp(void* argument) {
  auto* counter = static_cast<Counter*>(argument);
  for (int i = 0; i < 20000; ++i) {
    // Held for one increment at a time, so both threads interleave. Without it, two threads could
    // read the same value and one increment would be lost, leaving less than 40000.
    Rv::MutexLock lock(counter->mutex);
    ++counter->value;
  }
}

TEST(Mutex, GuardsSharedState) {
  Counter counter;
  Rv::Thread a, b;
  ASSERT_TRUE(a.create(countUp, &counter));
  ASSERT_TRUE(b.create(countUp, &counter));
  a.join();
  b.join();
  EXPECT_EQ(counter.value, 40000);
}

void waitForGo(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  // The wait releases the mutex while blocked and holds it again on return. The loop rechecks the
  // flag because a wait may end without a signal.
  Rv::MutexLock lock(gate->mutex);
  while (!gate->go) gate->condition.wait(gate->mutex);
  // Uses the permission up, so one signal lets one waiter through.
  gate->go = false;
  gate->done = true;
}

// The permission hand-over of the loader thread: a signal given before the
// waiter arrives is not lost, because the flag is checked under the mutex.
TEST(ConditionVariable, HandsOverPermission) {
  for (bool signalFirst : {true, false}) {
    Gate gate;
    Rv::Thread thread;
    if (signalFirst) {
      Rv::MutexLock lock(gate.mutex);
      gate.go = true;
      gate.condition.signal();
    }
    ASSERT_TRUE(thread.create(waitForGo, &gate));
    if (!signalFirst) {
      // The inner scope releases the mutex before join; holding it longer would keep the waiter
      // from ever finishing. The waiter may or may not be waiting already, and both orders work.
      Rv::MutexLock lock(gate.mutex);
      gate.go = true;
      gate.condition.signal();
    }
    thread.join();
    EXPECT_TRUE(gate.done);
    EXPECT_FALSE(gate.go);
  }
}

}  // namespace
