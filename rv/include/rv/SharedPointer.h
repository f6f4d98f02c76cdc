#pragma once
// Intrusive reference-counted ownership. The pointee carries its own count (a
// plain s32, not atomic: a pointee belongs to one thread at a time);
// Rv::ReferenceCounted provides it. A null pointer is never counted.
#include "rv/Types.h"

#include <type_traits>
#include <utility>

namespace Rv {

// Base of classes held through Rv::SharedPointer. Destroyed through its
// virtual destructor when the last reference goes.
class ReferenceCounted {
 public:
  ReferenceCounted() = default;
  // A copy is a new object with no references of its own.
  ReferenceCounted(const ReferenceCounted&) : m_referenceCount(0) {}
  ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }
  virtual ~ReferenceCounted() = default;

  s32 referenceCount() const { return m_referenceCount; }
  void addReference() { ++m_referenceCount; }
  // Subtracts one and answers the new count.
  s32 releaseReference() { return --m_referenceCount; }

 private:
  s32 m_referenceCount = 0;
};

// T provides addReference() and releaseReference() (the count after the
// release); at 0 the pointee is deleted.
template <class T>
class SharedPointer {
 public:
  SharedPointer() = default;
  SharedPointer(std::nullptr_t) {}
  // Takes a reference to the object (a new object starts at count 0).
  SharedPointer(T* object) : m_object(object) { retain(m_object); }

  SharedPointer(const SharedPointer& other) : m_object(other.m_object) { retain(m_object); }
  SharedPointer(SharedPointer&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
  SharedPointer(const SharedPointer<U>& other) : m_object(other.get()) {
    retain(m_object);
  }

  ~SharedPointer() { release(m_object); }

  // Counts the new pointee first, then releases the old one, so assigning a
  // pointer to itself (or to another reference of the same object) keeps the
  // pointee alive.
  SharedPointer& operator=(const SharedPointer& other) {
    reset(other.m_object);
    return *this;
  }
  SharedPointer& operator=(SharedPointer&& other) noexcept {
    if (this != &other) {
      T* old = m_object;
      m_object = other.m_object;
      other.m_object = nullptr;
      release(old);
    }
    return *this;
  }
  SharedPointer& operator=(T* object) {
    reset(object);
    return *this;
  }

  void reset(T* object = nullptr) {
    retain(object);
    T* old = m_object;
    m_object = object;
    release(old);
  }

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

  template <class U>
  bool operator==(const SharedPointer<U>& other) const {
    return m_object == other.get();
  }
  bool operator==(const T* object) const { return m_object == object; }

 private:
  static void retain(T* object) {
    if (object) object->addReference();
  }
  static void release(T* object) {
    if (object && object->releaseReference() == 0) delete object;
  }

  T* m_object = nullptr;
};

}  // namespace Rv
