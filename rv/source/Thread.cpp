/*
 * Wraps joinable POSIX threads and remembers which thread is the main one. Creation passes the
 * function and its argument through a heap record that the new thread frees, and a Thread can be
 * started again once it was joined. Main-thread checks compare against the handle stored by
 * recordMainThread(), so that call must come first.
 */
#include "rv/Thread.h"

#include "rv/Unreachable.h"

#include <atomic>
#include <cerrno>

namespace Rv {

pthread_t mainThread{};

namespace {

std::atomic<bool> g_failNextCreate{false};

struct StartRecord {
  Thread::Function function;
  void* argument;
};

void* trampoline(void* data) {
  auto* record = static_cast<StartRecord*>(data);
  Thread::Function function = record->function;
  void* argument = record->argument;
  // Freed before the call, so the record does not leak if the function ends the thread without
  // returning.
  delete record;
  function(argument);
  return nullptr;
}

}  // namespace

void recordMainThread() {
  mainThread = pthread_self();
}

bool isMainThread() {
  return pthread_equal(pthread_self(), mainThread) != 0;
}

Thread::Thread() {
  if (pthread_attr_init(&m_attributes) != 0 ||
      pthread_attr_setdetachstate(&m_attributes, PTHREAD_CREATE_JOINABLE) != 0)
    unreachable("cannot create thread attributes");
}

Thread::~Thread() {
  pthread_attr_destroy(&m_attributes);
}

bool Thread::create(Function function, void* argument) {
  if (m_started) return false;
  auto* record = new StartRecord{function, argument};
  // The exchange clears the flag, so one requested failure affects a single create.
  int result = g_failNextCreate.exchange(false) ? EAGAIN
                                                : pthread_create(&m_handle, &m_attributes, trampoline, record);
  if (result != 0) {
    // No thread took the record over, so it is still owned here.
    delete record;
    return false;
  }
  m_started = true;
  return true;
}

void Thread::join() {
  if (!m_started) return;
  if (pthread_join(m_handle, nullptr) != 0) unreachable("cannot join a thread");
  m_started = false;
}

void Thread::failNextCreateForTesting() {
  g_failNextCreate.store(true);
}

}  // namespace Rv
