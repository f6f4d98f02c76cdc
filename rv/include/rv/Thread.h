#pragma once
// Joinable threads running one function, and the identity of the main
// thread.
#include <pthread.h>

namespace Rv {

// The platform handle of the thread that started the library.
extern pthread_t mainThread;

// Records the calling thread as the main thread. The library's start-up
// calls this once.
void recordMainThread();
// True on the thread recorded by recordMainThread.
bool isMainThread();

// A joinable thread that runs one function with one argument. The object
// does not own the argument and does nothing to the thread when destroyed
// (no join, no detach). It runs one thread at a time: create, then join
// before the next create.
class Thread {
public:
  using Function = void (*)(void* argument);

  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts a thread that runs function(argument). False when the platform
  // cannot start it (started stays false) or when this object's previous
  // thread has not been joined.
  bool create(Function function, void* argument);
  // Waits for the thread to end; nothing happens when none was started.
  void join();

  bool isStarted() const { return m_started; }

  // Test support: makes the next create fail as if the platform could not
  // start a thread.
  static void failNextCreateForTesting();

private:
  pthread_t m_handle{};
  pthread_attr_t m_attributes;
  bool m_started = false;
};

}  // namespace Rv
