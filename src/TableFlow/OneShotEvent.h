#pragma once
// A one-shot event between two threads: signal sets its flag under the
// mutex and wakes one waiter; wait blocks until the flag is set (checking
// it again after every wake-up), then clears it. A signal that comes before
// the wait is not lost; two signals before one wait count once.
#include <condition_variable>
#include <mutex>

namespace TableFlow {

class OneShotEvent {
 public:
  void signal() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_set = true;
    }
    m_condition.notify_one();
  }

  void wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return m_set; });
    m_set = false;
  }

  // Clears a signal nobody waited for.
  void reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_set = false;
};

}  // namespace TableFlow
