#pragma once
// A table host's frame (PlayTable::process) on a thread of its own: the
// second table of side-by-side play. The thread waits for the start event;
// when the stop flag is set it ends, otherwise it runs the host's frame
// with the stored frame time and time scale, keeps the result and signals
// the done event. begin stores the frame and signals the start; end waits
// for the done event and answers whether the host stepped. Stopping sets
// the flag, signals the start and joins: the thread never waits for the
// done event, so the join cannot block on it. Main thread only (besides the
// thread itself).
#include "TableFlow/OneShotEvent.h"

#include "rv/Thread.h"
#include "rv/Types.h"

#include <atomic>

namespace Table {
class PlayTable;
}

namespace TableFlow {

class HostStepThread {
 public:
  HostStepThread() = default;
  // Stops a running thread.
  ~HostStepThread() { stop(); }
  HostStepThread(const HostStepThread&) = delete;
  HostStepThread& operator=(const HostStepThread&) = delete;

  // False when the thread cannot be started.
  bool start();
  void stop();
  bool running() const { return m_thread.isStarted(); }

  // The host's frame on the thread (host not owned, untouched by the
  // caller until end).
  void begin(Table::PlayTable& host, f32 dt, f32 timeScale);
  bool end();

 private:
  static void entry(void* self);
  void loop();

  Rv::Thread m_thread;
  OneShotEvent m_start;
  OneShotEvent m_done;
  std::atomic<bool> m_stop{false};
  Table::PlayTable* m_host = nullptr;
  f32 m_dt = 0.0f;
  f32 m_timeScale = 1.0f;
  bool m_result = false;
};

}  // namespace TableFlow
