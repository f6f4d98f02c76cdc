#pragma once
// ReferenceCountedObject: the base of objects shared between threads
// (data buffers move between the loader thread and the main thread). The
// count is guarded by the object's own mutex; the object destroys itself
// through its virtual destructor when RemoveRef brings the count to 0.
// Objects start at count 0: the first RCOReference that takes one owns it.
#include "rv/Mutex.h"
#include "rv/Types.h"

class ReferenceCountedObject {
 public:
  ReferenceCountedObject() = default;
  virtual ~ReferenceCountedObject() = default;
  ReferenceCountedObject(const ReferenceCountedObject&) = delete;
  ReferenceCountedObject& operator=(const ReferenceCountedObject&) = delete;

  void AddRef() {
    m_mutex.lock();
    ++m_referenceCount;
    m_mutex.unlock();
  }

  // Lowers the count; at 0 the object is destroyed. Returns the new count.
  s32 RemoveRef() {
    m_mutex.lock();
    const s32 count = --m_referenceCount;
    m_mutex.unlock();
    if (count == 0) delete this;
    return count;
  }

  s32 GetReferenceCount() {
    m_mutex.lock();
    const s32 count = m_referenceCount;
    m_mutex.unlock();
    return count;
  }

 private:
  Rv::Mutex m_mutex;
  s32 m_referenceCount = 0;
};
