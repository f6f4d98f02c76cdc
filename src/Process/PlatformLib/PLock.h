#pragma once
// PLock: a lock that can be tried. Lock(false) returns at once when another
// thread holds it. Unlock releases only a lock the calling thread holds, so
// a thread whose try failed may call Unlock without harm. The holder may
// lock again; each Lock that took the lock is balanced by one Unlock.
#include "rv/Mutex.h"

#include <atomic>
#include <thread>

namespace PlatformLib {

class PLock {
 public:
  // Blocks until the lock is taken (wait) or only tries (no wait). True
  // when the calling thread now holds the lock.
  bool Lock(bool wait);
  void Unlock();
  // True when the calling thread holds the lock.
  bool IsLocked() const { return m_Owner.load() == std::this_thread::get_id(); }

 private:
  Rv::Mutex m_Mutex;
  // The holding thread (none when free); written only by the holder.
  std::atomic<std::thread::id> m_Owner{};
  int m_Depth = 0;  // used by the holder only
};

}  // namespace PlatformLib
