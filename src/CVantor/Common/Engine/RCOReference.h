#pragma once
// RCOReference<T>: a handle that holds one counted reference on a
// ReferenceCountedObject (null when empty). Copying adds a reference;
// destroying or emptying the handle removes it.
#include <cstddef>
#include <type_traits>

template <class T>
class RCOReference {
 public:
  RCOReference() = default;
  RCOReference(std::nullptr_t) {}
  explicit RCOReference(T* object) { Set(object); }
  RCOReference(const RCOReference& other) { Set(other.m_object); }
  RCOReference(RCOReference&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  // A handle on a derived class converts to one on its base.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  RCOReference(const RCOReference<U>& other) {  // NOLINT: implicit like the pointer conversion
    Set(other.Get());
  }
  ~RCOReference() { Set(nullptr); }

  RCOReference& operator=(const RCOReference& other) {
    Set(other.m_object);
    return *this;
  }
  RCOReference& operator=(RCOReference&& other) noexcept {
    if (this != &other) {
      Set(nullptr);
      m_object = other.m_object;
      other.m_object = nullptr;
    }
    return *this;
  }

  // Holding the same object again changes no count; otherwise the new
  // object gains a reference before the previous one loses its.
  void Set(T* object) {
    if (object == m_object) return;
    T* previous = m_object;
    m_object = object;
    if (object) object->AddRef();
    if (previous) previous->RemoveRef();
  }

  // One more reference on the held object (nothing when empty); the caller
  // balances it with the object's RemoveRef.
  void AddRef() {
    if (m_object) m_object->AddRef();
  }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  bool operator==(const RCOReference& other) const { return m_object == other.m_object; }

 private:
  T* m_object = nullptr;
};
