#pragma once
// A one-shot event between two threads: signal sets the flag and wakes the
// waiter; wait returns once the flag is set and clears it. A signal that
// comes before the wait is not lost; two signals before one wait count once.
// One thread waits on an event at a time.
//
// The two table hosts of side-by-side play hand each frame over through a
// pair of these, and a host frame takes tens of microseconds, about what a
// thread's wake-up from a blocking wait costs. So wait first polls the
// flag for a short while (kSpin; not on a single processor), and only then
// blocks on the condition variable. For the first kBusy of the poll the
// waiter keeps its processor (a pause between polls): the other side of a
// hand-off mostly answers within that, and a waiter that gave its processor
// away could lose it to another program for a whole time slice. A waiter
// that shares its processor with the thread it waits for loses at most
// kBusy. The rest of the poll yields between polls, so that a busy machine
// still runs the thread it waits for. A signal takes the mutex only when the
// waiter may be blocked: the waiter announces that it sleeps before it
// checks the flag for the last time under the mutex, and the signal sets
// the flag before it reads that announcement (both sequentially
// consistent), so one of the two always sees the other.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TableFlow {

class OneShotEvent {
 public:
  // How long a wait spins before it blocks, and how much of that it keeps
  // the processor.
  static constexpr std::chrono::microseconds kSpin{100};
  static constexpr std::chrono::microseconds kBusy{10};

  void signal() {
    m_set.store(true);
    if (m_sleeping.load()) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_condition.notify_one();
    }
  }

  void wait() {
    if (spin()) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_sleeping.store(true);
    m_condition.wait(lock, [this] { return m_set.exchange(false); });
    m_sleeping.store(false);
  }

  // Clears a signal nobody waited for.
  void reset() { m_set.store(false); }

  // Whether a waiter is past its spin and blocked (its tests hand over at
  // that moment instead of sleeping until it has surely come).
  bool blocked() const { return m_sleeping.load(); }

 private:
  // True when the flag was taken while spinning.
  bool spin() {
    static const bool kSeveralProcessors = std::thread::hardware_concurrency() > 1;
    if (!kSeveralProcessors) return m_set.exchange(false);
    const auto begun = std::chrono::steady_clock::now();
    const auto busyUntil = begun + kBusy;
    const auto until = begun + kSpin;
    bool busy = true;
    for (unsigned i = 1;; ++i) {
      if (m_set.load(std::memory_order_relaxed) && m_set.exchange(false)) return true;
      if (busy) {
        pause();
      } else {
        std::this_thread::yield();
      }
      if ((i & 7) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        busy = now < busyUntil;
      }
    }
  }

  // Tells the processor that this is a polling loop.
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
  }

  std::atomic<bool> m_set{false};
  std::atomic<bool> m_sleeping{false};
  std::mutex m_mutex;
  std::condition_variable m_condition;
};

}  // namespace TableFlow
