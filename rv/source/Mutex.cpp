/*
 * Wraps POSIX mutexes and condition variables, and reports failed setup, locking, unlocking and
 * waiting through unreachable().
 */
#include "rv/Mutex.h"

#include "rv/Unreachable.h"

namespace Rv {

Mutex::Mutex() {
  // Recursive: the owning thread may lock again and must unlock as often.
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0 ||
      pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) != 0 ||
      pthread_mutex_init(&m_mutex, &attributes) != 0)
    unreachable("cannot create a mutex");
  pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() {
  pthread_mutex_destroy(&m_mutex);
}

void Mutex::lock() {
  if (pthread_mutex_lock(&m_mutex) != 0) unreachable("cannot lock a mutex");
}

void Mutex::unlock() {
  if (pthread_mutex_unlock(&m_mutex) != 0) unreachable("cannot unlock a mutex");
}

bool Mutex::tryLock() {
  // Also false on errors, not only when another thread holds it.
  return pthread_mutex_trylock(&m_mutex) == 0;
}

ConditionVariable::ConditionVariable() {
  if (pthread_cond_init(&m_condition, nullptr) != 0) unreachable("cannot create a condition variable");
}

ConditionVariable::~ConditionVariable() {
  pthread_cond_destroy(&m_condition);
}

// The caller holds the mutex, locked just once, as a wait need not release a recursive mutex
// fully. Wake-ups can be spurious, so test the awaited condition in a loop.
void ConditionVariable::wait(Mutex& mutex) {
  if (pthread_cond_wait(&m_condition, &mutex.m_mutex) != 0) unreachable("cannot wait on a condition variable");
}

void ConditionVariable::signal() {
  pthread_cond_signal(&m_condition);
}

void ConditionVariable::broadcast() {
  pthread_cond_broadcast(&m_condition);
}

}  // namespace Rv
