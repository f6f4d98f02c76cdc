/*
 * Adds an owner and a nesting depth to a mutex, so Unlock can ignore callers that do not hold it.
 */
#include "Process/PlatformLib/PLock.h"

namespace PlatformLib {

bool PLock::Lock(bool wait) {
  if (wait) {
    m_Mutex.lock();
  } else if (!m_Mutex.tryLock()) {
    return false;
  }
  if (m_Depth++ == 0) m_Owner.store(std::this_thread::get_id());
  return true;
}

void PLock::Unlock() {
  if (!IsLocked()) return;
  // Cleared before the mutex is released; afterwards it could wipe the next holder's id.
  if (--m_Depth == 0) m_Owner.store(std::thread::id());
  m_Mutex.unlock();
}

}  // namespace PlatformLib
