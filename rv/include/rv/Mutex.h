#pragma once
// A recursive mutex, its scoped lock, and a condition variable to wait on
// with it.
#include <pthread.h>

namespace Rv {

// A recursive platform mutex: the thread that holds it may lock it again,
// and must unlock it as many times.
class Mutex {
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();
  // Locks when no other thread holds the mutex; true when locked.
  bool tryLock();

private:
  friend class ConditionVariable;
  pthread_mutex_t m_mutex;
};

// Holds a mutex locked for the lifetime of the guard.
class MutexLock {
public:
  explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~MutexLock() { m_mutex.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

private:
  Mutex& m_mutex;
};

// A platform condition variable. Waiting releases the mutex, which the
// caller must hold exactly once (not recursively), and takes it back before
// returning. Wake-ups may be spurious: wait in a loop on the guarded state.
class ConditionVariable {
public:
  ConditionVariable();
  ~ConditionVariable();
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  void wait(Mutex& mutex);
  // Wakes one waiting thread.
  void signal();
  // Wakes every waiting thread.
  void broadcast();

private:
  pthread_cond_t m_condition;
};

}  // namespace Rv
