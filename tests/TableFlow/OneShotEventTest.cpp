// The one-shot event of the host thread's hand-off: a signal before the
// wait is kept, two count once, a wait that outlasts its spin still wakes,
// and many quick hand-offs between two threads lose no signal.
#include "TableFlow/OneShotEvent.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using TableFlow::OneShotEvent;

TEST(OneShotEvent, ASignalBeforeTheWaitIsKeptAndTwoCountOnce) {
  OneShotEvent event;
  event.signal();
  event.signal();
  event.wait();  // returns at once
  // The second signal was not kept: a wait now needs a new one, which a
  // thread gives only once the waiter has stopped spinning and blocked.
  std::atomic<bool> given{false};
  std::thread late([&] {
    rvtest::waitUntil([&] { return event.blocked(); });
    given.store(true);
    event.signal();
  });
  event.wait();
  EXPECT_TRUE(given.load());
  late.join();
  // A reset drops a signal nobody waited for: the wait blocks until the
  // next one.
  event.signal();
  event.reset();
  std::atomic<bool> returned{false};
  given.store(false);
  std::thread again([&] {
    rvtest::waitUntil([&] { return event.blocked() || returned.load(); });
    given.store(true);
    event.signal();
  });
  event.wait();
  EXPECT_TRUE(given.load()) << "the wait took the signal that the reset dropped";
  returned.store(true);
  again.join();
}

TEST(OneShotEvent, QuickHandOffsBetweenTwoThreadsLoseNoSignal) {
  OneShotEvent start;
  OneShotEvent done;
  constexpr int kRounds = 20000;
  int frames = 0;
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      start.wait();
      ++frames;  // published by the done signal
      // Now and then slower than the spin, so both the spinning and the
      // blocking path hand over.
      if (i % 500 == 0) rvtest::waitUntil([&] { return done.blocked(); });
      done.signal();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    start.signal();
    done.wait();
    ASSERT_EQ(frames, i + 1);
  }
  worker.join();
}

}  // namespace
